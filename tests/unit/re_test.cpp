// Regular expressions: pattern preparation, the dialect of each mode, case
// folding, searching and the per-node cache of re_update.
#include "support.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

enum Mode { DEFAULT, POSIX, TRAD, DEFAULT_IV, TRAD_IV };

void set_mode(Mode m)
{
	do_posix = m == POSIX;
	do_traditional = m == POSIX || m == TRAD || m == TRAD_IV;  // POSIX implies it
	do_intervals = m == DEFAULT_IV || m == TRAD_IV;
	resetup();
}

struct Re : ::testing::Test {
	void SetUp() override
	{
		do_lint = 0;
		IGNORECASE = 0;
		support::ensure_null_string();
		set_mode(DEFAULT);
	}
	void TearDown() override
	{
		IGNORECASE = 0;
		set_mode(DEFAULT);
	}
};

// The offset of the first match of the AWK pattern in text, or -1.
int find(std::string_view pattern, std::string_view text, int fold = 0)
{
	std::string pat(pattern);  // terminated, as every caller's text is
	std::string subject(text);  // the search writes the byte after the text
	Regexp *rp = make_regexp(pat.c_str(), pat.size(), fold, 1);
	int r = research(rp, subject.data(), 0, subject.size(), 1);
	refree(rp);
	return r;
}

// gtest death-test messages are extended regular expressions.
std::string literally(std::string_view text)
{
	std::string out;
	for (char c : text) {
		if (strchr("\\^$.|?*+()[]{}", c) != nullptr)
			out += '\\';
		out += c;
	}
	return out;
}

using namespace std::string_view_literals;

TEST_F(Re, MatchesPerMode)
{
	struct {
		Mode mode;
		std::string_view pattern, text;
		int at;
	} cases[] = {
		// an octal escape of * is an operator except in traditional mode
		{DEFAULT, "a\\052", "", 0},
		{DEFAULT, "a\\052", "xyz", 0},
		{POSIX, "a\\052", "", 0},
		{TRAD, "a\\052", "xa*", 1},
		{TRAD, "a\\052", "aa", -1},
		{TRAD, "a\\x2a", "xa*", 1},
		// \y: a word boundary, else the letter y
		{DEFAULT, "\\y", "  ab", 2},
		{DEFAULT, "\\y", "  ", -1},
		{DEFAULT, "x\\y", "xa x", 3},
		{POSIX, "\\y", "xby", 2},
		{TRAD, "\\y", "xby", 2},
		// \1 is the byte 1; \8 is a back-reference except in traditional mode
		{DEFAULT, "\\1", "1\001", 1},
		{TRAD, "\\1", "1\001", 1},
		{TRAD, "(a)\\8", "aa8", 1},
		{DEFAULT, "(a)(b)(c)(d)(e)(f)(g)(h)\\8", "abcdefghh", 0},
		{DEFAULT, "(a)(b)(c)(d)(e)(f)(g)(h)\\8", "abcdefgh8", -1},
		// a decoded backslash joins the next byte, in traditional mode it is quoted
		{DEFAULT, "(a)\\1341", "xaa", 1},
		{TRAD, "a\\1341", "a\\1", 0},
		// other escapes reach the library unchanged
		{DEFAULT, "a\\.b", "axb a.b", 4},
		{DEFAULT, "\\/\\\"", "/\"", 0},
		{DEFAULT, "\\(\\)", "x()", 1},
		{DEFAULT, "\\w+", "  ab", 2},
		{DEFAULT, "\\ba", "a", -1},
		{DEFAULT, "\\ba", "\ba", 0},
		// intervals
		{DEFAULT, "a{2}", "aa a{2}", 3},
		{DEFAULT_IV, "a{2}", "a{2} aa", 5},
		{POSIX, "a{2}", "a{2} aa", 5},
		{TRAD, "a{2}", "aa a{2}", 3},
		{TRAD, "a\\{2\\}", "aa a{2}", 3},
		{TRAD_IV, "a\\{2\\}", "a{2} aa", 5},
		{TRAD_IV, "a{2}", "aa a{2}", 3},
		// character classes
		{DEFAULT, "[[:digit:]]", "x5", 1},
		{POSIX, "[[:digit:]]", "x5", 1},
		{TRAD, "[[:digit:]]", "x5", -1},
		{TRAD, "[[:digit:]]", "5d]", 1},
		// . and newline, . and NUL
		{DEFAULT, ".", "\n", 0},
		{POSIX, ".", "\n", 0},
		{TRAD, ".", "\n", 0},
		{DEFAULT, ".", "\0"sv, 0},
		{POSIX, ".", "\0"sv, -1},
		{TRAD, ".", "\0"sv, -1},
		// ^ and $ only at the ends of the whole text
		{DEFAULT, "^b", "a\nb", -1},
		{DEFAULT, "a$", "a\nb", -1},
		{DEFAULT, "^a", "a\nb", 0},
		{DEFAULT, "b$", "a\nb", 2},
		{DEFAULT, "x^", "x^", -1},
		{TRAD, "x^", "x^", 0},
		// unmatched ) and leading *
		{DEFAULT, "a)", "a)", 0},
		{TRAD, "a)", "a)", 0},
		{DEFAULT, "*a", "*a", 1},
		{TRAD, "*a", "*a", 0},
		{TRAD, "*a", "a", -1},
		// NUL bytes in pattern and text
		{DEFAULT, "a\\0b", "xa\0b"sv, 1},
		{DEFAULT, "a\\\0"sv, "a a\0"sv, 2},
	};
	for (auto &c : cases) {
		set_mode(c.mode);
		EXPECT_EQ(find(c.pattern, c.text), c.at)
			<< "mode " << c.mode << " /" << c.pattern << "/ on \"" << c.text << '"';
	}
}

