/*
 * node.cpp -- the node store (a free list fed in blocks of 100), reference
 * counting, the value constructors, the escape decoder, and the string and
 * number conversions of value nodes.
 */
#include "awk.h"

Node *nextfree = nullptr;

/* Refill the free list with a block of 100 nodes and hand out the first.
 * Blocks are never returned to the system. */
Node *more_nodes(void)
{
	constexpr int BLOCK = 100;
	Node *block = static_cast<Node *>(xmalloc(BLOCK * sizeof(Node), "more_nodes", "nextfree"));
	for (int i = 0; i < BLOCK; i++) {
		block[i].flags = 0;
		block[i].free_next = (i + 1 < BLOCK) ? &block[i + 1] : nullptr;
	}
	nextfree = block[0].free_next;
	return &block[0];
}

Node *mk_number(double x, unsigned flags)
{
	Node *r = getnode();
	set_number(r, x, flags);
	assert(node_ok(r));
	return r;
}

Node *make_str_node(const char *s, size_t len, int options)
{
	Node *r = getnode();
	r->kind = NT_VALUE;
	r->flags = FL_HEAP | FL_STRING | FL_STRCUR | FL_SCALAR;
	r->numval = 0;
	r->var_name = nullptr;
	if (options & ADOPT_BUFFER) {
		r->stptr = const_cast<char *>(s);
	} else {
		r->stptr = static_cast<char *>(xmalloc(len + 1, "make_str_node", "r->stptr"));
		memcpy(r->stptr, s, len);
	}
	r->stptr[len] = '\0';

	if (options & DECODE_ESCAPES) {
		/* Decoding never lengthens the text, so it is done in place. */
		const char *pf = r->stptr;
		const char *end = r->stptr + len;
		char *ptm = r->stptr;
		while (pf < end) {
			char c = *pf++;
			if (c == '\\') {
				int e = parse_escape(&pf);
				if (e < 0) {
					if (do_lint)
						warning("backslash at end of string");
					c = '\\';
				} else {
					c = static_cast<char>(e);
				}
			}
			*ptm++ = c;
		}
		len = static_cast<size_t>(ptm - r->stptr);
		char *shrunk = static_cast<char *>(xrealloc(r->stptr, len + 1, "make_str_node", "r->stptr"));
		r->stptr = shrunk;
		r->stptr[len] = '\0';
		r->flags |= FL_PERM;
	}
	r->str_len = len;
	r->str_refs = 1;
	r->str_fmt = -1;
	assert(node_ok(r));
	return r;
}

Node *tmp_string(const char *s, size_t len)
{
	Node *r = make_str_node(s, len, 0);
	r->flags |= FL_TEMP;
	return r;
}

Node *dupnode(Node *n)
{
	assert(node_ok(n));
	if (n->flags & FL_TEMP) {
		n->flags &= ~FL_TEMP;
		n->flags |= FL_HEAP;
		return n;
	}
	if ((n->flags & (FL_HEAP | FL_STRCUR)) == (FL_HEAP | FL_STRCUR)) {
		if (n->str_refs != STR_REFS_MAX)
			n->str_refs++;
		return n;
	}
	Node *r = getnode();
	*r = *n;
	r->flags &= ~(FL_PERM | FL_TEMP);
	r->flags |= FL_HEAP;
	if (n->kind == NT_VALUE && (n->flags & FL_STRCUR)) {
		r->stptr = static_cast<char *>(xmalloc(n->str_len + 1, "dupnode", "r->stptr"));
		memcpy(r->stptr, n->stptr, n->str_len);
		r->stptr[n->str_len] = '\0';
		r->str_refs = 1;
	}
	return r;
}

void unref(Node *n)
{
	if (n == nullptr || (n->flags & FL_PERM) || !(n->flags & (FL_HEAP | FL_TEMP)))
		return;
	assert(node_ok(n));
	n->flags &= ~FL_TEMP;
	if (n->flags & FL_STRCUR) {
		if (n->str_refs > 1) {
			if (n->str_refs != STR_REFS_MAX)
				n->str_refs--;
			return;
		}
		free(n->stptr);
	}
	freenode(n);
}

