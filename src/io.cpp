/*
 * io.cpp -- input buffers and records, the main input over ARGV,
 * redirections and pipes, and special file names.  Records are cut out of
 * an IoBuffer in place and stay there until the next read from it.
 */
#include "awk.h"

#include <csignal>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

long NR = 0, FNR = 0;
Node *RS = nullptr;
Regexp *RS_regexp = nullptr;
int RS_is_null = 0;
int RS_byte = '\n';

/* The RS value last seen by set_RS, held so that RS keeps its text. */
static Node *save_rs = nullptr;

/* ------------------------------------------------------------------ */
/* Input buffers                                                      */

IoBuffer *iop_alloc(int fd, const char *name)
{
	if (fd == -1)
		return nullptr;
	IoBuffer *iop = static_cast<IoBuffer *>(xmalloc(sizeof *iop, "iop_alloc", "iop"));
	struct stat sbuf;
	iop->flags = 0;
	iop->read_size = optimal_bufsize(fd, &sbuf);
	if (do_lint && S_ISREG(sbuf.st_mode) && sbuf.st_size == 0)
		warning("data file `%s' is empty", name);
	iop->carry_size = -2;
	iop->last_read = 0;
	iop->buf = iop->pos = iop->data_end = nullptr;
	iop->fd = fd;
	iop->name = name;
	return iop;
}

/* RT becomes the text that ended the record.  The value is replaced only
 * when the text changes, so a run of records ended alike allocates
 * nothing. */
static void set_RT(const char *text, size_t len)
{
	if (do_traditional)
		return;
	Node *cur = RT_node->value;
	constexpr unsigned kind_bits = FL_STRING | FL_STRCUR | FL_NUMBER | FL_MAYBE_NUM;
	if ((cur->flags & kind_bits) == (FL_STRING | FL_STRCUR) && cur->str_fmt == -1 &&
		cur->str_len == len && memcmp(cur->stptr, text, len) == 0)
		return;
	unref(cur);
	RT_node->value = make_str_node(text, len, 0);
}

static int end_of_data(char **out)
{
	*out = nullptr;
	set_RT("", 0);
	return -1;
}

static char *storage_end(const IoBuffer *iop)
{
	return iop->buf + iop->carry_size + iop->read_size;
}

/*
 * The record being built has reached the end of storage: move its
 * unfinished front (start up to the end of storage) to the start of
 * storage, growing storage first (carry_size doubles) when the front is
 * longer than carry_size.  Returns the new data_end, just past the front;
 * *start is moved with the bytes.
 *
 * Moving the front to the start, rather than to end at buf + carry_size,
 * leaves at least carry_size bytes to read into after each growth: a
 * record of n bytes is moved O(log n) times instead of n / read_size
 * times (a 94 MB paragraph took 74 s the other way, 0.2 s this way).
 */
static char *make_room(IoBuffer *iop, char **start, char *scan, int sep)
{
	size_t pending = iop->buf != nullptr ? static_cast<size_t>(scan - *start) : 0;
	if (pending > 0 && *start != iop->buf)
		memmove(iop->buf, *start, pending);
	if (static_cast<ssize_t>(pending) > iop->carry_size) {
		/* No cap of its own: storage grows until memory runs out, which
		 * nomem then reports as such. */
		ssize_t carry = iop->carry_size < 0 ? 256 : iop->carry_size;
		while (carry < static_cast<ssize_t>(pending)) {
			if (carry > (SSIZE_MAX - static_cast<ssize_t>(iop->read_size) - 2) / 2) {
				errno = ENOMEM;
				nomem("make_room", "iop->buf");
			}
			carry *= 2;
		}
		size_t bytes = iop->read_size + static_cast<size_t>(carry) + 2;
		char *storage = static_cast<char *>(xrealloc(iop->buf, bytes, "make_room", "iop->buf"));
		iop->buf = storage;
		iop->carry_size = carry;
		*storage_end(iop) = static_cast<char>(sep);
	}
	*start = iop->pos = iop->buf;
	iop->data_end = iop->buf + pending;
	return iop->data_end;
}

/* Read into the free storage behind data_end.  Returns the count; on EOF
 * or a recorded error the source is marked exhausted. */
static ssize_t read_more(IoBuffer *iop, int sep, int *errcode)
{
	ssize_t n;
	do
		n = read(iop->fd, iop->data_end, static_cast<size_t>(storage_end(iop) - iop->data_end));
	while (n < 0 && errno == EINTR);
	iop->last_read = n;
	if (n < 0) {
		if (do_traditional || errcode == nullptr)
			fatal("error reading input file `%s': %s", iop->name, strerror(errno));
		*errcode = errno;
		iop->last_read = -1;
	} else if (n == 0) {
		iop->last_read = -1;
	} else {
		iop->data_end += n;
		*iop->data_end = static_cast<char>(sep);
	}
	return n;
}

/* The first run of two or more newlines in [from, end). */
static bool find_blank_run(char *from, char *end, char **ms, char **me)
{
	char *p = from;
	while (p < end) {
		char *nl = static_cast<char *>(memchr(p, '\n', static_cast<size_t>(end - p)));
		if (nl == nullptr || nl + 1 >= end)
			return false;
		if (nl[1] == '\n') {
			char *e = nl + 2;
			while (e < end && *e == '\n')
				e++;
			*ms = nl;
			*me = e;
			return true;
		}
		p = nl + 2;
	}
	return false;
}

/* The leftmost non-empty match of rp in [start, end).  An empty match at
 * p means no non-empty one starts there (the match is the longest), so
 * the search goes on from p + 1. */
static bool find_pattern(Regexp *rp, char *start, char *end, char **ms, char **me)
{
	size_t len = static_cast<size_t>(end - start);
	int from = 0;
	for (;;) {
		int r = research(rp, start, from, len - static_cast<size_t>(from), 1);
		if (r < 0)
			return false;
		if (rp->regs.end[0] > r) {
			*ms = start + r;
			*me = start + rp->regs.end[0];
			return true;
		}
		if (static_cast<size_t>(r) >= len)
			return false;
		from = r + 1;
	}
}

/* Whether c is a letter with another case in casetable (which also folds
 * the Latin-1 capitals).  Only a letter separator is compared folded, so
 * that the others keep the fast scan. */
static bool has_case(int c)
{
	static int last_c = -1;
	static bool last_answer;
	if (c != last_c) {
		last_answer = casetable[c] != c;
		for (int u = 0; u < 256 && !last_answer; u++)
			last_answer = u != c && casetable[u] == c;
		last_c = c;
	}
	return last_answer;
}

enum class SepMode { single, paragraph, pattern, csv };

/* How a separator search in pattern or paragraph mode ended. */
enum class Search {
	more,   /* no separator in the data: read more */
	wait,   /* a separator reaches data_end and may go on in data not read yet */
	found,  /* the record ends at *ms, the next one starts at *me */
};

