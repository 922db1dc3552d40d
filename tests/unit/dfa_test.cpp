// The automaton pre-matcher: its reading of patterns in each dialect, its
// scans, the bound on its tables, and its agreement with the library's
// search on generated patterns and texts.
#include "support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

enum Mode { DEFAULT, POSIX, TRAD, DEFAULT_IV, TRAD_IV, MODE_COUNT };
const char *const mode_names[] = {"default", "posix", "traditional", "default+iv",
	"traditional+iv"};

void set_mode(Mode m)
{
	do_posix = m == POSIX;
	do_traditional = m == POSIX || m == TRAD || m == TRAD_IV;
	do_intervals = m == DEFAULT_IV || m == TRAD_IV;
	resetup();
}

struct Dfa : ::testing::Test {
	void SetUp() override
	{
		IGNORECASE = 0;
		support::ensure_null_string();
		set_mode(DEFAULT);
	}
	void TearDown() override { set_mode(DEFAULT); }
};

// The tokens of a compiled automaton, as words.
std::string token_text(const Automaton &a)
{
	static const char *const names[] = {"EMPTY", "BACKREF", "LINE_START", "LINE_END",
		"WORD_START", "WORD_END", "WORD_EDGE", "NOT_WORD_EDGE", "OPTIONAL", "STAR", "PLUS",
		"REPEAT", "CAT", "OR", "TOP_OR", "LPAREN", "RPAREN"};
	std::string out;
	for (int t : a.tokens) {
		if (!out.empty())
			out += ' ';
		if (t < 0)
			out += "END";
		else if (t < DT_EMPTY)
			out += static_cast<char>(t);
		else if (t >= DT_CLASS)
			out += "CLASS" + std::to_string(t - DT_CLASS);
		else
			out += names[t - DT_EMPTY];
	}
	return out;
}

// The members of a class, as a string of bytes in order.
std::string class_members(const CharClass &c)
{
	std::string out;
	for (int b = 0; b < 256; b++)
		if ((c.w[b / 32] >> (b % 32)) & 1)
			out += static_cast<char>(b);
	return out;
}

// Bytes outside printable ASCII as \ooo, for messages.
std::string shown(std::string_view text)
{
	std::string out;
	for (unsigned char c : text) {
		if (c >= ' ' && c < 0x7f && c != '\\') {
			out += static_cast<char>(c);
		} else {
			char buf[8];
			snprintf(buf, sizeof buf, "\\%03o", c);
			out += buf;
		}
	}
	return out;
}

// A text with a writable byte after it, as the scan needs.
struct Subject {
	std::vector<char> buf;
	explicit Subject(std::string_view text) : buf(text.begin(), text.end()) { buf.push_back('\0'); }
	char *begin() { return buf.data(); }
	char *end() { return buf.data() + buf.size() - 1; }
};

// Where the scan recognised a match (the offset just past it), or -1.
struct Scan {
	long at;
	int backref;
};

Scan scan(Automaton &a, std::string_view text)
{
	Subject s(text);
	int backref = 0;
	char *p = dfaexec(&a, s.begin(), s.end(), 1, nullptr, &backref);
	return {p == nullptr ? -1 : p - s.begin(), backref};
}