TEST_F(Re, TrailingBackslashMatchesTextAndNul)
{
	// The byte after the pattern is the NUL that ends every caller's text.
	const char text[] = "ab\\";
	Regexp *rp = make_regexp(text, 3, 0, 1);
	char with_nul[] = "ab\0", plain[] = "ab", with_backslash[] = "ab\\";
	EXPECT_EQ(research(rp, with_nul, 0, 3, 1), 0);
	EXPECT_EQ(research(rp, plain, 0, 2, 1), -1);
	EXPECT_EQ(research(rp, with_backslash, 0, 3, 1), -1);
	refree(rp);
}

TEST_F(Re, RejectedPatternsAreFatal)
{
	struct {
		Mode mode;
		const char *pattern, *message;
	} cases[] = {
		{DEFAULT, "[z-a]", "Invalid range end: /[z-a]/"},
		{DEFAULT, "(a)\\8", "Invalid back reference: /(a)\\8/"},
		{DEFAULT, "a(", "Unmatched ( or \\(: /a(/"},
		{DEFAULT, "[a", "Unmatched [, [^, [:, [., or [=: /[a/"},
		{DEFAULT, "[[:nope:]]", "Invalid character class name: /[[:nope:]]/"},
		{DEFAULT_IV, "a{2", "Unmatched \\{: /a{2/"},
		{DEFAULT, "a\\134", "Trailing backslash: /a\\/"},
		// the message shows the prepared pattern up to its first NUL
		{DEFAULT, "x\\0(", "Unmatched ( or \\(: /x/"},
	};
	for (auto &c : cases) {
		set_mode(c.mode);
		EXPECT_EXIT(find(c.pattern, ""), testing::ExitedWithCode(2),
			"^tern: fatal: " + literally(c.message) + "\n$")
			<< c.pattern;
	}
}

TEST_F(Re, SearchOffsetsCountFromTheText)
{
	char text[] = "abxxab";
	Regexp *rp = make_regexp("(x)?(ab)", 8, 0, 1);
	EXPECT_EQ(research(rp, text, 4, 2, NEED_GROUPS), 4);
	ASSERT_EQ(rp->regs.num_regs >= 3, true);
	EXPECT_EQ(rp->regs.start[0], 4);
	EXPECT_EQ(rp->regs.end[0], 6);
	EXPECT_EQ(rp->regs.start[1], -1);  // the group took no part
	EXPECT_EQ(rp->regs.start[2], 4);
	// the whole match alone, then the groups again
	EXPECT_EQ(research(rp, text, 0, 6, NEED_MATCH), 0);
	EXPECT_EQ(rp->regs.num_regs, 1);
	EXPECT_EQ(rp->regs.end[0], 2);
	EXPECT_EQ(research(rp, text, 1, 5, NEED_GROUPS), 3);
	EXPECT_EQ(rp->regs.start[1], 3);
	EXPECT_EQ(rp->regs.start[2], 4);
	refree(rp);

	// ^ and \y see the text before the start offset
	struct {
		const char *pattern;
		int start, at;
	} cases[] = {{"^ab", 4, -1}, {"^ab", 0, 0}, {"\\yab", 4, -1}, {"\\yab", 0, 0}, {"ab$", 0, 4}};
	for (auto &c : cases) {
		rp = make_regexp(c.pattern, strlen(c.pattern), 0, 1);
		EXPECT_EQ(research(rp, text, c.start, strlen(text) - static_cast<size_t>(c.start), 1), c.at)
			<< c.pattern;
		refree(rp);
	}
}

