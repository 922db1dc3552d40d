/*
 * field.cpp -- the current record and its fields: lazy splitting, field
 * assignment and record rebuilding, the five splitters, and split().
 *
 * Fields are views: the value of a split field is the slot's permanent
 * record pointing at its bytes inside the text of $0 (not NUL-terminated),
 * and $0 read from input points into its input buffer.  A field view lives
 * until $0 is replaced or rebuilt; nothing of the record is ever copied
 * while it is installed or split.
 */
#include "awk.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <malloc.h>

Node **fields_arr = nullptr;
long NF = -1;
int field0_valid = 1;
Node *save_FS = nullptr;
Regexp *FS_regexp = nullptr;

/* ---- the record store ----
 * Invariants between calls:
 *   slots 1..parse_high_water hold the fields split or assigned so far;
 *   every slot above it holds its permanent record;
 *   NF is -1 while the record is not completely split, and then equal to
 *   parse_high_water;
 *   parse_extent points into the text of $0 where splitting goes on.
 * Slots and permanent records are created up to nf_high_water; the slot
 * array has room for slots_alloc slots and grows by doubling, so a record
 * of n fields costs O(n) however it is split. */
static Node **nodes = nullptr;      /* permanent record of each slot */
static long nf_high_water = 0;
static long slots_alloc = 0;
static long parse_high_water = 0;
static char *parse_extent = nullptr;

static long def_parse_field(long, char **, size_t, Node *, Regexp *, FieldSetter, Node *);
static long sc_parse_field(long, char **, size_t, Node *, Regexp *, FieldSetter, Node *);
static long re_parse_field(long, char **, size_t, Node *, Regexp *, FieldSetter, Node *);
static long null_parse_field(long, char **, size_t, Node *, Regexp *, FieldSetter, Node *);
static long fw_parse_field(long, char **, size_t, Node *, Regexp *, FieldSetter, Node *);
static long csv_parse_field(long, char **, size_t, Node *, Regexp *, FieldSetter, Node *);
static void take_csv_row(const char *text, size_t len, int freshrec);

static Splitter parse_field = def_parse_field;  /* the splitter for records */
static int resave_fs = 0;   /* set_record must take the new FS into save_FS */
static int default_FS = 0;  /* FS is exactly one blank */

/* The rules at the last choice of splitter, to notice that nothing
 * changed: a private copy of the FS text, paragraph mode and IGNORECASE.
 * last_fs is also what save_FS becomes for the next record. */
static Node *last_fs = nullptr;
static int last_rs_null = 0;
static int last_ignorecase = 0;
static int choice_valid = 0;

/* A new permanent record: the empty string, never released. */
static Node *new_perm_record(void)
{
	Node *n = getnode();
	*n = *Nnull_string;
	n->flags |= FL_SCALAR;
	return n;
}

/* Make the permanent record n a view of len bytes at start. */
static inline void set_view(Node *n, char *start, size_t len)
{
	n->kind = NT_VALUE;
	n->stptr = start;
	n->str_len = len;
	n->str_refs = 1;
	n->str_fmt = -1;
	n->flags = FL_PERM | FL_STRING | FL_STRCUR | FL_MAYBE_NUM;
}

/* Make slots and permanent records exist up to slot num. */
static void grow_fields_arr(long num)
{
	if (num >= slots_alloc) {
		long want = slots_alloc * 2 > num ? slots_alloc * 2 : num + 1;
		Node **s = static_cast<Node **>(xrealloc(fields_arr, want * sizeof(Node *), "grow_fields_arr", "fields_arr"));
		fields_arr = s;
		s = static_cast<Node **>(xrealloc(nodes, want * sizeof(Node *), "grow_fields_arr", "nodes"));
		nodes = s;
		slots_alloc = want;
	}
	for (long i = nf_high_water + 1; i <= num; i++)
		fields_arr[i] = nodes[i] = new_perm_record();
	nf_high_water = num;
}

/* The storing callback of record splitting.  Splitters store only into
 * slots above parse_high_water, which hold their permanent records. */
static void set_field(long num, char *start, size_t len, Node *)
{
	if (num > nf_high_water)
		grow_fields_arr(num);
	Node *n = nodes[num];
	set_view(n, start, len);
	fields_arr[num] = n;
}

/* Make the record have exactly n fields: slots above n get their
 * permanent records back, new slots up to n hold the empty string. */
static void set_field_count(long n)
{
	if (n > nf_high_water)
		grow_fields_arr(n);
	for (long i = parse_high_water + 1; i <= n; i++) {
		unref(fields_arr[i]);
		fields_arr[i] = Nnull_string;
	}
	for (long i = n + 1; i <= parse_high_water; i++) {
		unref(fields_arr[i]);
		fields_arr[i] = nodes[i];
	}
	parse_high_water = n;
	NF = n;
}

void init_fields(void)
{
	fields_arr = static_cast<Node **>(xmalloc(sizeof(Node *), "init_fields", "fields_arr"));
	nodes = static_cast<Node **>(xmalloc(sizeof(Node *), "init_fields", "nodes"));
	slots_alloc = 1;
	nf_high_water = 0;
	fields_arr[0] = nodes[0] = new_perm_record();
	parse_high_water = 0;
	parse_extent = fields_arr[0]->stptr;
	if (save_FS == nullptr)
		set_FS();
	field0_valid = 1;
	/* NF given a value before the store existed (-v NF=3). */
	if (NF > 0) {
		set_field_count(NF);
		field0_valid = 0;
	}
}