/*
 * Search [*start, data_end) for the separator.  An empty match is no
 * separator.  In paragraph mode newlines at the start of the record belong
 * to no record: *start moves past them; *resume is where the next search
 * of this record may begin, relative to *start (a pattern always searches
 * from *start, since a match may begin anywhere in the data).
 */
static Search find_separator(SepMode mode, Regexp *rsre, const IoBuffer *iop, char **start,
	size_t *resume, char **ms, char **me)
{
	bool exhausted = iop->last_read == -1;
	for (;;) {
		bool found = mode == SepMode::paragraph
			? find_blank_run(*start + *resume, iop->data_end, ms, me)
			: find_pattern(rsre, *start, iop->data_end, ms, me);
		if (!found || *ms == *me) {
			if (mode == SepMode::paragraph) {
				size_t have = static_cast<size_t>(iop->data_end - *start);
				*resume = have > 0 ? have - 1 : 0;  /* a last newline may begin a run */
			}
			return Search::more;
		}
		if (*me >= iop->data_end && !exhausted) {
			if (mode == SepMode::paragraph)
				*resume = static_cast<size_t>(*ms - *start);
			return Search::wait;
		}
		if (mode != SepMode::paragraph || *ms != *start)
			return Search::found;
		*start = *me;
		*resume = 0;
	}
}

/* Complete the CSV row that begins at start: ended by the newline nl
 * outside quotes (a carriage return before it is dropped), or, when nl is
 * null, by the end of the data at end.  Returns its length, as
 * get_a_record does. */
static ssize_t end_csv_row(char **out, IoBuffer *iop, char *start, char *end, char *nl)
{
	if (nl != nullptr) {
		end = nl;
		if (end > start && end[-1] == '\r')
			end--;
		set_RT(end, static_cast<size_t>(nl + 1 - end));
		iop->pos = nl + 1;
	} else {
		iop->pos = end;
	}
	if (csv_row_end(start, static_cast<size_t>(end - start)))
		iop->flags |= IOB_OPEN_QUOTE;
	*end = '\0';
	*out = start;
	return end - start;
}

/*
 * Whether the search for a pattern separator waits for more data.  A
 * pattern is searched from the record start, since a match may begin
 * anywhere; searching again after every read made a long record cost the
 * square of its length on a pipe (64 MB took 14.4 s).  Once a fruitless
 * search covered SEARCH_AGAIN_AT bytes, the next one waits until the data
 * has doubled, so the searches of a record add up to a few times its
 * length.  Shorter records are searched after every read, as interactive
 * input needs.
 */
constexpr size_t SEARCH_AGAIN_AT = 64 * 1024;

static bool defer_search(const IoBuffer *iop, const char *start, size_t searched)
{
	return searched >= SEARCH_AGAIN_AT && iop->last_read != -1 && !(iop->flags & IOB_INTERNAL) &&
		static_cast<size_t>(iop->data_end - start) < 2 * searched;
}

/*
 * The next record of iop: its length, with *out at its first byte (NUL
 * terminated inside the buffer, valid until the next call on iop), or -1
 * with *out null at the end of data.  rs_byte is the separator byte (0:
 * paragraph mode, RS_NUL: the NUL byte), rsre the compiled RS or null.  A read error goes to
 * *errcode when one is given (the pending record, if any, is still
 * returned); without one it is fatal.
 *
 * Paragraph mode finds its separator (a run of two or more newlines,
 * leftmost and longest) with a direct scan instead of a pattern search:
 * the same matches, and the search resumes where the last one stopped.
 * In traditional mode a paragraph ends like in the others (only RT is left
 * alone), so that the next record starts after the newlines.
 *
 * With --csv a record is a CSV row, whatever RS is: the scan that finds
 * the newline ending it also finds its fields (see csv_row_scan), so the
 * row is split without being read again.  IOB_OPEN_QUOTE tells the
 * caller that the row ended inside an open quote.
 */
ssize_t get_a_record(char **out, IoBuffer *iop, int rs_byte, Regexp *rsre, int *errcode)
{
	/* A search put off until more data came (defer_search) may meet the
	 * end of data with records still in the buffer. */
	if (iop->last_read == -1 && iop->pos == iop->data_end)
		return end_of_data(out);

	int sep = rs_byte == RS_NUL ? 0 : static_cast<unsigned char>(rs_byte);
	SepMode mode = (rsre != nullptr && !do_traditional) ? SepMode::pattern
		: rs_byte == 0 ? SepMode::paragraph : SepMode::single;
	if (do_csv)
		mode = SepMode::csv;
	if (mode == SepMode::paragraph || mode == SepMode::csv)
		sep = '\n';
	bool fold = IGNORECASE && has_case(sep);
	if (fold)
		sep = casetable[sep];

	bool internal = (iop->flags & IOB_INTERNAL) != 0;
	char *start = iop->pos, *scan = iop->pos;
	char *bufend = nullptr;
	if (iop->buf != nullptr) {
		/* Both sentinels: RS or IGNORECASE may have changed since the last call. */
		bufend = storage_end(iop);
		*bufend = static_cast<char>(sep);
		*iop->data_end = static_cast<char>(sep);
	}
	bool waiting = false;  /* a separator may continue past data_end */
	size_t resume = 0;
	char *row_end = nullptr;  /* CSV: the newline that ends the row */
	if (mode == SepMode::csv) {
		csv_row_begin();
		iop->flags &= ~IOB_OPEN_QUOTE;
	}
	size_t searched = 0;   /* bytes of this record a pattern found no separator in */

	for (;;) {
		if (!internal && scan == bufend) {
			scan = make_room(iop, &start, scan, sep);
			bufend = storage_end(iop);
		}
		if (scan == iop->data_end) {
			if (internal) {
				iop->last_read = -1;
				break;
			}
			if (iop->last_read == -1) {
				/* EOF was met earlier in this call: never read past it */
				set_RT("", 0);
				break;
			}
			ssize_t n = read_more(iop, sep, errcode);
			if (n < 0)
				break;
			if (n == 0 && !waiting) {
				set_RT("", 0);
				break;
			}
			waiting = false;
		}

		if (mode == SepMode::single) {
			char *end = iop->data_end;
			if (!fold) {
				scan = static_cast<char *>(memchr(scan, sep, static_cast<size_t>(end - scan) + 1)) + 1;
			} else {
				while (casetable[static_cast<unsigned char>(*scan++)] != sep)
					;
			}
			if (scan <= end) {
				set_RT(scan - 1, 1);
				break;
			}
			scan--;  /* stopped at a sentinel */
			continue;
		}
		if (mode == SepMode::csv) {
			row_end = csv_row_scan(start, scan, iop->data_end);
			if (row_end != nullptr)
				break;
			scan = iop->data_end;
			continue;
		}

		if (mode == SepMode::pattern && defer_search(iop, start, searched)) {
			waiting = true;  /* an end of data still gets its search */
			scan = iop->data_end;
			continue;
		}
		char *ms, *me;
		Search result = find_separator(mode, rsre, iop, &start, &resume, &ms, &me);
		if (result != Search::found) {
			waiting = result == Search::wait;
			searched = result == Search::more ? static_cast<size_t>(iop->data_end - start) : 0;
			scan = iop->data_end;
			continue;
		}
		scan = ms;
		set_RT(ms, static_cast<size_t>(me - ms));
		iop->pos = me;
		break;
	}

	if (iop->last_read == -1) {
		if (scan == iop->data_end)
			iop->pos = scan;  /* the data is used up */
		if (internal || start == scan)
			return end_of_data(out);
	}
	if (mode == SepMode::csv)
		return end_csv_row(out, iop, start, scan, row_end);
	if (mode == SepMode::single) {
		/* a record ended by the separator loses it; a last one keeps its bytes */
		iop->pos = scan;
		int last = static_cast<unsigned char>(scan[-1]);
		if ((fold ? casetable[last] : last) == sep)
			scan--;
	} else if (mode == SepMode::paragraph && iop->last_read == -1) {
		while (scan > start && scan[-1] == '\n')
			scan--;
		if (scan == start)
			return end_of_data(out);  /* only newlines were left */
	}
	*scan = '\0';
	*out = start;
	return scan - start;
}

