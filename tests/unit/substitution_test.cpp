// sub and gsub on hand-built argument lists: what happens to the target's
// value node, which the case files cannot see.  A call without a match
// touches nothing, an unshared target keeps its node and takes the new text
// in place, and a shared one gets a node of its own, leaving the other
// holder alone.
#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Node *cell(Node *item, Node *next = nullptr)
{
	return support::make_tree(NT_EXPRESSION_LIST, item, next);
}

// A constant regex node for the AWK pattern, as the parser makes one.
Node *regex(const char *pattern)
{
	Node *r = getnode();
	r->kind = NT_REGEX;
	r->flags = FL_HEAP;
	r->var_name = nullptr;
	r->rx_expr = make_str_node(pattern, strlen(pattern), 0);
	r->rx_text = nullptr;
	r->rx_compiled = make_regexp(pattern, strlen(pattern), 0, 1);
	r->rx_count = 1;
	r->rx_flags = RX_CONST;
	return r;
}

Node *text(const char *s) { return make_str_node(s, strlen(s), 0); }

// The argument list of sub(re, repl, target).
Node *sub_args(const char *pattern, const char *repl, Node *target)
{
	return cell(regex(pattern), cell(text(repl), cell(target)));
}

double call(BuiltinHandler h, Node *args)
{
	Node *r = h(args);
	double d = force_number(r);
	unref(r);
	return d;
}

std::string value_text(Node *v) { return std::string(v->stptr, v->str_len); }

struct Substitution : ::testing::Test {
	Node *x = nullptr;
	void SetUp() override
	{
		do_lint = do_posix = do_traditional = 0;
		IGNORECASE = 0;
		support::ensure_null_string();
		resetup();
		x = support::make_var(NT_VAR);
	}
};

TEST_F(Substitution, NoMatchLeavesTheTargetUntouched)
{
	x->value = text("abc");
	Node *before = x->value;
	char *before_text = before->stptr;
	EXPECT_EQ(call(do_gsub, sub_args("z", "y", x)), 0);
	EXPECT_EQ(x->value, before);
	EXPECT_EQ(x->value->stptr, before_text);
	EXPECT_EQ(x->value->str_refs, 1);
}

TEST_F(Substitution, AnUnsharedTargetChangesInPlace)
{
	x->value = text("banana");
	Node *before = x->value;
	EXPECT_EQ(call(do_gsub, sub_args("a", "o", x)), 3);
	EXPECT_EQ(x->value, before);
	EXPECT_EQ(value_text(x->value), "bonono");
	EXPECT_EQ(x->value->str_refs, 1);
	EXPECT_EQ(x->value->stptr[x->value->str_len], '\0');
}

TEST_F(Substitution, ASharedTargetGetsANodeOfItsOwn)
{
	Node *y = support::make_var(NT_VAR, text("aaa"));
	x->value = dupnode(y->value);  // x = y
	ASSERT_EQ(x->value, y->value);
	ASSERT_EQ(y->value->str_refs, 2);
	EXPECT_EQ(call(do_sub, sub_args("a", "b", x)), 1);
	EXPECT_NE(x->value, y->value);
	EXPECT_EQ(value_text(x->value), "baa");
	EXPECT_EQ(value_text(y->value), "aaa");
	EXPECT_EQ(y->value->str_refs, 1);
	EXPECT_EQ(x->value->str_refs, 1);
}

TEST_F(Substitution, ANumberTargetBecomesAStringOnly)
{
	x->value = mk_number(10, FL_HEAP | FL_NUMCUR | FL_NUMBER);
	EXPECT_EQ(call(do_sub, sub_args("1", "2", x)), 1);
	EXPECT_EQ(value_text(x->value), "20");
	EXPECT_TRUE(x->value->flags & FL_STRING);
	EXPECT_FALSE(x->value->flags & (FL_NUMBER | FL_NUMCUR | FL_MAYBE_NUM));
}

TEST_F(Substitution, AConstantTargetOnlyCounts)
{
	Node *constant = text("aXa");
	EXPECT_EQ(call(do_gsub, sub_args("a", "b", constant)), 2);
	EXPECT_EQ(value_text(constant), "aXa");
	EXPECT_EQ(constant->str_refs, 1);
}

TEST_F(Substitution, OutputThatOutgrowsTheTarget)
{
	struct {
		const char *target, *pattern, *repl, *result;
		double count;
	} cases[] = {
		{"abc", "", "--", "--a--b--c", 3},
		{"aaaa", "a", "&&&&&&&&", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 4},
		{"", "x*", "<&>", "<>", 1},
		{"ab", "b|$", "[&]", "a[b]", 1},
		{"xyz", "y", "\\\\&\\\\&", "x\\y\\yz", 1},
	};
	for (const auto &c : cases) {
		x->value = text(c.target);
		EXPECT_EQ(call(do_gsub, sub_args(c.pattern, c.repl, x)), c.count) << c.target;
		EXPECT_EQ(value_text(x->value), c.result) << c.target << " " << c.pattern;
	}
}

}  // namespace
