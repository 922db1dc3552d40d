/*
 * builtin.cpp -- the printf engine, print and printf, fflush, and the
 * built-in functions.  format_tree owns nothing between calls but three
 * lint-once flags; output goes through efwrite, the one write path that
 * makes a failed write fatal and decides when to flush.
 */
#include "awk.h"

#include <cmath>
#include <string>

/* ---- printf engine ---- */

namespace {

constexpr char lchbuf[] = "0123456789abcdef";
constexpr char Uchbuf[] = "0123456789ABCDEF";
constexpr char sp[] = " ";
constexpr char zero_string[] = "0";

/* The result block of one format_tree call, owned until it becomes the
 * string of the result value (also when a user function's `next` or
 * `exit` unwinds through an argument evaluation).  One byte past the text
 * is always free for the terminator that string needs. */
struct OutBuf {
	char *obuf;
	size_t size = 120;
	size_t used = 0;

	OutBuf() : obuf(static_cast<char *>(xmalloc(120, "OutBuf", "obuf"))) {}
	~OutBuf() { free(obuf); }
	OutBuf(const OutBuf &) = delete;
	OutBuf &operator=(const OutBuf &) = delete;
	char *release()
	{
		char *p = obuf;
		obuf = nullptr;
		return p;
	}
};

void ob_room(OutBuf &ob, size_t n)
{
	while (n > ob.size - 1 - ob.used) {
		char *grown = static_cast<char *>(xrealloc(ob.obuf, ob.size * 2, "ob_room", "obuf"));
		ob.obuf = grown;
		ob.size *= 2;
	}
}

void ob_put(OutBuf &ob, const char *s, size_t n)
{
	if (n == 0)
		return;
	ob_room(ob, n);
	memcpy(ob.obuf + ob.used, s, n);
	ob.used += n;
}

void ob_fill(OutBuf &ob, char c, size_t n)
{
	if (n == 0)
		return;
	ob_room(ob, n);
	memset(ob.obuf + ob.used, c, n);
	ob.used += n;
}

/* Which number the next digits or '*' fill. */
enum class Cur { width, prec, none };

/* The state of one conversion (a '%' with its flags, width, precision
 * and letter), reset at each '%'.  Width and precision are 32-bit values
 * kept in a wider type so that the adjustments below cannot overflow. */
struct Spec {
	long fw = 0;
	long prec = 0;
	bool have_prec = false;
	Cur cur = Cur::width;
	bool lj = false;
	char signchar = 0;
	bool alt = false;
	const char *fill = sp;
	bool have_h = false, have_l = false, have_L = false;
	const char *chbuf = lchbuf;
	int base = 0;
};

/* The argument cursor of one format_tree call. */
struct Args {
	Node *carg;            /* first cell not yet taken */
	const char *fmt;       /* the whole format, for the too-few message */
	size_t fmt_len;
};

[[noreturn]] void too_few_arguments(const Args &a, size_t consumed)
{
	std::string whole(a.fmt, a.fmt_len); /* %s below stops at a NUL byte */
	fatal("%s\n\t`%s'\n\t%*s%s", "not enough arguments to satisfy format string", whole.c_str(),
		static_cast<int>(consumed) - 2, "", "^ ran out for this one");
}

/* Evaluate the next argument; `consumed` counts the format bytes read
 * through the one that needs it. */
Node *take_arg(Args &a, size_t consumed)
{
	if (a.carg == nullptr && transfer_pending())
		return Nnull_string;
	if (a.carg == nullptr)
		too_few_arguments(a, consumed);
	Node *arg = tree_eval(a.carg->left);
	a.carg = a.carg->right;
	return arg;
}


/* Pad text to the width: fill bytes before it, spaces after it when
 * left-justified. */
void pr_field(OutBuf &ob, const Spec &s, const char *text, size_t len)
{
	long L = static_cast<long>(len);
	if (!s.lj && s.fw > L)
		ob_fill(ob, *s.fill, static_cast<size_t>(s.fw - L));
	ob_put(ob, text, len);
	if (s.lj && s.fw > L)
		ob_fill(ob, ' ', static_cast<size_t>(s.fw - L));
}

/* e, f, g, E, G, and the integer conversions of numbers out of their
 * range, through the platform's formatter.  The whole text is kept. */
void pr_float(OutBuf &ob, Spec &s, char letter, double val)
{
	if (!s.have_prec)
		s.prec = 6;
	char cpbuf[30];
	char *p = cpbuf;
	*p++ = '%';
	if (s.lj)
		*p++ = '-';
	if (s.signchar)
		*p++ = s.signchar;
	if (s.alt)
		*p++ = '#';
	if (s.fill == zero_string)
		*p++ = '0';
	memcpy(p, "*.*", 3);
	p += 3;
	*p++ = letter;
	*p = '\0';

	/* Widths from '*' may be INT_MIN, which the formatter cannot negate. */
	int w = static_cast<int>(s.fw < -INT_MAX ? -INT_MAX : s.fw);
	int pr = static_cast<int>(s.prec < -INT_MAX ? -INT_MAX : s.prec);
	size_t avail = ob.size - ob.used; /* includes the byte kept free */
	int n = snprintf(ob.obuf + ob.used, avail, cpbuf, w, pr, val);
	if (n < 0)
		return;
	if (static_cast<size_t>(n) >= avail) {
		ob_room(ob, static_cast<size_t>(n));
		snprintf(ob.obuf + ob.used, static_cast<size_t>(n) + 1, cpbuf, w, pr, val);
	}
	ob.used += static_cast<size_t>(n);
}

/* %c: one byte of a number, or the first byte(s) of a string. */
void pr_char(OutBuf &ob, const Spec &s, Node *arg)
{
	char byte;
	if (arg->flags & FL_NUMBER) {
		double d = force_number(arg);
		unsigned long u;
		if (std::isnan(d) || d <= 0)
			u = 0;
		else if (d >= 4294967295.0)
			u = 4294967295UL;
		else
			u = static_cast<unsigned long>(d);
		byte = static_cast<char>(u & 0xff);
		pr_field(ob, s, &byte, 1);
		return;
	}
	if (!(arg->flags & FL_STRCUR))
		arg = force_string(arg);
	size_t len = 1;
	const char *text = arg->stptr;
	if (s.have_prec) {
		unsigned long uprec = static_cast<unsigned long>(s.prec) & 0xffffffffUL;
		len = uprec < arg->str_len ? uprec : arg->str_len;
	} else if (arg->str_len == 0) {
		/* the first byte of an empty string is its terminator */
		byte = '\0';
		text = &byte;
	}
	pr_field(ob, s, text, len);
}

/* %s: the string form, cut to the precision. */
void pr_string(OutBuf &ob, const Spec &s, Node *arg)
{
	arg = force_string(arg);
	size_t len = arg->str_len;
	if (s.have_prec) {
		unsigned long uprec = static_cast<unsigned long>(s.prec) & 0xffffffffUL;
		if (uprec < len)
			len = uprec;
	}
	pr_field(ob, s, arg->stptr, len);
}

/* %d and %i of a number in the 64-bit signed range. */
void pr_signed(OutBuf &ob, Spec &s, double tmpval)
{
	char cpbuf[30];
	char *end = cpbuf + sizeof cpbuf;
	char *cp = end;
	long val = static_cast<long>(tmpval);
	unsigned long mag = val < 0 ? 0UL - static_cast<unsigned long>(val) : static_cast<unsigned long>(val);
	do {
		*--cp = static_cast<char>('0' + mag % 10);
		mag /= 10;
	} while (mag != 0);
	bool signed_text = true;
	if (val < 0)
		*--cp = '-';
	else if (s.signchar)
		*--cp = s.signchar;
	else
		signed_text = false;

	if (s.have_prec && !s.lj)
		s.fill = zero_string;
	if (s.prec > s.fw)
		s.fw = s.prec;
	size_t len = static_cast<size_t>(end - cp);
	if (s.fw > static_cast<long>(len) && !s.lj && s.fill == zero_string && signed_text) {
		/* zeros go between the sign and the digits */
		ob_put(ob, cp, 1);
		cp++;
		len--;
		s.fw--;
	}
	pr_field(ob, s, cp, len);
}

/* %o, %u, %x, %X of a number in the 64-bit unsigned range. */
void pr_unsigned(OutBuf &ob, Spec &s, char letter, double tmpval)
{
	char cpbuf[30];
	char *end = cpbuf + sizeof cpbuf;
	char *cp = end;
	unsigned long uval = static_cast<unsigned long>(tmpval);
	if (s.have_prec && !s.lj)
		s.fill = zero_string;
	unsigned long base = static_cast<unsigned long>(s.base);
	do {
		*--cp = s.chbuf[uval % base];
		uval /= base;
	} while (uval != 0);
	if (s.alt && s.base == 16) {
		*--cp = letter;
		*--cp = '0';
		if (s.fill == zero_string) {
			/* zeros go between the prefix and the digits */
			ob_put(ob, cp, 2);
			cp += 2;
			s.fw -= 2;
		}
	} else if (s.alt && s.base == 8) {
		*--cp = '0';
	}
	if (s.prec > s.fw)
		s.fw = s.prec;
	pr_field(ob, s, cp, static_cast<size_t>(end - cp));
}

/* Output one conversion of arg; integers out of the range of their
 * 64-bit type take the %g path with the same flags, NaN counts as 0.
 * (A 32-bit range would print sums such as 46180807136 as 4.61808e+10,
 * losing digits the program asked for.) */
void pr_conversion(OutBuf &ob, Spec &s, char letter, Node *arg)
{
	double tmpval;
	switch (letter) {
	case 'c':
		pr_char(ob, s, arg);
		return;
	case 's':
		pr_string(ob, s, arg);
		return;
	case 'd':
	case 'i':
		tmpval = force_number(arg);
		if (std::isnan(tmpval))
			tmpval = 0;
		if (tmpval >= 9223372036854775808.0 || tmpval < -9223372036854775808.0)
			pr_float(ob, s, 'g', tmpval);
		else
			pr_signed(ob, s, tmpval);
		return;
	case 'o':
	case 'u':
	case 'x':
	case 'X':
		s.base = letter == 'o' ? 8 : letter == 'u' ? 10 : 16;
		s.chbuf = letter == 'X' ? Uchbuf : lchbuf;
		tmpval = force_number(arg);
		if (std::isnan(tmpval))
			tmpval = 0;
		if (tmpval < 0 || tmpval >= 18446744073709551616.0)
			pr_float(ob, s, 'g', tmpval);
		else
			pr_unsigned(ob, s, letter, tmpval);
		return;
	default:
		pr_float(ob, s, letter, force_number(arg));
		return;
	}
}

/* A length modifier h, l or L: meaningless, warned about once per run
 * under lint, fatal in POSIX mode. */
struct LengthModifier {
	char letter;
	const char *lint_text;
	const char *posix_text;
};
constexpr LengthModifier length_modifiers[] = {
	{'h', "`h' is meaningless in awk formats; ignored", "'h' is not permitted in POSIX awk formats"},
	{'l', "`l' is meaningless in awk formats; ignored", "'l' is not permitted in POSIX awk formats"},
	{'L', "`L' is meaningless in awk formats; ignored", "'L' is not permitted in POSIX awk formats"},
};

/* false when the letter repeats within one conversion, which makes the
 * conversion invalid */
bool length_modifier(bool *seen, int which)
{
	static bool warned[3];
	if (*seen)
		return false;
	*seen = true;
	if (do_lint && !warned[which]) {
		warned[which] = true;
		warning("%s", length_modifiers[which].lint_text);
	}
	if (do_posix)
		fatal("%s", length_modifiers[which].posix_text);
	return true;
}

} // namespace