/* The current $0 may point into iop's storage: give it storage of its own
 * first.  Pending field changes are folded into $0 before that, while the
 * fields they were split from are still readable.  The fields move with
 * the text rather than being split again, which would follow an FS
 * assigned since the record was read. */
static void keep_record(const IoBuffer *iop)
{
	if (iop->buf == nullptr || fields_arr == nullptr)
		return;
	if (!field0_valid)
		get_field(0, nullptr);
	Node *rec = fields_arr[0];
	uintptr_t text = reinterpret_cast<uintptr_t>(rec->stptr);
	uintptr_t lo = reinterpret_cast<uintptr_t>(iop->buf);
	uintptr_t hi = reinterpret_cast<uintptr_t>(storage_end(iop)) + 2;
	if (rec->stptr == nullptr || text < lo || text >= hi)
		return;
	relocate_record();
}

/* Release iop (an internal buffer is rewound instead).  Returns 1 when
 * closing the descriptor failed, else 0. */
int iop_close(IoBuffer *iop)
{
	if (iop == nullptr)
		return 0;
	errno = 0;
	if (iop->flags & IOB_INTERNAL) {
		keep_record(iop);  /* the text is set up afresh at the next open */
		iop->pos = iop->buf;
		iop->data_end = iop->buf + strlen(iop->buf);
		iop->last_read = 0;
		iop->carry_size = 0;
		return 0;
	}
	int failed = 0;
	if (iop->fd != fileno(stdin) && iop->fd != fileno(stdout) && iop->fd != fileno(stderr)) {
		if (close(iop->fd) != 0) {
			warning("close of fd %d (`%s') failed (%s)", iop->fd, iop->name, strerror(errno));
			failed = 1;
		}
	}
	if (!(iop->flags & IOB_STATIC)) {
		keep_record(iop);
		free(iop->buf);
		free(iop);
	}
	return failed;
}

/* Open flags for a mode text: r, w or a. */
static int str2mode(const char *mode)
{
	switch (mode[0]) {
	case 'r':
		return O_RDONLY;
	case 'w':
		return O_WRONLY | O_CREAT | O_TRUNC;
	case 'a':
		return O_WRONLY | O_CREAT | O_APPEND;
	default:
		cant_happen();
	}
}

/* ---- the RS hook ---- */

/* Only the empty RS is paragraph mode: a one-byte RS holding NUL separates
 * NUL-terminated names (find -print0). */
static int rs_byte_of(const Node *rs)
{
	if (rs->str_len == 0)
		return 0;
	int c = static_cast<unsigned char>(rs->stptr[0]);
	return c == 0 ? RS_NUL : c;
}

/* The separator depends only on the text of RS, so texts are compared
 * byte for byte: RS 1 and the input text 01 are equal numbers but
 * different separators, and "XY" is another text than "xy" also while
 * IGNORECASE is on. */
void set_RS(void)
{
	if (using_csv()) {
		csv_assignment_ignored("RS");
		return;
	}
	Node *cur = force_string(RS_node->value);
	if (save_rs != nullptr && save_rs->str_len == cur->str_len &&
		memcmp(save_rs->stptr, cur->stptr, cur->str_len) == 0)
		return;
	/* compiled first, so that a fatal error leaves the old RS whole */
	Regexp *re = cur->str_len > 1 ? make_regexp(cur->stptr, cur->str_len, IGNORECASE, 1) : nullptr;
	unref(save_rs);
	save_rs = dupnode(cur);
	RS = force_string(save_rs);
	refree(RS_regexp);
	RS_regexp = re;
	RS_byte = rs_byte_of(RS);
	RS_is_null = RS->str_len == 0;
	set_FS_if_not_FIELDWIDTHS();
}

/* ------------------------------------------------------------------ */
/* The main input: the files of ARGV in order, or standard input      */

static IoBuffer *curfile = nullptr;
static Node *curfile_name = nullptr;  /* private copy: the program may change ARGV */
static int files = 0;
static long argv_index = 1;

static void close_curfile(void)
{
	if (curfile != nullptr)
		iop_close(curfile);
	curfile = nullptr;
	unref(curfile_name);
	curfile_name = nullptr;
}

static void set_var(Node *var, Node *value)
{
	unref(var->value);
	var->value = value;
}

/* Open the file operand arg as the current source. */
static void open_operand(Node *arg)
{
	files++;
	curfile_name = make_str_node(arg->stptr, arg->str_len, 0);
	curfile = iop_open(curfile_name->stptr, "r");
	if (curfile == nullptr)
		fatal("cannot open file `%s' for reading (%s)", curfile_name->stptr, strerror(errno));
	set_var(FILENAME_node, dupnode(arg));
	FNR = 0;
}

/* The current main-input source, opening the next operand of ARGV when the
 * current one is used up; null when the main input is exhausted.  With
 * skipping set, closes the current source and returns null. */
IoBuffer *nextfile(int skipping)
{
	if (skipping) {
		close_curfile();
		return nullptr;
	}
	if (curfile != nullptr) {
		if (curfile->last_read != -1)
			return curfile;
		close_curfile();
	}
	/* ARGC is read again at each step: the program may change it. */
	while (argv_index < force_number(ARGC_node->value)) {
		long i = argv_index++;
		Node *sub = mk_number(static_cast<double>(i), FL_TEMP | FL_NUMCUR | FL_NUMBER);
		Node *arg = force_string(*assoc_lookup(ARGV_node, sub));
		if (arg->str_len == 0)
			continue;
		if (!do_traditional)
			set_var(ARGIND_node, mk_number(static_cast<double>(i), FL_HEAP | FL_NUMCUR | FL_NUMBER));
		if (arg_assign(arg->stptr) != nullptr)
			continue;
		open_operand(arg);
		break;
	}
	if (files == 0) {
		files = 1;
		set_var(FILENAME_node, make_str_node("-", 1, 0));
		curfile = iop_alloc(fileno(stdin), "stdin");
	}
	return curfile;
}

