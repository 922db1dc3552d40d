/*
 * re.cpp -- regular expressions: pattern preparation in the dialect of each
 * mode, compilation through the C library's pattern-buffer regex, searching,
 * and keeping the compiled form of a tree node current.  A Regexp owns its
 * compiled program, fastmap, registers and automaton; the translate table
 * is casetable and is never owned.  The automaton answers first: "no
 * match" always, "match" for a caller that needs no position.
 */
#include "awk.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

reg_syntax_t syn;
size_t re_memory_budget = size_t(1) << 30;

namespace {

/* The dialects.  Every mode: a backslash quotes inside brackets, . matches
 * newline, plain (), plain |, reversed ranges are errors, an unmatched ) is
 * ordinary.  The default mode adds classes, anchors and repetition
 * operators anywhere, and plain braces for intervals; POSIX mode adds
 * intervals, a . that skips NUL and no GNU operators (\w, \<, \b, \`...);
 * traditional mode has . skip NUL, takes \digit as the digit and has no
 * GNU operators, but keeps ^, $, *, + and ? context-dependent. */
constexpr reg_syntax_t SYN_COMMON = RE_BACKSLASH_ESCAPE_IN_LISTS | RE_DOT_NEWLINE |
	RE_NO_BK_PARENS | RE_NO_BK_VBAR | RE_NO_EMPTY_RANGES | RE_UNMATCHED_RIGHT_PAREN_ORD;
constexpr reg_syntax_t SYN_DEFAULT = SYN_COMMON | RE_CHAR_CLASSES | RE_CONTEXT_INDEP_ANCHORS |
	RE_CONTEXT_INDEP_OPS | RE_NO_BK_BRACES;
constexpr reg_syntax_t SYN_POSIX = SYN_DEFAULT | RE_DOT_NOT_NULL | RE_INTERVALS | RE_NO_GNU_OPS;
constexpr reg_syntax_t SYN_TRADITIONAL = SYN_COMMON | RE_DOT_NOT_NULL | RE_NO_BK_REFS |
	RE_NO_GNU_OPS;

/* Bytes that an octal or hex escape must not turn into operators in
 * traditional mode. */
constexpr std::string_view re_metachars = "()|*+?.^$\\[]";

/* Escape letters resolved here rather than by the library. */
bool is_awk_escape(unsigned char c)
{
	return c != '\0' && strchr("abfnrtvx01234567", c) != nullptr;
}

/*
 * Resolve AWK escapes of s[0..len) into dest, which has room for len + 2
 * bytes, and terminate it; returns the prepared length.  Reads the byte
 * s[len], which the caller guarantees is NUL: a trailing backslash keeps it
 * as the escaped byte.  The prepared text is never longer than len + 1.
 */
size_t prepare_pattern(const char *s, size_t len, char *dest)
{
	const char *src = s;
	const char *end = s + len;
	char *d = dest;

	while (src < end) {
		if (*src != '\\') {
			*d++ = *src++;
			continue;
		}
		unsigned char c = static_cast<unsigned char>(src[1]);
		if (is_awk_escape(c)) {
			src++;
			int v = parse_escape(&src);
			if (v < 0)
				cant_happen();
			char byte = static_cast<char>(v);
			if (do_traditional && !do_posix && (isdigit(c) || c == 'x') &&
				re_metachars.find(byte) != std::string_view::npos)
				*d++ = '\\';
			*d++ = byte;
		} else if (c == 'y' && !do_traditional) {
			*d++ = '\\';
			*d++ = 'b';  /* the library's word boundary */
			src += 2;
		} else {
			*d++ = '\\';
			*d++ = static_cast<char>(c);
			src += 2;
		}
	}
	*d = '\0';
	return static_cast<size_t>(d - dest);
}

/* Whether the library may read a back-reference in the prepared pattern.
 * Conservative: a quoted digit inside brackets counts too. */
bool may_have_backrefs(const char *p, size_t len)
{
	if (syn & RE_NO_BK_REFS)
		return false;
	for (size_t i = 0; i + 1 < len; i++) {
		if (p[i] != '\\')
			continue;
		if (p[i + 1] >= '1' && p[i + 1] <= '9')
			return true;
		i++;
	}
	return false;
}

/* Bytes of address space the process uses now, or 0 when unknown. */
size_t address_space_used(void)
{
	int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return 0;
	char buf[64];
	ssize_t n = read(fd, buf, sizeof buf - 1);
	close(fd);
	if (n <= 0)
		return 0;
	buf[n] = '\0';
	unsigned long pages = strtoul(buf, nullptr, 10);
	long pagesize = sysconf(_SC_PAGESIZE);
	return pagesize > 0 ? pages * static_cast<size_t>(pagesize) : 0;
}

/*
 * While one of these lives, the address space may grow by at most
 * re_memory_budget; the previous limit comes back at its end.  The
 * library's memory grows far beyond the size of pattern and text in two
 * cases: back-references, resolved by recording candidate group spans
 * ((.*)\1 over 20000 bytes took 2.9 GB), and intervals, which copy the
 * repeated part (((a{1,100}){1,100}){1,100} compiles to 1.8 GB, and a
 * search with such a pattern grows with the text).  Under the limit the
 * library reports running out of memory instead of exhausting the machine.
 */
struct MemoryBudget {
	rlimit old;
	bool limited = false;

