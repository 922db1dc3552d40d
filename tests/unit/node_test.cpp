// The node store, reference counting and escape decoding.
#include "support.h"

#include <gtest/gtest.h>

namespace {

struct NodeStore : ::testing::Test {
	void SetUp() override
	{
		do_lint = do_posix = 0;
		support::ensure_null_string();
	}
};

std::string decoded(const char *text)
{
	Node *n = make_str_node(text, strlen(text), DECODE_ESCAPES);
	std::string s(n->stptr, n->str_len);
	EXPECT_TRUE(n->flags & FL_PERM);
	n->flags &= ~FL_PERM;  // let the test release it
	unref(n);
	return s;
}

TEST_F(NodeStore, EscapeTable)
{
	struct {
		const char *in;
		std::string out;
	} cases[] = {
		{"a\\tb", "a\tb"},
		{"\\a\\b\\f\\n\\r\\v", "\a\b\f\n\r\v"},
		{"\\101", "A"},
		{"\\1012", "A2"},
		{"\\18", std::string("\001") + "8"},
		{"\\x41", "A"},
		{"\\x4142", "B"},
		{"\\q", "q"},
		{"\\\\\\\"\\/", "\\\"/"},
		{"end\\", "end\\"},
		{"\\777", std::string(1, static_cast<char>(0777 & 0xff))},
	};
	for (auto &c : cases)
		EXPECT_EQ(decoded(c.in), c.out) << c.in;
}

TEST_F(NodeStore, HexWithoutDigitsWarnsAndKeepsText)
{
	testing::internal::CaptureStderr();
	EXPECT_EQ(decoded("\\xg"), "xg");
	EXPECT_NE(testing::internal::GetCapturedStderr().find("no hex digits in \\x escape sequence"),
		std::string::npos);
}

TEST_F(NodeStore, PosixKeepsHexEscapeAsText)
{
	do_posix = 1;
	EXPECT_EQ(decoded("\\x41"), "x41");
	do_posix = 0;
}

TEST_F(NodeStore, ParseEscapeCursor)
{
	const char *text = "";
	const char *p = text;
	EXPECT_EQ(parse_escape(&p), -1);
	EXPECT_EQ(p, text);  // left on the terminator
	const char *nl = "\nx";
	p = nl;
	EXPECT_EQ(parse_escape(&p), -2);
	EXPECT_EQ(*p, 'x');
}

TEST_F(NodeStore, DupnodeAdoptsTemporaries)
{
	Node *t = tmp_string("abc", 3);
	Node *d = dupnode(t);
	EXPECT_EQ(d, t);
	EXPECT_FALSE(d->flags & FL_TEMP);
	EXPECT_TRUE(d->flags & FL_HEAP);
	unref(d);
}

TEST_F(NodeStore, SharedStringsAreCounted)
{
	Node *s = make_str_node("shared", 6, 0);
	Node *a = dupnode(s);
	Node *b = dupnode(s);
	EXPECT_EQ(a, s);
	EXPECT_EQ(b, s);
	EXPECT_EQ(s->str_refs, 3);
	unref(a);
	unref(b);
	EXPECT_EQ(s->str_refs, 1);
	EXPECT_TRUE(s->flags & FL_STRCUR);  // still live
	unref(s);
}

TEST_F(NodeStore, PermanentConstantsAreNeverFreed)
{
	Node *k = make_str_node("k", 1, DECODE_ESCAPES);
	Node *held[3];
	for (auto &h : held)
		h = dupnode(k);
	for (auto &h : held)
		unref(h);
	unref(k);
	unref(k);
	EXPECT_EQ(k->kind, NT_VALUE);
	EXPECT_STREQ(k->stptr, "k");
	EXPECT_EQ(k->str_refs, 4);  // shared by every holder, released by none
}

TEST_F(NodeStore, StickyMaximumNeverFrees)
{
	Node *s = make_str_node("x", 1, 0);
	s->str_refs = STR_REFS_MAX;
	unref(s);
	unref(dupnode(s));
	EXPECT_EQ(s->str_refs, STR_REFS_MAX);
	EXPECT_TRUE(s->flags & FL_STRCUR);
	s->str_refs = 1;
	unref(s);
}

TEST_F(NodeStore, DupnodeOfNullStringIsAPrivateCopy)
{
	Node *c = dupnode(Nnull_string);
	EXPECT_NE(c, Nnull_string);
	EXPECT_NE(c->stptr, Nnull_string->stptr);
	EXPECT_EQ(c->str_len, 0u);
	EXPECT_FALSE(c->flags & FL_PERM);
	EXPECT_TRUE(c->flags & FL_HEAP);
	unref(c);
}

TEST_F(NodeStore, NumbersAreCopiedNotShared)
{
	Node *n = mk_number(42, FL_HEAP | FL_NUMCUR | FL_NUMBER);
	EXPECT_TRUE(n->flags & FL_SCALAR);
	Node *d = dupnode(n);
	EXPECT_NE(d, n);
	EXPECT_EQ(d->numval, 42);
	unref(n);
	unref(d);
}

TEST_F(NodeStore, FreeListRefillsInBlocksOfHundred)
{
	// Drain the list, then count how many nodes one refill supplies.
	std::vector<Node *> taken;
	while (nextfree != nullptr)
		taken.push_back(getnode());
	Node *first = getnode();  // refills
	int supplied = 1;
	for (Node *p = nextfree; p != nullptr; p = p->free_next)
		supplied++;
	EXPECT_EQ(supplied, 100);
	freenode(first);
	for (Node *n : taken)
		freenode(n);
}

}  // namespace