TEST_F(Re, CaseFolding)
{
	struct {
		std::string_view pattern, text;
		int fold, at;
	} cases[] = {
		{"abc", "xABC", 1, 1},
		{"ABC", "xabc", 1, 1},
		{"abc", "xABC", 0, -1},
		{"[a-c]+", "xCbA", 1, 1},
		{"\\xe9", "x\xc9", 1, 1},      // e acute and E acute
		{"\\xc0", "x\xe0", 1, 1},      // a grave
		{"\\xfe", "x\xde", 1, 1},      // thorn
		{"\\xf7", "x\xd7", 1, -1},     // the multiplication sign stays
		{"\\xe9", "x\xc9", 0, -1},
	};
	for (auto &c : cases)
		EXPECT_EQ(find(c.pattern, c.text, c.fold), c.at) << c.pattern << " fold " << c.fold;
	for (Mode m : {POSIX, TRAD}) {
		set_mode(m);
		EXPECT_EQ(find("abc", "ABC", 1), 0) << m;
	}
}

TEST_F(Re, FoldingBuildsNoAutomaton)
{
	Regexp *rp = make_regexp("abc", 3, 1, 1);
	EXPECT_EQ(rp->dfa, 0);
	EXPECT_EQ(rp->dfareg, nullptr);
	refree(rp);
}

// The syntax table numbers each option by a fixed bit; the library has its
// own numbering (its RE_NO_GNU_OPS is not 0x40000), so map by meaning.
reg_syntax_t table_bits(reg_syntax_t s)
{
	static const struct {
		reg_syntax_t table_bit, option;
	} map[] = {
		{0x1, RE_BACKSLASH_ESCAPE_IN_LISTS}, {0x2, RE_BK_PLUS_QM},
		{0x4, RE_CHAR_CLASSES}, {0x8, RE_CONTEXT_INDEP_ANCHORS},
		{0x10, RE_CONTEXT_INDEP_OPS}, {0x20, RE_CONTEXT_INVALID_OPS},
		{0x40, RE_DOT_NEWLINE}, {0x80, RE_DOT_NOT_NULL},
		{0x100, RE_HAT_LISTS_NOT_NEWLINE}, {0x200, RE_INTERVALS},
		{0x400, RE_LIMITED_OPS}, {0x800, RE_NEWLINE_ALT},
		{0x1000, RE_NO_BK_BRACES}, {0x2000, RE_NO_BK_PARENS},
		{0x4000, RE_NO_BK_REFS}, {0x8000, RE_NO_BK_VBAR},
		{0x10000, RE_NO_EMPTY_RANGES}, {0x20000, RE_UNMATCHED_RIGHT_PAREN_ORD},
		{0x40000, RE_NO_GNU_OPS},
	};
	reg_syntax_t out = 0;
	for (auto &m : map) {
		if (s & m.option) {
			out |= m.table_bit;
			s &= ~m.option;
		}
	}
	EXPECT_EQ(s, 0u) << "options outside the table";
	return out;
}

TEST_F(Re, SyntaxPerMode)
{
	struct {
		Mode mode;
		reg_syntax_t bits;
	} cases[] = {
		{DEFAULT, 0x3b05d}, {POSIX, 0x7b2dd}, {TRAD, 0x7e0c1},
		{DEFAULT_IV, 0x3b25d}, {TRAD_IV, 0x7e2c1},
	};
	for (auto &c : cases) {
		set_mode(c.mode);
		EXPECT_EQ(table_bits(syn), c.bits) << c.mode;
	}
	do_posix = do_traditional = do_intervals = 1;
	resetup();
	EXPECT_EQ(table_bits(syn), 0x7b2ddu);
	do_intervals = 0;
}

