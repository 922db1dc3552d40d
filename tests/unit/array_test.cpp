// Associative arrays: hashing, lookup with creation, membership, deletion,
// growth and iteration order.
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks awk's associative arrays through their public calls, each test starting from one empty
// array, arr. SetUp resets the lint and case globals and points SUBSEP_node at a member of the
// fixture; TearDown clears the array and releases the nodes the helpers recorded. Helpers build
// subscripts, store values and collect the visiting order. Many expectations rest on a first table
// of 13 buckets, with new elements placed at the front of their chain, so the exact order can be
// worked out from the hash.
struct Arrays : ::testing::Test {
	Node arr{};
	Node subsep_var{};
	// Holds what str() creates. These nodes are not temporary, so a lookup leaves them with the
	// test and TearDown has to release them.
	std::vector<Node *> made;  // expression nodes to release at the end

	void SetUp() override
	{
		do_lint = 0;
		IGNORECASE = 0;
		support::ensure_null_string();
		arr.kind = NT_ARRAY;
		arr.var_name = "a";
		subsep_var.kind = NT_VAR;
		subsep_var.value = make_str_node("\034", 1, 0);
		SUBSEP_node = &subsep_var;
	}

	void TearDown() override
	{
		if (arr.kind == NT_ARRAY)
			assoc_clear(&arr);
		unref(subsep_var.value);
		// subsep_var dies with the fixture, so the global must not go on pointing at it.
		SUBSEP_node = nullptr;
		for (Node *n : made)
			unref(n);
		// Only the list cells themselves go here; the strings they hold on the left are also in
		// made and were released by the loop above.
		for (Node *c : cells)
			freenode(c);
		do_lint = 0;
		IGNORECASE = 0;
	}

	// A subscript expression: a string constant.
	Node *str(const std::string &s)
	{
		Node *n = make_str_node(s.data(), s.size(), 0);
		made.push_back(n);
		return n;
	}

	// A subscript list of string constants.
	Node *list(std::initializer_list<const char *> parts)
	{
		// tail is the address of the link to fill next, so the first cell needs no special case
		// and an empty list returns null.
		Node *head = nullptr, **tail = &head;
		for (const char *p : parts) {
			Node *cell = getnode();
			cell->kind = NT_EXPRESSION_LIST;
			cell->flags = 0;
			cell->left = str(p);
			cell->right = nullptr;
			*tail = cell;
			tail = &cell->right;
		}
		for (Node *c = head; c != nullptr; c = c->right)
			cells.push_back(c);
		return head;
	}
	std::vector<Node *> cells;

	// Passes a temporary subscript, which a new element takes over. A missing subscript is
	// created, so this cannot be used to test for membership.
	Node **at(const std::string &s) { return assoc_lookup(&arr, tmp_string(s.data(), s.size())); }

	void set(const std::string &s, const std::string &v)
	{
		Node **slot = at(s);
		// Releases the old value before its pointer is overwritten; in a slot just created that is
		// Nnull_string.
		unref(*slot);
		*slot = make_str_node(v.data(), v.size(), 0);
	}

	std::vector<std::string> visit_order()
	{
		std::vector<std::string> seen;
		ArrayScan scan;
		// assoc_scan already stands on the first element, so scan_sub is tested before each
		// advance; for an empty array it is null at once.
		for (assoc_scan(&arr, &scan); scan.scan_sub != nullptr; assoc_next(&scan))
			seen.emplace_back(scan.scan_sub->stptr, scan.scan_sub->str_len);
		return seen;
	}
};