TEST_F(Dfa, TokensInEachDialect)
{
	struct {
		Mode mode;
		const char *pattern;
		const char *tokens;
	} cases[] = {
		{DEFAULT, "a+b", "a PLUS b CAT END CAT"},
		{DEFAULT, "a|b", "a b TOP_OR END CAT"},
		{DEFAULT, "(a|b)c", "a b OR c CAT END CAT"},
		{TRAD, "*a", "* a CAT END CAT"},
		{DEFAULT, "^a$", "LINE_START a CAT LINE_END CAT END CAT"},
		{TRAD, "a^b", "a ^ CAT b CAT END CAT"},     // ^ inside: ordinary
		{TRAD, "a$b", "a $ CAT b CAT END CAT"},
		{TRAD, "(^a$)", "LINE_START a CAT LINE_END CAT END CAT"},
		{DEFAULT, "a)", "a ) CAT END CAT"},          // unmatched ) is ordinary
		{DEFAULT, "\\<a\\>", "WORD_START a CAT WORD_END CAT END CAT"},
		{DEFAULT, "\\ba\\B", "WORD_EDGE a CAT NOT_WORD_EDGE CAT END CAT"},
		{POSIX, "\\<\\b", "< b CAT END CAT"},
		{TRAD, "\\>\\B", "> B CAT END CAT"},
		{DEFAULT, "\\`a\\'", "LINE_START a CAT LINE_END CAT END CAT"},
		{POSIX, "\\`\\'", "` ' CAT END CAT"},
		{DEFAULT, "a{2}", "a { CAT 2 CAT } CAT END CAT"},  // no intervals by default
		{DEFAULT_IV, "a{3}", "a a CAT a CAT END CAT"},
		{DEFAULT_IV, "a{2,}", "a a CAT a STAR CAT END CAT"},
		{DEFAULT_IV, "a{,2}", "a OPTIONAL a OPTIONAL CAT END CAT"},
		{DEFAULT_IV, "a{0,}", "a STAR END CAT"},
		{DEFAULT_IV, "a{1,3}", "a a OPTIONAL CAT a OPTIONAL CAT END CAT"},
		{DEFAULT_IV, "ba{0}c", "b EMPTY CAT c CAT END CAT"},  // zero repetitions
		{DEFAULT_IV, "a{0,0}", "EMPTY END CAT"},
		{POSIX, "a{2}", "a a CAT END CAT"},
		{TRAD_IV, "a\\{2\\}", "a a CAT END CAT"},
		{TRAD_IV, "a{2}", "a { CAT 2 CAT } CAT END CAT"},
		{DEFAULT, "\\(a\\)", "( a CAT ) CAT END CAT"},
		{DEFAULT, "a\\|b", "a | CAT b CAT END CAT"},
		{DEFAULT, "\\(", "( END CAT"},
		{DEFAULT, "a\\+\\?\\*", "a + CAT ? CAT * CAT END CAT"},
		{DEFAULT, "(a)\\1", "a BACKREF CAT END CAT"},
		{TRAD, "(a)\\1", "a 1 CAT END CAT"},
		{DEFAULT, "a||b", "a EMPTY TOP_OR b TOP_OR END CAT"},
		{DEFAULT, "()", "EMPTY END CAT"},
	};
	for (auto &c : cases) {
		set_mode(c.mode);
		Automaton a{};
		dfacomp(c.pattern, strlen(c.pattern), &a, 1);
		EXPECT_EQ(token_text(a), c.tokens) << mode_names[c.mode] << " /" << c.pattern << "/";
		EXPECT_FALSE(a.declined) << c.pattern;
		dfafree(&a);
	}
}