TEST_F(Re, AvoidDfaOnlyForAnchorsAndNewlines)
{
	Node rx{};
	rx.kind = NT_REGEX;
	rx.rx_flags = RX_CONST;
	rx.rx_expr = make_str_node("a[$]", 4, 0);
	EXPECT_TRUE(avoid_dfa(&rx, "x\ny", 3));
	EXPECT_FALSE(avoid_dfa(&rx, "xy", 2));
	unref(rx.rx_expr);
	rx.rx_expr = make_str_node("a\\^", 3, 0);
	EXPECT_TRUE(avoid_dfa(&rx, "x\ny", 3));
	unref(rx.rx_expr);
	rx.rx_expr = make_str_node("ab", 2, 0);
	EXPECT_FALSE(avoid_dfa(&rx, "x\ny", 3));
	unref(rx.rx_expr);
	rx.rx_flags = 0;  // a dynamic regex not built yet has no text
	rx.rx_text = nullptr;
	EXPECT_FALSE(avoid_dfa(&rx, "x\ny", 3));
}

// Regex nodes for re_update: a constant, and a dynamic one whose pattern is
// the value of a variable.
struct ReUpdate : Re {
	Node var{};
	Node rx{};

	void SetUp() override
	{
		Re::SetUp();
		var.kind = NT_VAR;
		var.value = make_str_node("abc", 3, 0);
		rx.kind = NT_REGEX;
		rx.rx_count = 1;
	}
	void TearDown() override
	{
		refree(rx.rx_compiled);
		unref(rx.rx_text);
		if (rx.rx_flags & RX_CONST)
			unref(rx.rx_expr);
		unref(var.value);
		Re::TearDown();
	}
	void make_constant(const char *text)
	{
		rx.rx_expr = make_str_node(text, strlen(text), 0);
		rx.rx_compiled = make_regexp(text, strlen(text), 0, 1);
		rx.rx_flags = RX_CONST;
	}
	void make_dynamic() { rx.rx_expr = &var; }
	void assign(const char *text)
	{
		unref(var.value);
		var.value = make_str_node(text, strlen(text), 0);
	}
	int matches(std::string_view text)
	{
		std::string subject(text);
		return research(re_update(&rx), subject.data(), 0, subject.size(), 1) >= 0;
	}
};

TEST_F(ReUpdate, ConstantIsRebuiltOnlyWhenIgnorecaseChanges)
{
	make_constant("abc");
	Regexp *first = rx.rx_compiled;
	EXPECT_EQ(re_update(&rx), first);
	EXPECT_FALSE(matches("ABC"));
	EXPECT_EQ(rx.rx_count, 1);

	IGNORECASE = 1;
	EXPECT_TRUE(matches("ABC"));
	EXPECT_EQ(rx.rx_count, 2);
	EXPECT_TRUE(rx.rx_flags & RX_CASE);
	EXPECT_TRUE(rx.rx_flags & RX_CONST);
	EXPECT_TRUE(matches("xAbC"));
	EXPECT_EQ(rx.rx_count, 2);

	IGNORECASE = 0;
	EXPECT_FALSE(matches("ABC"));
	EXPECT_TRUE(matches("abc"));
	EXPECT_EQ(rx.rx_count, 3);
	EXPECT_FALSE(rx.rx_flags & RX_CASE);
}

TEST_F(ReUpdate, DynamicIsCompiledOncePerText)
{
	make_dynamic();
	for (int i = 0; i < 5; i++)
		EXPECT_TRUE(matches("xabc"));
	EXPECT_EQ(rx.rx_count, 2);  // one build
	ASSERT_NE(rx.rx_text, nullptr);
	EXPECT_EQ(std::string_view(rx.rx_text->stptr, rx.rx_text->str_len), "abc");
	EXPECT_NE(rx.rx_text, var.value);  // a private copy

	assign("b+c");
	EXPECT_TRUE(matches("abbc"));
	EXPECT_FALSE(matches("ac"));
	EXPECT_EQ(rx.rx_count, 3);
}

