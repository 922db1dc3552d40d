// The printf engine (format_tree, sprintf) and the output statements
// print, printf and fflush, driven by hand-built expression lists.
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

namespace {

using support::assign;
using support::make_var;
using support::str;

using Arg = std::variant<double, std::string>;

// Builds a fresh node that belongs to the caller. Text is passed with its own length, so a string
// holding NUL bytes goes in whole.
Node *value_of(const Arg &a)
{
	if (const double *d = std::get_if<double>(&a))
		return mk_number(*d, FL_HEAP | FL_NUMCUR | FL_NUMBER);
	const std::string &s = std::get<std::string>(a);
	return make_str_node(s.data(), s.size(), 0);
}

// An NT_EXPRESSION_LIST chain of value nodes, released with the list.
struct ArgList {
	std::vector<Node *> cells;
	Node *head = nullptr;

	// Takes over one reference to each value. Walking backwards lets each new cell point at the
	// one built before it, so head ends at the first value; an empty vector leaves head null,
	// which is how a call with no arguments is made. Do not pass FL_TEMP values: format_tree
	// releases the temporaries it takes, and the destructor would release them a second time.
	explicit ArgList(const std::vector<Node *> &values)
	{
		for (auto it = values.rbegin(); it != values.rend(); ++it) {
			Node *cell = getnode();
			cell->kind = NT_EXPRESSION_LIST;
			cell->flags = FL_HEAP;
			cell->left = *it;
			cell->right = head;
			head = cell;
			cells.push_back(cell);
		}
	}
	~ArgList()
	{
		for (Node *c : cells) {
			unref(c->left);
			freenode(c);
		}
	}
	// A copy would hold the same cells and release them twice.
	ArgList(const ArgList &) = delete;
	ArgList &operator=(const ArgList &) = delete;
};

std::vector<Node *> values_of(const std::vector<Arg> &args)
{
	std::vector<Node *> v;
	for (auto &a : args)
		v.push_back(value_of(a));
	return v;
}

// Checks on every call that the result is a temporary with a NUL just past its counted length. The
// text is copied by length before unref, so embedded NULs survive and the node is not used after
// its release.
std::string sprintf_of(const std::string &fmt, const std::vector<Node *> &values)
{
	ArgList list(values);
	Node *r = format_tree(fmt.data(), fmt.size(), list.head);
	EXPECT_TRUE(r->flags & FL_TEMP);
	EXPECT_EQ(r->stptr[r->str_len], '\0');
	std::string s(r->stptr, r->str_len);
	unref(r);
	return s;
}

// Tests that call this directly spell out std::vector<Arg>, because a bare {} would fit both
// overloads.
std::string sprintf_of(const std::string &fmt, const std::vector<Arg> &args)
{
	return sprintf_of(fmt, values_of(args));
}

struct Printf : ::testing::Test {
	void SetUp() override
	{
		do_lint = do_posix = do_traditional = 0;
		support::clear_location();
		support::ensure_null_string();
		// These nodes are globals that outlive a test, so they are made only when still null and
		// merely reassigned afterwards.
		for (Node **v : {&CONVFMT_node, &OFMT_node, &OFS_node, &ORS_node})
			if (*v == nullptr)
				*v = make_var(NT_VAR);
		assign(CONVFMT_node, str("%.6g"), set_CONVFMT);
		assign(OFMT_node, str("%.6g"), set_OFMT);
		assign(OFS_node, str(" "), set_OFS);
		assign(ORS_node, str("\n"), set_ORS);
	}
	// Tests below leave OFS, ORS, OFMT, CONVFMT and the mode flags changed; they are put back here
	// so that code run after the fixture sees the defaults.
	void TearDown() override
	{
		assign(CONVFMT_node, str("%.6g"), set_CONVFMT);
		assign(OFMT_node, str("%.6g"), set_OFMT);
		assign(OFS_node, str(" "), set_OFS);
		assign(ORS_node, str("\n"), set_ORS);
		do_lint = do_posix = 0;
	}
};

// Some padding rules in the table differ from C. With a precision, the width is filled with zeros
// too: %5.3d of 7 gives 00007, yet %-5.3d gives 7 and four blanks, since left justification drops
// the zeros. A specifier that cannot be parsed, such as %5.3.2d or %lld, comes out as its own
// text.
TEST_F(Printf, Conversions)
{
	// NaN prints as 0 under the integer conversions, while infinity prints as inf.
	const double nan = std::nan("");
	const double inf = HUGE_VAL;
	// Integer cases sit on the edges of 64 bits. -2^63 still prints as digits, but 2^63 is one too
	// large for %d and comes out in %g style as 9.22337e+18; %u takes 1e19, which is below 2^64,
	// but not 2e19. For %c, 321 gives A because 321 - 256 = 65, whereas -5 gives the zero byte and
	// 1e12 gives 0xff, so out-of-range values are not simply reduced modulo 256.
	struct {
		// A std::string rather than a char pointer, since the last case has NULs inside the format
		// and at its end.
		std::string fmt;
		std::vector<Arg> args;
		std::string out;
	} cases[] = {
		{"abc%", {}, "abc%"},
		{"%5%", {}, "%"},
		{"%%d", {}, "%d"},
		{"%z", {}, "%z"},
		{"%lld", {}, "%lld"},
		{"%ld", {5.0}, "5"},
		{"%hd|%Lf", {5.0, 1.5}, "5|1.500000"},
		{"%5", {}, "%5"},
		{"%5.3.2d", {}, "%5.3.2d"},
		{"%*z", {3.0}, "%*z"},
		{"a%", {}, "a%"},
		// %c
		{"%c", {65.0}, "A"},
		{"%c", {321.0}, "A"},
		{"%c", {-5.0}, std::string(1, '\0')},
		{"%c", {1e12}, "\xff"},
		{"%c", {std::string("hello")}, "h"},
		{"%.3c", {std::string("hello")}, "hel"},
		{"%5c", {65.0}, "    A"},
		{"%c", {std::string("")}, std::string(1, '\0')},
		{"%.9c", {std::string("ab")}, "ab"},
		{"%05c", {std::string("x")}, "0000x"},
		// %d and %i
		{"%d", {3.99}, "3"},
		{"%d", {-3.99}, "-3"},
		{"%i", {0.0}, "0"},
		{"%.0d", {0.0}, "0"},
		{"%d", {2147483647.0}, "2147483647"},
		{"%d", {2147483648.0}, "2147483648"},
		{"%d", {-2147483648.0}, "-2147483648"},
		{"%d", {46180807136.0}, "46180807136"},
		{"%d", {-9223372036854775808.0}, "-9223372036854775808"},
		{"%d", {9223372036854775808.0}, "9.22337e+18"},
		{"%d", {-1e19}, "-1e+19"},
		{"%5.2d", {1e19}, "1e+19"},
		{"%d", {nan}, "0"},
		{"%x", {nan}, "0"},
		{"%d", {inf}, "inf"},
		{"%d", {std::string("12abc")}, "12"},
		{"%.3d", {7.0}, "007"},
		{"%5.3d", {7.0}, "00007"},
		{"%-5.3d", {7.0}, "7    "},
		{"%05d", {-42.0}, "-0042"},
		{"%+05d", {42.0}, "+0042"},
		{"%+5d", {42.0}, "  +42"},
		{"% d", {42.0}, " 42"},
		{"% +d", {42.0}, "+42"},
		{"%+ d", {42.0}, "+42"},
		{"%0-5d", {42.0}, "42   "},
		{"%-05d", {42.0}, "42   "},
		{"%5-d", {42.0}, "42   "},
		{"%.5-d", {42.0}, "%.5-d"},
		{"%3d", {12345.0}, "12345"},
		// %o %u %x %X
		{"%u", {4294967295.0}, "4294967295"},
		{"%u", {4294967296.0}, "4294967296"},
		{"%u", {1e19}, "10000000000000000000"},
		{"%u", {2e19}, "2e+19"},
		{"%x", {-1.0}, "-1"},
		{"%x %x", {1e10, 255.0}, "2540be400 ff"},
		{"%#o", {8.0}, "010"},
		{"%#o", {0.0}, "00"},
		{"%#x", {0.0}, "0x0"},
		{"%#06x", {255.0}, "0x00ff"},
		{"%#X", {255.0}, "0XFF"},
		{"%#.4x", {255.0}, "0x00ff"},
		{"%+u", {5.0}, "5"},
		{"% x", {255.0}, "ff"},
		{"%o", {8.9}, "10"},
		{"%-6X|", {48879.0}, "BEEF  |"},
		// %s
		{"%05s", {std::string("ab")}, "000ab"},
		{"%-5s|", {std::string("ab")}, "ab   |"},
		{"%.1s", {std::string("ab")}, "a"},
		{"%.0s", {std::string("ab")}, ""},
		{"%s", {3.0}, "3"},
		{"%s", {0.1}, "0.1"},
		{"%s %s", {std::string("a"), std::string("b")}, "a b"},
		// '*'
		{"%*d", {-5.0, 42.0}, "42"},
		{"%*d|", {5.0, 42.0}, "   42|"},
		{"%*.*f", {-8.0, 2.0, 3.14159}, "3.14    "},
		{"%.*s", {-1.0, std::string("abc")}, "abc"},
		{"%.*s", {2.0, std::string("abc")}, "ab"},
		{"%.-5d", {42.0}, "42"},
		{"%.-s", {std::string("abc")}, "abc"},
		// floating
		{"%e", {1234.5}, "1.234500e+03"},
		{"%E", {1234.5}, "1.234500E+03"},
		{"%G", {1e-10}, "1E-10"},
		{"%g", {100000.0}, "100000"},
		{"%g", {1000000.0}, "1e+06"},
		{"%10.3f|", {3.14159}, "     3.142|"},
		{"%-10.3f|", {3.14159}, "3.142     |"},
		{"%+.2e", {12.0}, "+1.20e+01"},
		{"% f", {1.0}, " 1.000000"},
		{"%#.0f", {3.0}, "3."},
		{"%010.2f", {-3.14159}, "-000003.14"},
		{"%.0f", {2.5}, "2"},
		{"%f", {std::string("x")}, "0.000000"},
		// literal text around conversions
		{"x=%d, y=%s.", {1.0, std::string("two")}, "x=1, y=two."},
		{std::string("a\0b%d\0", 6), {5.0}, std::string("a\0b5\0", 5)},
	};
	for (auto &c : cases)
		EXPECT_EQ(sprintf_of(c.fmt, c.args), c.out) << "format " << c.fmt;
}

TEST_F(Printf, UnsetVariableIsANumberForC)
{
	// Passed as a node because Arg can hold only a double or a string.
	std::vector<Node *> args = {Nnull_string};
	EXPECT_EQ(sprintf_of("%c", args), std::string(1, '\0'));
}

// Results far longer than their formats must not be cut. One %f of 1e300 takes 308 bytes, five of
// them 1540.
TEST_F(Printf, FloatResultIsKeptWhole)
{
	char expect[400];
	int n = snprintf(expect, sizeof expect, "%f", 1e300);
	// 301 digits before the point, then the point and six decimals.
	ASSERT_EQ(n, 301 + 7);
	EXPECT_EQ(sprintf_of("%f", std::vector<Arg>{1e300}), expect);
	std::string many;
	for (int i = 0; i < 5; i++)
		many += expect;
	EXPECT_EQ(sprintf_of("%f%f%f%f%f", std::vector<Arg>{1e300, 1e300, 1e300, 1e300, 1e300}),
		many);
	EXPECT_EQ(sprintf_of("%-400d|", std::vector<Arg>{1.0}), "1" + std::string(399, ' ') + "|");
}

TEST_F(Printf, TemporaryArgumentsAreReleased)
{
	// Each taken temporary is released by format_tree; the list then
	// holds only what was not taken.
	Node *w = mk_number(3, FL_HEAP | FL_TEMP | FL_NUMCUR | FL_NUMBER);
	Node *s = tmp_string("ab", 2);
	Node *left_over = str("z");
	Node *cells[3];
	Node *head = nullptr;
	// Listed last to first, because the loop pushes each cell on the front: the chain reads w, s,
	// left_over. So 3 is the width and "ab" the text, giving " ab".
	Node *vals[3] = {left_over, s, w};
	for (int i = 0; i < 3; i++) {
		cells[i] = getnode();
		cells[i]->kind = NT_EXPRESSION_LIST;
		cells[i]->left = vals[i];
		cells[i]->right = head;
		head = cells[i];
	}
	Node *r = format_tree("%*s", 3, head);
	EXPECT_EQ(std::string(r->stptr, r->str_len), " ab");
	unref(r);
	// w and s were already released by format_tree, so unref on them here would be a second
	// release. The cells are freed without touching their values.
	unref(left_over);
	for (Node *c : cells)
		freenode(c);
}

// The missing-letter warning is expected when the format ends without any valid conversion, as in
// %z, but not for %z%d, where a good one follows.
TEST_F(Printf, LintWarnings)
{
	do_lint = 1;
	struct {
		std::string fmt;
		std::vector<Arg> args;
		std::string out;
		std::string warning;  // empty: none
	} cases[] = {
		{"abc%", {}, "abc%", "printf format specifier does not have control letter"},
		{"%z", {}, "%z", "printf format specifier does not have control letter"},
		{"%z%d", {1.0}, "%z1", ""},
		{"%d", {1.0, 2.0}, "1", "too many arguments supplied for format string"},
		{"%d%%", {1.0}, "1%", ""},
	};
	for (auto &c : cases) {
		testing::internal::CaptureStderr();
		EXPECT_EQ(sprintf_of(c.fmt, c.args), c.out) << c.fmt;
		std::string err = testing::internal::GetCapturedStderr();
		if (c.warning.empty())
			EXPECT_EQ(err, "") << c.fmt;
		else
			EXPECT_EQ(err, "tern: warning: " + c.warning + "\n") << c.fmt;
	}

	// Three l modifiers over two calls must give a single warning, so the engine remembers it
	// between calls. An earlier use of l with lint on in the same process would leave nothing to
	// capture here.
	testing::internal::CaptureStderr();
	EXPECT_EQ(sprintf_of("%ld %ld", std::vector<Arg>{1.0, 2.0}), "1 2");
	EXPECT_EQ(sprintf_of("%ld", std::vector<Arg>{3.0}), "3");
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, "tern: warning: `l' is meaningless in awk formats; ignored\n");
}