void set_record(char *buf, size_t cnt, int freshrec)
{
	NF = -1;
	for (long i = 1; i <= parse_high_water; i++) {
		if (fields_arr[i] != nodes[i]) {  /* a permanent record needs no unref */
			unref(fields_arr[i]);
			fields_arr[i] = nodes[i];
		}
	}
	parse_high_water = 0;
	if (resave_fs) {
		resave_fs = 0;
		unref(save_FS);
		save_FS = dupnode(last_fs);
	}
	if (freshrec) {
		unref(fields_arr[0]);
		set_view(nodes[0], buf, cnt);
		fields_arr[0] = nodes[0];
	}
	fields_arr[0]->flags |= FL_MAYBE_NUM;
	field0_valid = 1;
	if (parse_field == csv_parse_field)
		take_csv_row(buf, cnt, freshrec);
}

/* Give slot 0 a value whose text stays put while fields point into it and
 * that is nobody else's: a value shared with a variable or a constant
 * would otherwise become input text (FL_MAYBE_NUM) too, and the text of a
 * number made by CONVFMT would be made anew, under the fields, when
 * CONVFMT changes.  A value held by the slot alone is kept, its text
 * frozen: the assignment that installed it returns that very node. */
static void own_record_value(void)
{
	Node *r = force_string(fields_arr[0]);
	fields_arr[0] = r;
	if (r == nodes[0])
		return;
	if (r->str_refs == 1 && !(r->flags & FL_PERM)) {
		r->str_fmt = -1;
		return;
	}
	Node *c = make_str_node(r->stptr, r->str_len, 0);
	c->numval = r->numval;
	c->flags = FL_HEAP | FL_STRCUR | FL_SCALAR |
		(r->flags & (FL_STRING | FL_NUMCUR | FL_NUMBER | FL_MAYBE_NUM));
	unref(r);
	fields_arr[0] = c;
}

void reset_record(void)
{
	own_record_value();
	set_record(fields_arr[0]->stptr, fields_arr[0]->str_len, 0);
}

/* Give $0 storage of its own, for when the input buffer it lies in is
 * released.  The views among the fields move with the text, so fields,
 * NF and the splitting state stay as they were (reset_record would split
 * the copy again, by an FS changed since the record was read).  A CSV
 * field unquoted into storage of its own stays where it is. */
void relocate_record(void)
{
	if (!field0_valid) {
		(void) get_field(0, nullptr);  /* the rebuilt text is its own */
		return;
	}
	Node *rec = fields_arr[0];
	char *old = rec->stptr;
	Node *copy = make_str_node(old, rec->str_len, 0);
	copy->numval = rec->numval;
	copy->flags |= rec->flags & (FL_MAYBE_NUM | FL_NUMCUR | FL_NUMBER);
	uintptr_t lo = reinterpret_cast<uintptr_t>(old);
	uintptr_t hi = lo + rec->str_len;
	for (long i = 1; i <= parse_high_water; i++) {
		uintptr_t at = reinterpret_cast<uintptr_t>(nodes[i]->stptr);
		if (fields_arr[i] == nodes[i] && at >= lo && at <= hi)
			nodes[i]->stptr = copy->stptr + (at - lo);
	}
	if (parse_high_water > 0)
		parse_extent = copy->stptr + (parse_extent - old);
	unref(rec);
	fields_arr[0] = copy;
}

/* Split $0 from parse_extent on, as far as field up_to. */
static void split_record(long up_to)
{
	Node *rec = fields_arr[0];
	char *end = rec->stptr + rec->str_len;
	if (parse_high_water == 0)
		parse_extent = rec->stptr;
	parse_high_water = parse_field(up_to, &parse_extent, static_cast<size_t>(end - parse_extent),
		save_FS, FS_regexp, set_field, nullptr);
	if (parse_extent == end)
		NF = parse_high_water;
}

/* Rebuild $0 from fields 1 to NF joined by OFS.  Fields keep their values
 * and NF its count: the views among them are moved into the new text as
 * it is built, so nothing needs splitting again (splitting the new text
 * with FS would give other fields whenever OFS is not FS). */
static void rebuild_record(void)
{
	assert(parse_high_water == NF);
	size_t total = 0;
	for (long i = 1; i <= NF; i++)
		total += force_string(fields_arr[i])->str_len;
	if (NF > 1)
		total += static_cast<size_t>(NF - 1) * OFSlen;

	char *ops = static_cast<char *>(xmalloc(total + 2, "rebuild_record", "ops"));
	char *dest = ops;
	for (long i = 1; i <= NF; i++) {
		Node *v = force_string(fields_arr[i]);
		if (i > 1) {
			memcpy(dest, OFS, OFSlen);
			dest += OFSlen;
		}
		memcpy(dest, v->stptr, v->str_len);
		if (v == nodes[i])
			v->stptr = dest;
		dest += v->str_len;
	}
	*dest = '\0';

	Node *rec = make_str_node(ops, total, ADOPT_BUFFER);
	rec->flags |= FL_MAYBE_NUM;
	unref(fields_arr[0]);
	fields_arr[0] = rec;
	parse_extent = dest;
	field0_valid = 1;
}

Node **get_field(long requested, AssignHook *assign)
{
	if (requested == 0) {
		if (!field0_valid) {
			if (NF == -1)
				split_record(WHOLE_RECORD);
			rebuild_record();
		}
		if (assign != nullptr)
			*assign = reset_record;
		return &fields_arr[0];
	}
	if (assign != nullptr)
		field0_valid = 0;
	if (requested <= parse_high_water)
		return &fields_arr[requested];
	if (NF == -1)
		split_record(requested);
	if (requested == WHOLE_RECORD)
		return &fields_arr[parse_high_water];
	if (parse_high_water < requested) {
		if (assign == nullptr)
			return &Nnull_string;
		set_field_count(requested);
	}
	return &fields_arr[requested];
}

/* Largest NF honoured; beyond it growing would exhaust memory anyway. */
constexpr long NF_MAX = WHOLE_RECORD - 1;

