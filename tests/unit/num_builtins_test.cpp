// The conversion behind srand's seed.
#include "awk.h"

#include <cmath>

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

} // namespace