TEST_F(Printf, LengthLetterIsFatalInPosixMode)
{
	do_posix = 1;
	EXPECT_EXIT(sprintf_of("%Lf", std::vector<Arg>{1.0}), testing::ExitedWithCode(2),
		"^tern: fatal: 'L' is not permitted in POSIX awk formats\n$");
}

// The blanks before the caret equal the offset of the conversion that ran out: 3 for the second
// %d, 0 for %*d. In the last case the shown format stops at its NUL, but the offset still counts
// that byte, giving 3 again.
TEST_F(Printf, TooFewArgumentsIsFatal)
{
	EXPECT_EXIT(sprintf_of("%d %d", std::vector<Arg>{1.0}), testing::ExitedWithCode(2),
		"^tern: fatal: not enough arguments to satisfy format string\n"
		"\t`%d %d'\n"
		"\t   \\^ ran out for this one\n$");
	EXPECT_EXIT(sprintf_of("%*d", std::vector<Arg>{}), testing::ExitedWithCode(2),
		"\t`%\\*d'\n\t\\^ ran out");
	EXPECT_EXIT(sprintf_of(std::string("ab\0%s", 5), std::vector<Arg>{}),
		testing::ExitedWithCode(2), "\t`ab'\n\t   \\^ ran out");
}

// The first value of the list is the format and the rest are its arguments. A numeric format is
// turned into text first, and a null list gives an empty string.
TEST_F(Printf, DoSprintf)
{
	ArgList list(values_of({std::string("<%s|%d>"), std::string("x"), 42.0}));
	Node *r = do_sprintf(list.head);
	EXPECT_EQ(std::string(r->stptr, r->str_len), "<x|42>");
	unref(r);

	ArgList numeric_format(values_of({2.5}));
	r = do_sprintf(numeric_format.head);
	EXPECT_EQ(std::string(r->stptr, r->str_len), "2.5");
	unref(r);

	r = do_sprintf(nullptr);
	EXPECT_EQ(r->str_len, 0u);
	unref(r);
}