	explicit MemoryBudget(bool wanted)
	{
		if (!wanted)
			return;
		size_t used = address_space_used();
		if (used == 0 || getrlimit(RLIMIT_AS, &old) != 0)
			return;
		rlim_t want = static_cast<rlim_t>(used) + static_cast<rlim_t>(re_memory_budget);
		if (old.rlim_cur == RLIM_INFINITY || old.rlim_cur > want) {
			rlimit tight = {want, old.rlim_max};
			limited = setrlimit(RLIMIT_AS, &tight) == 0;
		}
	}
	~MemoryBudget()
	{
		if (limited)
			setrlimit(RLIMIT_AS, &old);
	}
	MemoryBudget(const MemoryBudget &) = delete;
	MemoryBudget &operator=(const MemoryBudget &) = delete;
};

/* Whether intervals are on and the prepared pattern may use one. */
bool may_have_intervals(const char *p, size_t len)
{
	return (syn & RE_INTERVALS) && memchr(p, '{', len) != nullptr;
}

/* Whether the prepared pattern holds so many anchors that the library's
 * closure of empty-width steps, which grows with the square of their
 * number, may take gigabytes: a^^^...^ with 1000 anchors compiled to
 * 1.3 GB, 3000 took 18 GB.  Up to 64 cost under a megabyte. */
bool may_chain_anchors(const char *p, size_t len)
{
	size_t n = 0;
	for (size_t i = 0; i < len; i++)
		n += p[i] == '^' || p[i] == '$';
	return n > 64;
}

/* Whether a repetition operator follows another one: the library copies
 * the operand of + and of an interval, so each stacked + doubles the
 * program (x*+++ ... with 30 of them grew past 3 GB). */
bool may_stack_repeats(const char *p, size_t len)
{
	for (size_t i = 1; i < len; i++)
		if (strchr("*+?{", p[i]) != nullptr && p[i] != '\0' && strchr("*+?}", p[i - 1]) != nullptr &&
			p[i - 1] != '\0')
			return true;
	return false;
}

/* Heap bytes in use; cheap (no system call). */
size_t heap_in_use(void)
{
	struct mallinfo2 m = mallinfo2();
	return m.uordblks + m.hblkhd;
}

/* A compiled program this large makes searches costly in memory too: the
 * library's search states hold sets of its nodes.  Ordinary patterns
 * compile to a few kilobytes (a 13-word alternation to 33 KB); x{1,100}
 * takes 110 KB.  Smaller programs are searched without the budget, whose
 * system calls would cost more than the search (9 us against 0.2 us). */
constexpr size_t BOUNDED_PROGRAM_BYTES = 64 * 1024;

/*
 * The library's compiler and matcher recurse once per nesting level and
 * once per operator in a chain of empty-width steps, so a pattern of
 * thousands of groups, repetitions or alternatives overflows the stack
 * inside it.  Each operator is weighed by the stack it was measured to take
 * there, in units of 64 bytes: a repetition ( *, +, ?, { ) about 1900
 * bytes, an opening group about 700, an alternative, anchor or escaped
 * operator under 200.  Bracket expressions and other characters weigh
 * nothing.  The library may use a quarter of the stack limit (eval stops
 * with a quarter in reserve), at most 256 MiB.
 */
constexpr size_t WEIGHT_REPEAT = 32, WEIGHT_GROUP = 12, WEIGHT_STEP = 3;

size_t nesting_budget(void)
{
	static size_t budget = 0;
	if (budget == 0) {
		size_t limit = size_t(1) << 30;
		rlimit rl;
		if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < limit)
			limit = rl.rlim_cur;
		budget = limit / 4 / 64;
	}
	return budget;
}