/*
 * Format the arguments of the expression list carg by fmt (fmt_len bytes,
 * NUL bytes included) and return a new FL_TEMP string.  Arguments are
 * evaluated as conversions need them and released when done; too few of
 * them is fatal.  An invalid or incomplete conversion is copied out
 * unchanged.
 */
Node *format_tree(const char *fmt, size_t fmt_len, Node *carg)
{
	OutBuf ob;
	Args args{carg, fmt, fmt_len};
	bool need_format = false;
	size_t i = 0;     /* next byte to read */
	size_t pend = 0;  /* start of the text not yet copied out */

	while (i < fmt_len) {
		if (fmt[i] != '%') {
			i++;
			continue;
		}
		need_format = true;
		ob_put(ob, fmt + pend, i - pend);
		pend = i;
		i++;
		Spec s;
		bool done = false;  /* the conversion completed or was abandoned */
		while (!done) {
			if (i >= fmt_len)
				goto end_of_format;
			char cs1 = fmt[i++];
			long *cur = s.cur == Cur::width ? &s.fw : s.cur == Cur::prec ? &s.prec : nullptr;
			bool position_flag = false;
			Node *arg = nullptr;
			switch (cs1) {
			case '%':
				ob_put(ob, "%", 1);
				need_format = false;
				pend = i;
				done = true;
				break;
			case '0':
				if (s.lj)
					break;
				if (s.cur == Cur::width)
					s.fill = zero_string;
				[[fallthrough]];
			case '1': case '2': case '3': case '4':
			case '5': case '6': case '7': case '8': case '9':
				if (cur == nullptr) {
					done = true;
					break;
				}
				if (s.prec >= 0)
					*cur = cs1 - '0';
				while (i < fmt_len && fmt[i] >= '0' && fmt[i] <= '9') {
					long next = *cur * 10 + (fmt[i] - '0');
					*cur = next > INT_MAX ? INT_MAX : next < INT_MIN ? INT_MIN : next;
					i++;
				}
				if (s.prec < 0)
					s.have_prec = false;
				if (s.cur == Cur::prec)
					s.cur = Cur::none;
				break;
			case '*':
				if (cur == nullptr) {
					done = true;
					break;
				}
				arg = take_arg(args, i);
				*cur = clamp_long(force_number(arg), INT32_MIN, INT32_MAX);  /* a 32-bit value */
				free_temp(arg);
				arg = nullptr;
				if (s.cur == Cur::prec)
					s.cur = Cur::none;
				break;
			case ' ':
				if (!s.signchar)
					s.signchar = ' ';
				position_flag = true;
				break;
			case '+':
				s.signchar = '+';
				position_flag = true;
				break;
			case '-':
				if (s.prec < 0) {
					done = true;
					break;
				}
				if (s.cur == Cur::prec) {
					s.prec = -1;
					break;
				}
				s.fill = sp;
				s.lj = true;
				position_flag = true;
				break;
			case '.':
				if (s.cur != Cur::width) {
					done = true;
					break;
				}
				s.cur = Cur::prec;
				s.have_prec = true;
				break;
			case '#':
				s.alt = true;
				position_flag = true;
				break;
			case 'l':
				done = !length_modifier(&s.have_l, 1);
				break;
			case 'L':
				done = !length_modifier(&s.have_L, 2);
				break;
			case 'h':
				done = !length_modifier(&s.have_h, 0);
				break;
			case 'c': case 's': case 'd': case 'i': case 'o': case 'u':
			case 'x': case 'X': case 'e': case 'f': case 'g': case 'E': case 'G':
				arg = take_arg(args, i);
				pr_conversion(ob, s, cs1, arg);
				break;
			default:
				done = true;  /* invalid: copied out with the text after it */
				break;
			}
			if (position_flag && s.cur != Cur::width)
				done = true;
			if (arg != nullptr) {  /* a conversion completed */
				free_temp(arg);
				need_format = false;
				pend = i;
				done = true;
			}
		}
	}

end_of_format:
	if (do_lint) {
		if (need_format)
			warning("printf format specifier does not have control letter");
		if (args.carg != nullptr)
			warning("too many arguments supplied for format string");
	}
	ob_put(ob, fmt + pend, fmt_len - pend);
	size_t len = ob.used;
	Node *r = make_str_node(ob.release(), len, ADOPT_BUFFER);
	r->flags |= FL_TEMP;
	return r;
}