TEST_F(Arrays, HashTable)
{
	struct {
		std::string text;
		// The result is below hsize: 1UL << 32 shows the whole 32-bit hash, while 13 gives a
		// bucket. For "abc", 807794786 mod 13 is 6.
		unsigned long hsize;
		unsigned long expect;
	} cases[] = {
		{"", 13, 0},
		{"abc", 1UL << 32, 807794786},
		{"abc", 13, 6},
		{"abcdefgh", 1UL << 32, 1869873412},          // exactly one unrolled step
		{"abcdefghijklmnopq", 1UL << 32, 2346811497},  // two steps and a tail
		{"\xff\xfe\x80", 1UL << 32, 2123346049},       // bytes taken as unsigned
		{"a", 13, 6},
		{"b", 13, 7},
		{"n", 13, 6},
	};
	for (auto &c : cases)
		EXPECT_EQ(hash(c.text.data(), c.text.size(), c.hsize), c.expect) << c.text;
}

TEST_F(Arrays, SmallTableVisitsBucketsInOrderNewestFirst)
{
	for (const char *s : {"a", "b", "n"})
		at(s);
	// a (97) and n (110) both leave 6 modulo 13, and b (98) leaves 7. Bucket 6 comes first, with
	// the newer n ahead of a.
	EXPECT_EQ(visit_order(), (std::vector<std::string>{"n", "a", "b"}));
}

TEST_F(Arrays, GrowsAtThe143rdElementAndKeepsEveryElement)
{
	// 13 buckets at 11 elements each make 143, so 142 elements are the most that leave the first
	// table in place.
	for (int i = 0; i < 142; i++)
		set("k" + std::to_string(i), std::to_string(i));
	EXPECT_EQ(arr.nbuckets, 13);
	set("k142", "142");
	EXPECT_EQ(arr.nbuckets, 127);
	EXPECT_EQ(arr.nelems, 143);
	for (int i = 0; i < 143; i++) {
		Node *v = *at("k" + std::to_string(i));
		EXPECT_EQ(std::string(v->stptr, v->str_len), std::to_string(i));
	}
	// at() would have added any element lost while growing, so an unchanged count shows that all
	// 143 were found.
	EXPECT_EQ(arr.nelems, 143);  // the lookups found, not created
	auto seen = visit_order();
	std::sort(seen.begin(), seen.end());
	// On sorted text, unique returns the end only if there are no duplicates; with the size check,
	// each element was visited exactly once.
	EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
	EXPECT_EQ(seen.size(), 143u);
}

TEST_F(Arrays, IntegralNumbersNameTheirIntegerText)
{
	set("1", "one");
	set("-7", "minus seven");
	set("1.0", "text");
	set("4294967296", "big");
	struct {
		// The number 1.0 finds "1", not the separate element whose subscript is the string "1.0".
		// 4294967296 is 2 to the 32nd, too big for a 32-bit integer.
		double number;
		const char *value;
	} cases[] = {{1, "one"}, {1.0, "one"}, {-7, "minus seven"}, {4294967296.0, "big"}};
	for (auto &c : cases) {
		Node *n = mk_number(c.number, FL_TEMP | FL_NUMCUR | FL_NUMBER);
		EXPECT_STREQ((*assoc_lookup(&arr, n))->stptr, c.value) << c.number;
	}
	// Without FL_TEMP the node still belongs to the test after the lookup, so its flags can be
	// examined before it is released.
	Node *kept = mk_number(1, FL_HEAP | FL_NUMCUR | FL_NUMBER);
	assoc_lookup(&arr, kept);
	EXPECT_FALSE(kept->flags & FL_STRCUR);  // found without converting the number
	unref(kept);
	EXPECT_EQ(arr.nelems, 4);
}

