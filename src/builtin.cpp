/*
 * builtin.cpp -- the printf engine, print and printf, fflush, and the
 * built-in functions.  format_tree owns nothing between calls but three
 * lint-once flags; output goes through efwrite, the one write path that
 * makes a failed write fatal and decides when to flush.
 */
#include "awk.h"

#include <cmath>
#include <ctime>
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

/* The format for the platform's formatter of one conversion: the flags of
 * s (the sign character only when with_sign), then "*.*" and conv. */
void c_format(char *cpbuf, const Spec &s, bool with_sign, const char *conv)
{
	char *p = cpbuf;
	*p++ = '%';
	if (s.lj)
		*p++ = '-';
	if (with_sign && s.signchar)
		*p++ = s.signchar;
	if (s.alt)
		*p++ = '#';
	if (s.fill == zero_string)
		*p++ = '0';
	memcpy(p, "*.*", 3);
	p += 3;
	strcpy(p, conv);
}

/* The platform's formatter failed on cpbuf (made by c_format) with width w
 * and precision pr (a huge precision needs as much working memory):
 * name the conversion with its numbers in place of the stars. */
[[noreturn]] void spec_failed(const char *cpbuf, int w, int pr)
{
	int saved = errno;
	const char *stars = strstr(cpbuf, "*.*");
	char width[16] = "";
	if (w != 0)
		snprintf(width, sizeof width, "%d", w);
	char spec[80];
	snprintf(spec, sizeof spec, "%.*s%s.%d%s", static_cast<int>(stars - cpbuf), cpbuf, width, pr, stars + 3);
	errno = saved;
	format_failed(spec);
}

/* Append what the platform's formatter gives for cpbuf (made by c_format)
 * with the width, precision and value; the whole text is kept. */
template <typename T>
void ob_format(OutBuf &ob, const char *cpbuf, long fw, long prec, T val)
{
	/* Widths from '*' may be INT_MIN, which the formatter cannot negate. */
	int w = static_cast<int>(fw < -INT_MAX ? -INT_MAX : fw);
	int pr = static_cast<int>(prec < -INT_MAX ? -INT_MAX : prec);
	size_t avail = ob.size - ob.used; /* includes the byte kept free */
	int n = snprintf(ob.obuf + ob.used, avail, cpbuf, w, pr, val);
	if (n >= 0 && static_cast<size_t>(n) >= avail) {
		ob_room(ob, static_cast<size_t>(n));
		int again = snprintf(ob.obuf + ob.used, static_cast<size_t>(n) + 1, cpbuf, w, pr, val);
		n = again == n ? n : -1;
	}
	if (n < 0)
		spec_failed(cpbuf, w, pr);
	ob.used += static_cast<size_t>(n);
}

/* e, f, g, E, G, and the integer conversions of numbers out of their
 * range, through the platform's formatter. */
void pr_float(OutBuf &ob, Spec &s, char letter, double val)
{
	if (!s.have_prec)
		s.prec = 6;
	char cpbuf[30];
	const char conv[2] = {letter, '\0'};
	c_format(cpbuf, s, true, conv);
	ob_format(ob, cpbuf, s.fw, s.prec, val);
}

/* An integer conversion in POSIX mode, as C defines it: the precision is
 * the least number of digits (the sign is not among them, and zero with
 * precision 0 has none), a precision makes the 0 flag ignored, and "#"
 * puts 0x only before a value that is not zero.  The platform's formatter
 * gives exactly that text. */