void set_NF(void)
{
	/* Fields not yet split would be lost when NF grows past them. */
	if (fields_arr != nullptr && NF == -1)
		(void) get_field(WHOLE_RECORD, nullptr);
	double d = force_number(NF_node->value);
	/* NF -1 means "not yet counted" to the store, so no negative count
	 * may reach it. */
	long n = clamp_long(d, 0, NF_MAX);
	if (fields_arr == nullptr) {
		NF = n;
		return;
	}
	set_field_count(n);
	field0_valid = 0;
}

/* ---- splitters ----
 * Calling convention (see Splitter): split from *buf, len bytes, as far as
 * field up_to, numbering after parse_high_water; SPLIT_ALL numbers from 1
 * and splits everything.  *buf is left where splitting stopped.  Returns
 * the number of the last field stored; with len 0 stores nothing.  The
 * byte after the text is writable: the blank and folded-character
 * splitters put a sentinel there for the length of the call. */

/* The length of the text from `from` up to `to`. */
static inline size_t span(const char *from, const char *to)
{
	return static_cast<size_t>(to - from);
}

/* Where every splitter starts: the number of the last field stored so far
 * (0 for SPLIT_ALL, which then splits up to WHOLE_RECORD) and the text as
 * scan .. end. */
struct SplitStart {
	long nf;
	char *scan;
	char *end;
};

static inline SplitStart split_start(long *up_to, char **buf, size_t len)
{
	long nf = parse_high_water;
	if (*up_to == SPLIT_ALL) {
		*up_to = WHOLE_RECORD;
		nf = 0;
	}
	return {nf, *buf, *buf + len};
}

/* A separator of the blank splitter: blank and tab, and in POSIX mode
 * newline too.  A template argument, so that the default scan keeps its
 * two tests: a third one tested at run time cost 19% more instructions
 * counting the fields of ten-word lines. */
template <bool posix>
static inline bool is_blank_sep(char c)
{
	return c == ' ' || c == '\t' || (posix && c == '\n');
}

/* Bytes the blank splitter classifies at once. */
constexpr size_t BLANK_WINDOW = 64;

/* Bit k set when byte k of the BLANK_WINDOW bytes at p is a blank
 * separator. */
template <bool posix>
static inline uint64_t blank_bits(const char *p)
{
	uint64_t bits = 0;
#ifdef __SSE2__
	for (size_t q = 0; q < BLANK_WINDOW / 16; q++) {
		__m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * q));
		__m128i m = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
		if constexpr (posix)
			m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
		bits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(m))) << (16 * q);
	}
#else
	for (size_t k = 0; k < BLANK_WINDOW; k++)
		bits |= static_cast<uint64_t>(is_blank_sep<posix>(p[k])) << k;
#endif
	return bits;
}

/* The next field alone, byte by byte: reading $1, then $2, ... asks for
 * one field at a time, and classifying a whole window for each would
 * repeat the work for every field. */
template <bool posix>
static long next_blank_field(long nf, char **buf, char *end, FieldSetter set, Node *arr)
{
	char *scan = *buf;
	char saved = *end;
	*end = ' ';
	while (scan < end && is_blank_sep<posix>(*scan))
		scan++;
	if (scan < end) {
		char *field = scan;
		while (!is_blank_sep<posix>(*scan))
			scan++;
		set(++nf, field, span(field, scan), arr);
		if (scan < end)
			scan++;
	}
	*end = saved;
	*buf = scan;
	return nf;
}

/* Where splitting goes on after a field that ends at field_end: past its
 * separator. */
static inline char *past_field(char *field_end, char *end)
{
	return field_end == end ? end : field_end + 1;
}

/*
 * Fields are runs of characters other than the blank separators.  Beyond
 * a single field, the text is classified 64 bytes at a time into a mask of
 * blanks, and the fields are read off the mask: a field starts at a
 * non-blank after a blank and ends at a blank after a non-blank, so starts
 * and ends alternate.  A scan byte by byte ends each field with a branch
 * that words of random lengths mispredict; the mask costs one per window.
 * The last window is classified in a copy padded with blanks, so nothing
 * after the text is read; a field still open at the end of a window goes
 * on into the next.
 */
template <bool posix>
static long blank_fields(long up_to, char **buf, size_t len, Node *fs, FieldSetter set, Node *arr)
{
	auto [nf, scan, end] = split_start(&up_to, buf, len);
	if (len == 0)
		return nf;
	if (fs->str_len == 0) {  /* traditional empty FS: the record is one field */
		set(++nf, scan, len, arr);
		*buf = end;
		return nf;
	}
	if (nf >= up_to)
		return nf;
	if (up_to == nf + 1)
		return next_blank_field<posix>(nf, buf, end, set, arr);
	char padded[BLANK_WINDOW];
	char *open = nullptr;     /* a field whose end is in a later window */
	uint64_t before = 1;      /* the byte before the window is a blank */
	for (char *base = scan; base < end; base += BLANK_WINDOW) {
		size_t avail = span(base, end);
		uint64_t blanks;
		if (avail >= BLANK_WINDOW) {
			blanks = blank_bits<posix>(base);
		} else {
			memset(padded, ' ', sizeof padded);
			memcpy(padded, base, avail);
			blanks = blank_bits<posix>(padded);
		}
		uint64_t after_blank = blanks << 1 | before;
		uint64_t starts = ~blanks & after_blank;
		uint64_t ends = blanks & ~after_blank;
		before = blanks >> (BLANK_WINDOW - 1);
		if (open != nullptr) {
			if (ends == 0)
				continue;  /* no blank in the window: the field goes on */
			char *field_end = base + std::countr_zero(ends);
			ends &= ends - 1;
			set(++nf, open, span(open, field_end), arr);
			open = nullptr;
			if (nf >= up_to) {
				*buf = past_field(field_end, end);
				return nf;
			}
		}
		for (; starts != 0; starts &= starts - 1) {
			char *field = base + std::countr_zero(starts);
			if (ends == 0) {
				open = field;
				break;
			}
			char *field_end = base + std::countr_zero(ends);
			ends &= ends - 1;
			set(++nf, field, span(field, field_end), arr);
			if (nf >= up_to) {
				*buf = past_field(field_end, end);
				return nf;
			}
		}
	}
	if (open != nullptr)  /* a field reaching the end of a full window */
		set(++nf, open, span(open, end), arr);
	*buf = end;
	return nf;
}

