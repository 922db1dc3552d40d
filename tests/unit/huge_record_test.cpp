// A record longer than INT_MAX bytes goes through the input buffer, the
// record store and the splitter with its length intact, and a regular
// expression search, which the C library counts in int, refuses it.  The
// test needs about 2.2 GiB of memory and some seconds, so it runs only
// when TERN_HUGE_TESTS=1 is in the environment.
#include "support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

using support::make_var;
using support::str;

bool huge_tests_wanted()
{
	const char *v = getenv("TERN_HUGE_TESTS");
	return v != nullptr && strcmp(v, "1") == 0;
}

TEST(HugeRecord, LengthBeyondIntMaxSurvivesReadingAndSplitting)
{
	if (!huge_tests_wanted())
		GTEST_SKIP() << "set TERN_HUGE_TESTS=1 to run (needs about 2.2 GiB)";
	support::ensure_null_string();
	support::clear_location();
	support::ensure_fields();
	if (RT_node == nullptr)
		RT_node = make_var(NT_VAR);

	// "xxx...x y\nlast\n": the first record is INT_MAX + 8 bytes.
	const size_t first = static_cast<size_t>(INT_MAX) + 6;
	const size_t len = first + 8;
	char *buf = static_cast<char *>(malloc(len + 2));
	ASSERT_NE(buf, nullptr);
	memset(buf, 'x', first);
	memcpy(buf + first, " y\nlast\n", 9);
	IoBuffer iop{"/dev/huge", -1, buf, buf, buf + len, len, 0, 0, IOB_INTERNAL};

	char *rec = nullptr;
	ssize_t n = get_a_record(&rec, &iop, '\n', nullptr, nullptr);
	ASSERT_EQ(n, static_cast<ssize_t>(first + 2));
	EXPECT_EQ(rec, buf);
	EXPECT_EQ(rec[n], '\0');

	set_record(rec, static_cast<size_t>(n), 1);
	Node *f2 = *get_field(2, nullptr);
	EXPECT_EQ(std::string(f2->stptr, f2->str_len), "y");
	EXPECT_EQ(NF, 2);
	EXPECT_EQ((*get_field(1, nullptr))->str_len, first);
	EXPECT_EQ((*get_field(0, nullptr))->str_len, first + 2);

	Regexp *rp = make_regexp("y$", 2, 0, 0);
	EXPECT_EXIT(research(rp, rec, 0, static_cast<size_t>(n), 1), ::testing::ExitedWithCode(2),
		"fatal: research: text of 2147483655 bytes is too long to search");
	refree(rp);

	ASSERT_EQ(get_a_record(&rec, &iop, '\n', nullptr, nullptr), 4);
	EXPECT_STREQ(rec, "last");
	set_record(const_cast<char *>(""), 0, 1);
	free(buf);
}

}  // namespace
