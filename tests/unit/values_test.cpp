// String and number conversions of values, the number-format list and the
// special-variable hooks that keep OFS, ORS, OFMT, CONVFMT and IGNORECASE.
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using support::assign;
using support::make_var;
using support::str;

// A number without text yet, so force_string has to build it. The caller holds the one reference
// and must unref it or hand it to assign.
Node *num(double x)
{
	return mk_number(x, FL_HEAP | FL_NUMCUR | FL_NUMBER);
}

// Goes by str_len, so a NUL inside the value does not cut the text short.
std::string text(Node *n)
{
	return std::string(n->stptr, n->str_len);
}

// The variables, the format list and the current formats are globals shared by all tests here.
// SetUp rebuilds them so that "%.6g" is entry 0 for both CONVFMT and OFMT, and the index checks
// below count from there.
struct Values : ::testing::Test {
	void SetUp() override
	{
		do_lint = do_posix = do_traditional = 0;
		support::clear_location();
		// Must come before make_var, which uses Nnull_string as the default value.
		support::ensure_null_string();
		for (Node **v : {&CONVFMT_node, &OFMT_node, &OFS_node, &ORS_node, &IGNORECASE_node})
			if (*v == nullptr)
				*v = make_var(NT_VAR);
		// The list has to be empty before the first assignment, or "%.6g" would not get index 0.
		reset_formats();
		assign(CONVFMT_node, str("%.6g"), set_CONVFMT);
		assign(OFMT_node, str("%.6g"), set_OFMT);
		assign(OFS_node, str(" "), set_OFS);
		assign(ORS_node, str("\n"), set_ORS);
	}

	void TearDown() override
	{
		// The empty hook matters: the real one would enter the null string in the format list as a
		// new format.
		assign(CONVFMT_node, Nnull_string, [] {});
		assign(OFMT_node, Nnull_string, [] {});
		reset_formats();
		// Both pointed into list entries that have just been released, so they are moved to a
		// literal.
		CONVFMT = OFMT = "%.6g";
		do_lint = do_traditional = 0;
	}

	// Start every test with an empty format list.
	static void reset_formats()
	{
		for (int i = 0; i < fmt_hiwater; i++) {
			// Entries are marked permanent, which keeps unref from freeing them, so the mark is
			// cleared first.
			fmt_list[i]->flags &= ~FL_PERM;
			unref(fmt_list[i]);
		}
		free(fmt_list);
		fmt_list = nullptr;
		fmt_num = 4;
		fmt_hiwater = 0;
		CONVFMTidx = OFMTidx = 0;
	}
};

TEST_F(Values, NumberToString)
{
	// Integral values ignore CONVFMT as long as they fit a signed 64-bit integer; 2^63 is the
	// first that does not and is formatted. 9007199254740993 has no exact double and is already
	// 2^53 when it arrives. Negative zero loses its sign.
	struct {
		double x;
		const char *convfmt;
		const char *out;
		bool integer_text;  // str_fmt stays -1
	} cases[] = {
		{0, "%.6g", "0", true},
		{7, "%.2f", "7", true},
		{-7, "%.6g", "-7", true},
		{-123, "%.2f", "-123", true},
		{456, "%.6g", "456", true},
		{2147483647, "%.2f", "2147483647", true},
		{-2147483648.0, "%.6g", "-2147483648", true},
		{3.0, "%.6g", "3", true},
		{-0.0, "%.6g", "0", true},
		{2147483648.0, "%.6g", "2147483648", true},
		{-2147483649.0, "%.6g", "-2147483649", true},
		{9007199254740993.0, "%.6g", "9007199254740992", true},
		{9223372036854775808.0, "%.6g", "9.22337e+18", false},
		{0.1, "%.6g", "0.1", false},
		{3.14159, "%.2f", "3.14", false},
		{1e300, "%.6g", "1e+300", false},
		{-2.5, "(%.1e)", "(-2.5e+00)", false},
	};
	for (auto &c : cases) {
		assign(CONVFMT_node, str(c.convfmt), set_CONVFMT);
		Node *n = num(c.x);
		force_string(n);
		EXPECT_EQ(text(n), c.out) << c.x;
		EXPECT_EQ(n->stptr[n->str_len], '\0');
		EXPECT_EQ(n->str_fmt, c.integer_text ? -1 : CONVFMTidx) << c.x;
		EXPECT_EQ(n->str_refs, 1);
		unref(n);
	}
}