static long def_parse_field(long up_to, char **buf, size_t len, Node *fs, Regexp *, FieldSetter set,
	Node *arr)
{
	if (do_posix)
		return blank_fields<true>(up_to, buf, len, fs, set, arr);
	return blank_fields<false>(up_to, buf, len, fs, set, arr);
}

/* Every occurrence of one separator character ends a field. */
static long sc_parse_field(long up_to, char **buf, size_t len, Node *fs, Regexp *, FieldSetter set,
	Node *arr)
{
	auto [nf, scan, end] = split_start(&up_to, buf, len);
	if (len == 0)
		return nf;
	char sep = fs->str_len != 0 ? fs->stptr[0] : '\n';  /* empty only in paragraph mode */

	if (IGNORECASE) {
		unsigned char folded = casetable[static_cast<unsigned char>(sep)];
		char saved = *end;
		*end = sep;
		while (nf < up_to) {
			char *field = scan;
			while (casetable[static_cast<unsigned char>(*scan)] != folded)
				scan++;
			set(++nf, field, span(field, scan), arr);
			if (scan == end)
				break;
			if (++scan == end) {
				set(++nf, scan, 0, arr);
				break;
			}
		}
		*end = saved;
		*buf = scan;
		return nf;
	}
	while (nf < up_to) {
		char *field = scan;
		char *stop = static_cast<char *>(memchr(scan, sep, static_cast<size_t>(end - scan)));
		if (stop == nullptr) {
			set(++nf, field, span(field, end), arr);
			scan = end;
			break;
		}
		set(++nf, field, span(field, stop), arr);
		scan = stop + 1;
		if (scan == end) {
			set(++nf, scan, 0, arr);
			break;
		}
	}
	*buf = scan;
	return nf;
}

/* Fields are separated by matches of a regular expression.  The record
 * splitter in paragraph mode with FS a blank also ignores blanks, tabs and
 * newlines at both ends of the record. */
static long re_parse_field(long up_to, char **buf, size_t len, Node *, Regexp *rp, FieldSetter set,
	Node *arr)
{
	auto [nf, scan, end] = split_start(&up_to, buf, len);
	if (len == 0)
		return nf;
	bool paragraph = rp == FS_regexp && RS_is_null && default_FS;

	if (paragraph) {
		while (scan < end && (*scan == ' ' || *scan == '\t' || *scan == '\n'))
			scan++;
	}
	char *field = scan;
	while (scan < end && nf < up_to) {
		if (research(rp, scan, 0, static_cast<size_t>(end - scan), 1) < 0)
			break;
		long mstart = rp->regs.start[0];
		long mend = rp->regs.end[0];
		if (mend == mstart) {  /* an empty match separates nothing */
			if (++scan == end) {
				set(++nf, field, span(field, scan), arr);
				up_to = nf;
				break;
			}
			continue;
		}
		set(++nf, field, span(field, scan + mstart), arr);
		scan += mend;
		field = scan;
		if (scan == end && !paragraph)
			set(++nf, field, 0, arr);
	}
	if (nf < up_to && field < end) {
		set(++nf, field, span(field, end), arr);
		scan = end;
	}
	*buf = scan;
	return nf;
}

/* Every character is a field. */
static long null_parse_field(long up_to, char **buf, size_t len, Node *, Regexp *, FieldSetter set,
	Node *arr)
{
	auto [nf, scan, end] = split_start(&up_to, buf, len);
	while (nf < up_to && scan < end) {
		set(++nf, scan, 1, arr);
		scan++;
	}
	*buf = scan;
	return nf;
}

/* FIELDWIDTHS as read by set_FIELDWIDTHS: slot 0 unused, widths from slot
 * 1, -1 after the last; fw_alloc slots. */
static int *FIELDWIDTHS = nullptr;
static int fw_alloc = 1;

/* Fields of fixed widths; text after the last width is ignored. */
static long fw_parse_field(long up_to, char **buf, size_t len, Node *, Regexp *, FieldSetter set,
	Node *arr)
{
	auto [nf, scan, end] = split_start(&up_to, buf, len);
	if (len == 0)
		return nf;
	while (nf < up_to && FIELDWIDTHS[nf + 1] != -1) {
		size_t width = static_cast<size_t>(FIELDWIDTHS[nf + 1]);
		if (width > span(scan, end))
			width = span(scan, end);
		set(++nf, scan, width, arr);
		scan += width;
	}
	/* Once the text is used up the remaining widths give empty fields, so
	 * the count is the number of widths however far the caller asked. */
	if (scan == end) {
		while (FIELDWIDTHS[nf + 1] != -1)
			set(++nf, scan, 0, arr);
	}
	if (FIELDWIDTHS[nf + 1] == -1)
		scan = end;
	*buf = scan;
	return nf;
}

/* ---- CSV rows ----
 * A row is cut at commas.  A field that begins with a double quote runs
 * to its closing quote and may hold commas, newlines and doubled quotes
 * (each stands for one quote); bytes between the closing quote and the
 * comma are kept as they are, and so is a quote in a field that does not
 * begin with one.  In a row read from input a newline outside quotes
 * ends the row; in text split as a whole (an assigned $0, split()) it is
 * an ordinary byte.  An empty text has no fields.
 *
 * A scan yields a table of fields as offsets from the first byte of the
 * row, so that it stays true when the row moves.  A field whose value is
 * a run of the row (no doubled quote, nothing after the closing quote) is
 * stored as a view of it; the others are unquoted, when stored, into an
 * arena whose bytes stay put until the next row. */