/* The end of the bracket expression that starts at p[i] == '[', or len
 * when it is not closed (the library then rejects the pattern). */
size_t bracket_end(const char *p, size_t i, size_t len)
{
	i++;
	if (i < len && p[i] == '^')
		i++;
	if (i < len && p[i] == ']')
		i++;
	while (i < len && p[i] != ']') {
		if (p[i] == '[' && i + 1 < len && strchr(":.=", p[i + 1]) != nullptr) {
			const char closing[2] = {p[i + 1], ']'};
			const char *close = static_cast<const char *>(
				memmem(p + i + 2, len - i - 2, closing, 2));
			if (close == nullptr)
				return len;
			i = static_cast<size_t>(close - p) + 2;
			continue;
		}
		i += p[i] == '\\' ? 2 : 1;
	}
	return i;
}

/* Refuse a prepared pattern whose operators would take the library deeper
 * than its share of the stack, with the message the library gives for a
 * pattern too large for it. */
void check_nesting(const char *p, size_t len)
{
	size_t budget = nesting_budget();
	size_t weight = 0;
	for (size_t i = 0; i < len; i++) {
		switch (p[i]) {
		case '*': case '+': case '?': case '{':
			weight += WEIGHT_REPEAT;
			break;
		case '(':
			weight += WEIGHT_GROUP;
			break;
		case '|': case '^': case '$':
			weight += WEIGHT_STEP;
			break;
		case '\\':
			/* word and buffer anchors and back-references; other
			 * escaped bytes are plain characters */
			if (i + 1 < len && strchr("bB<>`'123456789", p[i + 1]) != nullptr)
				weight += WEIGHT_STEP;
			i++;
			break;
		case '[':
			i = bracket_end(p, i, len);
			break;
		default:
			break;
		}
		if (weight > budget)
			fatal("%s: /%s/", "Regular expression too big", p);
	}
}

/*
 * The library expands repetitions into copies of their operand: E+ becomes
 * E E*, E{n,m} m copies of E.  Stacked or nested they multiply, so a short
 * pattern can stand for an exponential program whose building takes
 * minutes and gigabytes (((((x)+)+)...)+ with 15 levels took 2.5 s and
 * 252 MB, each level doubling; x followed by 19 + took 36 s).  The
 * expanded size is estimated here, one unit per node, and a pattern that
 * expands beyond EXPANSION_LIMIT nodes and EXPANSION_FACTOR times its own
 * length is refused like one nested too deeply.  A long pattern of plain
 * text or alternatives expands by a small factor and is never refused.
 */
constexpr size_t EXPANSION_LIMIT = size_t(1) << 15, EXPANSION_FACTOR = 8;

/* The bounds of the interval at p[i] == '{', or false when the braces do
 * not form one (the library then takes the brace as a plain character).
 * An open upper bound counts as one more copy than the lower. */
bool interval_at(const char *p, size_t i, size_t len, size_t *copies, size_t *end)
{
	size_t j = i + 1, lo = 0, hi = 0;
	bool have_lo = false, have_hi = false, comma = false;
	for (; j < len && isdigit(static_cast<unsigned char>(p[j])); j++, have_lo = true)
		lo = std::min<size_t>(lo * 10 + static_cast<size_t>(p[j] - '0'), RE_DUP_MAX + 1);
	if (j < len && p[j] == ',') {
		comma = true;
		for (j++; j < len && isdigit(static_cast<unsigned char>(p[j])); j++, have_hi = true)
			hi = std::min<size_t>(hi * 10 + static_cast<size_t>(p[j] - '0'), RE_DUP_MAX + 1);
	}
	if (j >= len || p[j] != '}' || (!have_lo && !have_hi))
		return false;
	*copies = !comma ? lo : have_hi ? hi : lo + 1;
	*end = j;
	return true;
}

