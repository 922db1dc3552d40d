// The integer conversions of the printf engine in POSIX mode give exactly
// what C's printf gives, over every combination of flags, width and
// precision; the default mode keeps its own rules for the precision.
#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string format_one(const std::string &fmt, double x)
{
	Node *value = mk_number(x, FL_HEAP | FL_NUMCUR | FL_NUMBER);
	Node *cell = getnode();
	cell->kind = NT_EXPRESSION_LIST;
	cell->flags = FL_HEAP;
	cell->left = value;
	cell->right = nullptr;
	Node *r = format_tree(fmt.data(), fmt.size(), cell);
	std::string s(r->stptr, r->str_len);
	unref(r);
	unref(value);
	freenode(cell);
	return s;
}

// What C's printf gives for fmt with the l modifier put before the letter.
std::string c_text(const std::string &fmt, double x)
{
	std::string cfmt = fmt.substr(0, fmt.size() - 1) + "l" + fmt.back();
	char buf[128];
	char letter = fmt.back();
	if (letter == 'd' || letter == 'i')
		snprintf(buf, sizeof buf, cfmt.c_str(), static_cast<long>(x));
	else
		snprintf(buf, sizeof buf, cfmt.c_str(), static_cast<unsigned long>(x));
	return buf;
}

struct PosixPrintf : ::testing::Test {
	void SetUp() override
	{
		support::ensure_null_string();
		do_lint = 0;
	}
	void TearDown() override { do_posix = 0; }
};

TEST_F(PosixPrintf, IntegerConversionsAreCs)
{
	const char *flag_sets[] = {"", "-", "+", " ", "#", "0", "-0", "+0", " 0", "#0", "-#", "+ ", "-+#0"};
	const char *widths[] = {"", "1", "6"};
	const char *precisions[] = {"", ".", ".0", ".1", ".4"};
	const char letters[] = {'d', 'i', 'o', 'u', 'x', 'X'};
	const double values[] = {0, 1, 7, 255, 123456, 9007199254740992.0, -1, -255};
	do_posix = 1;
	int checked = 0;
	for (const char *flags : flag_sets)
		for (const char *w : widths)
			for (const char *p : precisions)
				for (char letter : letters)
					for (double x : values) {
						bool is_signed = letter == 'd' || letter == 'i';
						if (!is_signed && x < 0)
							continue;  // out of range: the %g path
						std::string fmt = std::string("%") + flags + w + p + letter;
						EXPECT_EQ(format_one(fmt, x), c_text(fmt, x)) << fmt << " " << x;
						checked++;
					}
	EXPECT_GT(checked, 2000);
}

TEST_F(PosixPrintf, DefaultModeKeepsItsPrecisionRules)
{
	struct {
		const char *fmt;
		double x;
		const char *dflt, *posix;
	} cases[] = {
		{"%5.3d", 7, "00007", "  007"},
		{"%.3d", -7, "-07", "-007"},
		{"%.0d", 0, "0", ""},
		{"%05.3d", 7, "00007", "  007"},
		{"%5.3x", 255, "000ff", "  0ff"},
		{"%#x", 0, "0x0", "0"},
		{"%#o", 0, "00", "0"},
		{"%d", 9223372036854775808.0, "9.22337e+18", "9.22337e+18"},
		{"%x", -1, "-1", "-1"},
	};
	for (auto &c : cases) {
		do_posix = 0;
		EXPECT_EQ(format_one(c.fmt, c.x), c.dflt) << c.fmt;
		do_posix = 1;
		EXPECT_EQ(format_one(c.fmt, c.x), c.posix) << c.fmt;
	}
}

} // namespace
