// node_ok, the invariant checker behind the debug-build asserts: it
// accepts what the constructors make and rejects each kind of damage.
#include "support.h"

#include <gtest/gtest.h>

namespace {

TEST(NodeOk, AcceptsMadeNodesAndRejectsDamage)
{
	support::ensure_null_string();
	Node *s = make_str_node("abc", 3, 0);
	Node *n = mk_number(2.5, FL_HEAP | FL_TEMP | FL_NUMCUR | FL_NUMBER);
	Node *v = support::make_var(NT_VAR);
	EXPECT_TRUE(node_ok(Nnull_string));
	EXPECT_TRUE(node_ok(s));
	EXPECT_TRUE(node_ok(n));
	EXPECT_TRUE(node_ok(v));
	EXPECT_TRUE(node_ok(force_string(n)));

	struct Damage {
		const char *what;
		void (*apply)(Node *);
	};
	const Damage cases[] = {
		{"unknown kind", [](Node *x) { x->kind = NT_CONVFMT + 1; }},
		{"unknown flag", [](Node *x) { x->flags |= 2 * FL_SCALAR; }},
		{"permanent temporary", [](Node *x) { x->flags |= FL_PERM | FL_TEMP; }},
		{"neither number nor string", [](Node *x) { x->flags &= ~(FL_STRCUR | FL_NUMCUR); }},
		{"owned string unterminated", [](Node *x) { x->stptr[x->str_len] = 'x'; }},
		{"owned string without holders", [](Node *x) { x->str_refs = 0; }},
		{"string without text", [](Node *x) { x->stptr = nullptr; }},
	};
	for (const Damage &d : cases) {
		Node copy = *s;
		char text[4] = "abc";
		copy.stptr = text;
		d.apply(&copy);
		EXPECT_FALSE(node_ok(&copy)) << d.what;
	}
	Node var = *v;
	var.value = nullptr;
	EXPECT_FALSE(node_ok(&var)) << "variable without a value";
	var.kind = NT_FS;
	EXPECT_FALSE(node_ok(&var)) << "special variable without a value";
	EXPECT_FALSE(node_ok(nullptr));

	unref(s);
	unref(n);
	freenode(v);
}

}  // namespace