void check_expansion(const char *p, size_t len)
{
	size_t limit = std::max(EXPANSION_LIMIT, len * EXPANSION_FACTOR);
	/* per open group: nodes so far, and nodes of the last operand (0 when
	 * a repetition here would have none) */
	struct Group {
		size_t nodes, last;
	};
	std::vector<Group> open(1, Group{0, 0});
	auto operand = [&](size_t n) {
		open.back().nodes += n;
		open.back().last = n;
	};
	auto repeat = [&](size_t copies) {
		Group &g = open.back();
		if (g.last == 0) {
			operand(1);  /* no operand: a plain character */
			return;
		}
		size_t grown = g.last > limit / (copies + 1) ? limit + 1 : g.last * copies + 1;
		g.nodes += grown - g.last;
		g.last = grown;
	};
	for (size_t i = 0; i < len; i++) {
		switch (p[i]) {
		case '(':
			open.push_back(Group{0, 0});
			break;
		case ')':
			if (open.size() == 1) {
				operand(1);
			} else {
				size_t n = open.back().nodes + 1;
				open.pop_back();
				operand(n);
			}
			break;
		case '|':
			open.back().nodes++;
			open.back().last = 0;
			break;
		case '*': case '?':
			repeat(1);
			break;
		case '+':
			repeat(2);
			break;
		case '{': {
			size_t copies, end;
			if ((syn & RE_INTERVALS) && interval_at(p, i, len, &copies, &end)) {
				repeat(std::max<size_t>(copies, 1));
				i = end;
			} else {
				operand(1);
			}
			break;
		}
		case '\\':
			i++;
			operand(1);
			break;
		case '[':
			i = bracket_end(p, i, len);
			operand(1);
			break;
		default:
			operand(1);
			break;
		}
		if (open.back().nodes > limit)
			fatal("%s: /%s/", "Regular expression too big", p);
	}
}

/* A private, terminated copy of a string value, for rx_text. */
Node *copy_text(Node *s)
{
	return make_str_node(s->stptr, s->str_len, 0);
}

/* Whether the text of v is the one rx_text was built from; folded through
 * casetable while IGNORECASE is on, like every string comparison then. */
bool same_text(const Node *text, const Node *v)
{
	if (text->str_len != v->str_len)
		return false;
	if (!IGNORECASE)
		return memcmp(text->stptr, v->stptr, v->str_len) == 0;
	for (size_t i = 0; i < v->str_len; i++) {
		if (casetable[static_cast<unsigned char>(text->stptr[i])] !=
			casetable[static_cast<unsigned char>(v->stptr[i])])
			return false;
	}
	return true;
}

/* Evaluate the pattern expression of a dynamic regex node as a string.
 * The result is FL_TEMP when the caller must release it. */
Node *pattern_value(Node *t)
{
	return force_string(tree_eval(t->rx_expr));
}

/*
 * Whether automaton a sees a match in the text the search would try from
 * offset start.  A pattern with anchors or word operators is scanned over
 * str[0..start+len), so that the bytes before start give the contexts the
 * search sees (its "no" is then exact for the range; its "yes" may be a
 * match before start); other patterns from start.  The byte after the
 * range must be writable: the scan puts a newline there and it is
 * restored.  An empty range is scanned in a buffer of our own, since ""
 * may be read-only.  A range without the bytes every match contains is
 * not scanned: looking for them is many times faster than the scan.
 */
bool dfa_finds(Automaton *a, const char *str, size_t start, size_t len, int *backref)
{
	if (!dfamust_in(a, str + start, len))
		return false;
	static char empty[1];
	char *begin = const_cast<char *>(str) + (a->contexts ? 0 : start);
	char *end = const_cast<char *>(str) + start + len;
	if (end == begin)
		begin = end = empty;
	char saved = *end;
	int lines = 0;
	char *found = dfaexec(a, begin, end, 1, &lines, backref);
	*end = saved;
	return found != nullptr;
}

}  // namespace

/*
 * Compile the AWK pattern s[0..len) (s[len] must be readable and NUL) with
 * case folding through casetable when ignorecase is set.  The caller owns
 * the result and releases it with refree.  A pattern the library rejects
 * is fatal.  With dfa set and no folding the Regexp gets an automaton,
 * unless the automaton declines the pattern.
 */
