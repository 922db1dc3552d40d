// The conversions behind srand's seed and system's result, and the empty
// command of system.
#include "support.h"

#include <cmath>
#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

struct SeedCase {
	double x;
	int32_t want;
};

TEST(NumBuiltins, SeedTruncatesTowardZeroModulo2To32)
{
	const SeedCase cases[] = {
		{0, 0}, {1, 1}, {3.9, 3}, {-3.9, -3}, {-0.5, 0}, {-1, -1},
		{2147483647, 2147483647}, {2147483648.0, INT32_MIN}, {4294967295.0, -1},
		{4294967296.0, 0}, {4294967296.0 + 7, 7}, {-4294967296.0 - 7, -7},
		{-2147483648.0, INT32_MIN}, {-2147483649.0, 2147483647},
		{1e300, 0},  // a multiple of 2^32
		{NAN, 0}, {INFINITY, 0}, {-INFINITY, 0},
	};
	for (const SeedCase &c : cases)
		EXPECT_EQ(to_int32(c.x), c.want) << c.x;
}

struct StatusCase {
	const char *command;
	int want;
};

TEST(NumBuiltins, SystemResultFromRealStatuses)
{
	const StatusCase cases[] = {
		{"exit 0", 0}, {"exit 3", 3}, {"exit 255", 255},
		{"kill -KILL $$", 256 + 9}, {"kill -TERM $$", 256 + 15}, {"kill -HUP $$", 256 + 1},
	};
	for (const StatusCase &c : cases)
		EXPECT_EQ(system_result(system(c.command)), c.want) << c.command;
}

TEST(NumBuiltins, SystemResultWhenNoCommandRan)
{
	EXPECT_EQ(system_result(-1), 255);
}

volatile sig_atomic_t children_ended;

void count_child(int) { children_ended = children_ended + 1; }

// The result of system(command), called as the program calls it.
double system_of(const char *command)
{
	Node *cell = getnode();
	cell->kind = NT_EXPRESSION_LIST;
	cell->flags = FL_HEAP;
	cell->left = support::str(command);
	cell->right = nullptr;
	Node *r = do_system(cell);
	double d = r->numval;
	unref(r);
	unref(cell->left);
	freenode(cell);
	return d;
}

// Every child that ends sends SIGCHLD, also one reaped while the signal was
// blocked: the empty command must send none.
TEST(NumBuiltins, EmptyCommandStartsNoProcess)
{
	support::ensure_null_string();
	struct sigaction act = {}, old = {};
	act.sa_handler = count_child;
	sigemptyset(&act.sa_mask);
	ASSERT_EQ(sigaction(SIGCHLD, &act, &old), 0);
	children_ended = 0;
	EXPECT_EQ(system_of(""), 0);
	EXPECT_EQ(children_ended, 0);
	EXPECT_EQ(system_of("exit 4"), 4);
	EXPECT_EQ(children_ended, 1);  // the check above can see a child
	sigaction(SIGCHLD, &old, nullptr);
}

} // namespace
