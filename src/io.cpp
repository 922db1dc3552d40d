/*
 * io.cpp -- input buffers and records, the main input over ARGV,
 * redirections and pipes, and special file names.  Records are cut out of
 * an IoBuffer in place and stay there until the next read from it.
 */
#include "awk.h"

#include <fcntl.h>
#include <unistd.h>

long NR = 0, FNR = 0;
Node *RS = nullptr;
Regexp *RS_regexp = nullptr;
int RS_is_null = 0;

/* The RS value last seen by set_RS, held so that RS keeps its text. */
static Node *save_rs = nullptr;

/* ------------------------------------------------------------------ */
/* Input buffers                                                      */

IoBuffer *iop_alloc(int fd, const char *name)
{
	if (fd == -1)
		return nullptr;
	IoBuffer *iop = static_cast<IoBuffer *>(malloc(sizeof *iop));
	if (iop == nullptr)
		nomem("iop_alloc", "iop");
	struct stat sbuf;
	iop->flags = 0;
	iop->read_size = static_cast<unsigned>(optimal_bufsize(fd, &sbuf));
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
	if (static_cast<long>(pending) > iop->carry_size) {
		long carry = iop->carry_size < 0 ? 256 : iop->carry_size;
		while (carry < static_cast<long>(pending)) {
			if (carry > INT_MAX / 2) {
				errno = ENOMEM;
				nomem("get_a_record", "iop->buf");
			}
			carry *= 2;
		}
		char *storage = static_cast<char *>(realloc(iop->buf, iop->read_size + static_cast<size_t>(carry) + 2));
		if (storage == nullptr)
			nomem("get_a_record", "iop->buf");
		iop->buf = storage;
		iop->carry_size = static_cast<int>(carry);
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
	iop->last_read = static_cast<int>(n);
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

static bool find_pattern(Regexp *rp, char *start, char *end, char **ms, char **me)
{
	int r = research(rp, start, 0, static_cast<size_t>(end - start), 1);
	if (r < 0)
		return false;
	*ms = start + r;
	*me = start + rp->regs.end[0];
	return true;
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
static int end_csv_row(char **out, IoBuffer *iop, char *start, char *end, char *nl)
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
	return static_cast<int>(end - start);
}

/*
 * The next record of iop: its length, with *out at its first byte (NUL
 * terminated inside the buffer, valid until the next call on iop), or -1
 * with *out null at the end of data.  rs_byte is the first byte of RS (0:
 * paragraph mode), rsre the compiled RS or null.  A read error goes to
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
int get_a_record(char **out, IoBuffer *iop, int rs_byte, Regexp *rsre, int *errcode)
{
	if (iop->last_read == -1)
		return end_of_data(out);

	int sep = static_cast<unsigned char>(rs_byte);
	SepMode mode = (rsre != nullptr && !do_traditional) ? SepMode::pattern
		: sep == 0 ? SepMode::paragraph : SepMode::single;
	if (do_csv)
		mode = SepMode::csv;
	if (sep == 0 || do_csv)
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

		char *ms, *me;
		Search result = find_separator(mode, rsre, iop, &start, &resume, &ms, &me);
		if (result != Search::found) {
			waiting = result == Search::wait;
			scan = iop->data_end;
			continue;
		}
		scan = ms;
		set_RT(ms, static_cast<size_t>(me - ms));
		iop->pos = me;
		break;
	}

	if (iop->last_read == -1 && (internal || start == scan))
		return end_of_data(out);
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
	return static_cast<int>(scan - start);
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

/* An input buffer on the named file ("-" is standard input), or null with
 * errno set when it cannot be opened.  A directory is fatal.  The name is
 * stored, not copied. */
IoBuffer *iop_open(const char *name, const char *mode)
{
	int flag = str2mode(mode);
	int fd = strcmp(name, "-") == 0 ? fileno(stdin) : open(name, flag, 0666);
	struct stat sbuf;
	if (fd >= 0 && fstat(fd, &sbuf) == 0 && S_ISDIR(sbuf.st_mode))
		fatal("file `%s' is a directory", name);
	return iop_alloc(fd, name);
}

/* ---- the RS hook ---- */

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
	unref(save_rs);
	save_rs = dupnode(cur);
	RS_is_null = 0;
	RS = force_string(save_rs);
	if (RS_regexp != nullptr) {
		refree(RS_regexp);
		RS_regexp = nullptr;
	}
	if (RS->str_len == 0)
		RS_is_null = 1;
	else if (RS->str_len > 1)
		RS_regexp = make_regexp(RS->stptr, RS->str_len, IGNORECASE, 1);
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

/* Read the next record of iop into $0: 0 when one was installed, 1 at the
 * end of data. */
int inrec(IoBuffer *iop)
{
	char *begin;
	int rs_byte = RS != nullptr ? static_cast<unsigned char>(RS->stptr[0]) : '\n';
	int cnt = get_a_record(&begin, iop, rs_byte, RS_regexp, nullptr);
	if (cnt == -1)
		return 1;
	NR++;
	FNR++;
	set_record(begin, cnt, 1);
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
 * zero. */
static long counter_value(Node *var)
{
	double d = force_number(var->value);
	if (d != d)
		return 0;
	if (d >= static_cast<double>(LONG_MAX))
		return LONG_MAX;
	if (d <= static_cast<double>(LONG_MIN))
		return LONG_MIN;
	return static_cast<long>(d);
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

Node *do_getline(Node *) { fatal("getline is not built yet"); }

/* Flush the standard streams; returns the number of failures, each also
 * warned.  Output buffered for standard output is only known to be lost
 * here, when it finally reaches the system.  (No redirections exist yet.) */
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

int close_io(void) { return flush_std_streams(); }
int flush_io(void) { return flush_std_streams(); }
Node *do_close(Node *) { fatal("close is not built yet"); }