Regexp *make_regexp(const char *s, size_t len, int ignorecase, int dfa)
{
	char *dest = static_cast<char *>(xmalloc(len + 2, "make_regexp", "dest"));
	size_t plen = prepare_pattern(s, len, dest);
	check_nesting(dest, plen);
	check_expansion(dest, plen);

	Regexp *rp = static_cast<Regexp *>(xmalloc(sizeof(Regexp), "make_regexp", "rp"));
	memset(rp, 0, sizeof(Regexp));
	rp->pat.allocated = 0;  /* the library allocates the compiled program */
	rp->pat.fastmap = static_cast<char *>(xmalloc(256, "make_regexp", "rp->pat.fastmap"));
	rp->pat.translate = ignorecase ? casetable.data() : nullptr;

	bool budgeted = may_have_intervals(dest, plen) || may_chain_anchors(dest, plen) ||
		may_stack_repeats(dest, plen);
#ifdef TERN_FUZZING
	/* The sanitizers' shadow memory defeats the budget (fuzz/harness.h),
	 * so the library would take gigabytes here that it cannot in tern. */
	if (budgeted)
		fatal("%s: /%s/", "not compiled by the fuzz build", dest);
#endif
	size_t heap_before = heap_in_use();
	const char *e;
	{
		MemoryBudget budget(budgeted);
		e = re_compile_pattern(dest, plen, &rp->pat);
	}
	size_t heap_after = heap_in_use();
	bool large = heap_after > heap_before && heap_after - heap_before >= BOUNDED_PROGRAM_BYTES;
	if (e != nullptr)
		fatal("%s: /%s/", e, dest);
	rp->pat.newline_anchor = 0;  /* ^ and $ only at the ends of the text */
	rp->bounded = large || may_have_backrefs(dest, plen);
	rp->dfa = 0;
	if (dfa && !ignorecase) {
		Automaton *a = dfaalloc();
		dfacomp(dest, plen, a, 1);
		if (a->declined) {
			dfadispose(a);
		} else {
			rp->dfareg = a;
			rp->dfa = 1;
		}
	}
	free(dest);
	return rp;
}

namespace {

/* Point the library at rp's registers: the whole match alone unless the
 * groups are wanted.  Finding the groups is a second walk over the match,
 * which costs time with every pattern that has groups and, in the library,
 * loops forever on some patterns of empty alternatives (((a||b)|)* against
 * "b"); only gensub's \1 to \9 read them.  The arrays start with one
 * register and the library grows them when it fills the groups. */
void use_registers(Regexp *rp, bool groups)
{
	re_registers &regs = rp->regs;
	if (regs.start == nullptr) {
		regs.start = static_cast<regoff_t *>(xmalloc(sizeof(regoff_t), "research", "regs.start"));
		regs.end = static_cast<regoff_t *>(xmalloc(sizeof(regoff_t), "research", "regs.end"));
		regs.num_regs = 1;
	}
	if (groups) {
		rp->pat.regs_allocated = REGS_REALLOCATE;
	} else {
		rp->pat.regs_allocated = REGS_FIXED;
		regs.num_regs = 1;
	}
}

}  // namespace

/*
 * Search str for a match starting at offsets start .. start + len; the text
 * seen by the pattern runs from str to str + start + len, so offsets and ^
 * refer to str.  Returns the offset of the leftmost match with the
 * registers set, or -1: the whole match's for need_start NEED_MATCH, every
 * group's too for NEED_GROUPS.  When the automaton alone may answer
 * (need_start 0, start 0, no back-reference involved) a match returns 1
 * and leaves the registers alone.  The byte str[start + len] must be writable (it is
 * restored).  A failure of the library (it ran out of memory) is fatal
 * rather than -2, which a caller would take for "no match" or read
 * registers after.
 */
int research(Regexp *rp, const char *str, size_t start, size_t len, int need_start)
{
	/* The library counts in int. */
	if (start > INT_MAX || len > INT_MAX - start)
		fatal("research: text of %zu bytes is too long to search", start + len);
	if (rp->dfa) {
		int backref = 0;
		if (!dfa_finds(rp->dfareg, str, start, len, &backref))
			return -1;
		if (!need_start && !backref && start == 0)
			return 1;
	}
	int end = static_cast<int>(start + len);
	int r;
	use_registers(rp, need_start == NEED_GROUPS);
	{
		MemoryBudget budget(rp->bounded);
		r = re_search(&rp->pat, str, end, static_cast<int>(start), static_cast<int>(len), &rp->regs);
	}
	if (r == -2) {
		errno = ENOMEM;
		nomem("research", "rp->pat");
	}
	return r;
}