TEST_F(Values, LongFormattedTextIsKeptWhole)
{
	// 1e300 has 301 digits before the point, and the point with 40 decimals adds 41, so the text
	// is 342 characters long.
	assign(CONVFMT_node, str("%.40f"), set_CONVFMT);
	Node *n = num(1e300);
	force_string(n);
	char expect[400];
	snprintf(expect, sizeof expect, "%.40f", 1e300);
	EXPECT_EQ(text(n), expect);
	EXPECT_EQ(n->str_len, 301u + 41u);
	unref(n);
}

TEST_F(Values, StringToNumber)
{
	// The value comes from the longest numeric prefix, but only a text that is a number
	// throughout, blanks aside, becomes numeric: "12abc" is worth 12 and stays a string. "inf" and
	// "nan", which strtod would accept, count as 0.
	struct {
		const char *in;
		double value;
		bool numeric;  // input text that becomes FL_NUMBER
	} cases[] = {
		{"", 0, false},
		{" ", 0, false},
		{"abc", 0, false},
		{"   ", 0, false},
		{"7", 7, true},
		{"+", 0, false},
		{"-", 0, false},
		{".", 0, false},
		{" 12 ", 12, true},
		{"\t12\n", 12, true},
		{"+5", 5, true},
		{".5", 0.5, true},
		{"1e3", 1000, true},
		{"-0", 0, true},
		{"-3.25e-2", -0.0325, true},
		{"12abc", 12, false},
		{"1e", 1, false},
		{"e5", 0, false},
		{"1 2", 1, false},
		{"x12", 0, false},
		{" x", 0, false},
		{"inf", 0, false},
		{"nan", 0, false},
	};
	for (auto &c : cases) {
		Node *field = str(c.in);
		field->flags |= FL_MAYBE_NUM;
		EXPECT_EQ(force_number(field), c.value) << c.in;
		EXPECT_EQ((field->flags & FL_NUMBER) != 0, c.numeric) << c.in;
		// Set for non-numeric text too: the value is cached even when it is only a prefix or 0.
		EXPECT_TRUE(field->flags & FL_NUMCUR);
		unref(field);

		Node *program_string = str(c.in);  // never becomes a number
		EXPECT_EQ(force_number(program_string), c.value) << c.in;
		EXPECT_FALSE(program_string->flags & FL_NUMBER);
		unref(program_string);
	}
}

TEST_F(Values, OverflowIsNotNumeric)
{
	// The syntax is numeric but the value is beyond a double, so the text stays a string. errno
	// must be 0 afterwards, leaving no range error for later code to find.
	Node *n = str("1e999");
	n->flags |= FL_MAYBE_NUM;
	force_number(n);
	EXPECT_FALSE(n->flags & FL_NUMBER);
	EXPECT_EQ(errno, 0);
	unref(n);
}

TEST_F(Values, FieldViewIsConvertedByItsLength)
{
	// A field is a view of the record: its text is not terminated.
	char record[] = "12 34";
	Node field{};
	field.kind = NT_VALUE;
	field.flags = FL_PERM | FL_STRING | FL_STRCUR | FL_MAYBE_NUM;
	field.stptr = record;
	// The view covers "12" only. Reading on to "12 34" would also give 12, but not a numeric text,
	// so the FL_NUMBER check is the one that proves the length was respected.
	field.str_len = 2;
	field.str_fmt = -1;
	EXPECT_EQ(force_number(&field), 12);
	EXPECT_TRUE(field.flags & FL_NUMBER);
	EXPECT_STREQ(record, "12 34");
}

TEST_F(Values, ConvfmtChangeMakesFormattedTextsStale)
{
	Node *x = num(3.14159);
	// dupnode adds a reference to the same node, so the text must later be rebuilt in place for
	// both holders to see it.
	Node *holder = dupnode(force_string(x));  // a second holder of the same text
	ASSERT_EQ(holder, x);
	Node *copy = str(text(x));
	EXPECT_EQ(text(x), "3.14159");

	assign(CONVFMT_node, str("%.2f"), set_CONVFMT);
	EXPECT_EQ(text(force_string(x)), "3.14");
	EXPECT_EQ(x->str_refs, 2);           // still shared by both holders
	EXPECT_EQ(text(copy), "3.14159");    // a copy keeps its digits

	Node *seven = num(7);
	force_string(seven);
	assign(CONVFMT_node, str("%.6g"), set_CONVFMT);  // back to index 0
	EXPECT_EQ(CONVFMTidx, 0);
	EXPECT_EQ(text(force_string(x)), "3.14159");
	EXPECT_EQ(force_string(seven)->str_fmt, -1);     // integer texts never go stale
	unref(x);
	unref(holder);
	unref(copy);
	unref(seven);
}