TEST_F(Arrays, NumericSubscriptsConvertWithConvfmt)
{
	if (CONVFMT_node == nullptr) {
		// Static because CONVFMT_node keeps pointing here after this test has ended.
		static Node convfmt_var{};
		convfmt_var.kind = NT_CONVFMT;
		convfmt_var.value = make_str_node("%.6g", 4, 0);
		CONVFMT_node = &convfmt_var;
	}
	auto set_convfmt = [](const char *fmt) {
		unref(CONVFMT_node->value);
		// set_CONVFMT takes no argument, so the new format must be in the node before the call.
		CONVFMT_node->value = make_str_node(fmt, strlen(fmt), 0);
		set_CONVFMT();
	};
	set_convfmt("%.2g");
	assoc_lookup(&arr, mk_number(0.123, FL_TEMP | FL_NUMCUR | FL_NUMBER));
	assoc_lookup(&arr, mk_number(7, FL_TEMP | FL_NUMCUR | FL_NUMBER));
	// Too large for a signed 32-bit integer and with a fraction, so it goes through the format:
	// "%.2g" gives 2.1e+09, whereas the integral 7 stays "7".
	Node *kept = mk_number(2147483648.5, FL_HEAP | FL_NUMCUR | FL_NUMBER);  // not an integer
	assoc_lookup(&arr, kept);
	unref(kept);
	EXPECT_TRUE(in_array(&arr, str("0.12")));
	EXPECT_TRUE(in_array(&arr, str("7")));
	EXPECT_TRUE(in_array(&arr, str("2.1e+09")));
	// Also leaves the usual format in place for the tests that run later.
	set_convfmt("%.6g");
	EXPECT_TRUE(in_array(&arr, str("0.12")));  // a subscript keeps the text it was made with
	auto seen = visit_order();
	std::sort(seen.begin(), seen.end());
	EXPECT_EQ(seen, (std::vector<std::string>{"0.12", "2.1e+09", "7"}));
}

TEST_F(Arrays, ReadingCreatesMembershipDoesNot)
{
	EXPECT_FALSE(in_array(&arr, str("x")));
	EXPECT_EQ(arr.buckets, nullptr);  // still no table
	Node **slot = at("x");
	// The pointer itself is compared: a slot created by reading holds the shared null string, not
	// a new empty one.
	EXPECT_EQ(*slot, Nnull_string);
	EXPECT_TRUE(in_array(&arr, str("x")));
	EXPECT_FALSE(in_array(&arr, str("y")));
	EXPECT_EQ(arr.nelems, 1);
}

TEST_F(Arrays, SubscriptsAreCaseSensitive)
{
	IGNORECASE = 1;
	set("A", "upper");
	set("a", "lower");
	EXPECT_EQ(arr.nelems, 2);
	EXPECT_STREQ((*at("A"))->stptr, "upper");
	EXPECT_STREQ((*at("a"))->stptr, "lower");
}

TEST_F(Arrays, TemporarySubscriptIsAdoptedOthersCopied)
{
	Node *t = tmp_string("t", 1);
	assoc_lookup(&arr, t);
	Node *kept = str("k");
	assoc_lookup(&arr, kept);
	ArrayScan scan;
	assoc_scan(&arr, &scan);
	std::vector<Node *> subs;
	for (; scan.scan_sub != nullptr; assoc_next(&scan))
		subs.push_back(scan.scan_sub);
	ASSERT_EQ(subs.size(), 2u);
	// Nodes are compared by address, in either position, so the check does not depend on which
	// bucket comes first.
	EXPECT_TRUE(subs[0] == t || subs[1] == t);
	EXPECT_TRUE(subs[0] != kept && subs[1] != kept);
	for (Node *s : subs) {
		// The adopted node must lose FL_TEMP, since it now lives as long as its element.
		EXPECT_FALSE(s->flags & (FL_TEMP | FL_NUMBER));
		EXPECT_TRUE(s->flags & FL_STRING);
	}
}

TEST_F(Arrays, SubscriptListsJoinWithSubsep)
{
	set("1\0342", "joined");
	// An octal escape takes at most three digits, so the subscript set above is "1", the byte \034
	// and "2", which is what the list joins to.
	EXPECT_TRUE(in_array(&arr, list({"1", "2"})));
	EXPECT_FALSE(in_array(&arr, list({"12"})));
	Node *one = concat_exp(list({"only"}));
	EXPECT_STREQ(one->stptr, "only");
	EXPECT_FALSE(one->flags & FL_TEMP);  // a single part is passed through

	// No setter is called after this change: concat_exp must read SUBSEP's current value at each
	// join.
	unref(subsep_var.value);
	subsep_var.value = make_str_node("::", 2, 0);
	Node *j = concat_exp(list({"x", "", "y"}));
	// The empty middle part still gets a separator on both sides, hence four colons.
	EXPECT_EQ(std::string(j->stptr, j->str_len), "x::::y");
	EXPECT_TRUE(j->flags & FL_TEMP);
	unref(j);
}