/* Decode the escape after a backslash; *cursor points just past the
 * backslash and is advanced over what was used.  Returns the character
 * value (octal and hex values may exceed 255), -1 for a backslash at the
 * end of the text (cursor left on the terminator) or -2 for an escaped
 * newline. */
int parse_escape(const char **cursor)
{
	static int warned_x = 0;
	int c = static_cast<unsigned char>(*(*cursor)++);

	switch (c) {
	case 'a':
		return 7;
	case 'b':
		return 8;
	case 'f':
		return 12;
	case 'n':
		return 10;
	case 'r':
		return 13;
	case 't':
		return 9;
	case 'v':
		return 11;
	case '\n':
		return -2;
	case '\0':
		(*cursor)--;
		return -1;
	case '0': case '1': case '2': case '3':
	case '4': case '5': case '6': case '7': {
		int i = c - '0';
		for (int count = 0; count < 2; count++) {
			int d = static_cast<unsigned char>(**cursor);
			if (d < '0' || d > '7')
				break;
			i = i * 8 + (d - '0');
			(*cursor)++;
		}
		return i;
	}
	case 'x': {
		if (do_lint && !warned_x) {
			warned_x = 1;
			warning("POSIX does not allow \"\\x\" escapes");
		}
		if (do_posix)
			return 'x';
		if (!isxdigit(static_cast<unsigned char>(**cursor))) {
			warning("no hex digits in \\x escape sequence");
			return 'x';
		}
		unsigned i = 0;
		for (;;) {
			int d = static_cast<unsigned char>(**cursor);
			if (d >= '0' && d <= '9')
				i = i * 16 + static_cast<unsigned>(d - '0');
			else if (d >= 'a' && d <= 'f')
				i = i * 16 + static_cast<unsigned>(d - 'a' + 10);
			else if (d >= 'A' && d <= 'F')
				i = i * 16 + static_cast<unsigned>(d - 'A' + 10);
			else
				break;
			(*cursor)++;
		}
		/* A caller storing a byte keeps the low 8 bits; keep the value
		 * non-negative however many digits there were. */
		return static_cast<int>(i & 0x7fffffff);
	}
	default:
		return c;
	}
}

/* ---- value conversions ---- */