namespace {

/* The format text of one sprintf, held while the arguments are evaluated:
 * they may assign to the format's variable or change CONVFMT.  A number's
 * text can be rebuilt in place, so it is copied; other heap strings never
 * change and are shared by count; constants and fields are used as they
 * are.  Released also when a user function's `next` or `exit` unwinds. */
struct HeldFormat {
	Node *n;
	bool owned;

	explicit HeldFormat(Node *fmt) : n(fmt), owned(true)
	{
		if (fmt->flags & FL_TEMP)
			return;
		if (fmt->str_fmt != -1)
			n = tmp_string(fmt->stptr, fmt->str_len);
		else if (!(fmt->flags & FL_PERM))
			n = dupnode(fmt);
		else
			owned = false;
	}
	~HeldFormat()
	{
		if (owned)
			unref(n);
	}
	HeldFormat(const HeldFormat &) = delete;
	HeldFormat &operator=(const HeldFormat &) = delete;
};

} // namespace

/* sprintf(fmt, ...): no argument at all gives the empty string. */
Node *do_sprintf(Node *tree)
{
	if (tree == nullptr)
		return tmp_string("", 0);
	HeldFormat fmt(force_string(tree_eval(tree->left)));
	return format_tree(fmt.n->stptr, fmt.n->str_len, tree->right);
}