TEST_F(Arrays, DeletingTheLastElementDropsTheTable)
{
	set("x", "1");
	set("y", "2");
	do_delete(&arr, str("x"));
	EXPECT_FALSE(in_array(&arr, str("x")));
	EXPECT_EQ(arr.nelems, 1);
	do_delete(&arr, str("y"));
	EXPECT_EQ(arr.kind, NT_ARRAY);
	// The node stays an array but returns to its state before the first insertion, so the next
	// store allocates 13 buckets again.
	EXPECT_EQ(arr.buckets, nullptr);
	EXPECT_EQ(arr.nbuckets, 0);
	EXPECT_EQ(arr.nelems, 0);
	do_delete(&arr, str("y"));  // nothing left: nothing happens
	set("z", "3");
	EXPECT_EQ(arr.nbuckets, 13);
	EXPECT_EQ(visit_order(), (std::vector<std::string>{"z"}));
}

TEST_F(Arrays, DeleteInTheMiddleOfAChain)
{
	for (const char *s : {"a", "n", "b"})  // a and n share bucket 6
		set(s, s);
	do_delete(&arr, str("a"));
	// Bucket 6 held n and then a, so removing a must leave n linked; b is in bucket 7 and comes
	// after.
	EXPECT_EQ(visit_order(), (std::vector<std::string>{"n", "b"}));
	do_delete(&arr, str("zz"));  // missing: quietly ignored
	EXPECT_EQ(arr.nelems, 2);
}

TEST_F(Arrays, ClearReleasesEverything)
{
	// 500 is well past the 143 elements that cause growth, so the table being cleared is an
	// enlarged one.
	for (int i = 0; i < 500; i++)
		set(std::to_string(i), "v");
	assoc_clear(&arr);
	EXPECT_EQ(arr.buckets, nullptr);
	EXPECT_EQ(arr.nelems, 0);
	EXPECT_FALSE(arr.flags & FL_ARRAYMAXED);
	EXPECT_EQ(visit_order(), std::vector<std::string>{});
}

TEST_F(Arrays, UntypedVariableBecomesAnArray)
{
	Node var{};
	var.kind = NT_VAR;
	var.var_name = "v";
	var.value = Nnull_string;
	EXPECT_FALSE(in_array(&var, str("k")));
	EXPECT_EQ(var.kind, NT_VAR);  // membership leaves it alone
	assoc_lookup(&var, tmp_string("k", 1));
	EXPECT_EQ(var.kind, NT_ARRAY);
	EXPECT_EQ(var.nelems, 1);
	// TearDown clears only arr, so this local array has to be cleared here.
	assoc_clear(&var);
}

TEST_F(Arrays, ParametersResolveThroughTheFrame)
{
	// param_index 0 selects this entry of the frame, so operations on param reach arr.
	Node *frame[1] = {&arr};
	Node param{};
	param.kind = NT_PARAM;
	param.param_index = 0;
	// The checks below are EXPECTs, which carry on after a failure; an ASSERT would return early
	// and leave stack_ptr aimed at a dead local.
	Node **saved = stack_ptr;
	stack_ptr = frame;
	set("p", "1");
	EXPECT_TRUE(in_array(&param, str("p")));
	do_delete(&param, str("p"));
	EXPECT_EQ(arr.nelems, 0);  // the caller's array changed
	stack_ptr = saved;
}