// ---- print, printf, fflush ----

// A print or printf statement over the given values, run with stdout captured.
std::string run_statement(int kind, const std::vector<Node *> &values)
{
	ArgList list(values);
	Node stmt{};
	stmt.kind = kind;
	stmt.left = list.head;
	stmt.right = nullptr;
	testing::internal::CaptureStdout();
	if (kind == NT_PRINT)
		do_print(&stmt);
	else
		do_printf(&stmt);
	// Bytes still in the stdio buffer have to reach the captured descriptor before it is read.
	fflush(stdout);
	return testing::internal::GetCapturedStdout();
}

Node *num(double x)
{
	return mk_number(x, FL_HEAP | FL_NUMCUR | FL_NUMBER);
}

// The separator settings carry over from one check to the next, so the order matters: "12" without
// a newline needs both the empty OFS set earlier and the empty ORS.
TEST_F(Printf, PrintSeparatorsAndBytes)
{
	EXPECT_EQ(run_statement(NT_PRINT, {str("a"), str("b"), num(3)}), "a b 3\n");
	EXPECT_EQ(run_statement(NT_PRINT, {make_str_node("a\0b", 3, 0)}), std::string("a\0b\n", 4));
	EXPECT_EQ(run_statement(NT_PRINT, {}), "\n");
	assign(OFS_node, str(""), set_OFS);
	EXPECT_EQ(run_statement(NT_PRINT, {num(1), num(2)}), "12\n");
	assign(ORS_node, str(""), set_ORS);
	EXPECT_EQ(run_statement(NT_PRINT, {num(1), num(2)}), "12");
	assign(OFS_node, str("-+-"), set_OFS);
	// Two bytes, the first a NUL, so the expected line is 1 + 3 + 1 + 2 = 7 bytes long.
	assign(ORS_node, make_str_node("\0\n", 2, 0), set_ORS);
	EXPECT_EQ(run_statement(NT_PRINT, {str("x"), str("y")}), std::string("x-+-y\0\n", 7));
}