/* The texts of the integers 0 to 9, by far the most frequent conversions. */
static constexpr const char *values[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

/* White space around numeric text, independent of the locale. */
static inline bool is_numspace(int c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static inline bool is_letter(int c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/* Text that is an optional sign and 1 to 15 digits, then only white
 * space, is an integer below 2^53, which a double holds exactly: it is
 * converted here, giving what strtod gives (-0 included) at a tenth of its
 * cost.  False, with n untouched, for any other text. */
static bool plain_integer(Node *n, const char *cp, const char *cpend, unsigned short on_success)
{
	const char *p = cp;
	bool negative = false;
	if (*p == '+' || *p == '-')
		negative = *p++ == '-';
	const char *digits = p;
	long value = 0;
	while (p < cpend && *p >= '0' && *p <= '9' && p - digits < 16)
		value = value * 10 + (*p++ - '0');
	if (p == digits || p - digits > 15)
		return false;
	while (p < cpend && is_numspace(static_cast<unsigned char>(*p)))
		p++;
	if (p != cpend)
		return false;
	errno = 0;  /* as after a successful strtod */
	n->numval = negative ? -static_cast<double>(value) : static_cast<double>(value);
	n->flags |= on_success;
	return true;
}

/*
 * Give n its numeric form: the value of the longest numeric prefix of its
 * text (0 when there is none), cached with FL_NUMCUR.  Input text
 * (FL_MAYBE_NUM) becomes FL_NUMBER when, apart from surrounding white
 * space, it is exactly one number that strtod accepts without a range
 * error.  The result is cached either way, so the test runs once.
 */
double r_force_number(Node *n)
{
	n->numval = 0;
	n->flags |= FL_NUMCUR;
	if (n->str_len == 0)
		return 0;
	char *cp = n->stptr;
	char *cpend = cp + n->str_len;
	if (is_letter(static_cast<unsigned char>(*cp)))
		return 0;
	while (cp < cpend && is_numspace(static_cast<unsigned char>(*cp)))
		cp++;
	if (cp == cpend || is_letter(static_cast<unsigned char>(*cp)))
		return 0;

	unsigned short on_success = 0;
	if (n->flags & FL_MAYBE_NUM) {
		n->flags &= ~FL_MAYBE_NUM;
		on_success = FL_NUMBER;
	}
	if (cpend - cp == 1) {
		if (*cp >= '0' && *cp <= '9') {
			n->numval = *cp - '0';
			n->flags |= on_success;
		}
		return n->numval;
	}
	if (plain_integer(n, cp, cpend, on_success))
		return n->numval;

	/* strtod needs a terminator at the end of the text; a field is a view
	 * of its record, so one is lent for the call and the byte restored.
	 * Text that is already terminated (constants included) is not written. */
	char save = *cpend;
	if (save != '\0')
		*cpend = '\0';
	errno = 0;
	char *ptr;
	n->numval = strtod(cp, &ptr);
	if (save != '\0')
		*cpend = save;
	while (ptr < cpend && is_numspace(static_cast<unsigned char>(*ptr)))
		ptr++;
	if (errno == 0 && ptr == cpend)
		n->flags |= on_success;
	else
		errno = 0;
	return n->numval;
}

/* The text and length of the CONVFMT format; fmt_list is empty until
 * set_CONVFMT first runs. */
static void convfmt_text(const char **text, size_t *len)
{
	if (fmt_list != nullptr && CONVFMTidx >= 0 && CONVFMTidx < fmt_hiwater) {
		*text = fmt_list[CONVFMTidx]->stptr;
		*len = fmt_list[CONVFMTidx]->str_len;
	} else {
		*text = CONVFMT;
		*len = strlen(CONVFMT);
	}
}

static inline bool is_digit(int c)
{
	return c >= '0' && c <= '9';
}

/* True when fmt (len bytes) can go straight to the platform's snprintf
 * with one double: literal text and %% around exactly one conversion
 * "%[ +-#0]*[digits][.digits]" followed by one of efgEG.  Those are also
 * the only floating conversions format_tree knows, so both paths give the
 * same text.  Anything else (%d, %s, a '*', a NUL byte) must not reach
 * snprintf with a double and is formatted by format_tree instead. */
static bool plain_float_format(const char *fmt, size_t len)
{
	int conversions = 0;
	for (size_t i = 0; i < len; i++) {
		if (fmt[i] == '\0')
			return false;
		if (fmt[i] != '%')
			continue;
		if (++i < len && fmt[i] == '%')
			continue;
		while (i < len && strchr(" +-#0", fmt[i]) != nullptr && fmt[i] != '\0')
			i++;
		for (int d = 0; i < len && is_digit(fmt[i]); d++, i++)
			if (d == 6)
				return false;
		if (i < len && fmt[i] == '.')
			for (int d = 0; ++i < len && is_digit(fmt[i]); d++)
				if (d == 6)
					return false;
		if (i >= len || fmt[i] == '\0' || strchr("efgEG", fmt[i]) == nullptr)
			return false;
		conversions++;
	}
	return conversions == 1;
}

/*
 * Format the non-integer x with CONVFMT.  Returns a new buffer holding
 * exactly the text and its terminator and stores the length in *lenp.
 */
static char *format_with_convfmt(double x, size_t *lenp)
{
	/* A CONVFMT that format_tree handles with %s converts the number
	 * through CONVFMT again; the inner conversion falls back to "%.6g". */
	static int nesting = 0;
	const char *fmt;
	size_t fmt_len;
	convfmt_text(&fmt, &fmt_len);
	if (nesting > 0) {
		fmt = "%.6g";
		fmt_len = 4;
	}

	char *text;
	if (plain_float_format(fmt, fmt_len)) {
		char local[32];
		int n = snprintf(local, sizeof local, fmt, x);
		if (n < 0)
			format_failed(fmt);
		*lenp = static_cast<size_t>(n);
		text = static_cast<char *>(xmalloc(*lenp + 1, "format_with_convfmt", "s->stptr"));
		if (*lenp < sizeof local)
			memcpy(text, local, *lenp + 1);
		else if (snprintf(text, *lenp + 1, fmt, x) != n)
			format_failed(fmt);
		return text;
	}

	/* Not a temporary: a format without a conversion leaves it untaken. */
	Node *arg = mk_number(x, FL_HEAP | FL_NUMCUR | FL_NUMBER);
	Node cell;
	cell.kind = NT_EXPRESSION_LIST;
	cell.flags = 0;
	cell.left = arg;
	cell.right = nullptr;
	nesting++;
	Node *r = format_tree(fmt, fmt_len, &cell);
	nesting--;
	unref(arg);
	*lenp = r->str_len;
	text = static_cast<char *>(xmalloc(*lenp + 1, "format_with_convfmt", "s->stptr"));
	memcpy(text, r->stptr, *lenp + 1);
	unref(r);
	return text;
}

char *long_digits(long v, char *end)
{
	unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
	char *p = end;
	do {
		*--p = static_cast<char>('0' + u % 10);
		u /= 10;
	} while (u != 0);
	if (v < 0)
		*--p = '-';
	return p;
}

/*
 * Give s the string form of its number, in place.  Integers in the 64-bit
 * range print as digits and never go stale (str_fmt -1); other numbers use
 * CONVFMT and remember its fmt_list index, so a later change of CONVFMT
 * makes them convert again.  The new text gets a buffer of exactly its
 * length; a stale text is replaced under the same holders.
 */
Node *r_force_string(Node *s)
{
	if ((s->flags & FL_STRCUR) && (s->str_fmt == -1 || s->str_fmt == CONVFMTidx))
		return s;

	double d = s->numval;
	char *text;
	size_t len;
	int fmt = -1;
	/* Integral values of the 64-bit range print as integers; a 32-bit range
	 * would turn counts and sums above 2147483647 into rounded %g texts. */
	if (d >= -9223372036854775808.0 && d < 9223372036854775808.0
	    && static_cast<double>(static_cast<long>(d)) == d) {
		long val = static_cast<long>(d);
		char digits[LONG_DIGITS];
		const char *src;
		if (val >= 0 && val <= 9) {
			src = values[val];
			len = 1;
		} else {
			src = long_digits(val, digits + sizeof digits);
			len = static_cast<size_t>(digits + sizeof digits - src);
		}
		text = static_cast<char *>(xmalloc(len + 1, "r_force_string", "s->stptr"));
		memcpy(text, src, len);
		text[len] = '\0';
	} else {
		text = format_with_convfmt(d, &len);
		fmt = CONVFMTidx;
	}

	if (s->flags & FL_STRCUR)
		free(s->stptr);
	else
		s->str_refs = 1;
	s->stptr = text;
	s->str_len = len;
	s->str_fmt = fmt;
	s->flags |= FL_STRCUR;
	assert(node_ok(s));
	return s;
}

/* ---- invariants ---- */

bool node_ok(const Node *n)
{
	if (n == nullptr || static_cast<unsigned>(n->kind) > NT_CONVFMT)
		return false;
	if (n->flags >= 2 * FL_SCALAR || (n->flags & (FL_PERM | FL_TEMP)) == (FL_PERM | FL_TEMP))
		return false;
	switch (n->kind) {
	case NT_VALUE:
		if (!(n->flags & (FL_STRCUR | FL_NUMCUR)) || n->str_fmt < -1)
			return false;
		if (!(n->flags & FL_STRCUR))
			return true;
		if (n->stptr == nullptr)
			return false;
		/* field views (FL_PERM) borrow the record's text, unterminated */
		if ((n->flags & (FL_HEAP | FL_PERM)) == FL_HEAP)
			return n->str_refs >= 1 && n->stptr[n->str_len] == '\0';
		return true;
	case NT_VAR:
		return n->value != nullptr;
	default:
		return !kind_has(n->kind, KT_SPECIAL) || n->value != nullptr;
	}
}

/* ---- tree dump ---- */

static void dump_indent(int depth, FILE *out)
{
	for (int i = 0; i < depth; i++)
		fputs("  ", out);
}

static void dump_line(int depth, FILE *out, const char *a, const char *b = "", const char *c = "")
{
	dump_indent(depth, out);
	fprintf(out, "%s%s%s\n", a, b, c);
}

void dump_tree(const Node *n, int depth, FILE *out)
{
	if (n == nullptr) {
		dump_line(depth, out, "-");
		return;
	}
	if (static_cast<unsigned>(n->kind) > NT_CONVFMT) {
		dump_indent(depth, out);
		fprintf(out, "kind %d?\n", n->kind);
		return;
	}
	const char *name = kind_info[n->kind].name;
	switch (n->kind) {
	case NT_VALUE:
		dump_indent(depth, out);
		if (n->flags & FL_STRCUR) {
			putc('"', out);
			fwrite(n->stptr, 1, n->str_len, out);
			fputs("\"\n", out);
		} else {
			fprintf(out, "%g\n", n->numval);
		}
		return;
	case NT_VAR: case NT_ARRAY:
		dump_line(depth, out, name, " ", n->var_name != nullptr ? n->var_name : "?");
		return;
	case NT_PARAM:
		dump_indent(depth, out);
		fprintf(out, "%s %s #%d\n", name, n->param_name, n->param_index);
		return;
	case NT_FUNC:  /* the parameter list (head cell first), then the body */
		dump_line(depth, out, name);
		for (const Node *p = n->left; p != nullptr; p = p->right)
			dump_tree(p, depth + 1, out);
		dump_tree(n->right, depth + 1, out);
		return;
	case NT_REGEX:
		if (n->rx_flags & RX_CONST) {
			dump_line(depth, out, "REGEX /", n->rx_expr->stptr, "/");
		} else {
			dump_line(depth, out, (n->rx_flags & RX_FS) ? "REGEX dynamic FS-default" : "REGEX dynamic");
			dump_tree(n->rx_expr, depth + 1, out);
		}
		return;
	case NT_BUILTIN:
		dump_line(depth, out, name, " ", builtin_name(n->builtin));
		if (n->left != nullptr)
			dump_tree(n->left, depth + 1, out);
		return;
	case NT_FUNC_CALL:
		dump_line(depth, out, name, " ", n->right->stptr);
		if (n->left != nullptr)
			dump_tree(n->left, depth + 1, out);
		return;
	case NT_ILLEGAL:
		dump_line(depth, out, "LOOP_HEADER");
		dump_tree(n->loop_header->init_stmt, depth + 1, out);
		dump_tree(n->loop_header->test_expr, depth + 1, out);
		dump_tree(n->loop_header->step_stmt, depth + 1, out);
		return;
	case NT_RANGE:
		dump_line(depth, out, name);
		dump_tree(n->left, depth + 1, out);
		return;
	case NT_RULE_LIST: case NT_STATEMENT_LIST: case NT_EXPRESSION_LIST:
		/* a chain: the cells at one level, each with its element below */
		for (const Node *c = n; c != nullptr; c = c->right) {
			dump_line(depth, out, name);
			dump_tree(c->left, depth + 1, out);
		}
		return;
	default:
		dump_line(depth, out, name);
		if (kind_has(n->kind, KT_SPECIAL) || (n->left == nullptr && n->right == nullptr))
			return;
		dump_tree(n->left, depth + 1, out);
		if (n->right != nullptr)
			dump_tree(n->right, depth + 1, out);
		return;
	}
}