TEST_F(Arrays, LintWarnings)
{
	do_lint = 1;
	testing::internal::CaptureStderr();
	// Creates the element with the empty subscript, which gives the first warning; the delete of a
	// missing index gives the second.
	at("");
	do_delete(&arr, str("gone"));
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("warning: subscript of array `a' is null string"), std::string::npos) << err;
	EXPECT_NE(err.find("warning: delete: index `gone' not in array `a'"), std::string::npos) << err;
}

// Every length of tail after the unrolled steps, the last byte above 127.
TEST_F(Arrays, HashOfEveryPrefix)
{
	const char text[] = "abcdefghijklmnop\xff";
	// Entry n is for the first n bytes: entry 2 is 97 * 65599 + 98 = 6363201. The last exceeds the
	// value for "abcdefghijklmnopq" in HashTable by 142, which is 255 - 113, the last byte being
	// unsigned.
	const unsigned long expect[] = {0, 97, 6363201, 807794786, 3518636162, 3176136803, 2534611139,
		1182144612, 1869873412, 1854947429, 1977932101, 3700848742, 3245187462, 998293607,
		1695963591, 977737832, 1877410312, 2346811639};
	for (size_t n = 0; n < sizeof expect / sizeof expect[0]; n++)
		EXPECT_EQ(hash(text, n, 1UL << 32), expect[n]) << n;
}

// A lookup computes its subscript's hash its own way (the head of up to 8
// bytes at once); each prefix must land where hash() puts it: buckets in
// increasing order, the newest element first in each.
TEST_F(Arrays, LookupsPlaceSubscriptsOfEveryLengthByTheHash)
{
	const std::string text = "abcdefghijklmnop\xff\x80qrstuvwxyz";
	std::vector<std::pair<unsigned long, size_t>> expect;  // bucket, then newest first
	for (size_t n = 0; n <= text.size(); n++) {
		at(text.substr(0, n));
		// The 29 prefixes stay below 143 elements, so 13 is the right table size. Longer prefixes
		// are newer and get a smaller second number, so an ascending sort puts them first.
		expect.emplace_back(hash(text.data(), n, 13), text.size() - n);
	}
	std::sort(expect.begin(), expect.end());
	std::vector<std::string> order;
	for (auto &[bucket, newness] : expect)
		order.push_back(text.substr(0, text.size() - newness));
	EXPECT_EQ(visit_order(), order);
}

// A subscript of up to 8 bytes that is not adopted is kept in the element
// alone; an iteration gets it back byte for byte.
TEST_F(Arrays, ShortSubscriptsComeBackWhole)
{
	// The explicit length keeps the NUL bytes inside the text; "abcdefghi" is one byte over the
	// limit of 8.
	std::vector<std::string> texts = {"", "a", "ab", "abc", std::string("\xff\x80\x01"), "abcd",
		std::string("a\0b\0c", 5), "abcdefg", "\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7", "abcdefghi"};
	for (auto &t : texts)
		assoc_lookup(&arr, str(t));
	for (auto &t : texts)
		assoc_lookup(&arr, str(t));
	EXPECT_EQ(arr.nelems, static_cast<long>(texts.size()));  // all found again
	Node *n = mk_number(42, FL_TEMP | FL_NUMCUR | FL_NUMBER);
	assoc_lookup(&arr, n);
	texts.push_back("42");
	auto seen = visit_order();
	std::sort(seen.begin(), seen.end());
	std::sort(texts.begin(), texts.end());
	EXPECT_EQ(seen, texts);
	EXPECT_EQ(visit_order(), visit_order());  // the nodes made for the first stay
}