struct CsvField {
	size_t cf_raw;    /* first byte of the field, its opening quote included */
	size_t cf_start;  /* first byte of the value, or of the quoted text */
	size_t cf_len;    /* length of the value, or of the quoted text */
	bool cf_unquote;  /* the quoted text must be unquoted to give the value */
};

enum class CsvPhase : unsigned char {
	field_start,  /* at the first byte of a field */
	plain,        /* in a field without quotes, or after the closing quote */
	quoted,       /* between the quotes */
	quote,        /* just past a quote between the quotes: the closing
	                 one, or the first of a pair */
};

/* A scan in progress: the table it fills and the field it is in. */
struct CsvScan {
	std::vector<CsvField> *cs_fields;
	size_t cs_raw;      /* the field's first byte */
	size_t cs_close;    /* the last quote seen in it */
	CsvPhase cs_phase;
	bool cs_quoted;     /* it began with a quote */
	bool cs_doubled;    /* it holds a doubled quote */
};

static void csv_scan_start(CsvScan &st, std::vector<CsvField> *fields)
{
	fields->clear();
	st.cs_fields = fields;
	st.cs_raw = st.cs_close = 0;
	st.cs_phase = CsvPhase::field_start;
	st.cs_quoted = st.cs_doubled = false;
}

/* The current field ends at offset t (its comma, or the end of the row). */
static void csv_end_field(CsvScan &st, size_t t)
{
	CsvField f;
	f.cf_raw = st.cs_raw;
	if (!st.cs_quoted) {
		f.cf_start = st.cs_raw;
		f.cf_len = t - st.cs_raw;
		f.cf_unquote = false;
	} else {
		bool closed = st.cs_phase != CsvPhase::quoted;
		f.cf_start = st.cs_raw + 1;
		f.cf_unquote = st.cs_doubled || (closed && t != st.cs_close + 1);
		f.cf_len = (closed && !f.cf_unquote ? st.cs_close : t) - f.cf_start;
	}
	st.cs_fields->push_back(f);
}

/*
 * Scan [p, end) of the row at base, going on from where the last call on
 * st stopped.  With rows, a newline outside quotes ends the row: it is
 * returned, and *end must hold a newline so that an unquoted field is
 * scanned with one test per byte and no bound.  Returns null once p has
 * reached end.
 */
template <bool rows>
static char *csv_scan(CsvScan &st, char *base, char *p, char *end)
{
	for (;;) {
		switch (st.cs_phase) {
		case CsvPhase::field_start:
			if (p == end)
				return nullptr;
			st.cs_raw = static_cast<size_t>(p - base);
			st.cs_doubled = false;
			st.cs_quoted = *p == '"';
			if (st.cs_quoted) {
				p++;
				st.cs_phase = CsvPhase::quoted;
				continue;
			}
			st.cs_phase = CsvPhase::plain;
			[[fallthrough]];
		case CsvPhase::plain:
			if constexpr (rows) {
				while (*p != ',' && *p != '\n')
					p++;
			} else {
				char *comma = static_cast<char *>(memchr(p, ',', static_cast<size_t>(end - p)));
				p = comma != nullptr ? comma : end;
			}
			if (p == end)
				return nullptr;
			if (*p == '\n')
				return p;
			csv_end_field(st, static_cast<size_t>(p - base));
			st.cs_phase = CsvPhase::field_start;
			p++;
			continue;
		case CsvPhase::quoted: {
			char *q = static_cast<char *>(memchr(p, '"', static_cast<size_t>(end - p)));
			if (q == nullptr)
				return nullptr;
			st.cs_close = static_cast<size_t>(q - base);
			p = q + 1;
			st.cs_phase = CsvPhase::quote;
			[[fallthrough]];
		}
		case CsvPhase::quote:
			if (p == end)
				return nullptr;
			if (*p == '"') {
				st.cs_doubled = true;
				p++;
				st.cs_phase = CsvPhase::quoted;
				continue;
			}
			st.cs_phase = CsvPhase::plain;
			continue;
		}
	}
}

/* The row scanned by st is complete with len bytes.  Returns true when
 * the last field's quote was left open (its value runs to the end). */
static bool csv_scan_end(CsvScan &st, size_t len)
{
	if (len == 0)
		return false;
	bool open = st.cs_phase == CsvPhase::quoted;
	if (st.cs_phase == CsvPhase::field_start) {  /* after a last comma */
		st.cs_raw = len;
		st.cs_quoted = false;
	}
	csv_end_field(st, len);
	return open;
}

/* The table of the text at base, len bytes, scanned as a whole. */
static void csv_split_text(std::vector<CsvField> *fields, char *base, size_t len)
{
	CsvScan st;
	csv_scan_start(st, fields);
	(void) csv_scan<false>(st, base, base, base + len);
	(void) csv_scan_end(st, len);
}

/* The row get_a_record read last: its table, valid for the text at
 * row_text (null once taken or while a row is being read). */
static std::vector<CsvField> row_fields;
static CsvScan row_scan;
static const char *row_text = nullptr;
static size_t row_len = 0;

void csv_row_begin(void)
{
	row_text = nullptr;
	csv_scan_start(row_scan, &row_fields);
}

char *csv_row_scan(char *base, char *p, char *end)
{
	return csv_scan<true>(row_scan, base, p, end);
}

bool csv_row_end(char *base, size_t len)
{
	bool open = csv_scan_end(row_scan, len);
	row_text = base;
	row_len = len;
	return open;
}