/* Release a Regexp and everything it owns; null is ignored. */
void refree(Regexp *rp)
{
	if (rp == nullptr)
		return;
	free(rp->pat.fastmap);
	rp->pat.fastmap = nullptr;
	rp->pat.translate = nullptr;  /* casetable: regfree would free it */
	regfree(&rp->pat);
	free(rp->regs.start);
	free(rp->regs.end);
	dfadispose(rp->dfareg);
	free(rp);
}

/* What re_update gives when evaluating the pattern left through a
 * transfer: the node stays as it was, since the text may be cut short and
 * must be neither compiled nor reported; the empty pattern, built once,
 * stands in when the node has nothing compiled.  Callers test the transfer
 * before they act on a match. */
__attribute__((noinline, cold)) static Regexp *pending_regexp(Node *t, Node *v)
{
	free_temp(v);
	if (t->rx_compiled != nullptr)
		return t->rx_compiled;
	static Regexp *empty;
	if (empty == nullptr)
		empty = make_regexp("", 0, 0, 0);
	return empty;
}

/*
 * The current Regexp of regex node t, rebuilt when IGNORECASE no longer
 * agrees with RX_CASE or, for a dynamic expression, when the value of
 * rx_expr differs from rx_text.  The node keeps ownership.  After an
 * IGNORECASE change the last text is recompiled without evaluating rx_expr;
 * a new value is picked up at the next use.
 */
Regexp *re_update(Node *t)
{
	int fold = IGNORECASE ? 1 : 0;
	if ((t->rx_flags & RX_CASE) == fold) {
		if (t->rx_flags & RX_CONST)
			return t->rx_compiled;
		Node *v = pattern_value(t);
		if (transfer_pending())
			return pending_regexp(t, v);
		if (t->rx_text != nullptr) {
			/* no program with the text: its compilation failed */
			if (same_text(t->rx_text, v) && t->rx_compiled != nullptr) {
				free_temp(v);
				return t->rx_compiled;
			}
			unref(t->rx_text);
		}
		t->rx_text = copy_text(v);
		free_temp(v);
	}
	refree(t->rx_compiled);
	t->rx_compiled = nullptr;
	/* Building an automaton is costly: a pattern that keeps changing gets
	 * one for its first nine builds only. */
	if (t->rx_count > 0 && ++t->rx_count > 10)
		t->rx_count = 0;
	if (t->rx_text == nullptr) {
		Node *v = pattern_value(t);
		if (transfer_pending())
			return pending_regexp(t, v);
		t->rx_text = copy_text(v);
		free_temp(v);
	}
	t->rx_compiled = make_regexp(t->rx_text->stptr, t->rx_text->str_len, fold, t->rx_count != 0);
	t->rx_flags = static_cast<unsigned char>((t->rx_flags & ~RX_CASE) | (fold ? RX_CASE : 0));
	return t->rx_compiled;
}

/* Whether an automaton's answer for regex node re on str[0..len) must be
 * checked by the library: its anchors (^ and $, and the text anchors
 * backslash-backquote and backslash-quote) hold at every newline, the
 * library's only at the ends of the text.  With an automaton, whether it
 * read an anchor decides (an anchor may come from an escape such as \136
 * and not show in the text); without one, a ^ or $ byte anywhere in the
 * pattern text counts.  Call after re_update. */
int avoid_dfa(Node *re, const char *str, size_t len)
{
	Regexp *rp = re->rx_compiled;
	bool anchored;
	if (rp != nullptr && rp->dfa) {
		anchored = rp->dfareg->line_anchors;
	} else {
		Node *text = (re->rx_flags & RX_CONST) ? re->rx_expr : re->rx_text;
		anchored = text != nullptr &&
			std::string_view(text->stptr, text->str_len).find_first_of("^$") != std::string_view::npos;
	}
	return anchored && memchr(str, '\n', len) != nullptr;
}

/* Choose the dialect from the mode flags.  Run before any pattern is
 * compiled, and again once the options are known. */
void resetup(void)
{
	if (do_posix)
		syn = SYN_POSIX;
	else if (do_traditional)
		syn = SYN_TRADITIONAL;
	else
		syn = SYN_DEFAULT;
	if (do_intervals)
		syn |= RE_INTERVALS;
	re_set_syntax(syn);
	dfasyntax(syn, 0);
}

void dfaerror(const char *s)
{
	fatal("%s", s);
}