// Subscripts with equal hash codes and lengths, of 5 to 8 bytes, and the
// same behind a common 8-byte prefix: only their bytes tell them apart.
TEST_F(Arrays, SubscriptsWithEqualHashesStayApart)
{
	std::pair<std::string, std::string> pairs[] = {
		{"wvw5i", "gx9uy"},
		{"adwusc", "nd51po"},
		{"d7shiu8", "g9y5fg3"},
		{"pojjdd4l", "5kgl6mkp"},
		{"prefix__wvw5i", "prefix__gx9uy"},
		{"prefix__pojjdd4l", "prefix__5kgl6mkp"},
	};
	for (auto &[x, y] : pairs) {
		// The pairs are useful only while they collide. If the hash changes, this stops the test
		// and new pairs must be found.
		ASSERT_EQ(hash(x.data(), x.size(), 1UL << 32), hash(y.data(), y.size(), 1UL << 32)) << x;
		set(x, "x");
		EXPECT_FALSE(in_array(&arr, str(y))) << y;
		set(y, "y");
		EXPECT_STREQ((*at(x))->stptr, "x") << x;
		EXPECT_STREQ((*at(y))->stptr, "y") << y;
		// y is newer and stands before x in the same chain, so this must remove the second of two
		// elements that differ only in their bytes.
		do_delete(&arr, str(x));
		EXPECT_FALSE(in_array(&arr, str(x))) << x;
		EXPECT_TRUE(in_array(&arr, str(y))) << y;
		do_delete(&arr, str(y));
		EXPECT_EQ(arr.nelems, 0);
	}
}

// The table used to stop at 65497 buckets, so that chains grew with the
// array past 720467 elements and filling it cost the square of its size.
TEST_F(Arrays, GrowsPastTheOldLargestSize)
{
	char digits[16];
	auto add = [&](long i) {
		int n = snprintf(digits, sizeof digits, "%ld", i);
		assoc_lookup(&arr, tmp_string(digits, static_cast<size_t>(n)));
	};
	long i = 0;
	// Adds 65497 * 11 - 1 = 720466 elements, one short of growth; the next add moves the table to
	// 130987 buckets.
	for (; i < 65497 * 11 - 1; i++)
		add(i);
	EXPECT_EQ(arr.nbuckets, 65497);
	add(i++);
	EXPECT_EQ(arr.nbuckets, 130987);
	EXPECT_FALSE(arr.flags & FL_ARRAYMAXED);
	EXPECT_EQ(arr.nelems, i);
	unsigned long last = 0;
	long seen = 0;
	ArrayScan scan;
	for (assoc_scan(&arr, &scan); scan.scan_sub != nullptr; assoc_next(&scan), seen++) {
		unsigned long b = hash(scan.scan_sub->stptr, scan.scan_sub->str_len, 130987);
		// ASSERT ends the test at the first misplaced element instead of reporting up to 720467 of
		// them.
		ASSERT_LE(last, b);  // buckets are visited in increasing order
		last = b;
	}
	EXPECT_EQ(seen, i);
}

using ArraysDeath = Arrays;

TEST_F(ArraysDeath, MisusesAreFatal)
{
	Node scalar{};
	scalar.kind = NT_VAR;
	scalar.var_name = "s";
	scalar.value = Nnull_string;
	// This flag is what sets the node apart from the untyped variable in
	// UntypedVariableBecomesAnArray, which a lookup turns into an array.
	scalar.flags = FL_SCALAR;
	// EXPECT_EXIT runs the call in a child process, so the fatal exit with status 2 does not end
	// the test program.
	EXPECT_EXIT(assoc_lookup(&scalar, str("k")), testing::ExitedWithCode(2),
		"fatal: attempt to use scalar as array");
	EXPECT_EXIT(in_array(&scalar, str("k")), testing::ExitedWithCode(2),
		"fatal: attempt to use scalar as array");
	EXPECT_EXIT(do_delete(&scalar, str("k")), testing::ExitedWithCode(2),
		"fatal: delete: illegal use of variable `s' as array");
	// Zeroed, so scan_sub is null, as at the end of a scan: callers must test it before they call
	// assoc_next.
	ArrayScan scan{};
	EXPECT_EXIT(assoc_next(&scan), testing::ExitedWithCode(2), "fatal: null symbol in assoc_next");
}

}  // namespace