// A whole number prints as plain digits only when OFMT and CONVFMT agree: 3 gives 3 with both at
// %.2f, but 3.00 when CONVFMT is %.6g. Fractions follow OFMT in either case.
TEST_F(Printf, PrintNumbersWithOfmt)
{
	struct {
		const char *ofmt, *convfmt;
		double x;
		const char *out;
	} cases[] = {
		{"%.6g", "%.6g", 3, "3\n"},
		{"%.6g", "%.6g", 3.14159265, "3.14159\n"},
		{"%.2f", "%.6g", 3, "3.00\n"},
		{"%.2f", "%.6g", 3.14159, "3.14\n"},
		{"%.2f", "%.2f", 3, "3\n"},
		{"%.2f", "%.2f", 3.14159, "3.14\n"},
		{"%.6g", "%.2f", 3.14159, "3.14159\n"},
		{"%d items", "%.6g", 7.5, "7 items\n"},
	};
	for (auto &c : cases) {
		assign(OFMT_node, str(c.ofmt), set_OFMT);
		assign(CONVFMT_node, str(c.convfmt), set_CONVFMT);
		EXPECT_EQ(run_statement(NT_PRINT, {num(c.x)}), c.out) << c.ofmt << " " << c.convfmt;
	}
}

TEST_F(Printf, PrintKeepsTheTextOfStringValues)
{
	// Input text that turned out numeric, and the unset value, print as
	// their own text whatever OFMT says.
	assign(OFMT_node, str("%.2f"), set_OFMT);
	Node *field = str("007");
	// The flag marks the text as a candidate number, and force_number then sets FL_NUMBER. Without
	// that the node would be an ordinary string and the check below would prove nothing about
	// numeric input.
	field->flags |= FL_MAYBE_NUM;
	force_number(field);
	ASSERT_TRUE(field->flags & FL_NUMBER);
	EXPECT_EQ(run_statement(NT_PRINT, {field, Nnull_string, num(7)}), "007  7.00\n");
}