/* Storage for unquoted values.  Its bytes stay put from the first value
 * of a text to the last: it is sized for the whole text at the first one,
 * and no value is longer than its quoted text. */
struct CsvArena {
	std::vector<char> ca_bytes;
	size_t ca_used = 0;
};

/* The fields of $0 (record_csv_valid: found for its present text), and
 * the arena of their unquoted values, reused from record to record. */
static std::vector<CsvField> record_csv;
static bool record_csv_valid = false;
static CsvArena record_arena;

/* set_record's part: a record read as a row keeps the table found while
 * it was read; any other text is scanned when it is first split. */
static void take_csv_row(const char *text, size_t len, int freshrec)
{
	record_csv_valid = freshrec && text == row_text && len == row_len;
	if (record_csv_valid)
		record_csv.swap(row_fields);
	row_text = nullptr;
	record_arena.ca_used = 0;
}

/* The value of a quoted text of len bytes (after its opening quote), in
 * the arena, for a text of room bytes: doubled quotes become one, the
 * closing quote goes, the bytes after it stay.  Returns its length. */
static size_t csv_unquote(CsvArena &a, const char *text, size_t len, size_t room, char **value)
{
	if (a.ca_bytes.size() < room)  /* only at the text's first value */
		a.ca_bytes.resize(room);
	char *out = a.ca_bytes.data() + a.ca_used;
	char *dest = out;
	bool closed = false;
	for (size_t i = 0; i < len; i++) {
		if (text[i] == '"' && !closed) {
			if (i + 1 < len && text[i + 1] == '"')
				i++;
			else {
				closed = true;
				continue;
			}
		}
		*dest++ = text[i];
	}
	a.ca_used += static_cast<size_t>(dest - out);
	*value = out;
	return static_cast<size_t>(dest - out);
}

/* Store the fields of table after the first nf, as far as field up_to,
 * for the text at base of total bytes; *buf is left at the first field
 * not stored, or at the end.  A last empty field after a comma is stored
 * with the one before it, so that the end is reached only when every
 * field is stored. */
static long csv_store(const std::vector<CsvField> &table, CsvArena &arena, char *base,
	size_t total, long nf, long up_to, char **buf, FieldSetter set, Node *arr)
{
	long count = static_cast<long>(table.size());
	while (nf < count && (nf < up_to || table[nf].cf_raw == total)) {
		const CsvField &f = table[nf];
		char *value = base + f.cf_start;
		size_t len = f.cf_len;
		if (f.cf_unquote)
			len = csv_unquote(arena, value, len, total, &value);
		set(++nf, value, len, arr);
	}
	*buf = base + (nf < count ? table[nf].cf_raw : total);
	return nf;
}

/* The CSV splitter.  For records the text is $0 from *buf on, and the
 * table of $0 is found once, by the reader or at the first split; for
 * split() the text is scanned afresh (set_element copies every value, so
 * the arena is reused at once). */
static long csv_parse_field(long up_to, char **buf, size_t len, Node *, Regexp *, FieldSetter set,
	Node *arr)
{
	long nf = split_start(&up_to, buf, len).nf;
	if (len == 0)
		return nf;
	if (arr != nullptr) {
		static std::vector<CsvField> split_csv;
		static CsvArena split_arena;
		csv_split_text(&split_csv, *buf, len);
		split_arena.ca_used = 0;
		return csv_store(split_csv, split_arena, *buf, len, nf, up_to, buf, set, arr);
	}
	Node *rec = fields_arr[0];
	assert(*buf + len == rec->stptr + rec->str_len);
	if (!record_csv_valid) {
		csv_split_text(&record_csv, rec->stptr, rec->str_len);
		record_csv_valid = true;
	}
	return csv_store(record_csv, record_arena, rec->stptr, rec->str_len, nf, up_to, buf, set,
		arr);
}

void set_csv_mode(int on)
{
	if (!on) {
		if (fields_arr != nullptr)
			(void) get_field(WHOLE_RECORD, nullptr);
		parse_field = def_parse_field;
		choice_valid = 0;
		set_FS();
		return;
	}
	Node *fs = force_string(FS_node->value);
	if (using_fieldwidths())
		csv_assignment_ignored("FIELDWIDTHS");
	else if (fs->str_len != 1 || fs->stptr[0] != ' ')
		csv_assignment_ignored("FS");
	Node *rs = force_string(RS_node->value);
	if (rs->str_len != 1 || rs->stptr[0] != '\n')
		csv_assignment_ignored("RS");
	if (save_FS == nullptr)
		save_FS = dupnode(fs);
	parse_field = csv_parse_field;
}

int using_csv(void)
{
	return parse_field == csv_parse_field;
}

void csv_assignment_ignored(const char *var)
{
	static constexpr const char *names[] = {"FS", "RS", "FIELDWIDTHS"};
	static bool warned[std::size(names)];
	for (size_t i = 0; i < std::size(names); i++) {
		if (strcmp(var, names[i]) == 0) {
			if (!warned[i])
				warning("assignment to %s has no effect in CSV mode", var);
			warned[i] = true;
			return;
		}
	}
	cant_happen();
}

/* ---- choosing the splitter ---- */

/* The splitter for the single-character or empty FS fs, from paragraph
 * mode and IGNORECASE; a pattern for re_parse_field is written to pat
 * (room for 8 bytes) with its length. */