/* ---- output statements and flushing ---- */

/*
 * The one write path of print and printf.  name is the target's name in
 * messages (null: standard output); nobuf says the target wants every
 * requested flush.  A short write, or an error after a flush, is fatal.
 */
static void efwrite(const void *ptr, size_t size, size_t count, FILE *fp, const char *from,
	const char *name, bool nobuf, bool flush)
{
	errno = 0;
	/* The process writes from one thread, so the stream needs no locking;
	 * a single byte (ORS, OFS) goes by putc, about a tenth of fwrite. */
	if (size * count == 1) {
		if (putc_unlocked(*static_cast<const unsigned char *>(ptr), fp) == EOF)
			goto wrerror;
	} else if (fwrite_unlocked(ptr, size, count, fp) != count) {
		goto wrerror;
	}
	if (flush && ((fp == stdout && output_is_tty) || nobuf)) {
		fflush(fp);
		if (ferror(fp))
			goto wrerror;
	}
	return;
wrerror:
	fatal("%s to \"%s\" failed (%s)", from, name != nullptr ? name : "standard output",
		errno != 0 ? strerror(errno) : "reason unknown");
}

/* The output stream of a print or printf statement.  Redirected output is
 * opened by the redirection module. */
static FILE *output_stream(Node *redirection)
{
	if (redirection != nullptr)
		fatal("output redirection is not built yet");
	return stdout;
}