/* Count one record read from the main input.  An assigned NR or FNR may
 * hold the largest long (set_NR saturates), where the count stays. */
static inline void count_record(void)
{
	if (__builtin_expect(NR == LONG_MAX || FNR == LONG_MAX, 0)) {
		NR += NR < LONG_MAX;
		FNR += FNR < LONG_MAX;
		return;
	}
	NR++;
	FNR++;
}

int rs_byte_of_RS(void)
{
	return RS_byte;
}


/* Read the next record of iop into $0: 0 when one was installed, 1 at the
 * end of data. */
int inrec(IoBuffer *iop)
{
	char *begin;
	ssize_t cnt = get_a_record(&begin, iop, RS_byte, RS_regexp, nullptr);
	if (cnt == -1)
		return 1;
	count_record();
	set_record(begin, static_cast<size_t>(cnt), 1);
	if (iop->flags & IOB_OPEN_QUOTE)
		warning("unterminated quoted field at end of input");
	return 0;
}

/* Run the main rules on every record of the main input.  The source is
 * taken from curfile afresh for each record, since a plain getline in a
 * rule may have moved on to the next file. */
void do_input(void)
{
	IoBuffer *iop;
	while ((iop = nextfile(0)) != nullptr) {
		int flow = FLOW_NORMAL;
		while (iop == curfile && inrec(iop) == 0) {
			flow = interpret(expression_value);
			if (flow == FLOW_EXIT || flow == FLOW_NEXTFILE)
				break;
		}
		if (flow == FLOW_EXIT || exiting)
			return;
		if (flow == FLOW_NEXTFILE)
			do_nextfile();
	}
}

void do_nextfile(void)
{
	nextfile(1);
}

/* NR and FNR continue counting from the assigned value, truncated toward
 * zero; values beyond the range of long give its nearest end. */
static long counter_value(Node *var)
{
	return clamp_long(force_number(var->value), LONG_MIN, LONG_MAX);
}

void set_NR(void)
{
	NR = counter_value(NR_node);
}

void set_FNR(void)
{
	FNR = counter_value(FNR_node);
}

/* ------------------------------------------------------------------ */
/* Redirections                                                       */

Redirection *red_head = nullptr;
static Redirection *red_tail = nullptr;  /* the oldest: close_one starts here */
unsigned long redir_changes = 0;

/*
 * The name index: every Redirection is also in the bucket of its name, so
 * that a print to one of thousands of open files finds its stream by one
 * hash of the name instead of a walk of the list.  Chains run newest
 * first, like the list, so the first match is the one the list would
 * give.  The table doubles when it holds more Redirections than buckets.
 */
static std::vector<Redirection *> red_index;  /* a power of two buckets */
static size_t red_count = 0;

static unsigned long name_hash(const char *name, size_t len)
{
	return hash(name, len, ULONG_MAX);
}

static Redirection **bucket_of(unsigned long code)
{
	return &red_index[code & (red_index.size() - 1)];
}

static void grow_index(void)
{
	red_index.assign(red_index.empty() ? 64 : red_index.size() * 2, nullptr);
	for (Redirection *rp = red_tail; rp != nullptr; rp = rp->prev) {
		Redirection **b = bucket_of(rp->hash_code);
		rp->hash_next = *b;
		*b = rp;
	}
}

/* The Redirection find_redir found last: a loop reading or writing one
 * target finds it again without hashing the name (a tenth of the cost of
 * `getline line < file` per record).  At most one Redirection matches a
 * name and kind, so the shortcut finds what the index would. */
static Redirection *last_found = nullptr;

static Redirection *new_redir(const char *name, size_t len, int flags)
{
	if (red_count >= red_index.size())
		grow_index();
	Redirection *rp = static_cast<Redirection *>(xmalloc(sizeof *rp, "redirect", "rp"));
	rp->flags = flags;
	rp->name = static_cast<char *>(xmalloc(len + 1, "redirect", "str"));
	memcpy(rp->name, name, len);
	rp->name[len] = '\0';
	rp->name_len = len;
	rp->stream = nullptr;
	rp->input = nullptr;
	rp->pid = 0;
	rp->status = 0;
	rp->prev = nullptr;
	rp->next = red_head;
	if (red_head != nullptr)
		red_head->prev = rp;
	else
		red_tail = rp;
	red_head = rp;
	rp->hash_code = name_hash(name, len);
	Redirection **b = bucket_of(rp->hash_code);
	rp->hash_next = *b;
	*b = rp;
	red_count++;
	return rp;
}

static void free_redir(Redirection *rp)
{
	if (rp->prev != nullptr)
		rp->prev->next = rp->next;
	else
		red_head = rp->next;
	if (rp->next != nullptr)
		rp->next->prev = rp->prev;
	else
		red_tail = rp->prev;
	Redirection **link = bucket_of(rp->hash_code);
	while (*link != rp)
		link = &(*link)->hash_next;
	*link = rp->hash_next;
	red_count--;
	redir_changes++;
	if (last_found == rp)
		last_found = nullptr;
	free(rp->name);
	free(rp);
}

static bool has_name(const Redirection *rp, unsigned long code, const char *name, size_t len)
{
	return rp->hash_code == code && rp->name_len == len && memcmp(rp->name, name, len) == 0;
}

Redirection *getredirect(const char *name, size_t len)
{
	if (len == 0 || red_index.empty())
		return nullptr;
	unsigned long code = name_hash(name, len);
	for (Redirection *rp = *bucket_of(code); rp != nullptr; rp = rp->hash_next)
		if (has_name(rp, code, name, len))
			return rp;
	return nullptr;
}

static bool kind_matches(const Redirection *rp, int flags)
{
	constexpr int out_file = RDR_FILE | RDR_WRITE;
	if ((rp->flags & ~(RDR_NOBUF | RDR_EOF)) == flags)
		return true;
	return (flags & out_file) == out_file && (rp->flags & out_file) == out_file;
}


/* The open Redirection for name and the requested flags.  `>` and `>>`
 * share one stream; a file written and the same file read by getline are
 * two Redirections. */
static Redirection *find_redir(const char *name, size_t len, int flags)
{
	Redirection *rp = last_found;
	if (rp != nullptr && rp->name_len == len && memcmp(rp->name, name, len) == 0 &&
		kind_matches(rp, flags))
		return rp;
	if (red_index.empty())
		return nullptr;
	unsigned long code = name_hash(name, len);
	for (rp = *bucket_of(code); rp != nullptr; rp = rp->hash_next)
		if (has_name(rp, code, name, len) && kind_matches(rp, flags))
			return last_found = rp;
	return nullptr;
}