static Splitter choose_splitter(const Node *fs, char *pat, size_t *patlen)
{
	size_t n = fs->str_len;
	char c = n != 0 ? fs->stptr[0] : '\0';
	auto bracket = [&](bool newline) {
		size_t k = 0;
		pat[k++] = '[';
		if (c == '\\')
			pat[k++] = '\\';
		pat[k++] = c;
		if (newline)
			pat[k++] = '\n';
		pat[k++] = ']';
		pat[k] = '\0';
		*patlen = k;
		return re_parse_field;
	};

	*patlen = 0;
	if (n == 0 && !do_traditional)
		return null_parse_field;
	if (RS_is_null) {
		if (n == 0 || c == '\n')
			return sc_parse_field;
		if (c == ' ') {
			strcpy(pat, "[ \t\n]+");
			*patlen = strlen(pat);
			return re_parse_field;
		}
		return bracket(true);
	}
	if (n == 0)
		return def_parse_field;
	if (c == ' ')
		return def_parse_field;
	if (!IGNORECASE)
		return sc_parse_field;
	return bracket(false);
}

void set_FS(void)
{
	if (FS_node == nullptr)  /* FS not created yet */
		return;
	if (parse_field == csv_parse_field) {
		csv_assignment_ignored("FS");
		return;
	}
	/* A change of the rules never changes the fields of the current record. */
	if (fields_arr != nullptr)
		(void) get_field(WHOLE_RECORD, nullptr);

	/* The splitter depends only on the text of FS, so texts are compared:
	 * FS 1 and FS 1.0 are equal numbers but different separators. */
	Node *fs = force_string(FS_node->value);
	if (choice_valid && last_rs_null == RS_is_null && last_ignorecase == IGNORECASE &&
		last_fs->str_len == fs->str_len && memcmp(last_fs->stptr, fs->stptr, fs->str_len) == 0)
		return;
	/* The new splitter is made before anything changes, so that a pattern
	 * the library refuses leaves the old one whole. */
	Splitter chosen = re_parse_field;
	Regexp *re = nullptr;
	if (fs->str_len >= 2) {
		re = make_regexp(fs->stptr, fs->str_len, IGNORECASE, 1);
	} else {
		char pat[8];
		size_t patlen;
		chosen = choose_splitter(fs, pat, &patlen);
		if (chosen == re_parse_field)
			re = make_regexp(pat, patlen, IGNORECASE, 1);
	}
	unref(last_fs);
	last_fs = make_str_node(fs->stptr, fs->str_len, 0);
	last_rs_null = RS_is_null;
	last_ignorecase = IGNORECASE;
	choice_valid = 1;
	resave_fs = 1;
	if (save_FS == nullptr)
		save_FS = dupnode(last_fs);
	refree(FS_regexp);
	FS_regexp = re;
	parse_field = chosen;
	default_FS = fs->str_len == 1 && fs->stptr[0] == ' ';
}

void set_FS_if_not_FIELDWIDTHS(void)
{
	if (parse_field != fw_parse_field && parse_field != csv_parse_field)
		set_FS();
}

int using_fieldwidths(void)
{
	return parse_field == fw_parse_field;
}

/* Make room for slot i and the end marker after it. */
static void fw_reserve(int i)
{
	if (FIELDWIDTHS != nullptr && i + 1 < fw_alloc)
		return;
	while (i + 1 >= fw_alloc)
		fw_alloc *= 2;
	int *w = static_cast<int *>(
		xrealloc(FIELDWIDTHS, static_cast<size_t>(fw_alloc) * sizeof(int), "fw_reserve", "FIELDWIDTHS"));
	FIELDWIDTHS = w;
}

void set_FIELDWIDTHS(void)
{
	static int warned = 0;
	if (do_lint && !warned) {
		warned = 1;
		warning("use of FIELDWIDTHS is a tern extension");
	}
	if (do_traditional)
		return;
	if (parse_field == csv_parse_field) {
		csv_assignment_ignored("FIELDWIDTHS");
		return;
	}
	if (fields_arr != nullptr)
		(void) get_field(WHOLE_RECORD, nullptr);
	parse_field = fw_parse_field;
	choice_valid = 0;  /* the next FS assignment chooses again, whatever its text */

	Node *v = force_string(FIELDWIDTHS_node->value);
	const char *scan = v->stptr;
	int i = 1;
	fw_reserve(i);
	FIELDWIDTHS[0] = 0;
	for (;; i++) {
		fw_reserve(i);
		char *after;
		double width = strtod(scan, &after);
		/* A negative width would make a field of negative length: like
		 * the end marker -1, it ends the list. */
		if (after == scan || std::isnan(width) || width <= -1)
			break;
		FIELDWIDTHS[i] = static_cast<int>(clamp_long(width, 0, INT_MAX));
		scan = after;
	}
	FIELDWIDTHS[i] = -1;
}

/* ---- split() ---- */

/* Elements 1..split_kept of the array being split exist already (see
 * do_split), element k in split_elements[k]; their values are replaced, no
 * element is made for them. */
static long split_kept = 0;
static Node *split_elements[ASSOC_SPLIT_MAX + 1];
/* The text being split; a piece may also come from elsewhere (a CSV
 * field with doubled quotes is unquoted into a buffer of its own). */
static const char *split_text = nullptr;
static const char *split_text_end = nullptr;

/* Copy the len bytes of a piece at src into dst, which has room bytes.  A
 * piece of up to 32 bytes that the text goes on after by as many is
 * copied as a whole 16 or 32 bytes: the C library's copy of a length that
 * varies from piece to piece mispredicted a branch or more per piece. */
static inline void copy_piece(char *dst, size_t room, const char *src, size_t len)
{
	auto at = reinterpret_cast<uintptr_t>(src);
	size_t readable = at >= reinterpret_cast<uintptr_t>(split_text) && at <= reinterpret_cast<uintptr_t>(split_text_end)
		? static_cast<size_t>(split_text_end - src) : 0;
	if (len <= 16 && room >= 16 && readable >= 16)
		memcpy(dst, src, 16);
	else if (len <= 32 && room >= 32 && readable >= 32)
		memcpy(dst, src, 32);
	else
		memcpy(dst, src, len);
}

/* The storing callback of split(): a copy of the piece, numeric if it
 * looks numeric, under the field number.  A new element's subscript is
 * made as the text of the number directly. */