/* The text of OFMT, which may hold NUL bytes. */
static size_t ofmt_len(void)
{
	if (fmt_list != nullptr && OFMTidx >= 0 && OFMTidx < fmt_hiwater)
		return fmt_list[OFMTidx]->str_len;
	return strlen(OFMT);
}

/*
 * The text print writes for v, as a value whose string is current: v
 * itself, or a new temporary when v (then released) goes through OFMT.
 * A number uses CONVFMT with its integer rule when OFMT is the same
 * format, else OFMT for every number.  A value made as a string (a field
 * that looks numeric, the empty value of an unset variable) keeps its own
 * text: what print writes must not depend on whether the value was used
 * as a number before.
 */
static Node *print_text(Node *v)
{
	if (!(v->flags & FL_NUMBER) || (v->flags & FL_STRING) || OFMTidx == CONVFMTidx)
		return force_string(v);
	/* v is kept out of format_tree's hands: an OFMT without a conversion
	 * would leave a temporary untaken. */
	unsigned short temp = v->flags & FL_TEMP;
	v->flags &= ~FL_TEMP;
	Node cell;
	cell.kind = NT_EXPRESSION_LIST;
	cell.flags = 0;
	cell.left = v;
	cell.right = nullptr;
	Node *r = format_tree(OFMT, ofmt_len(), &cell);
	v->flags |= temp;
	free_temp(v);
	return r;
}