static bool std_stream(const FILE *fp)
{
	return fp == stdin || fp == stdout || fp == stderr;
}

static void set_ERRNO(int errcode)
{
	if (do_traditional || ERRNO_node == nullptr)
		return;
	const char *text = strerror(errcode);
	unref(ERRNO_node->value);
	ERRNO_node->value = make_str_node(text, strlen(text), 0);
}

/* Free a descriptor by closing the oldest output file; it is reopened for
 * appending at its next use, so nothing written is lost. */
static void close_one(void)
{
	for (Redirection *rp = red_tail; rp != nullptr; rp = rp->prev) {
		if (!(rp->flags & RDR_FILE) || rp->stream == nullptr || std_stream(rp->stream))
			continue;
		rp->flags |= RDR_REOPEN;
		errno = 0;
		if (fclose(rp->stream) != 0)
			warning("close of \"%s\" failed (%s).", rp->name, strerror(errno));
		rp->stream = nullptr;
		redir_changes++;
		return;
	}
	fatal("too many pipes or input files open");
}

/* A write into a command that has gone away must fail with EPIPE and be
 * reported, not end the process in silence.  A handler, unlike ignoring
 * the signal, is not passed on to the commands the program runs. */
static void sigpipe_noted(int) {}

int exit_code(int status)
{
	if (status == -1)
		return -1;
	if (WIFEXITED(status))
		return WEXITSTATUS(status);
	if (WIFSIGNALED(status))
		return 256 + WTERMSIG(status);
	return status;
}

/*
 * Wait for the input-pipe child pid and return its wait status (-1 when it
 * cannot be waited for).  With pid 0, collect the input-pipe children that
 * have ended without waiting, recording each status in its Redirection,
 * whose input stays readable to its end.  Only our own children are
 * waited for: the children of popen belong to pclose.  Hang-up, interrupt
 * and quit are ignored meanwhile, as the command gets them too.
 */
int wait_any(int pid)
{
	void (*hup)(int) = signal(SIGHUP, SIG_IGN);
	void (*intr)(int) = signal(SIGINT, SIG_IGN);
	void (*quit)(int) = signal(SIGQUIT, SIG_IGN);
	int status = -1;
	if (pid > 0) {
		while (waitpid(pid, &status, 0) < 0) {
			if (errno != EINTR) {
				status = -1;
				break;
			}
		}
	} else {
		for (Redirection *rp = red_head; rp != nullptr; rp = rp->next) {
			int st;
			if ((rp->flags & RDR_PIPE) && (rp->flags & RDR_READ) && rp->pid > 0 &&
				waitpid(rp->pid, &st, WNOHANG) == rp->pid) {
				rp->pid = -1;
				rp->status = status = st;
			}
		}
	}
	signal(SIGHUP, hup);
	signal(SIGINT, intr);
	signal(SIGQUIT, quit);
	return status;
}

/* A fatal error in the child of an input pipe, before it runs the shell.
 * The child leaves with _exit and drops the output the parent had
 * buffered, so that none of it comes out twice. */