// Unlike print, printf adds neither OFS nor ORS, and an empty list writes nothing.
TEST_F(Printf, PrintfStatement)
{
	EXPECT_EQ(run_statement(NT_PRINTF, {str("%d-%s\n"), num(5), str("x")}), "5-x\n");
	EXPECT_EQ(run_statement(NT_PRINTF, {str("no newline")}), "no newline");
	EXPECT_EQ(run_statement(NT_PRINTF, {}), "");
}

TEST_F(Printf, WriteFailureIsFatal)
{
	// Runs in the child process of the death test, so the parent keeps its own stdout. Exit code 3
	// tells a failed freopen from the expected fatal exit with 2.
	auto print_to_full_device = [] {
		if (freopen("/dev/full", "w", stdout) == nullptr)
			exit(3);
		// Larger than the usual stdio buffer, so the write is tried, and fails, while do_print is
		// still running.
		std::string big(100000, 'x');
		ArgList list({str(big)});
		Node stmt{};
		stmt.kind = NT_PRINT;
		stmt.left = list.head;
		do_print(&stmt);
	};
	EXPECT_EXIT(print_to_full_device(), testing::ExitedWithCode(2),
		"^tern: fatal: print to \"standard output\" failed \\(No space left on device\\)\n$");
}

// The name is compared over the given length, not up to a NUL: "/dev/stdout2" with length 11 is
// stdout, with 12 it is no known name.
TEST_F(Printf, Stdfile)
{
	EXPECT_EQ(stdfile("/dev/stdout", 11), stdout);
	EXPECT_EQ(stdfile("/dev/stderr", 11), stderr);
	EXPECT_EQ(stdfile("/dev/stdout2", 11), stdout);
	EXPECT_EQ(stdfile("/dev/stdout2", 12), nullptr);
	EXPECT_EQ(stdfile("/dev/stdin", 10), nullptr);
}

TEST_F(Printf, Fflush)
{
	struct {
		Node *arg;  // null: no argument
		double result;
		std::string warning;
	} cases[] = {
		{nullptr, 0, ""},
		{str(""), 0, ""},
		{str("/dev/stderr"), 0, ""},
		{str("/dev/stdout"), 0, ""},
		{str("nosuch"), 1, "tern: warning: fflush: `nosuch' is not an open file or pipe\n"},
	};
	for (auto &c : cases) {
		testing::internal::CaptureStderr();
		Node *r;
		if (c.arg == nullptr) {
			r = do_fflush(nullptr);
		} else {
			// The list and its argument are gone before r is examined, so the result must not
			// depend on them.
			ArgList list({c.arg});
			r = do_fflush(list.head);
		}
		// Ends this round's capture, which must happen before the next round starts another.
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
		EXPECT_TRUE(r->flags & FL_TEMP);
		EXPECT_EQ(force_number(r), c.result);
		unref(r);
	}
}

}  // namespace