TEST_F(Values, StaleTextIsNoticedAfterManyFormats)
{
	Node *x = num(3.14159);
	force_string(x);
	ASSERT_EQ(x->str_fmt, 0);
	// The suffix makes each format distinct, so the index climbs to 256. Cut to 8 bits that would
	// be 0, the index x was formatted with, and the old text would pass as current.
	for (int k = 1; k <= 256; k++)
		assign(CONVFMT_node, str("%.1f:" + std::to_string(k)), set_CONVFMT);
	EXPECT_EQ(CONVFMTidx, 256);
	EXPECT_EQ(text(force_string(x)), "3.1:256");
	EXPECT_EQ(x->str_fmt, 256);
	unref(x);
}

TEST_F(Values, FormatListGrowsAndReusesEntries)
{
	const char *a = "%.2f", *b = "%.3f";
	assign(CONVFMT_node, str(a), set_CONVFMT);
	EXPECT_EQ(CONVFMTidx, 1);
	assign(CONVFMT_node, str(b), set_CONVFMT);
	EXPECT_EQ(CONVFMTidx, 2);
	assign(CONVFMT_node, str(a), set_CONVFMT);
	EXPECT_EQ(CONVFMTidx, 1);
	// OFMT shares the list with CONVFMT, so it finds "%.3f" at index 2 and adds nothing.
	assign(OFMT_node, str(b), set_OFMT);
	EXPECT_EQ(OFMTidx, 2);
	EXPECT_EQ(fmt_hiwater, 3);

	const char *first = fmt_list[0]->stptr;
	// Five new formats take indices 3 to 7 and push the list past its starting capacity of 4.
	std::vector<std::string> more = {"%e", "%E", "%g", "%G", "%.1g"};
	for (auto &f : more)
		assign(CONVFMT_node, str(f), set_CONVFMT);
	EXPECT_EQ(fmt_hiwater, 8);
	EXPECT_GE(fmt_num, 8);
	EXPECT_EQ(CONVFMTidx, 7);
	EXPECT_STREQ(CONVFMT, "%.1g");
	EXPECT_EQ(fmt_list[0]->stptr, first);  // earlier entries keep their meaning
	EXPECT_STREQ(fmt_list[4]->stptr, "%E");
	EXPECT_STREQ(OFMT, b);

	IGNORECASE = 1;  // formats are compared exactly, not folded
	assign(CONVFMT_node, str("%e"), set_CONVFMT);
	EXPECT_EQ(CONVFMTidx, 3);
	IGNORECASE = 0;
}

TEST_F(Values, FormatEntriesDoNotFollowTheirVariable)
{
	// CONVFMT assigned a number: its text, made by the previous CONVFMT,
	// is stale at once and rebuilt in place on its next use, while the
	// list entry (and so CONVFMT) stays valid.
	assign(CONVFMT_node, num(0.5), set_CONVFMT);
	EXPECT_STREQ(CONVFMT, "0.5");
	Node *v = CONVFMT_node->value;
	// The text "0.5" was made under index 0, and CONVFMTidx is now 1.
	EXPECT_NE(v->str_fmt, CONVFMTidx);
	force_string(v);
	EXPECT_STREQ(CONVFMT, "0.5");
	EXPECT_STREQ(fmt_list[CONVFMTidx]->stptr, "0.5");
}

TEST_F(Values, FmtOk)
{
	// Accepted is a single e, E, f, g or G conversion filling the whole string, with flags, width
	// and precision written out. A star, a length modifier or any text around it is refused.
	struct {
		const char *fmt;
		int ok;
	} cases[] = {
		{"%.2f", 1}, {"%10g", 1}, {"%g", 1}, {"%E", 1}, {"%G", 1}, {"%e", 1},
		{"% +-#10.3e", 1}, {"%5.g", 1}, {"%d", 0}, {"%s", 0}, {"%*g", 0},
		{"%g%g", 0}, {"x%g", 0}, {"%g ", 0}, {"%", 0}, {"", 0}, {"%.2F", 0},
		{"%08.3f", 1}, {"%.*g", 0}, {"%ld", 0},
	};
	for (auto &c : cases) {
		Node *n = str(c.fmt);
		EXPECT_EQ(fmt_ok(n), c.ok) << c.fmt;
		unref(n);
	}
}