[[noreturn]] static void child_fatal(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static void child_fatal(const char *fmt, ...)
{
	__fpurge(stdout);
	va_list ap;
	va_start(ap, fmt);
	err("fatal: ", fmt, ap);
	va_end(ap);
	_exit(2);
}

/* In the child: the pipe's write end becomes standard output, then the
 * shell runs the command.  Never returns. */
[[noreturn]] static void run_command(const char *command, int rd, int wr)
{
	if (wr == fileno(stdout)) {
		if (fcntl(wr, F_SETFD, 0) < 0)
			child_fatal("dup of pipe failed (%s)", strerror(errno));
	} else {
		if (dup2(wr, fileno(stdout)) < 0)
			child_fatal("dup of pipe failed (%s)", strerror(errno));
		if (close(wr) < 0)
			child_fatal("close of pipe failed (%s)", strerror(errno));
	}
	if (rd != fileno(stdout) && close(rd) < 0)
		child_fatal("close of pipe failed (%s)", strerror(errno));
	execl("/bin/sh", "sh", "-c", command, static_cast<char *>(nullptr));
	_exit(127);
}

/*
 * Start command with its standard output on a new pipe and return an input
 * buffer on the pipe's read end; the child's id goes to rp->pid.  Null with
 * errno EMFILE or ENFILE when no descriptor is left; other failures are
 * fatal.  Our pipe ends are closed on exec, so that no later command holds
 * them open.
 */
static IoBuffer *tern_popen(const char *command, Redirection *rp)
{
	int p[2];
	if (pipe2(p, O_CLOEXEC) < 0) {
		if (errno == EMFILE || errno == ENFILE)
			return nullptr;
		fatal("cannot open pipe \"%s\" (%s)", command, strerror(errno));
	}
	pid_t pid = fork();
	if (pid == 0)
		run_command(command, p[0], p[1]);
	if (pid < 0)
		fatal("cannot fork for \"%s\" (%s)", command, strerror(errno));
	rp->pid = pid;
	if (close(p[1]) < 0)
		fatal("close of pipe failed (%s)", strerror(errno));
	IoBuffer *iop = iop_alloc(p[0], rp->name);
	if (iop == nullptr)
		close(p[0]);
	return iop;
}

/* Close an input pipe and wait for its command; returns its exit code. */
static int tern_pclose(Redirection *rp)
{
	iop_close(rp->input);
	rp->input = nullptr;
	if (rp->pid > 0) {
		rp->status = wait_any(rp->pid);
		rp->pid = -1;
	} else if (rp->pid == 0) {
		return 0;
	}
	return exit_code(rp->status);
}

static void open_output_file(Redirection *rp)
{
	const char *mode = (rp->flags & (RDR_APPEND | RDR_REOPEN)) ? "a" : "w";
	int fd = devopen(rp->name, mode);
	if (fd < 0)
		return;
	if (fd == fileno(stdin))
		rp->stream = stdin;
	else if (fd == fileno(stdout))
		rp->stream = stdout;
	else if (fd == fileno(stderr))
		rp->stream = stderr;
	else if ((rp->stream = fdopen(fd, mode)) == nullptr) {
		int e = errno;
		close(fd);
		errno = e;
		return;
	}
	if (isatty(fd))
		rp->flags |= RDR_NOBUF;
}

/* Output of the command comes after what the program printed before it:
 * standard output is flushed before the command starts. */
static void open_output_pipe(Redirection *rp)
{
	static bool sigpipe_set = false;
	if (!sigpipe_set) {
		sigpipe_set = true;
		signal(SIGPIPE, sigpipe_noted);
	}
	fflush(stdout);
	rp->stream = popen(rp->name, "we");
	if (rp->stream == nullptr && errno != EMFILE && errno != ENFILE)
		fatal("can't open pipe (\"%s\") for output (%s)", rp->name, strerror(errno));
	rp->flags |= RDR_NOBUF;
}

static void open_input_pipe(Redirection *rp)
{
	rp->input = tern_popen(rp->name, rp);
	if (rp->input == nullptr && errno != EMFILE && errno != ENFILE)
		fatal("can't open pipe (\"%s\") for input (%s)", rp->name, strerror(errno));
}

/* The kinds of redirection, indexed from NT_REDIRECT_OUTPUT: the flags of
 * the Redirection and the direction word of messages. */
struct RedirKind {
	int flags;
	const char *direction;
};
static constexpr RedirKind redir_kinds[] = {
	{RDR_FILE | RDR_WRITE, ">"},               /* NT_REDIRECT_OUTPUT */
	{RDR_FILE | RDR_WRITE | RDR_APPEND, ">>"}, /* NT_REDIRECT_APPEND */
	{RDR_PIPE | RDR_WRITE, "|"},               /* NT_REDIRECT_PIPE */
	{RDR_PIPE | RDR_READ, "|"},                /* NT_REDIRECT_PIPEIN */
	{RDR_FILE | RDR_READ, "<"},                /* NT_REDIRECT_INPUT */
};
static_assert(NT_REDIRECT_INPUT - NT_REDIRECT_OUTPUT + 1 ==
	sizeof redir_kinds / sizeof redir_kinds[0], "one row per redirection kind");

static const RedirKind &redir_kind(const Node *tree)
{
	if (tree->kind < NT_REDIRECT_OUTPUT || tree->kind > NT_REDIRECT_INPUT)
		fatal("invalid tree type %d in redirect()", tree->kind);
	return redir_kinds[tree->kind - NT_REDIRECT_OUTPUT];
}

Node *redirect_name(Node *tree)
{
	const char *direction = redir_kind(tree).direction;
	Node *v = tree_eval(tree->left);
	if (transfer_pending())
		return force_string(v);
	if (do_lint && !(v->flags & FL_STRCUR))
		warning("expression in `%s' redirection only has numeric value", direction);
	v = force_string(v);
	if (v->str_len == 0)
		fatal("expression for `%s' redirection has null string value", direction);
	if (do_lint && v->str_len == 1 && (v->stptr[0] == '0' || v->stptr[0] == '1'))
		warning("filename `%s' for `%s' redirection may be result of logical expression",
			v->stptr, direction);
	return v;
}

Redirection *redirect_to(Node *tree, Node *name, int *errflg)
{
#ifdef TERN_FUZZING
	fuzz_refuse("redirections");
#endif
	int flags = redir_kind(tree).flags;
	Redirection *rp = find_redir(name->stptr, name->str_len, flags);
	if (rp == nullptr)
		rp = new_redir(name->stptr, name->str_len, flags);
	while (rp->stream == nullptr && rp->input == nullptr) {
		if (rp->flags & RDR_EOF)
			break;
		errno = 0;
		switch (tree->kind) {
		case NT_REDIRECT_OUTPUT: case NT_REDIRECT_APPEND:
			open_output_file(rp);
			break;
		case NT_REDIRECT_PIPE:
			open_output_pipe(rp);
			break;
		case NT_REDIRECT_PIPEIN:
			open_input_pipe(rp);
			break;
		default:
			rp->input = iop_open(rp->name, "r");
			break;
		}
		if (rp->stream != nullptr || rp->input != nullptr)
			break;
		int e = errno;
		if (e == EMFILE || e == ENFILE) {
			close_one();
			continue;
		}
		if (errflg != nullptr)
			*errflg = e;
		if (rp->flags & RDR_WRITE)
			fatal("can't redirect %s `%s' (%s)", "to", rp->name, strerror(e));
		/* An input that could not be opened is not kept: the next getline
		 * tries afresh. */
		free_redir(rp);
		return nullptr;
	}
	return rp;
}

Redirection *redirect(Node *tree, int *errflg)
{
	Node *name = redirect_name(tree);
	Redirection *rp = transfer_pending() ? nullptr : redirect_to(tree, name, errflg);
	if (name->flags & FL_TEMP)
		unref(name);
	return rp;
}

int close_redir(Redirection *rp, int warn)
{
	if (rp == nullptr)
		return 0;
	if (rp->stream != nullptr && std_stream(rp->stream))
		return 0;
	errno = 0;
	int status = 0;
	if (rp->stream != nullptr) {
		if (rp->flags & RDR_PIPE)
			status = exit_code(pclose(rp->stream));
		else
			status = fclose(rp->stream);
		rp->stream = nullptr;
	} else if (rp->flags & RDR_PIPE) {
		status = tern_pclose(rp);
	} else if (rp->input != nullptr) {
		status = iop_close(rp->input);
		rp->input = nullptr;
	}
	int e = errno;
	const char *word = (rp->flags & RDR_PIPE) ? "pipe" : "file";
	if (warn)
		warning("no explicit close of %s `%s' provided", word, rp->name);
	if (status != 0) {
		if (do_lint)
			warning("failure status (%d) on %s close of \"%s\" (%s)", status, word, rp->name,
				strerror(e));
		set_ERRNO(e);
	}
	free_redir(rp);
	return status;
}

/* close(name): the close status, or -1 when nothing of that name is open. */
Node *do_close(Node *tree)
{
	Node *arg = force_string(tree_eval(tree->left));
	Redirection *rp = transfer_pending() ? nullptr : getredirect(arg->stptr, arg->str_len);
	if (arg->flags & FL_TEMP)
		unref(arg);
	if (transfer_pending())
		return Nnull_string;  /* nothing is closed */
	double status = -1;
	if (rp != nullptr) {
		fflush(stdout);
		status = close_redir(rp, 0);
	}
	return mk_number(status, FL_HEAP | FL_TEMP | FL_NUMCUR | FL_NUMBER);
}

/* Flush the standard streams; returns the number of failures, each also
 * warned.  Output buffered for standard output is only known to be lost
 * here, when it finally reaches the system. */
static int flush_std_streams(void)
{
	int status = 0;
	errno = 0;
	if (fflush(stdout) != 0) {
		warning("error writing standard output (%s)", strerror(errno));
		status++;
	}
	errno = 0;
	if (fflush(stderr) != 0) {
		warning("error writing standard error (%s)", strerror(errno));
		status++;
	}
	return status;
}

/* Flush one output Redirection; 1 (warned) when that fails. */
static int flush_redir(Redirection *rp)
{
	errno = 0;
	if (fflush(rp->stream) == 0)
		return 0;
	warning("%s flush of \"%s\" failed (%s).", (rp->flags & RDR_PIPE) ? "pipe" : "file", rp->name,
		strerror(errno));
	return 1;
}

int flush_io(void)
{
	int status = flush_std_streams();
	for (Redirection *rp = red_head; rp != nullptr; rp = rp->next)
		if ((rp->flags & RDR_WRITE) && rp->stream != nullptr)
			status += flush_redir(rp);
	return status;
}

/*
 * At exit: close every Redirection and flush the standard streams; returns
 * the number of failures.  Standard output is flushed first, as close()
 * does, so that what the program printed comes before the output of
 * commands that write only when their input ends.  Each output is flushed
 * before it is closed, so that a write that fails only now (a full
 * device) is reported.
 */
int close_io(void)
{
	int status = flush_std_streams();
	Redirection *next;
	for (Redirection *rp = red_head; rp != nullptr; rp = next) {
		next = rp->next;
		int failed = 0;
		if ((rp->flags & RDR_WRITE) && rp->stream != nullptr && !std_stream(rp->stream))
			failed = flush_redir(rp);
		if (close_redir(rp, do_lint) != 0)
			failed = 1;
		status += failed;
	}
	return status + flush_std_streams();
}

/* ---- getline ---- */

static Node *getline_result(int r)
{
	return mk_number(r, FL_HEAP | FL_TEMP | FL_NUMCUR | FL_NUMBER);
}

/* Store the record text, every byte of it, in the getline target as input
 * text.  Any target other than a plain variable is assigned through the
 * evaluator, as `target = value` would be, with its hook; the value is
 * made first, since a subscript may run code that reads again from the
 * same buffer. */
static void store_getline_var(Node *target, const char *rec, size_t len)
{
	Node *v = make_str_node(rec, len, 0);
	v->flags |= FL_MAYBE_NUM;
	if (target->kind == NT_VAR) {
		unref(target->value);
		target->value = v;
		target->flags |= FL_SCALAR;
		return;
	}
	struct Owned {
		Node *n;
		~Owned() { unref(n); }
	} held{v};
	Node assignment;
	memset(&assignment, 0, sizeof assignment);
	assignment.kind = NT_ASSIGN;
	assignment.left = target;
	assignment.right = v;
	r_tree_eval(&assignment, 0);
}

/*
 * getline in every form: 1 when a record was read, 0 at the end of the
 * input, -1 (with ERRNO) when a file cannot be opened or a read fails.
 * Only the forms that read the main input count NR and FNR; only those
 * without a variable set $0.  A name whose evaluation leaves through a
 * transfer opens nothing and reads nothing.  The variable's subscript or
 * field number is evaluated after the read: a transfer that starts there
 * leaves the record taken (and counted) and stores nothing.
 */
Node *do_getline(Node *tree)
{
#ifdef TERN_FUZZING
	fuzz_refuse("getline");
#endif
	Node *target = tree->left;
	Node *redir = tree->right;
	for (;;) {
		Redirection *rp = nullptr;
		IoBuffer *iop;
		if (redir == nullptr) {
			iop = nextfile(0);
			if (iop == nullptr)
				return getline_result(0);
		} else {
			int errcode = 0;
			rp = redirect(redir, &errcode);
			if (rp == nullptr) {
				if (transfer_pending())
					return Nnull_string;  /* nothing opened, nothing read */
				if (errcode != 0)
					set_ERRNO(errcode);
				return getline_result(-1);
			}
			iop = rp->input;
			if (iop == nullptr)
				return getline_result(0);
		}
		/* $0 may lie in this buffer and must outlive the read. */
		if (target != nullptr)
			keep_record(iop);
		char *rec;
		int errcode = 0;
		ssize_t cnt = get_a_record(&rec, iop, RS_byte, RS_regexp, &errcode);
		if (errcode != 0) {
			set_ERRNO(errcode);
			return getline_result(-1);
		}
		if (cnt < 0) {
			if (rp == nullptr)
				continue;  /* on to the next file of ARGV */
			/* A pipe keeps its buffer until close, which waits for it. */
			if (!(rp->flags & RDR_PIPE)) {
				iop_close(rp->input);
				rp->input = nullptr;
			}
			rp->flags |= RDR_EOF;
			return getline_result(0);
		}
		if (rp == nullptr) {
			count_record();
			if (iop->flags & IOB_OPEN_QUOTE)
				warning("unterminated quoted field at end of input");
		}
		if (target == nullptr)
			set_record(rec, static_cast<size_t>(cnt), 1);
		else
			store_getline_var(target, rec, static_cast<size_t>(cnt));
		return getline_result(1);
	}
}

/* ------------------------------------------------------------------ */
/* Special files and the program-file search                          */

/*
 * The descriptor a name under /dev/ stands for when it is one of the
 * descriptor names: stdin, stdout and stderr (these two for writing only)
 * and fd/ with a number.  Returns false for any other name; else *fd is
 * the descriptor, or -1 with errno set when it is not open or not
 * writable.  A descriptor above 2 is handed out as a duplicate, so that
 * closing the name leaves the descriptor itself open for the next open.
 */
static bool descriptor_name(const char *rest, int flag, int *fd)
{
	bool writing = (flag & O_ACCMODE) != O_RDONLY;
	if (strcmp(rest, "stdin") == 0) {
		*fd = fileno(stdin);
	} else if (strcmp(rest, "stdout") == 0 || strcmp(rest, "stderr") == 0) {
		*fd = rest[3] == 'o' ? fileno(stdout) : fileno(stderr);
		if (!writing) {
			errno = EBADF;
			*fd = -1;
			return true;
		}
	} else if (strncmp(rest, "fd/", 3) == 0) {
		char *end;
		double d = strtod(rest + 3, &end);
		if (end == rest + 3 || !(d >= 0))
			return false;
		if (d > INT_MAX) {
			errno = EBADF;
			*fd = -1;
			return true;
		}
		*fd = static_cast<int>(d);
	} else {
		return false;
	}
	if (fcntl(*fd, F_GETFL) < 0) {
		errno = EBADF;
		*fd = -1;
	} else if (*fd > fileno(stderr)) {
		*fd = dup(*fd);
	}
	return true;
}

/*
 * Open name with mode "r", "w" or "a".  "-" is standard input for reading
 * and standard output for writing.  Outside traditional mode the
 * descriptor names under /dev/ are served from the process's own
 * descriptors even where the system has such files: opening those would
 * make a second, independent file position on the same output (truncating
 * a file that standard output writes, reordering output) instead of
 * writing through the descriptor itself.  A directory is fatal.
 */
int devopen(const char *name, const char *mode)
{
	int flag = str2mode(mode);
	int fd = -1;
	if (strcmp(name, "-") == 0)
		return (flag & O_ACCMODE) == O_RDONLY ? fileno(stdin) : fileno(stdout);
	if (!do_traditional) {
		fd = os_devopen(name, flag);
		if (fd >= 0)
			return fd;
		if (strncmp(name, "/dev/", 5) == 0 && descriptor_name(name + 5, flag, &fd))
			return fd;
	}
	fd = open(name, flag, 0666);
	struct stat sbuf;
	if (fd >= 0 && fstat(fd, &sbuf) == 0 && S_ISDIR(sbuf.st_mode))
		fatal("file `%s' is a directory", name);
	return fd;
}

/*
 * The names the system serves itself.  A name matches the first row whose
 * name is a prefix of it.  The descriptor rows give every open an input
 * buffer of its own, so that two of them can be read at once; the text
 * rows (the process and user ids) own one permanent internal buffer each,
 * whose text is made at the first open and set up again at every open.
 * The text rows are served only when the system has no such file.
 */
struct SpecialFile {
	const char *sf_name;
	size_t sf_len;
	IoBuffer *(*sf_open)(SpecialFile *sf, const char *name, const char *mode);
	bool sf_descriptor;   /* a descriptor row */
	IoBuffer sf_buffer;   /* text rows: the buffer handed out */
	char sf_text[64];     /* text rows: the text, made at the first open */
	size_t sf_text_len;   /* 0 until then */
};

static IoBuffer *specfdopen(SpecialFile *sf, const char *name, const char *mode);
static IoBuffer *pidopen(SpecialFile *sf, const char *name, const char *mode);
static IoBuffer *useropen(SpecialFile *sf, const char *name, const char *mode);

static SpecialFile devtab[] = {
	{"/dev/fd/", 8, specfdopen, true, {}, {}, 0},
	{"/dev/stdin", 10, specfdopen, true, {}, {}, 0},
	{"/dev/stdout", 11, specfdopen, true, {}, {}, 0},
	{"/dev/stderr", 11, specfdopen, true, {}, {}, 0},
	{"/dev/pid", 8, pidopen, false, {}, {}, 0},
	{"/dev/ppid", 9, pidopen, false, {}, {}, 0},
	{"/dev/pgrpid", 11, pidopen, false, {}, {}, 0},
	{"/dev/user", 9, useropen, false, {}, {}, 0},
};

static IoBuffer *specfdopen(SpecialFile *, const char *name, const char *mode)
{
	int fd = devopen(name, mode);
	if (fd < 0)
		return nullptr;
	return iop_alloc(fd, name);
}

/* Set up the row's buffer as an internal text holding the row's text; the
 * storage is allocated at the first open and kept for the run. */
static IoBuffer *spec_setup(SpecialFile *sf)
{
	IoBuffer *iop = &sf->sf_buffer;
	size_t len = sf->sf_text_len;
	if (iop->buf == nullptr)
		iop->buf = static_cast<char *>(xmalloc(len + 2, "spec_setup", "cp"));
	memcpy(iop->buf, sf->sf_text, len);
	iop->buf[len] = iop->buf[len + 1] = '\0';
	iop->name = sf->sf_name;
	iop->pos = iop->buf;
	iop->last_read = 0;
	iop->carry_size = 0;
	iop->read_size = static_cast<unsigned>(len);
	iop->data_end = iop->buf + len;
	iop->fd = -1;
	iop->flags = IOB_INTERNAL;
	return iop;
}

/* /dev/pid, /dev/ppid and /dev/pgrpid: the seventh character of the name
 * tells them apart. */
static IoBuffer *pidopen(SpecialFile *sf, const char *name, const char *)
{
	long id = name[6] == 'g' ? getpgrp() : name[6] == 'i' ? getpid() : getppid();
	int n = snprintf(sf->sf_text, sizeof sf->sf_text, "%ld\n", id);
	sf->sf_text_len = static_cast<size_t>(n);
	return spec_setup(sf);
}

static IoBuffer *useropen(SpecialFile *sf, const char *, const char *)
{
	int n = snprintf(sf->sf_text, sizeof sf->sf_text, "%ld %ld %ld %ld\n",
		static_cast<long>(getuid()), static_cast<long>(geteuid()),
		static_cast<long>(getgid()), static_cast<long>(getegid()));
	sf->sf_text_len = static_cast<size_t>(n);
	return spec_setup(sf);
}

static SpecialFile *special_row(const char *name)
{
	for (SpecialFile &sf : devtab)
		if (strncmp(name, sf.sf_name, sf.sf_len) == 0)
			return &sf;
	return nullptr;
}

/* An input buffer on the named file ("-" is standard input), or null with
 * errno set when it cannot be opened.  A directory is fatal.  The name is
 * stored, not copied. */
IoBuffer *iop_open(const char *name, const char *mode)
{
	int flag = str2mode(mode);
	int fd = -1;
	if (strcmp(name, "-") == 0) {
		fd = fileno(stdin);
	} else if (!do_traditional && strncmp(name, "/dev/", 5) == 0) {
		SpecialFile *sf = special_row(name);
		struct stat sbuf;
		if (sf != nullptr && (sf->sf_descriptor || stat(name, &sbuf) != 0)) {
			IoBuffer *iop;
			if (!sf->sf_descriptor && sf->sf_text_len > 0)
				iop = spec_setup(sf);
			else
				iop = sf->sf_open(sf, name, mode);
			if (iop == nullptr) {
				int e = errno;
				warning("could not open %s, mode `%s'", name, mode);
				errno = e;
			}
			return iop;
		}
	}
	if (fd < 0)
		fd = open(name, flag, 0666);
	struct stat sbuf;
	if (fd >= 0 && fstat(fd, &sbuf) == 0 && S_ISDIR(sbuf.st_mode))
		fatal("file `%s' is a directory", name);
	return iop_alloc(fd, name);
}

/*
 * The program file of -f: "-" is standard input, a name with a slash is
 * opened as it is, any other name is looked for along AWKPATH (taken once,
 * at the first search; defpath when unset or empty).  An empty element of
 * the path is the current directory.  When no element has the file, the
 * bare name is opened.
 */
static int do_pathopen(const char *file)
{
	static const char *savepath = nullptr;
	static bool first = true;
	constexpr char envsep = ':';
	if (first) {
		first = false;
		const char *env = getenv("AWKPATH");
		savepath = env != nullptr && *env != '\0' ? env : defpath;
	}
	if (ispath(file))
		return devopen(file, "r");
	size_t file_len = strlen(file);
	std::vector<char> candidate;
	for (const char *elem = savepath;;) {
		const char *sep = strchr(elem, envsep);
		size_t len = sep != nullptr ? static_cast<size_t>(sep - elem) : strlen(elem);
		candidate.assign(elem, elem + len);
		if (len > 0 && elem[len - 1] != '/')
			candidate.push_back('/');
		candidate.insert(candidate.end(), file, file + file_len + 1);
		int fd = devopen(candidate.data(), "r");
		if (fd >= 0)
			return fd;
		if (sep == nullptr)
			break;
		elem = sep + 1;
	}
	return devopen(file, "r");
}

int pathopen(const char *file)
{
	if (strcmp(file, "-") == 0)
		return fileno(stdin);
	if (do_traditional)
		return devopen(file, "r");
	return do_pathopen(file);
}