TEST_F(ReUpdate, IgnorecaseChangeRecompilesThePreviousText)
{
	make_dynamic();
	EXPECT_TRUE(matches("abc"));
	IGNORECASE = 1;
	assign("xyz");
	// this use rebuilds "abc" with folding; the next one picks up "xyz"
	EXPECT_TRUE(matches("ABC"));
	EXPECT_TRUE(matches("XYZ"));
	EXPECT_FALSE(matches("ABC"));
	// with folding on, a value differing only in case keeps the build
	int count = rx.rx_count;
	assign("XyZ");
	EXPECT_TRUE(matches("xyz"));
	EXPECT_EQ(rx.rx_count, count);
}

TEST_F(ReUpdate, AutomatonCounterStopsAtZero)
{
	make_dynamic();
	for (int i = 0; i < 12; i++) {
		assign(i % 2 ? "a" : "b");
		re_update(&rx);
		EXPECT_EQ(rx.rx_count, i < 9 ? i + 2 : 0) << i;
	}
}

// The size of a compiled program is read from the C library's allocator,
// which the address sanitizer replaces.
#if defined(__SANITIZE_ADDRESS__)
constexpr int large_programs_seen = 0;
#else
constexpr int large_programs_seen = 1;
#endif

TEST_F(Re, CostlyPatternsAreSearchedWithinABudget)
{
	struct {
		Mode mode;
		const char *pattern;
		int bounded;
	} cases[] = {
		{POSIX, "aa", 0},
		{POSIX, "a{2}", 0},
		{POSIX, "^[0-9]+\\.[0-9]+$", 0},
		{POSIX, "x{1,100}", large_programs_seen},
		{DEFAULT, "x{1,100}", 0},  // ordinary braces
		{DEFAULT, "(a)(b)(c)(d)(e)(f)(g)(h)\\8", 1},
		{POSIX, "(a)(b)(c)(d)(e)(f)(g)(h)\\8", 1},
		{TRAD, "(a)(b)(c)(d)(e)(f)(g)(h)\\8", 0},  // \8 is the digit
	};
	for (auto &c : cases) {
		set_mode(c.mode);
		Regexp *rp = make_regexp(c.pattern, strlen(c.pattern), 0, 1);
		EXPECT_EQ(rp->bounded, c.bounded) << c.mode << " " << c.pattern;
		char text[] = "abxxb";
		EXPECT_EQ(research(rp, text, 0, 5, 1), c.mode == POSIX && c.pattern[0] == 'x' ? 2 : -1)
			<< c.pattern;
		refree(rp);
	}
}

TEST_F(Re, IntervalCompileStaysWithinItsBudget)
{
#if defined(__SANITIZE_ADDRESS__)
	GTEST_SKIP() << "the address-space limit cannot work under the address sanitizer";
#else
	size_t saved = re_memory_budget;
	re_memory_budget = size_t(64) << 20;
	set_mode(POSIX);
	EXPECT_EXIT(find("a{1,10000}", ""), testing::ExitedWithCode(2),
		"^tern: fatal: " + literally("Memory exhausted: /a{1,10000}/") + "\n$");
	EXPECT_EQ(find("(a{1,10}){2}", "xaaa"), 1);
	re_memory_budget = saved;
#endif
}

TEST_F(Re, BackReferenceSearchStaysWithinItsBudget)
{
#if defined(__SANITIZE_ADDRESS__)
	GTEST_SKIP() << "the address-space limit cannot work under the address sanitizer";
#else
	// (.*)\1 written through an octal backslash: the library's memory
	// grows with the square of the text.
	size_t saved = re_memory_budget;
	re_memory_budget = size_t(64) << 20;
	std::string text(50000, 'a');
	EXPECT_EXIT(find("(.*)\\1341", text), testing::ExitedWithCode(2),
		"^tern: fatal: " + literally("research: rp->pat: can't allocate memory (Cannot allocate memory)") + "\n$");
	// the limit is lifted again: a large ordinary allocation still works
	EXPECT_EQ(find("(.*)\\1341", "abab"), 0);
	void *big = malloc(size_t(256) << 20);
	EXPECT_NE(big, nullptr);
	memset(big, 1, size_t(256) << 20);
	free(big);
	re_memory_budget = saved;
#endif
}

}  // namespace