void pr_posix_integer(OutBuf &ob, const Spec &s, char letter, double val)
{
	char cpbuf[30];
	const char conv[3] = {'l', letter, '\0'};
	bool is_signed = letter == 'd' || letter == 'i';
	c_format(cpbuf, s, is_signed, conv);
	long prec = s.have_prec ? s.prec : -1;  /* a negative precision is none */
	if (is_signed)
		ob_format(ob, cpbuf, s.fw, prec, static_cast<long>(val));
	else
		ob_format(ob, cpbuf, s.fw, prec, static_cast<unsigned long>(val));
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
		else if (do_posix)
			pr_posix_integer(ob, s, letter, tmpval);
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
		else if (do_posix)
			pr_posix_integer(ob, s, letter, tmpval);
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

/* The format text of one sprintf (or the target name of one print), held
 * while the arguments are evaluated: they may assign to the format's
 * variable or change CONVFMT.  A number's
 * text can be rebuilt in place, so it is copied; other heap strings never
 * change and are shared by count; constants and fields are used as they
 * are.  Released also when a user function's `next` or `exit` unwinds. */
struct HeldFormat {
	Node *n = nullptr;
	bool owned = false;

	HeldFormat() = default;  /* holds nothing until hold() */
	explicit HeldFormat(Node *fmt) { hold(fmt); }
	void hold(Node *fmt)
	{
		n = fmt;
		owned = true;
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

void format_failed(const char *fmt)
{
	fatal("cannot format a number with `%s' (%s)", fmt, strerror(errno));
}

/* sprintf(fmt, ...): no argument at all gives the empty string. */
Node *do_sprintf(Node *tree)
{
	if (tree == nullptr)
		return tmp_string("", 0);
	HeldFormat fmt(force_string(tree_eval(tree->left)));
	return format_tree(fmt.n->stptr, fmt.n->str_len, tree->right);
}

/* ---- output statements and flushing ---- */

/* A failed write of print or printf: fatal, naming the target (null:
 * standard output).  Out of line, so that the write path stays small. */
[[noreturn]] __attribute__((noinline, cold)) static void write_failed(const char *from,
	const char *name)
{
	fatal("%s to \"%s\" failed (%s)", from, name != nullptr ? name : "standard output",
		errno != 0 ? strerror(errno) : "reason unknown");
}

/*
 * The one write path of print and printf.  name is the target's name in
 * messages (null: standard output); nobuf says the target wants every
 * requested flush.  A short write, or an error after a flush, is fatal.
 * Inlined into its few callers: with standard output the name and nobuf
 * tests fold away (about 11 instructions a print).
 */
__attribute__((always_inline)) static inline void efwrite(const void *ptr, size_t size,
	size_t count, FILE *fp, const char *from, const char *name, bool nobuf, bool flush)
{
	errno = 0;
	/* The process writes from one thread, so the stream needs no locking;
	 * a single byte (ORS, OFS) goes by putc, about a tenth of fwrite. */
	if (size * count == 1) {
		if (putc_unlocked(*static_cast<const unsigned char *>(ptr), fp) == EOF)
			write_failed(from, name);
	} else if (fwrite_unlocked(ptr, size, count, fp) != count) {
		write_failed(from, name);
	}
	if (flush && ((fp == stdout && output_is_tty) || nobuf)) {
		fflush(fp);
		if (ferror(fp))
			write_failed(from, name);
	}
}

namespace {

/*
 * Where one print or printf statement writes: standard output, or the
 * stream of its redirection.  The redirection's name is evaluated first
 * and held while the statement's values are evaluated; those may close
 * the Redirection or make close_one close its stream (redir_changes then
 * moves), and before the next write it is looked up, or opened, again by
 * that name.  fp is null when there is nothing to write to, also when
 * evaluating the name left through a transfer: nothing is opened then.
 */
struct Output {
	Node *redir;
	HeldFormat name;  /* holds nothing for standard output */
	unsigned long seen = 0;
	FILE *fp = stdout;
	const char *target = nullptr;  /* the name in messages; null: standard output */
	bool nobuf = false;

	explicit Output(Node *r) : redir(r)
	{
		if (r != nullptr) {
			name.hold(redirect_name(r));
			if (transfer_pending())
				fp = nullptr;
			else
				open();
		}
	}
	Output(const Output &) = delete;
	Output &operator=(const Output &) = delete;

	void open()
	{
		Redirection *rp = redirect_to(redir, name.n, nullptr);
		seen = redir_changes;
		fp = rp != nullptr ? rp->stream : nullptr;
		target = rp != nullptr ? rp->name : nullptr;
		nobuf = rp != nullptr && (rp->flags & RDR_NOBUF);
	}
	/* Before a write: find the stream again if Redirections changed. */
	void refresh()
	{
		if (redir != nullptr && seen != redir_changes)
			open();
	}
};

} // namespace

/* The text of OFMT, which may hold NUL bytes. */
static size_t ofmt_len(void)
{
	if (fmt_list != nullptr && OFMTidx >= 0 && OFMTidx < fmt_hiwater)
		return fmt_list[OFMTidx]->str_len;
	return strlen(OFMT);
}

/* The text of the number v by fmt (fmt_len bytes), a new temporary; v
 * (then released) is kept out of format_tree's hands: a format without a
 * conversion would leave a temporary untaken. */
static Node *format_number(const char *fmt, size_t fmt_len, Node *v)
{
	unsigned short temp = v->flags & FL_TEMP;
	v->flags &= ~FL_TEMP;
	Node cell;
	cell.kind = NT_EXPRESSION_LIST;
	cell.flags = 0;
	cell.left = v;
	cell.right = nullptr;
	Node *r = format_tree(fmt, fmt_len, &cell);
	v->flags |= temp;
	free_temp(v);
	return r;
}

/*
 * The text print writes for v, as a value whose string is current: v
 * itself, or a new temporary when v (then released) goes through a format.
 * A number uses CONVFMT with its integer rule when OFMT is the same
 * format, else OFMT for every number; in POSIX mode a number equal to an
 * integer is always written as by "%d", and only other numbers use OFMT.
 * A value made as a string (a field that looks numeric, the empty value
 * of an unset variable) keeps its own text: what print writes must not
 * depend on whether the value was used as a number before.
 */
static Node *print_text(Node *v)
{
	if (!(v->flags & FL_NUMBER) || (v->flags & FL_STRING) || OFMTidx == CONVFMTidx)
		return force_string(v);
	if (do_posix && std::isfinite(v->numval) && trunc(v->numval) == v->numval) {
		/* integers of the 64-bit range convert to their digits by any format */
		if (fabs(v->numval) < 9223372036854775808.0)
			return force_string(v);
		return format_number("%d", 2, v);
	}
	return format_number(OFMT, ofmt_len(), v);
}

/* The text of one item of print, or null (nothing held) when evaluating
 * it started a transfer, which ends the statement. */
static inline Node *print_item(Node *expr)
{
	Node *v = tree_eval(expr);
	if (transfer_pending()) {
		free_temp(v);
		return nullptr;
	}
	return print_text(v);
}

/* print with a redirection: the loop of do_print through an Output. */
static void print_redirected(Node *tree)
{
	Output out(tree->right);
	if (out.fp == nullptr)
		return;
	for (Node *t = tree->left; t != nullptr; t = t->right) {
		Node *v = print_item(t->left);
		if (v == nullptr)
			return;
		out.refresh();
		if (out.fp == nullptr) {
			free_temp(v);
			return;
		}
		efwrite(v->stptr, 1, v->str_len, out.fp, "print", out.target, out.nobuf, false);
		free_temp(v);
		if (t->right != nullptr && OFSlen > 0)
			efwrite(OFS, 1, OFSlen, out.fp, "print", out.target, out.nobuf, false);
	}
	if (ORSlen > 0)
		efwrite(ORS, 1, ORSlen, out.fp, "print", out.target, out.nobuf, true);
}

/* Standard output keeps a loop of its own: going through an Output costs
 * a print to standard output a third more in do_print (measured 109 and
 * 168 instructions a statement for `print $1, $9`). */
void do_print(Node *tree)
{
	if (tree->right != nullptr) {
		print_redirected(tree);
		return;
	}
	for (Node *t = tree->left; t != nullptr; t = t->right) {
		Node *v = print_item(t->left);
		if (v == nullptr)
			return;
		efwrite(v->stptr, 1, v->str_len, stdout, "print", nullptr, false, false);
		free_temp(v);
		if (t->right != nullptr && OFSlen > 0)
			efwrite(OFS, 1, OFSlen, stdout, "print", nullptr, false, false);
	}
	if (ORSlen > 0)
		efwrite(ORS, 1, ORSlen, stdout, "print", nullptr, false, true);
}

/* printf without arguments has no format and writes nothing. */
void do_printf(Node *tree)
{
	Output out(tree->right);
	if (out.fp == nullptr || tree->left == nullptr)
		return;
	Node *r = do_sprintf(tree->left);
	if (transfer_pending()) {
		free_temp(r);
		return;
	}
	out.refresh();
	if (out.fp != nullptr)
		efwrite(r->stptr, 1, r->str_len, out.fp, "printf", out.target, out.nobuf, true);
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
 * open for output (1 also for a file close_one has closed for now).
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
	Redirection *rp = arg->str_len > 0 ? getredirect(arg->stptr, arg->str_len) : nullptr;
	if (arg->str_len == 0) {
		status = flush_io();
	} else if (rp != nullptr && !(rp->flags & (RDR_WRITE | RDR_APPEND))) {
		warning("fflush: cannot flush: %s `%s' opened for reading, not writing",
			(rp->flags & RDR_PIPE) ? "pipe" : "file", rp->name);
	} else if (rp != nullptr) {
		if (rp->stream != nullptr)
			status = fflush(rp->stream);
	} else if (FILE *fp = stdfile(arg->stptr, arg->str_len)) {
		status = fflush(fp);
	} else {
		std::string name(arg->stptr, arg->str_len);
		warning("fflush: `%s' is not an open file or pipe", name.c_str());
	}
	free_temp(arg);
	return mk_number(status, FL_HEAP | FL_TEMP | FL_NUMCUR | FL_NUMBER);
}

/* ---- numeric, random, time and system built-ins ---- */

namespace {

constexpr unsigned NUMBER_RESULT = FL_HEAP | FL_TEMP | FL_NUMCUR | FL_NUMBER;

/* The number of the next argument, evaluated, converted and released
 * before any later argument is evaluated: a later argument may assign to
 * the variable whose value this one borrowed. */
double number_arg(Node *cell)
{
	Node *arg = tree_eval(cell->left);
	double x = force_number(arg);
	free_temp(arg);
	return x;
}

} // namespace

Node *do_exp(Node *tree)
{
	double d = number_arg(tree);
	if (transfer_pending())
		return Nnull_string;
	errno = 0;
	double r = exp(d);
	if (errno == ERANGE)
		warning("exp argument %g is out of range", d);
	return mk_number(r, NUMBER_RESULT);
}

/* log(0) is minus infinity without a word; a NaN is not negative. */
Node *do_log(Node *tree)
{
	double d = number_arg(tree);
	if (transfer_pending())
		return Nnull_string;
	if (d < 0)
		warning("log called with negative argument %g", d);
	return mk_number(log(d), NUMBER_RESULT);
}

Node *do_sqrt(Node *tree)
{
	double d = number_arg(tree);
	if (transfer_pending())
		return Nnull_string;
	if (d < 0)
		warning("sqrt called with negative argument %g", d);
	return mk_number(sqrt(d), NUMBER_RESULT);
}

Node *do_sin(Node *tree) { return mk_number(sin(number_arg(tree)), NUMBER_RESULT); }

Node *do_cos(Node *tree) { return mk_number(cos(number_arg(tree)), NUMBER_RESULT); }

/* atan2(y, x): the first argument is the ordinate. */
Node *do_atan2(Node *tree)
{
	double y = number_arg(tree);
	double x = number_arg(tree->right);
	return mk_number(atan2(y, x), NUMBER_RESULT);
}

namespace {

/* The generator's table of rand() and srand(): 512 bytes give the largest
 * type (63 words), installed at the first call and kept for the run. */
alignas(uint32_t) char state[512];
bool firstrand = true;
/* The last seed given: an argument of srand as a 32-bit signed value, or
 * the time of day in full (the generator takes its low 32 bits). */
long long save_seed = 1;

void install_table(void)
{
	tern_rand::initstate(1, state, sizeof state);
	firstrand = false;
}

} // namespace

/* A number truncated toward zero and taken modulo 2^32 as a signed 32-bit
 * value, so that -1 and 4294967295 name the same seed; NaN and the
 * infinities count as 0. */
int32_t to_int32(double x)
{
	if (!std::isfinite(x))
		return 0;
	double m = fmod(trunc(x), 4294967296.0);  /* exact, in (-2^32, 2^32) */
	if (m < 0)
		m += 4294967296.0;
	return static_cast<int32_t>(static_cast<uint32_t>(m));
}

/* rand(): from 0 up to but excluding 1, in steps of 2^-31.  Without srand
 * the run draws as if seeded with 1, the same numbers on every machine. */
Node *do_rand(Node *)
{
	if (firstrand) {
		install_table();
		tern_rand::srandom(1);
	}
	return mk_number(static_cast<double>(tern_rand::random()) / 2147483648.0, NUMBER_RESULT);
}

/* srand([seed]): reseeds with the seed, or with the time of day, and
 * returns the seed it replaces (1 at the first call).  The seed is taken
 * before the generator is touched: a call that leaves changes nothing. */
Node *do_srand(Node *tree)
{
	long long seed = tree == nullptr ? static_cast<long long>(time(nullptr))
					 : to_int32(number_arg(tree));
	if (transfer_pending())
		return Nnull_string;
	long long previous = save_seed;
	if (firstrand)
		install_table();
	else
		tern_rand::setstate(state);
	save_seed = seed;
	tern_rand::srandom(static_cast<uint32_t>(save_seed));
	return mk_number(static_cast<double>(previous), NUMBER_RESULT);
}

/* systime(): seconds since the epoch, in full (past 2038 too). */
Node *do_systime(Node *)
{
	return mk_number(static_cast<double>(time(nullptr)), NUMBER_RESULT);
}

namespace {

constexpr char def_format[] = "%a %b %d %H:%M:%S %Z %Y";

/* A heap block owned until it is adopted by a string value. */
struct OwnedText {
	char *p = nullptr;

	OwnedText() = default;
	~OwnedText() { free(p); }
	OwnedText(const OwnedText &) = delete;
	OwnedText &operator=(const OwnedText &) = delete;
	char *release()
	{
		char *q = p;
		p = nullptr;
		return q;
	}
};

/* A time argument as the platform's time type; false for NaN and for
 * counts outside its range. */
bool to_time(double x, time_t *out)
{
	if (std::isnan(x))
		return false;
	x = trunc(x);
	if (x < -9223372036854775808.0 || x >= 9223372036854775808.0)
		return false;
	long long t = static_cast<long long>(x);
	if (static_cast<long long>(static_cast<time_t>(t)) != t)
		return false;
	*out = static_cast<time_t>(t);
	return true;
}

/*
 * The text strftime gives for fmt (len bytes, no NUL) and the local time
 * of when, as a new temporary string however long it is; the empty string
 * for an empty format or a time localtime cannot break down.  A space is
 * appended to the format and cut from the result, so that a text that
 * fits is never reported as 0 bytes (which also means "did not fit"): a
 * format that gives an empty text ("%p" in some locales) ends the growth
 * at once.  The growth stops at a bound far beyond any real result, giving
 * the empty string, in case the platform reports 0 for another reason.
 */
Node *local_time_text(const char *fmt, size_t len, time_t when)
{
	struct tm tm;
	if (len == 0 || localtime_r(&when, &tm) == nullptr)
		return tmp_string("", 0);
	OwnedText f;
	f.p = static_cast<char *>(xmalloc(len + 2, "do_strftime", "format"));
	memcpy(f.p, fmt, len);
	f.p[len] = ' ';
	f.p[len + 1] = '\0';
	const size_t limit = (size_t{16} << 20) + 256 * len;
	OwnedText area;
	size_t size = 128;
	area.p = static_cast<char *>(xmalloc(size, "do_strftime", "buf"));
	for (;;) {
		size_t n = strftime(area.p, size, f.p, &tm);
		if (n > 0) {
			Node *r = make_str_node(area.release(), n - 1, ADOPT_BUFFER);
			r->flags |= FL_TEMP;
			return r;
		}
		if (size >= limit)
			return tmp_string("", 0);
		size *= 2;
		area.p = static_cast<char *>(xrealloc(area.p, size, "do_strftime", "buf"));
	}
}

} // namespace

/* strftime([format [, time]]): the local time of the count of seconds
 * (the current time by default) by the format (def_format by default).
 * The format ends at its first NUL byte; a time the platform cannot break
 * down gives the empty string. */
Node *do_strftime(Node *tree)
{
	time_t when = time(nullptr);
	if (tree == nullptr)
		return local_time_text(def_format, sizeof def_format - 1, when);
	/* held: evaluating the time may assign to the format's variable */
	HeldFormat fmt(force_string(tree_eval(tree->left)));
	if (transfer_pending())
		return Nnull_string;
	size_t len = strnlen(fmt.n->stptr, fmt.n->str_len);
	if (do_lint && len == 0)
		warning("strftime called with empty format string");
	if (tree->right != nullptr && !to_time(number_arg(tree->right), &when))
		return tmp_string("", 0);
	if (transfer_pending())
		return Nnull_string;
	return local_time_text(fmt.n->stptr, len, when);
}

/*
 * The result of system() for a status from the platform's system: the
 * exit code of a command that ended; 256 plus the signal number for one
 * ended by a signal, so that it differs from every exit code; 255 when no
 * command could be run.
 */
int system_result(int status)
{
	int code = exit_code(status);
	return code < 0 ? 255 : code;
}

/* system(command): all output is flushed before the command runs, so that
 * what the program printed, also while the command was evaluated, comes
 * out ahead of what the command prints.  The empty command starts no
 * shell and gives 0. */
Node *do_system(Node *tree)
{
#ifdef TERN_FUZZING
	fuzz_refuse("system");
#endif
	Node *cmd = force_string(tree_eval(tree->left));
	if (transfer_pending()) {
		free_temp(cmd);
		return Nnull_string;
	}
	(void) flush_io();
	int result = 0;
	if (cmd->stptr[0] != '\0')
		result = system_result(system(cmd->stptr));
	free_temp(cmd);
	return mk_number(result, NUMBER_RESULT);
}

/* ---- string built-ins ---- */

namespace {

inline Node *temp_number(double x)
{
	return mk_number(x, FL_HEAP | FL_TEMP | FL_NUMCUR | FL_NUMBER);
}

/* x truncated toward zero, without a range limit: infinities and NaN
 * come back unchanged. */
inline double double_to_int(double x)
{
	return std::trunc(x);
}

/* Whether evaluating e runs no code of the program and changes no value:
 * constants, variables, parameters, and fields and concatenations of
 * those.  Anything else (a call, an assignment, getline, a special
 * variable whose read renews its value) may free or rewrite a value that
 * a built-in received from an earlier argument. */
bool plain_expr(const Node *e, int depth = 0)
{
	if (e == nullptr)
		return true;
	if (depth > 8)
		return false;
	switch (e->kind) {
	case NT_VALUE:
	case NT_VAR:
	case NT_PARAM:
		return true;
	case NT_FIELD:
		return plain_expr(e->left, depth + 1);
	case NT_CONCAT:
		return plain_expr(e->left, depth + 1) && plain_expr(e->right, depth + 1);
	default:
		return false;
	}
}

/*
 * A string value received from an evaluation, kept alive with its text
 * unchanged while later evaluations run.  A temporary is ours already.
 * When later code may run, a heap string is shared by count and anything
 * else (a field's view of the record, a constant, a number's CONVFMT
 * text, which is remade in place when CONVFMT changes) is copied; when
 * nothing can run, the value is only borrowed.  Released on every way
 * out, also when a user function's `next` or `exit` unwinds through a
 * later evaluation.
 */
struct Held {
	Node *n = nullptr;
	bool owned = false;

	Held() = default;
	Held(Node *v, bool code_may_run) { take(v, code_may_run); }
	/* Hold v; the holder must be empty. */
	void take(Node *v, bool code_may_run)
	{
		n = v;
		owned = true;
		if (v->flags & FL_TEMP)
			return;
		if (!code_may_run)
			owned = false;
		else if (v->kind == NT_VALUE && v->str_fmt == -1
			 && (v->flags & (FL_HEAP | FL_STRCUR | FL_PERM)) == (FL_HEAP | FL_STRCUR))
			n = dupnode(v);
		else
			n = tmp_string(v->stptr, v->str_len);
	}
	~Held()
	{
		if (owned)
			unref(n);
	}
	Held(const Held &) = delete;
	Held &operator=(const Held &) = delete;
};

/* Whether a[0..n) and b[0..n) agree byte for byte after folding through
 * casetable; NUL bytes are compared like any other. */
bool fold_equal(const char *a, const char *b, size_t n)
{
	const unsigned char *ua = reinterpret_cast<const unsigned char *>(a);
	const unsigned char *ub = reinterpret_cast<const unsigned char *>(b);
	for (size_t i = 0; i < n; i++)
		if (casetable[ua[i]] != casetable[ub[i]])
			return false;
	return true;
}

/* The 0-based position of the first occurrence of the n bytes of s in
 * text[0..len), folded under IGNORECASE, or -1.  Every byte of s takes
 * part, NUL bytes included; an empty s occurs nowhere. */
long find_text(const char *text, size_t len, const char *s, size_t n)
{
	if (n == 0 || n > len)
		return -1;
	if (!IGNORECASE) {
		const void *p = memmem(text, len, s, n);
		return p == nullptr ? -1 : static_cast<const char *>(p) - text;
	}
	unsigned char first = casetable[static_cast<unsigned char>(s[0])];
	for (size_t i = 0; i + n <= len; i++) {
		if (casetable[static_cast<unsigned char>(text[i])] == first
		    && (n == 1 || fold_equal(text + i + 1, s + 1, n - 1)))
			return static_cast<long>(i);
	}
	return -1;
}

/* The copy of a string value with every byte mapped through conv where
 * test holds, by the platform's classification. */
Node *map_case(Node *tree, int (*test)(int), int (*conv)(int))
{
	Node *v = force_string(tree_eval(tree->left));
	Node *r = tmp_string(v->stptr, v->str_len);
	free_temp(v);
	unsigned char *p = reinterpret_cast<unsigned char *>(r->stptr);
	for (size_t i = 0; i < r->str_len; i++)
		if (test(p[i]))
			p[i] = static_cast<unsigned char>(conv(p[i]));
	return r;
}

/* Replace the value of RSTART or RLENGTH, which have no assignment hook. */
void set_match_var(Node *var, double x)
{
	unref(var->value);
	var->value = mk_number(x, FL_HEAP | FL_NUMCUR | FL_NUMBER);
}

} // namespace

/* index(s1, s2): the 1-based position of s2 in s1, or 0. */
Node *do_index(Node *tree)
{
	Held s1(force_string(tree_eval(tree->left)), !plain_expr(tree->right->left));
	Node *s2 = force_string(tree_eval(tree->right->left));
	if (transfer_pending()) {
		free_temp(s2);
		return Nnull_string;
	}
	long at = find_text(s1.n->stptr, s1.n->str_len, s2->stptr, s2->str_len);
	free_temp(s2);
	return temp_number(static_cast<double>(at + 1));
}

/* length(s): bytes of the string form; reads a field or $0 in place. */
Node *do_length(Node *tree)
{
	Node *v = force_string(tree_eval(tree->left));
	size_t len = v->str_len;
	free_temp(v);
	return temp_number(static_cast<double>(len));
}

/*
 * substr(s, start [, length]).  Positions count from 1; a start below 1
 * counts from the first byte and keeps the full length asked for.  Start
 * and length are clamped as doubles, so no value (huge, infinite, NaN)
 * wraps; NaN counts as 0.  Empty results for requests outside the string
 * are the shared empty value.
 */
Node *do_substr(Node *tree)
{
	Node *len_expr = tree->right->right != nullptr ? tree->right->right->left : nullptr;
	Held t(force_string(tree_eval(tree->left)),
		!plain_expr(tree->right->left) || !plain_expr(len_expr));
	double tlen = static_cast<double>(t.n->str_len);

	Node *v = tree_eval(tree->right->left);
	double start = double_to_int(force_number(v));
	free_temp(v);
	double count = tlen;
	if (len_expr != nullptr) {
		v = tree_eval(len_expr);
		count = double_to_int(force_number(v));
		free_temp(v);
	}
	if (transfer_pending())
		return Nnull_string;
	if (std::isnan(start))
		start = 0;
	if (std::isnan(count))
		count = 0;

	double index = start - 1 < 0 ? 0 : start - 1;
	bool past_end = index >= tlen;
	if (past_end || count <= 0) {
		if (do_lint && past_end)
			warning("substr: position %d is past end of string",
				static_cast<int>(clamp_long(index + 1, INT32_MIN, INT32_MAX)));
		if (do_lint && count <= 0)
			warning("substr: length %d <= 0", static_cast<int>(clamp_long(count, INT32_MIN, INT32_MAX)));
		return Nnull_string;
	}
	if (index + count > tlen) {
		if (do_lint && len_expr != nullptr)
			warning("substr: length %d at position %d exceeds length of first argument",
				static_cast<int>(clamp_long(count, INT32_MIN, INT32_MAX)), static_cast<int>(clamp_long(index + 1, INT32_MIN, INT32_MAX)));
		count = tlen - index;
	}
	return tmp_string(t.n->stptr + static_cast<size_t>(index), static_cast<size_t>(count));
}

Node *do_tolower(Node *tree)
{
	return map_case(tree, isupper, tolower);
}

Node *do_toupper(Node *tree)
{
	return map_case(tree, islower, toupper);
}

/* match(s, re): the 1-based start of the leftmost longest match, or 0;
 * sets RSTART and RLENGTH (0 and -1 without a match). */
Node *do_match(Node *tree)
{
	Node *re = tree->right->left;
	bool dynamic = !(re->rx_flags & RX_CONST);
	Held s(force_string(tree_eval(tree->left)), dynamic && !plain_expr(re->rx_expr));
	Regexp *rp = re_update(re);
	if (transfer_pending())
		return Nnull_string;  /* RSTART and RLENGTH keep their values */
	int at = research(rp, s.n->stptr, 0, s.n->str_len, 1);
	double rstart = 0, rlength = -1;
	if (at >= 0) {
		rstart = at + 1;
		rlength = rp->regs.end[0] - rp->regs.start[0];
	}
	set_match_var(RSTART_node, rstart);
	set_match_var(RLENGTH_node, rlength);
	return temp_number(rstart);
}

/* int(x): x truncated toward zero, without a range limit. */
Node *do_int(Node *tree)
{
	Node *v = tree_eval(tree->left);
	double d = double_to_int(force_number(v));
	free_temp(v);
	return temp_number(d);
}

/* ---- substitution: sub, gsub, gensub ---- */

namespace {

/* The output text of one substitution, built in one pass into one block
 * that then becomes the target's string.  It starts at the size of the
 * target text plus 2 and doubles when a piece does not fit; one byte past
 * the text is always free for the terminator. */
struct SubOut {
	char *buf;
	size_t size;
	size_t used = 0;

	explicit SubOut(size_t first)
		: buf(static_cast<char *>(xmalloc(first, "sub_common", "buf"))), size(first) {}
	~SubOut() { free(buf); }
	SubOut(const SubOut &) = delete;
	SubOut &operator=(const SubOut &) = delete;

	void grow(size_t n)
	{
		size_t want = size;
		while (n > want - 1 - used) {
			if (want > SIZE_MAX / 2) {
				errno = ENOMEM;
				nomem("sub_common", "buf");
			}
			want *= 2;
		}
		buf = static_cast<char *>(xrealloc(buf, want, "sub_common", "buf"));
		size = want;
	}
	void put(const char *s, size_t n)
	{
		if (n > size - 1 - used)
			grow(n);
		memcpy(buf + used, s, n);
		used += n;
	}
	/* The terminated text, for the caller to own; a block more than half
	 * empty (most of the text deleted) is first cut to size. */
	char *release()
	{
		if (size / 2 > used + 1) {
			buf = static_cast<char *>(xrealloc(buf, used + 1, "sub_common", "buf"));
			size = used + 1;
		}
		buf[used] = '\0';
		char *p = buf;
		buf = nullptr;
		return p;
	}
};

/* The replacement text with what the pass over the matches needs to know
 * of it.  A text without '&' and backslash (the common "#" or "") is
 * copied as it is for each match. */
struct Replacement {
	const char *text;
	size_t len;
	bool groups;    /* gensub's rules, with \0 to \9 */
	bool verbatim;
};

Replacement make_replacement(const Node *s, bool groups)
{
	bool verbatim = memchr(s->stptr, '&', s->str_len) == nullptr
		&& memchr(s->stptr, '\\', s->str_len) == nullptr;
	return Replacement{s->stptr, s->str_len, groups, verbatim};
}

/* The replacement for a match under the rules of sub and gsub: & is the
 * matched text, \& an ampersand, \\& a backslash and the matched text,
 * \\\& a backslash and an ampersand; any other backslash is itself. */
void put_sub_replacement(SubOut &out, const Replacement &r, const char *m, size_t mlen)
{
	const char *s = r.text;
	const char *end = s + r.len;
	while (s < end) {
		size_t left = static_cast<size_t>(end - s);
		if (*s == '&') {
			out.put(m, mlen);
			s++;
		} else if (*s != '\\') {
			out.put(s, 1);
			s++;
		} else if (left >= 4 && memcmp(s, "\\\\\\&", 4) == 0) {
			out.put("\\&", 2);
			s += 4;
		} else if (left >= 3 && memcmp(s, "\\\\&", 3) == 0) {
			out.put("\\", 1);
			out.put(m, mlen);
			s += 3;
		} else if (left >= 2 && s[1] == '&') {
			out.put("&", 1);
			s += 2;
		} else {
			out.put(s, 1);
			s++;
		}
	}
}

/* The replacement for a match under gensub's rules: & and \0 are the
 * matched text, \1 to \9 the text of that group (nothing when the group
 * took no part or the pattern has none), a backslash before any other
 * byte stands for that byte, and a backslash that ends the text stands
 * for itself. */
void put_gensub_replacement(SubOut &out, const Replacement &r, const char *text, const Regexp *rp)
{
	const re_registers &regs = rp->regs;
	const char *s = r.text;
	const char *end = s + r.len;
	while (s < end) {
		if (*s == '&') {
			out.put(text + regs.start[0], static_cast<size_t>(regs.end[0] - regs.start[0]));
			s++;
		} else if (*s != '\\' || s + 1 == end) {
			out.put(s, 1);
			s++;
		} else if (s[1] >= '0' && s[1] <= '9') {
			size_t g = static_cast<size_t>(s[1] - '0');
			if (g <= rp->pat.re_nsub && g < regs.num_regs && regs.start[g] >= 0
			    && regs.end[g] >= regs.start[g])
				out.put(text + regs.start[g], static_cast<size_t>(regs.end[g] - regs.start[g]));
			s += 2;
		} else {
			out.put(s + 1, 1);
			s += 2;
		}
	}
}

/*
 * Substitute in text[0..len), whose first match rp has just found (its
 * registers hold it).  Matches are numbered from 1; with how_many -1
 * every match is replaced, otherwise only match number how_many, and the
 * search stops there.  An empty match takes the byte after it along, so
 * the next search starts one byte further on; an empty match at the very
 * end is never tried after an earlier match.  Returns the number of
 * matches found.
 */
long substitute(Regexp *rp, const char *text, size_t len, const Replacement &r, long how_many,
	SubOut &out)
{
	bool global = how_many == -1;
	long count = 0;
	size_t rest = 0;  /* start of the text not yet copied */
	for (long matchno = 1;; matchno++) {
		count++;
		size_t ms = static_cast<size_t>(rp->regs.start[0]);
		size_t me = static_cast<size_t>(rp->regs.end[0]);
		out.put(text + rest, ms - rest);
		if (!global && matchno != how_many)
			out.put(text + ms, me - ms);
		else if (r.verbatim)
			out.put(r.text, r.len);
		else if (r.groups)
			put_gensub_replacement(out, r, text, rp);
		else
			put_sub_replacement(out, r, text + ms, me - ms);
		if (ms == me && me < len) {
			out.put(text + me, 1);
			me++;
		}
		rest = me;
		if ((!global && matchno >= how_many) || rest >= len)
			break;
		if (research(rp, text, static_cast<int>(rest), len - rest, r.groups ? NEED_GROUPS : NEED_MATCH) < 0)
			break;
	}
	out.put(text + rest, len - rest);
	return count;
}

/* The first match of rp in the string value t, or -1; need as for
 * research. */
int first_match(Regexp *rp, const Node *t, int need = NEED_MATCH)
{
	int at = research(rp, t->stptr, 0, t->str_len, need);
	return at > static_cast<long>(t->str_len) ? -1 : at;
}

/*
 * The regular expression of a substitution, to be found again after code
 * of the program ran (the target's inner expressions, the replacement):
 * that code may have used the same regex node (a recursive function) and
 * rebuilt its Regexp, or changed IGNORECASE.  The text a dynamic pattern
 * was built from is held, and stands in for the pattern expression when
 * the node is brought up to date again, so the expression is evaluated
 * once per call.
 */
struct Pattern {
	Node *re;
	Regexp *rp;
	Node *text = nullptr;  /* held rx_text of a dynamic pattern */

	Pattern(Node *regex, bool code_may_run) : re(regex), rp(re_update(regex))
	{
		if (code_may_run && !(re->rx_flags & RX_CONST) && re->rx_text != nullptr)
			text = dupnode(re->rx_text);
	}
	~Pattern() { unref(text); }
	Pattern(const Pattern &) = delete;
	Pattern &operator=(const Pattern &) = delete;

	Regexp *again()
	{
		if (text == nullptr) {
			rp = re_update(re);
			return rp;
		}
		/* After a change of IGNORECASE the first update recompiles the
		 * node's last text, which may be another call's; the second then
		 * compares that text with ours. */
		Node *expr = re->rx_expr;
		re->rx_expr = text;
		(void) re_update(re);
		rp = re_update(re);
		re->rx_expr = expr;
		return rp;
	}
};

/*
 * A target whose inner expressions (a field number, the subscripts) have
 * been evaluated once.  Reading its value and, after a match, finding its
 * storage both go through `tree`, so those expressions run once and both
 * refer to the same place.  Other targets are used as they are.
 */
struct Target {
	Node *tree;
	Node copy;     /* the target node, its inner expression replaced */
	Node key;      /* the constant that replaces it */
	Node cell;     /* the subscript list of one constant */
	Held subs;     /* the joined subscripts */
	bool ran_code = false; /* the inner expressions may have run code */

	/* repl: the replacement, evaluated before the storage is found. */
	Target(Node *t, const Node *repl) : tree(t)
	{
		if (t->kind == NT_FIELD) {
			ran_code = !plain_expr(t->left);
			Node *v = tree_eval(t->left);
			double d = force_number(v);
			free_temp(v);
			set_number(&key, d, FL_NUMCUR | FL_NUMBER);
			copy = *t;
			copy.left = &key;
			tree = &copy;
		} else if (t->kind == NT_SUBSCRIPT) {
			if (t->right->kind != NT_EXPRESSION_LIST)
				ran_code = !plain_expr(t->right);
			else
				for (Node *c = t->right; c != nullptr; c = c->right)
					ran_code = ran_code || !plain_expr(c->left);
			/* concat_exp may give an integral number without its text */
			subs.take(force_string(concat_exp(t->right)), !plain_expr(repl));
			key = *subs.n;
			key.flags = FL_STRING | FL_STRCUR | FL_SCALAR;  /* borrowed text */
			cell.kind = NT_EXPRESSION_LIST;
			cell.flags = 0;
			cell.left = &key;
			cell.right = nullptr;
			copy = *t;
			copy.right = &cell;
			tree = &copy;
		}
	}
	Target(const Target &) = delete;
	Target &operator=(const Target &) = delete;
};

/*
 * Make the substituted text (len bytes in buf, now owned here) the value
 * of the target, whose value was t when it was read (hold holds it).  An
 * unshared heap value still in the slot takes the new text in place;
 * otherwise a new value takes the slot's place.  Either way the target is
 * from now on a string only, not even possibly numeric input text, and its
 * hook runs.
 */
void store_result(Target &target, Held &hold, char *buf, size_t len)
{
	AssignHook hook = nullptr;
	Node **lhs = get_lhs(target.tree, &hook);
	Node *t = hold.n;
	if (*lhs == t && hold.owned && t->kind == NT_VALUE && t->str_refs == 2
	    && (t->flags & (FL_HEAP | FL_PERM | FL_STRCUR)) == (FL_HEAP | FL_STRCUR)) {
		free(t->stptr);
		t->stptr = buf;
		t->str_len = len;
		t->str_fmt = -1;
		t->flags = static_cast<unsigned short>((t->flags | FL_STRING)
			& ~(FL_NUMCUR | FL_NUMBER | FL_MAYBE_NUM));
	} else {
		Node *v = make_str_node(buf, len, ADOPT_BUFFER);
		unref(*lhs);
		*lhs = v;
	}
	if (hook != nullptr)
		hook();
}

/*
 * The engine of sub and gsub: replace match number how_many (every match
 * for -1) of the regex node in the target's text by the replacement, and
 * store the result in the target.  The order is: the pattern, the
 * target, the first search, then, only after a match, the replacement
 * and the target's storage.  So a call without a match costs one search
 * and allocates nothing, and a replacement with side effects runs only
 * when something matched.  A constant target keeps its value; the count
 * still reports the matches.  Returns the count as a new temporary.
 */
Node *sub_common(Node *tree, long how_many)
{
	Node *repl = tree->right->left;
	Node *target_expr = tree->right->right->left;

	Pattern pat(tree->left, true);
	Target target(target_expr, repl);
	Node *t = force_string(tree_eval(target.tree));
	if (transfer_pending()) {  /* left in the pattern or the target */
		free_temp(t);
		return Nnull_string;
	}
	if (target.ran_code)
		pat.again();
	if (first_match(pat.rp, t) < 0) {
		free_temp(t);
		return temp_number(0);
	}

	bool repl_runs_code = !plain_expr(repl);
	/* After a match the target's value is held: the replacement may
	 * assign the target, and finding the storage of NF, NR or FNR renews
	 * their value. */
	bool storage = target.tree->kind != NT_VALUE;
	Held ht(t, repl_runs_code || (storage && (t->flags & FL_HEAP)));
	Held hs(force_string(tree_eval(repl)), false);
	if (transfer_pending())
		return Nnull_string;  /* the target is not stored, its hook not run */
	if (repl_runs_code && first_match(pat.again(), ht.n) < 0)
		return temp_number(0);

	SubOut out(ht.n->str_len + 2);
	long count = substitute(pat.rp, ht.n->stptr, ht.n->str_len, make_replacement(hs.n, false),
		how_many, out);
	if (storage) {
		size_t len = out.used;
		store_result(target, ht, out.release(), len);
	}
	return temp_number(static_cast<double>(count));
}

/* gensub's selector: a string (a value made as one, input text included)
 * selects every match when it starts with "g" or "G", else the first; a
 * number above 0 selects that match (0.5 gives 0, which selects none),
 * any other number the first.  A value made as a number counts as a
 * number even after its text has been made. */
long gensub_selection(Node *sel)
{
	if (sel->flags & FL_STRING) {
		sel = force_string(sel);
		return sel->str_len > 0 && (sel->stptr[0] == 'g' || sel->stptr[0] == 'G') ? -1 : 1;
	}
	double d = force_number(sel);
	return d > 0 ? clamp_long(d, INT32_MIN, INT32_MAX) : 1;
}

/* gensub's result when nothing was replaced: the target's text as a new
 * temporary, the held value itself when it is one. */
Node *unchanged_text(Held &h)
{
	if (h.owned && (h.n->flags & FL_TEMP)) {
		h.owned = false;
		return h.n;
	}
	return tmp_string(h.n->stptr, h.n->str_len);
}

} // namespace

Node *do_sub(Node *tree)
{
	return sub_common(tree, 1);
}

Node *do_gsub(Node *tree)
{
	return sub_common(tree, -1);
}

/*
 * gensub(re, repl, how [, target]): the target's text with match number
 * how (every match for "g" or "G") replaced, under the rules with group
 * references.  The target itself never changes.  Order: the selector,
 * the target, the pattern, the first search, then the replacement.
 */
Node *do_gensub(Node *tree)
{
	Node *repl = tree->right->left;
	Node *rest = tree->right->right;
	Node *sel_expr = rest->left;
	Node *target_expr = rest->right->left;
	bool repl_runs_code = !plain_expr(repl);
	bool pattern_runs_code = !(tree->left->rx_flags & RX_CONST) && !plain_expr(tree->left->rx_expr);

	Node *sel = tree_eval(sel_expr);
	long how_many = gensub_selection(sel);
	free_temp(sel);
	Held ht(force_string(tree_eval(target_expr)), repl_runs_code || pattern_runs_code);
	Pattern pat(tree->left, repl_runs_code);
	if (transfer_pending())
		return Nnull_string;
	if (first_match(pat.rp, ht.n, NEED_GROUPS) < 0)
		return unchanged_text(ht);
	Held hs(force_string(tree_eval(repl)), false);
	if (transfer_pending())
		return Nnull_string;
	if (repl_runs_code && first_match(pat.again(), ht.n, NEED_GROUPS) < 0)
		return unchanged_text(ht);

	SubOut out(ht.n->str_len + 2);
	(void) substitute(pat.rp, ht.n->stptr, ht.n->str_len, make_replacement(hs.n, true), how_many, out);
	size_t len = out.used;
	Node *r = make_str_node(out.release(), len, ADOPT_BUFFER);
	r->flags |= FL_TEMP;
	return r;
}