TEST_F(Dfa, BracketListsAndDot)
{
	std::string all;
	for (int b = 0; b < 256; b++)
		all += static_cast<char>(b);
	auto without = [&](std::string_view gone) {
		std::string s;
		for (char c : all)
			if (gone.find(c) == std::string_view::npos)
				s += c;
		return s;
	};
	struct {
		Mode mode;
		std::string pattern;
		std::string members;
	} cases[] = {
		{DEFAULT, "[]a]", "]a"},
		{DEFAULT, "[^a]", without("a")},           // a negated list keeps newline
		{DEFAULT, "[a-]", "-a"},
		{DEFAULT, "[a-c-]", "-abc"},
		{DEFAULT, "[[:digit:]x]", "0123456789x"},
		{DEFAULT, "[[:blank:]]", "\t "},
		{DEFAULT, "[\\]\\\\]", "\\]"},             // backslash quotes in lists
		{DEFAULT, "[c-a]", ""},                     // the library rejects it first
		{TRAD, "[[:alpha:]", ":[ahlp"},            // no class names
		{POSIX, "[]-a]", "]^_`a"},
		{POSIX, "[^]a]", without("]a")},
		{DEFAULT, ".", all},                        // . takes newline and NUL
		{POSIX, ".", without("\0"s)},
		{TRAD, ".", without("\0"s)},
		{DEFAULT, "\\w", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz"},
		{DEFAULT, "\\s", "\t\n\v\f\r "},
	};
	for (auto &c : cases) {
		set_mode(c.mode);
		Automaton a{};
		dfacomp(c.pattern.data(), c.pattern.size(), &a, 1);
		ASSERT_EQ(a.tokens.size(), 3u) << c.pattern;
		ASSERT_GE(a.tokens[0], DT_CLASS) << c.pattern;
		EXPECT_EQ(class_members(a.classes[static_cast<size_t>(a.tokens[0] - DT_CLASS)]), c.members)
			<< mode_names[c.mode] << " /" << c.pattern << "/";
		dfafree(&a);
	}

	// A trailing ] after a traditional [[:alpha:] is a byte of its own.
	set_mode(TRAD);
	Automaton a{};
	dfacomp("[[:alpha:]]", 11, &a, 1);
	EXPECT_EQ(token_text(a), "CLASS0 ] CAT END CAT");
	dfafree(&a);
}

TEST_F(Dfa, Scans)
{
	struct {
		Mode mode;
		const char *pattern;
		std::string text;
		long at;  // just past the byte where the match is recognised; -1: none
		int backref;
	} cases[] = {
		{DEFAULT, "ab", "xxabyy", 4, 0},
		{DEFAULT, "^b", "a\nb", 3, 0},      // ^ after any newline: the search decides
		{DEFAULT, "x$", "ax", 2, 0},        // the newline put after the text ends the line
		{DEFAULT, "x$", "axa", -1, 0},
		{DEFAULT, "x*", "abc", 0, 0},       // the empty match at the first byte
		{DEFAULT, "x*", "", 0, 0},
		{DEFAULT, "$", "", 0, 0},
		{DEFAULT, "a", "", -1, 0},
		{DEFAULT, "(a)\\1", "xab", 2, 1},
		{DEFAULT, "a.b", "a\nb", 3, 0},     // . takes newline
		{DEFAULT, "a.b", "a\0b"s, 3, 0},
		{POSIX, "a.b", "a\0b"s, -1, 0},
		{DEFAULT, "\\<b", "ab b", 4, 0},
		{DEFAULT, "\\<b", "a_b", -1, 0},    // _ is a word byte
		{DEFAULT, "a\\>", "a_", -1, 0},
		{DEFAULT, "a\\>", "a-", 1, 0},
		{DEFAULT, "\\Bb", "_b", 2, 0},
		{DEFAULT, "\\bb", "_b", -1, 0},
		{DEFAULT, "\\bb", "\nb", 2, 0},
		{DEFAULT, "\\w\\W", "\xe9_.", 3, 0},
		{DEFAULT, "[[:alpha:]]", "\xe9", -1, 0},
		{DEFAULT, "(^|\\<)a", "ba", -1, 0}, // two markers into one position
		{DEFAULT, "(^|\\<)a", "b a", 3, 0},
		{DEFAULT_IV, "ba{0}c", "bac", -1, 0},
		{DEFAULT_IV, "ba{0}c", "bc", 2, 0},
		{DEFAULT_IV, "ba{0,0}c", "baac", -1, 0},
		{DEFAULT_IV, "(ab){2,3}c", "ababc", 5, 0},
		{DEFAULT_IV, "(ab){2,3}c", "abc", -1, 0},
		{DEFAULT_IV, "x{2,}y", "xxxy", 4, 0},
		{DEFAULT_IV, "x{2,}y", "xy", -1, 0},
	};
	for (auto &c : cases) {
		set_mode(c.mode);
		Automaton a{};
		dfacomp(c.pattern, strlen(c.pattern), &a, 1);
		ASSERT_FALSE(a.declined) << c.pattern;
		Scan r = scan(a, c.text);
		EXPECT_EQ(r.at, c.at) << mode_names[c.mode] << " /" << c.pattern << "/ on \"" << c.text << "\"";
		if (r.at >= 0) {
			EXPECT_EQ(r.backref, c.backref) << c.pattern;
		}
		dfafree(&a);
	}
}

TEST_F(Dfa, NewlinesAreCountedAndCanRestartLines)
{
	Automaton a{};
	dfacomp("a.b", 3, &a, 1);
	Subject s("x\ny\na\nb");
	int lines = 0;
	EXPECT_EQ(dfaexec(&a, s.begin(), s.end(), 0, &lines, nullptr), nullptr);  // lines apart
	EXPECT_EQ(lines, 3);  // not the one put at the end
	lines = 0;
	EXPECT_EQ(dfaexec(&a, s.begin(), s.end(), 1, &lines, nullptr), s.end());
	EXPECT_EQ(lines, 3);
	dfafree(&a);
}

// research through an automaton: its answers, and the text it leaves.
TEST_F(Dfa, ResearchAnswersFirst)
{
	Regexp *rp = make_regexp("b+c", 3, 0, 1);
	ASSERT_TRUE(rp->dfa);
	char text[] = "abbcx";
	EXPECT_EQ(research(rp, text, 0, 5, 0), 1);   // no position asked: the automaton's yes
	EXPECT_EQ(research(rp, text, 0, 5, 1), 1);   // the offset of the match
	EXPECT_EQ(rp->regs.end[0], 4);
	EXPECT_EQ(research(rp, text, 0, 3, 0), -1);  // "abb"
	EXPECT_EQ(research(rp, text, 2, 3, 0), 2);   // from an offset: the search's answer
	EXPECT_STREQ(text, "abbcx");                 // the byte after each range is back
	refree(rp);

	// An empty text may be read-only, like Nnull_string's.
	rp = make_regexp("x*", 2, 0, 1);
	EXPECT_EQ(research(rp, "", 0, 0, 0), 1);
	refree(rp);
	rp = make_regexp("x", 1, 0, 1);
	EXPECT_EQ(research(rp, "", 0, 0, 0), -1);
	refree(rp);

	// No automaton with case folding, or when it declines the pattern.
	rp = make_regexp("abc", 3, 1, 1);
	EXPECT_FALSE(rp->dfa);
	refree(rp);
	rp = make_regexp("^*a", 3, 0, 1);
	EXPECT_FALSE(rp->dfa);
	refree(rp);
}

// The bytes every match contains, which spare the scan of a text without
// them.
TEST_F(Dfa, MustContain)
{
	struct {
		Mode mode;
		const char *pattern;
		const char *must;
	} cases[] = {
		{DEFAULT, " 5[0-9][0-9] .*error", "error"},
		{DEFAULT, "abc", "abc"},
		{DEFAULT, "ab*c", "a"},
		{DEFAULT, "ab+c", "ab"},
		{DEFAULT, "x(abc|zabcd)y", "abc"},
		{DEFAULT, "(ab|cd)", ""},
		{DEFAULT, "(ab)?c", "c"},
		{DEFAULT, "a[b]c", "abc"},
		{DEFAULT, "^/api", "/api"},
		{DEFAULT, "\\<word\\>", "word"},
		{DEFAULT_IV, "(ab){2}", "abab"},
		{DEFAULT_IV, "x{0}y", "y"},
		{DEFAULT, "(a)\\1b", "a"},
		{DEFAULT, "", ""},
	};
	for (auto &c : cases) {
		set_mode(c.mode);
		Automaton a{};
		dfacomp(c.pattern, strlen(c.pattern), &a, 1);
		EXPECT_EQ(a.must, c.must) << c.pattern;
		dfafree(&a);
	}
}

// Patterns the automaton leaves to the search, since the two could read
// them differently.
TEST_F(Dfa, Declines)
{
	struct {
		Mode mode;
		const char *pattern;
	} cases[] = {
		{DEFAULT, "^*a"},   // a repetition of an anchor
		{DEFAULT, "a\\<+"},
		{DEFAULT, "(*a)"},  // of nothing
		{DEFAULT, "a|+b"},
		{DEFAULT, "[[=a=]]"},
		{DEFAULT, "[[.a.]]"},
		{DEFAULT_IV, "((a{1,100}){1,100}){1,100}"},  // too many tokens
	};
	for (auto &c : cases) {
		set_mode(c.mode);
		Automaton a{};
		dfacomp(c.pattern, strlen(c.pattern), &a, 1);
		EXPECT_TRUE(a.declined) << c.pattern;
		dfafree(&a);
	}
}

TEST_F(Dfa, Errors)
{
	struct {
		Mode mode;
		const char *pattern;
		const char *message;
	} cases[] = {
		{DEFAULT, "a\\", "Unfinished \\\\ escape"},
		{DEFAULT_IV, "a{1", "unfinished repeat count"},
		{DEFAULT_IV, "a{x}", "malformed repeat count"},
		{DEFAULT_IV, "a{1,2x", "malformed repeat count"},
		{TRAD_IV, "a\\{1}", "malformed repeat count"},
		{DEFAULT, "[ab", "Unbalanced \\["},
		{DEFAULT, "(ab", "Unbalanced \\("},
	};
	for (auto &c : cases) {
		set_mode(c.mode);
		support::clear_location();
		EXPECT_EXIT(
			{
				Automaton a{};
				dfacomp(c.pattern, strlen(c.pattern), &a, 1);
			},
			testing::ExitedWithCode(2), "^tern: fatal: "s + c.message + "\n$")
			<< c.pattern;
	}
	// Every dialect takes an unmatched ) as a byte; without that option it
	// is an error, and so is a missing dialect.
	dfasyntax(RE_NO_BK_PARENS, 0);
	EXPECT_EXIT(
		{
			Automaton a{};
			dfacomp("a)", 2, &a, 1);
		},
		testing::ExitedWithCode(2), "^tern: fatal: Unbalanced \\)\n$");
}

// A pattern with thousands of states over a long text: the tables are
// dropped after DFA_MAX_TABLES and rebuilt, and the answers stay.
TEST_F(Dfa, TablesStayBounded)
{
	set_mode(DEFAULT_IV);
	const char *pattern = "a[ab]{12}c";
	Automaton a{};
	dfacomp(pattern, strlen(pattern), &a, 1);
	std::mt19937 gen(7);
	std::string text;
	for (int i = 0; i < 6000; i++)
		text += (gen() & 1) ? 'a' : 'b';
	EXPECT_EQ(scan(a, text).at, -1);
	EXPECT_GT(a.states.size(), static_cast<size_t>(DFA_MAX_TABLES));
	EXPECT_LE(a.table_count, DFA_MAX_TABLES);
	std::string hit = text + "aababababababc";
	EXPECT_EQ(scan(a, hit).at, static_cast<long>(hit.size()));
	EXPECT_EQ(scan(a, "ab" + text.substr(0, 11) + "c").at, 14);
	EXPECT_LE(a.table_count, DFA_MAX_TABLES);
	dfafree(&a);
}

// ---- agreement with the library's search ----

// The library's answer: whether pattern (prepared text) matches text
// somewhere; -1 when it rejects the pattern.
int library_finds(const std::string &pattern, const std::string &text)
{
	re_pattern_buffer pat{};
	std::vector<char> fastmap(256);
	pat.fastmap = fastmap.data();
	re_set_syntax(syn);
	if (re_compile_pattern(pattern.data(), pattern.size(), &pat) != nullptr) {
		pat.fastmap = nullptr;
		regfree(&pat);
		return -1;
	}
	pat.newline_anchor = 0;
	int n = static_cast<int>(text.size());
	int r = re_search(&pat, text.data(), n, 0, n, nullptr);
	pat.fastmap = nullptr;
	regfree(&pat);
	return r >= 0 ? 1 : 0;
}

// Empty when the automaton agrees with the library on pattern and text,
// else a description.  Its "no" must always agree; its "yes" is final
// unless it needs the search (a back-reference, or an anchor with a
// newline in the text).
std::string disagreement(Mode mode, const std::string &pattern, const std::string &text)
{
	set_mode(mode);
	int lib = library_finds(pattern, text);
	if (lib < 0)
		return "";
	Automaton a{};
	dfacomp(pattern.data(), pattern.size(), &a, 1);
	if (a.declined) {
		dfafree(&a);
		return "";
	}
	Scan r = scan(a, text);
	bool anchors = a.line_anchors;
	std::string must = a.must;
	bool must_in = dfamust_in(&a, text.data(), text.size());
	dfafree(&a);
	if (must_in != (text.find(must) != std::string::npos))
		return std::string(mode_names[mode]) + " /" + shown(pattern) + "/ on \"" + shown(text) +
			"\": dfamust_in says " + std::to_string(must_in) + " for \"" + shown(must) + "\"";
	if (lib && text.find(must) == std::string::npos)
		return std::string(mode_names[mode]) + " /" + shown(pattern) + "/ on \"" + shown(text) +
			"\": a match without \"" + must + "\"";
	bool final_yes = r.backref == 0 && !(anchors && text.find('\n') != std::string::npos);
	bool dfa = r.at >= 0;
	if ((lib && !dfa) || (!lib && dfa && final_yes))
		return std::string(mode_names[mode]) + " /" + shown(pattern) + "/ on \"" + shown(text) + "\": library " +
			std::to_string(lib) + ", automaton " + std::to_string(dfa);
	return "";
}

// Empty when research answers for the AWK pattern and text as it does
// without an automaton, from every start offset: the position when one is
// needed, and whether there is a match when a match test (which needs a
// position only for an anchor and a newline) asks.
std::string research_disagreement(Mode mode, const std::string &pattern, const std::string &text)
{
	set_mode(mode);
	// An AWK pattern's \a, \b and \1 are bytes, which may leave an
	// operator after them without an operand: the library would reject the
	// prepared text although it takes this one.
	if (pattern.find("\\a") != std::string::npos || pattern.find("\\b") != std::string::npos ||
		pattern.find("\\1") != std::string::npos || library_finds(pattern, text) < 0)
		return "";
	Regexp *with = make_regexp(pattern.data(), pattern.size(), 0, 1);
	Regexp *without = make_regexp(pattern.data(), pattern.size(), 0, 0);
	std::string problem;
	for (size_t start = 0; start <= text.size() && problem.empty(); start++) {
		Subject s(text);
		int want = research(without, s.begin(), static_cast<int>(start), text.size() - start, 1);
		int got = research(with, s.begin(), static_cast<int>(start), text.size() - start, 1);
		bool need = with->dfa && with->dfareg->line_anchors && text.find('\n') != std::string::npos;
		int test = start == 0 ? research(with, s.begin(), 0, text.size(), need) : want;
		if (got != want || (test >= 0) != (want >= 0))
			problem = std::string(mode_names[mode]) + " /" + shown(pattern) + "/ on \"" + shown(text) +
				"\" from " + std::to_string(start) + ": " + std::to_string(got) + " and " +
				std::to_string(test) + " for " + std::to_string(want);
	}
	refree(with);
	refree(without);
	return problem;
}

// Every disagreement the generator ever found, kept so that it stays mended.
struct Former {
	Mode mode;
	std::string pattern, text;
};
const Former former_disagreements[] = {
	{DEFAULT_IV, "x{0}", "y"},           // read as (x+)?: now no x at all
	{DEFAULT_IV, "ax{0,0}b", "axb"},
	{DEFAULT, "\\<b", "_b"},             // _ is a word byte for the library
	{DEFAULT, "a\\b", "a_"},
	{DEFAULT, "\\w\\B", "a_"},
	{DEFAULT, "(^|\\<)a", "ba"},         // contexts of two markers merged
	{DEFAULT, "\\sa", " a"},             // \s is the library's space class
	{DEFAULT, "\\S", " "},
	// The library "matches" where no match exists, with an anchor or word
	// operator inside a repeated group: such patterns are declined.
	{DEFAULT_IV, "[^[:space:]]{2}*\\B([^[:space:]]\\b[\\]a]*{0,1}){1,}\\'|\\(a", "(\0001A{"s},
	{POSIX, "(\\{*^){2}{2}((^[^]b])*{0,1}{2}|[[:alpha:]]?[[:alpha:]]){,2}([[:digit:]_])", ")})_A"},
};

TEST_F(Dfa, FormerDisagreements)
{
	for (auto &f : former_disagreements)
		EXPECT_EQ(disagreement(f.mode, f.pattern, f.text), "");
}

// Random patterns over a small alphabet, in the prepared form the search
// compiles.  Back-references come only as (a|_)\1: the library's search
// recurses without bound on some repeated ones (a stack overflow).
struct Generator {
	std::mt19937 gen;
	explicit Generator(unsigned seed) : gen(seed) {}

	unsigned pick(unsigned n) { return static_cast<unsigned>(gen() % n); }

	std::string atom(int depth)
	{
		static const char *const atoms[] = {
			"a", "b", "_", " ", ".", "[ab]", "[^a]", "[a-c]", "[]a]", "[^]b]",
			"[[:alpha:]]", "[[:digit:]_]", "[^[:space:]]", "[a-]", "[\\]a]", "[_[:upper:]]",
			"^", "$", "\\<", "\\>", "\\b", "\\B", "\\w", "\\W", "\\s", "\\S", "\\`", "\\'",
			"\\.", "\\*", "\\a", "\\(", "\\)", "\\|", "\\{", "\\}", "*", "+", "?", "{", "}",
			"\n", "", "\xe9", "1", ")", "[\xe9-\xff]", "(a|_)\\1",
			"[.]", "[*]", "[$^]", "|",
		};
		unsigned n = sizeof atoms / sizeof atoms[0];
		if (depth < 3 && pick(5) == 0)
			return "(" + regexp(depth + 1) + ")";
		unsigned k = pick(n);
		if (atoms[k][0] == '\0')
			return std::string(1, '\0');  // "" stands for the NUL byte
		return atoms[k];
	}

	std::string repeat()
	{
		static const char *const ops[] = {"*", "+", "?", "{2}", "{0}", "{0,0}", "{1,}",
			"{,2}", "{0,1}", "{1,2}", "\\{2\\}", "\\{0,1\\}", "{}"};
		return ops[pick(sizeof ops / sizeof ops[0])];
	}

	std::string piece(int depth)
	{
		// at most two operators: stacked intervals make the library's
		// compile time grow exponentially
		std::string s = atom(depth);
		for (int i = 0; i < 2 && pick(3) == 0; i++)
			s += repeat();
		return s;
	}

	std::string regexp(int depth)
	{
		std::string s;
		unsigned n = 1 + pick(4);
		for (unsigned i = 0; i < n; i++)
			s += piece(depth);
		if (pick(4) == 0)
			s += "|" + regexp(depth + 1 > 3 ? 3 : depth + 1);
		return s;
	}

	std::string text()
	{
		static const char bytes[] = {'a', 'b', 'c', '_', ' ', '\n', '\0', '\xe9', '1', '*',
			'A', '.', '{', '}', '(', ')', '|'};
		std::string s;
		unsigned n = pick(9);
		for (unsigned i = 0; i < n; i++)
			s += bytes[pick(sizeof bytes)];
		return s;
	}
};

// Patterns per mode; TERN_DFA_ROUNDS multiplies them for a longer run
// (TERN_DFA_SEED picks another seed).
TEST_F(Dfa, AgreesWithTheSearch)
{
	unsigned rounds = 1, seed = 20261224;
	if (const char *e = getenv("TERN_DFA_ROUNDS"))
		rounds = static_cast<unsigned>(strtoul(e, nullptr, 10));
	if (const char *e = getenv("TERN_DFA_SEED"))
		seed = static_cast<unsigned>(strtoul(e, nullptr, 10));
	Generator g(seed);
	int found = 0;
	for (unsigned r = 0; r < rounds * 400; r++) {
		for (int m = 0; m < MODE_COUNT; m++) {
			std::string p = g.regexp(0);
			if (getenv("TERN_DFA_VERBOSE"))
				fprintf(stderr, "%s /%s/\n", mode_names[m], p.c_str());
			for (int t = 0; t < 6; t++) {
				std::string d = disagreement(static_cast<Mode>(m), p, g.text());
				if (!d.empty() && found++ < 20)
					ADD_FAILURE() << d;
			}
		}
	}
	EXPECT_EQ(found, 0);

	// The same through make_regexp and research, from every start offset.
	found = 0;
	for (unsigned r = 0; r < rounds * 25; r++) {
		for (int m = 0; m < MODE_COUNT; m++) {
			std::string p = g.regexp(0);
			for (int t = 0; t < 4; t++) {
				std::string d = research_disagreement(static_cast<Mode>(m), p, g.text());
				if (!d.empty() && found++ < 20)
					ADD_FAILURE() << d;
			}
		}
	}
	EXPECT_EQ(found, 0);
}

}  // namespace