static void set_element(long num, char *start, size_t len, Node *arr)
{
	Node **lhs;
	if (num <= split_kept) {
		lhs = &split_elements[num]->elem_value;
		/* The element alone holds its old text, in a buffer that fits the
		 * piece without keeping much more: the piece is copied into it, and
		 * the value becomes what make_str_node would have made (a third
		 * fewer instructions for split-and-count, no malloc and free per
		 * element).  A value anyone else holds keeps its text. */
		Node *old = *lhs;
		if (old->kind == NT_VALUE
		    && (old->flags & (FL_HEAP | FL_TEMP | FL_PERM | FL_STRCUR)) == (FL_HEAP | FL_STRCUR)
		    && old->str_refs == 1) {
			size_t room = malloc_usable_size(old->stptr);
			if (room >= len + 1 && room <= 2 * len + 64) {
				copy_piece(old->stptr, room, start, len);
				old->stptr[len] = '\0';
				old->str_len = len;
				old->str_fmt = -1;
				old->numval = 0;
				old->var_name = nullptr;
				old->flags = FL_HEAP | FL_STRING | FL_STRCUR | FL_SCALAR | FL_MAYBE_NUM;
				return;
			}
		}
	}
	Node *v = make_str_node(start, len, 0);
	v->flags |= FL_MAYBE_NUM;
	if (num <= split_kept) {
		lhs = &split_elements[num]->elem_value;
	} else {
		char digits[24];
		int n = snprintf(digits, sizeof digits, "%ld", num);
		lhs = assoc_lookup(arr, tmp_string(digits, static_cast<size_t>(n)));
	}
	unref(*lhs);
	*lhs = v;
}

/* The Regexp of the split() separator node sep, whose expression has
 * already been evaluated to value: the value stands in for the expression
 * while re_update looks at it, so the expression's side effects happen
 * once per call. */
static Regexp *current_regexp(Node *sep, Node *value)
{
	if (sep->rx_flags & RX_CONST)
		return re_update(sep);
	Node *expr = sep->rx_expr;
	unsigned short temp = value->flags & FL_TEMP;
	value->flags &= ~FL_TEMP;  /* re_update must not release it */
	sep->rx_expr = value;
	Regexp *rp = re_update(sep);
	sep->rx_expr = expr;
	value->flags |= temp;
	return rp;
}

/* Whether evaluating the separator of split() may run code of the
 * program (a function call, an assignment), which could replace the text
 * being split. */
static bool sep_may_run_code(const Node *sep)
{
	if (sep->rx_flags & (RX_FS | RX_CONST))
		return false;
	int k = sep->rx_expr->kind;
	return k != NT_VALUE && k != NT_VAR && k != NT_PARAM;
}

/* split(s, a [, sep]): the parser makes the third argument a regex node,
 * flagged RX_FS when it stands for FS. */
Node *do_split(Node *tree)
{
	Node *src = tree_eval(tree->left);
	if (transfer_pending()) {
		free_temp(src);
		return Nnull_string;
	}
	force_string(src);
	Node *sep = tree->right->right->left;
	/* Hold on to the text: clearing the array may release it (split(a[1], a)),
	 * and so may the separator expression ($0 assigned in a function).
	 * Otherwise a field or the empty string stays put. */
	bool held = (src->flags & (FL_TEMP | FL_HEAP)) != 0 || sep_may_run_code(sep);
	Node *text = held ? dupnode(src) : src;

	Node *arr = tree->right->left;
	if (arr->kind == NT_PARAM)
		arr = stack_ptr[arr->param_index];
	if (arr->kind != NT_VAR && arr->kind != NT_ARRAY)
		fatal("second argument of split is not an array");
	/* An array that a split filled is refilled in place, which ends as
	 * clearing and storing anew would, without remaking its elements
	 * (half the instructions of split-and-count).  Only with a
	 * separator whose evaluation cannot look at the array.  Otherwise
	 * the array is emptied before the separator is evaluated, which then
	 * sees it empty; a transfer that starts there leaves it empty. */
	long kept = 0;
	if (arr->kind == NT_ARRAY) {
		if ((sep->rx_flags & RX_FS) || sep->rx_expr->kind == NT_VALUE)
			kept = assoc_split_count(arr, split_elements);
		if (kept <= 0) {
			kept = 0;
			assoc_clear(arr);
		}
	}

	Node *sep_value = nullptr;
	Splitter splitter;
	Node *fs;
	Regexp *rp = nullptr;
	if (sep->rx_flags & RX_FS) {
		splitter = parse_field;
		fs = force_string(FS_node->value);
		rp = FS_regexp;
	} else {
		sep_value = tree_eval(sep->rx_expr);
		if (transfer_pending()) {
			free_temp(sep_value);
			if (held)
				unref(text);
			return Nnull_string;
		}
		fs = force_string(sep_value);
		if (fs->str_len == 0) {
			splitter = null_parse_field;
		} else if (fs->str_len == 1) {
			splitter = fs->stptr[0] == ' ' ? def_parse_field : sc_parse_field;
		} else {
			splitter = re_parse_field;
			rp = current_regexp(sep, sep_value);
		}
	}

	char *start = text->stptr;
	split_kept = kept;
	split_text = text->stptr;
	split_text_end = text->stptr + text->str_len;
	long count = splitter(SPLIT_ALL, &start, text->str_len, fs, rp, set_element,
		arr);
	split_kept = 0;
	split_text = split_text_end = nullptr;
	if (kept > count)
		assoc_split_trim(arr, count);

	if (sep_value != nullptr)
		free_temp(sep_value);
	if (held)
		unref(text);
	return mk_number(static_cast<double>(count), FL_HEAP | FL_TEMP | FL_NUMCUR | FL_NUMBER);
}