void do_print(Node *tree)
{
	FILE *fp = output_stream(tree->right);
	for (Node *t = tree->left; t != nullptr; t = t->right) {
		Node *v = tree_eval(t->left);
		if (transfer_pending()) {
			free_temp(v);
			return;
		}
		v = print_text(v);
		efwrite(v->stptr, 1, v->str_len, fp, "print", nullptr, false, false);
		free_temp(v);
		if (t->right != nullptr && OFSlen > 0)
			efwrite(OFS, 1, OFSlen, fp, "print", nullptr, false, false);
	}
	if (ORSlen > 0)
		efwrite(ORS, 1, ORSlen, fp, "print", nullptr, false, true);
}

/* printf without arguments has no format and writes nothing. */
void do_printf(Node *tree)
{
	FILE *fp = output_stream(tree->right);
	if (tree->left == nullptr)
		return;
	Node *r = do_sprintf(tree->left);
	if (transfer_pending()) {
		free_temp(r);
		return;
	}
	efwrite(r->stptr, 1, r->str_len, fp, "printf", nullptr, false, true);
	unref(r);
}

/* The standard stream served for /dev/stdout or /dev/stderr, else null. */
FILE *stdfile(const char *name, size_t len)
{
	if (len != 11)
		return nullptr;
	if (memcmp(name, "/dev/stderr", 11) == 0)
		return stderr;
	if (memcmp(name, "/dev/stdout", 11) == 0)
		return stdout;
	return nullptr;
}

/*
 * fflush(), fflush("") and fflush(name): the flush status (0 or -1), the
 * number of failures for "", and 1 with a warning for a name that is not
 * open for output.
 */
Node *do_fflush(Node *tree)
{
	if (tree == nullptr)
		return mk_number(fflush(stdout), FL_HEAP | FL_TEMP | FL_NUMCUR | FL_NUMBER);
	Node *arg = tree_eval(tree->left);
	if (transfer_pending()) {
		free_temp(arg);
		return Nnull_string;
	}
	force_string(arg);
	double status = 1;
	if (arg->str_len == 0) {
		status = flush_io();
	} else if (FILE *fp = stdfile(arg->stptr, arg->str_len)) {
		status = fflush(fp);
	} else {
		std::string name(arg->stptr, arg->str_len);
		warning("fflush: `%s' is not an open file or pipe", name.c_str());
	}
	free_temp(arg);
	return mk_number(status, FL_HEAP | FL_TEMP | FL_NUMCUR | FL_NUMBER);
}

/* Built-ins whose handlers come later: the program is rejected when one
 * runs, naming the function as the program wrote it. */
#define NOT_YET(f) \
	Node *f(Node *) { fatal("%s() is not built yet", &#f[3]); }
NOT_YET(do_atan2) NOT_YET(do_cos) NOT_YET(do_exp) NOT_YET(do_gensub)
NOT_YET(do_gsub) NOT_YET(do_index) NOT_YET(do_int) NOT_YET(do_length) NOT_YET(do_log)
NOT_YET(do_match) NOT_YET(do_rand) NOT_YET(do_sin) NOT_YET(do_sqrt)
NOT_YET(do_srand) NOT_YET(do_strftime) NOT_YET(do_sub) NOT_YET(do_substr)
NOT_YET(do_system) NOT_YET(do_systime) NOT_YET(do_tolower) NOT_YET(do_toupper)