TEST_F(Values, BadFormatWarnsUnderLintAndIsStillUsed)
{
	do_lint = 1;
	testing::internal::CaptureStderr();
	assign(CONVFMT_node, str("%d"), set_CONVFMT);
	assign(OFMT_node, str("%s"), set_OFMT);
	// A good format under lint must stay silent, so exactly two lines are expected in all.
	assign(OFMT_node, str("%.2f"), set_OFMT);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("warning: bad CONVFMT specification"), std::string::npos) << err;
	EXPECT_NE(err.find("warning: bad OFMT specification"), std::string::npos) << err;
	EXPECT_EQ(err.find("%.2f"), std::string::npos);
	EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);

	// CONVFMT is still "%d", which cuts 3.75 to 3.
	Node *x = num(3.75);
	EXPECT_EQ(text(force_string(x)), "3");
	unref(x);
}

TEST_F(Values, ConvfmtThatIsNotAFloatFormatIsSafe)
{
	// Such formats never reach the platform's formatter with a double.
	struct {
		const char *convfmt;
		const char *out;
	} cases[] = {
		{"%s", "2.5"},  // the inner conversion falls back to %.6g
		{"<%d>", "<2>"},
		{"%x%%", "2%"},
		{"%c", "\002"},
		{"%'.2f", "%'.2f"},
	};
	for (auto &c : cases) {
		assign(CONVFMT_node, str(c.convfmt), set_CONVFMT);
		Node *x = num(2.5);
		EXPECT_EQ(text(force_string(x)), c.out) << c.convfmt;
		unref(x);
	}
}

TEST_F(Values, OutputSeparatorsKeepTheirText)
{
	assign(OFS_node, num(1.5), set_OFS);
	EXPECT_STREQ(OFS, "1.5");
	EXPECT_EQ(OFSlen, 3u);
	// The node's own text is rebuilt as "1.50" under the new format, while OFS must keep what it
	// held when assigned.
	assign(CONVFMT_node, str("%.2f"), set_CONVFMT);
	EXPECT_EQ(text(force_string(OFS_node->value)), "1.50");
	EXPECT_STREQ(OFS, "1.5");  // until OFS is assigned again

	// The length carries the embedded NUL; taken as a C string, ORS would end after the a.
	assign(ORS_node, make_str_node("a\0b", 3, 0), set_ORS);
	EXPECT_EQ(std::string(ORS, ORSlen), std::string("a\0b", 3));
	assign(ORS_node, str(""), set_ORS);
	EXPECT_EQ(ORSlen, 0u);
}

TEST_F(Values, IgnorecaseFollowsStringOrNumber)
{
	// Input text "0" counts as a nonempty string here and turns the flag on, whereas the number 0
	// turns it off.
	Node *input_zero = str("0");
	input_zero->flags |= FL_MAYBE_NUM;
	// With neither the string nor the number flag, the value must count as off.
	Node *neither = num(5);
	neither->flags &= ~FL_NUMBER;
	struct {
		Node *value;
		int expect;
	} cases[] = {
		{input_zero, 1}, {num(0), 0}, {num(2), 1}, {num(-0.5), 1}, {str(""), 0},
		{str("x"), 1}, {Nnull_string, 0}, {neither, 0},
	};
	for (auto &c : cases) {
		assign(IGNORECASE_node, c.value, set_IGNORECASE);
		EXPECT_EQ(IGNORECASE, c.expect);
	}

	do_traditional = 1;
	testing::internal::CaptureStderr();
	// Assigned twice to show that the warning is given once, while the flag stays 0.
	assign(IGNORECASE_node, num(1), set_IGNORECASE);
	EXPECT_EQ(IGNORECASE, 0);
	assign(IGNORECASE_node, num(1), set_IGNORECASE);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(err, "tern: warning: IGNORECASE not supported in compatibility mode\n");
	do_traditional = 0;
	assign(IGNORECASE_node, Nnull_string, set_IGNORECASE);
}

TEST_F(Values, CaseTableFoldsLatin1Capitals)
{
	// Capitals from 0xC0 to 0xDE move up by 0x20, except 0xD7, the multiplication sign. 0xDF and
	// 0xFF are small letters without a capital in Latin-1 and map to themselves.
	struct {
		int in, out;
	} cases[] = {
		{'A', 'a'}, {'Z', 'z'}, {'a', 'a'}, {'@', '@'}, {'[', '['}, {'0', '0'},
		{0xC0, 0xE0}, {0xC9, 0xE9}, {0xDE, 0xFE}, {0xD7, 0xD7}, {0xDF, 0xDF},
		{0xE9, 0xE9}, {0xF7, 0xF7}, {0xFF, 0xFF},
	};
	for (auto &c : cases)
		EXPECT_EQ(casetable[c.in], c.out) << c.in;
}

}  // namespace
