// The interpreter on hand-built trees: arithmetic, comparison and truth,
// assignment forms, control flow and its Flow codes, and the stack guard.
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Builds syntax trees by hand, without the parser, and runs them through tree_eval, eval_condition
// or interpret. Small builders make constants, variables, lists, loops and calls; number_value and
// string_value evaluate a tree and read its result, while side effects are checked directly on the
// variable nodes. The interpreter keeps state in globals (options, exit status, call stack,
// installed functions), so the fixture resets some of them before a test starts. Cases that end in
// a fatal message run as death tests, in a child process, which leaves the parent's trees and
// globals untouched.
Node *tree(int kind, Node *left = nullptr, Node *right = nullptr)
{
	return support::make_tree(kind, left, right);
}

// Constants carry no FL_TEMP, so number_value and string_value do not release them and one tree
// can be evaluated more than once.
Node *num(double x) { return mk_number(x, FL_HEAP | FL_NUMCUR | FL_NUMBER); }

Node *str(const char *s) { return make_str_node(s, strlen(s), DECODE_ESCAPES); }

// A variable starts out pointing at the shared Nnull_string, so a test can show that nothing was
// assigned by comparing pointers. The name is not looked up anywhere: two calls with the same name
// give two unrelated variables.
Node *var(const char *name)
{
	Node *v = getnode();
	v->kind = NT_VAR;
	v->flags = FL_HEAP;
	v->value = Nnull_string;
	v->var_name = name;
	return v;
}

// A chain of cells of the given list kind holding the items in order.
Node *chain(int kind, std::initializer_list<Node *> items)
{
	// tail points at the link to fill next, first head and then the right field of the newest
	// cell, which keeps the items in order without a special case for the first. An empty list
	// gives a null pointer.
	Node *head = nullptr, **tail = &head;
	for (Node *item : items) {
		*tail = tree(kind, item);
		tail = &(*tail)->right;
	}
	return head;
}

Node *block(std::initializer_list<Node *> stmts) { return chain(NT_STATEMENT_LIST, stmts); }

Node *loop_header(Node *init, Node *test, Node *step)
{
	// The holder node keeps only a pointer, so the header must outlive this call. The 64 slots are
	// used in rotation: the 65th loop built in the process overwrites the first, whose tree must
	// no longer be in use by then.
	static ForLoopHeader headers[64];
	static int used = 0;
	ForLoopHeader *h = &headers[used++ % 64];
	*h = {init, test, step};
	Node *holder = tree(NT_ILLEGAL);
	holder->loop_header = h;
	return holder;
}

Node *assign(Node *target, Node *value) { return tree(NT_ASSIGN, target, value); }

double number_value(Node *t)
{
	Node *v = tree_eval(t);
	// The number is read before the release below, since a temporary may be gone after unref.
	double d = force_number(v);
	if (v->flags & FL_TEMP)
		unref(v);
	return d;
}

std::string string_value(Node *t)
{
	Node *v = tree_eval(t);
	// The bytes are read straight from stptr, with no conversion, so the result must already hold
	// a current string value. Use this only on trees that yield text.
	EXPECT_TRUE(v->flags & FL_STRCUR);
	std::string s(v->stptr, v->str_len);
	if (v->flags & FL_TEMP)
		unref(v);
	return s;
}

struct Eval : ::testing::Test {
	// Tests change these globals and do not put them back: Comparisons leaves IGNORECASE at 1, for
	// example, and BreakOutsideALoop leaves do_traditional at 1.
	void SetUp() override
	{
		do_lint = do_posix = do_traditional = 0;
		exiting = exit_val = 0;
		IGNORECASE = 0;
		support::ensure_null_string();
	}
};

TEST_F(Eval, Arithmetic)
{
	// The power rows cover zero, negative, fractional and very large exponents; 3^2000 exceeds a
	// double and must give infinity. The remainder takes the sign of the left operand: 7 mod -3 is
	// 1 and -7 mod 3 is -1.
	struct {
		int kind;
		double l, r, want;
	} cases[] = {
		{NT_POWER, 2, 10, 1024},  {NT_POWER, 2, 0, 1},      {NT_POWER, 2, 1, 2},
		{NT_POWER, 2, -1, 0.5},   {NT_POWER, 3, 2000, HUGE_VAL},
		{NT_POWER, 1, 3000000, 1}, {NT_POWER, 4, 0.5, 2},
		{NT_MOD, 7, -3, 1},       {NT_MOD, -7, 3, -1},      {NT_MOD, 5.5, 2, 1.5},
		{NT_TIMES, 6, 7, 42},     {NT_DIVIDE, 1, 4, 0.25},  {NT_PLUS, 2, 3, 5},
		{NT_MINUS, 2, 3, -1},
	};
	for (auto &c : cases) {
		Node *t = tree(c.kind, num(c.l), num(c.r));
		EXPECT_EQ(number_value(t), c.want) << c.kind << " " << c.l << " " << c.r;
	}
	EXPECT_EQ(number_value(tree(NT_NEGATE, num(3))), -3);
}

TEST_F(Eval, DivisionByZeroIsFatal)
{
	struct {
		int kind;
		const char *message;
	} cases[] = {
		{NT_DIVIDE, "fatal: division by zero attempted\n"},
		{NT_MOD, "fatal: division by zero attempted in mod\n"},
		{NT_ASSIGN_DIVIDE, "fatal: division by zero attempted in /=\n"},
		{NT_ASSIGN_MOD, "fatal: division by zero attempted in %=\n"},
	};
	for (auto &c : cases) {
		// Assignment forms need a variable on the left, the others take a constant. The test
		// relies on the order of the node kinds: NT_DIVIDE and NT_MOD must come before NT_ASSIGN,
		// and the compound assignments after it.
		Node *left = c.kind >= NT_ASSIGN ? var("x") : num(1);
		Node *t = tree(c.kind, left, num(0));
		EXPECT_EXIT(number_value(t), testing::ExitedWithCode(2), c.message);
	}
}

TEST_F(Eval, IncrementsAndCompoundAssignment)
{
	Node *i = var("i");
	i->value = num(5);
	// The post forms return the old value and the pre forms the new one. From 5, i goes to 6, 7, 6
	// and 5, while the results are 5, 7, 7 and 5.
	EXPECT_EQ(number_value(tree(NT_POST_INCR, i)), 5);
	EXPECT_EQ(i->value->numval, 6);
	EXPECT_EQ(number_value(tree(NT_PRE_INCR, i)), 7);
	EXPECT_EQ(number_value(tree(NT_POST_DECR, i)), 7);
	EXPECT_EQ(number_value(tree(NT_PRE_DECR, i)), 5);
	EXPECT_TRUE(i->flags & FL_SCALAR);

	Node *x = var("x");
	x->value = num(4);
	// Each line starts from the value the one before left in x: 4^-1 = 0.25, +1 = 1.25, *4 = 5, %3
	// = 2, -3 = -1, /-4 = 0.25. Reordering them changes the expected numbers.
	EXPECT_EQ(number_value(tree(NT_ASSIGN_POWER, x, num(-1))), 0.25);
	EXPECT_EQ(number_value(tree(NT_ASSIGN_PLUS, x, num(1))), 1.25);
	EXPECT_EQ(number_value(tree(NT_ASSIGN_TIMES, x, num(4))), 5);
	EXPECT_EQ(number_value(tree(NT_ASSIGN_MOD, x, num(3))), 2);
	EXPECT_EQ(number_value(tree(NT_ASSIGN_MINUS, x, num(3))), -1);
	EXPECT_EQ(number_value(tree(NT_ASSIGN_DIVIDE, x, num(-4))), 0.25);
}

TEST_F(Eval, SelfAssignmentKeepsTheValue)
{
	Node *a = var("a");
	Node *s = make_str_node("text", 4, 0);
	a->value = s;
	// Old and new value are the same node here. Releasing the old one first could free it before
	// it is stored again, and taking an extra share would leave the count at 2.
	Node *r = tree_eval(assign(a, a));
	EXPECT_EQ(r, s);
	EXPECT_EQ(a->value, s);
	EXPECT_EQ(s->str_refs, 1);
}

TEST_F(Eval, ConcatenationSecuresEarlierOperands)
{
	// x = "a"; x (x = "b") gives "ab" and leaves x holding "b"
	Node *x = var("x");
	x->value = make_str_node("a", 1, 0);
	// The left operand's "a" is held only by x, and the assignment on the right drops it. The
	// concatenation must therefore secure the text before it evaluates the next operand.
	Node *t = tree(NT_CONCAT, x, assign(x, str("b")));
	EXPECT_EQ(string_value(t), "ab");
	EXPECT_EQ(string_value(x), "b");
	// a long chain is one concatenation
	Node *c = str("0");
	// The tree leans left, 39 concatenations deep, with 40 one-character operands; odd k appends
	// "1".
	for (int k = 1; k < 40; k++)
		c = tree(NT_CONCAT, c, str(k % 2 ? "1" : "0"));
	EXPECT_EQ(string_value(c), "0101010101010101010101010101010101010101");
}

TEST_F(Eval, Comparisons)
{
	struct {
		Node *l, *r;
		int kind, want;
	} cases[] = {
		{str("10"), str("9"), NT_LESS, 1},       // text comparison
		{num(10), num(9), NT_LESS, 0},           // numbers
		{Nnull_string, num(0), NT_EQUAL, 1},     // uninitialised counts as 0
		{Nnull_string, str(""), NT_EQUAL, 1},    // ... and as ""
		{Nnull_string, str("a"), NT_LESS, 1},
		{str("ab"), str("abc"), NT_LESS, 1},
		{str("abc"), str("ABC"), NT_NOT_EQUAL, 1},
		{num(2), num(2), NT_GREATER_EQUAL, 1},
		{num(2), num(3), NT_LESS_EQUAL, 1},
		{num(3), num(2), NT_GREATER, 1},
	};
	for (auto &c : cases) {
		Node *t = tree(c.kind, c.l, c.r);
		EXPECT_EQ(number_value(t), c.want);
		// The same tree is evaluated a second time, as a condition, since a comparison must give
		// the same answer as a value and as a test.
		EXPECT_EQ(eval_condition(t), c.want);
	}
	IGNORECASE = 1;
	EXPECT_EQ(eval_condition(tree(NT_EQUAL, str("ABC"), str("abc"))), 1);
	// With case folded, the first two characters are equal, so the shorter string sorts first.
	EXPECT_EQ(eval_condition(tree(NT_LESS, str("AB"), str("abc"))), 1);
	EXPECT_LT(cmp_nodes(str("ab"), str("abc")), 0);
}

TEST_F(Eval, Truth)
{
	// A string constant is true when it is not empty, even if it reads as zero; only the number 0
	// is false by value.
	EXPECT_EQ(eval_condition(str("0")), 1);
	EXPECT_EQ(eval_condition(num(0)), 0);
	EXPECT_EQ(eval_condition(Nnull_string), 0);
	EXPECT_EQ(eval_condition(str("")), 0);
	// A missing condition counts as true, as in a rule without a pattern.
	EXPECT_EQ(eval_condition(nullptr), 1);
	EXPECT_EQ(eval_condition(tree(NT_NOT, num(0))), 1);
	EXPECT_EQ(eval_condition(tree(NT_AND, num(1), num(0))), 0);
	// the right side of || is not evaluated when the left is true
	Node *n = var("n");
	EXPECT_EQ(eval_condition(tree(NT_OR, num(1), tree(NT_PRE_INCR, n))), 1);
	// Still the shared null string, so the increment on the right never ran.
	EXPECT_EQ(n->value, Nnull_string);
	Node *c = tree(NT_COND_EXPR, num(0), tree(NT_IF_BRANCHES, str("yes"), str("no")));
	EXPECT_EQ(string_value(c), "no");
}

TEST_F(Eval, RangePattern)
{
	Node *b = var("b"), *e = var("e");
	Node *range = getnode();
	range->kind = NT_RANGE;
	range->flags = FL_HEAP;
	range->left = tree(NT_RANGE_PAIR, b, e);
	// The node itself remembers between evaluations whether the range is open, so the steps below
	// depend on their order.
	range->range_active = 0;
	// Stands for one input record: sets whether the begin and end conditions hold, then evaluates
	// the same range node again.
	auto step = [&](int bv, int ev) {
		b->value = bv ? num(1) : Nnull_string;
		e->value = ev ? num(1) : Nnull_string;
		return eval_condition(range);
	};
	EXPECT_EQ(step(0, 0), 0);
	EXPECT_EQ(step(1, 1), 1);  // begins and ends on one record
	EXPECT_EQ(step(0, 0), 0);
	// This range opens here, stays open while neither condition holds, includes the record on
	// which the end condition is true, and is closed on the one after.
	EXPECT_EQ(step(1, 0), 1);
	EXPECT_EQ(step(0, 0), 1);
	EXPECT_EQ(step(0, 1), 1);
	EXPECT_EQ(step(0, 0), 0);
}

TEST_F(Eval, BreakEndsOnlyTheInnerLoopAndContinueRunsTheStep)
{
	// for (i = 0; i < 3; i++) for (j = 0; j < 3; j++) { if (j == 1) break; n++ }
	Node *i = var("i"), *j = var("j"), *n = var("n");
	// NT_FOR has the body on the left and the header on the right. The break comes at j == 1, so
	// n++ runs once per outer pass, three times in all; if break also ended the outer loop, n and
	// i would stop short of 3.
	Node *inner = tree(NT_FOR,
		block({tree(NT_IF, tree(NT_EQUAL, j, num(1)), tree(NT_IF_BRANCHES, tree(NT_BREAK))),
			tree(NT_POST_INCR, n)}),
		loop_header(assign(j, num(0)), tree(NT_LESS, j, num(3)), tree(NT_POST_INCR, j)));
	Node *outer = tree(NT_FOR, inner,
		loop_header(assign(i, num(0)), tree(NT_LESS, i, num(3)), tree(NT_POST_INCR, i)));
	EXPECT_EQ(interpret(outer), FLOW_NORMAL);
	EXPECT_EQ(n->value->numval, 3);
	EXPECT_EQ(i->value->numval, 3);

	// for (k = 0; k < 5; k++) { if (k == 2) continue; s += k }
	Node *k = var("k"), *s = var("s");
	// The step must still run after continue, or k would stay at 2 and the loop would never end.
	// The sum leaves out 2: 0 + 1 + 3 + 4 = 8.
	Node *loop = tree(NT_FOR,
		block({tree(NT_IF, tree(NT_EQUAL, k, num(2)), tree(NT_IF_BRANCHES, tree(NT_CONTINUE))),
			tree(NT_ASSIGN_PLUS, s, k)}),
		loop_header(assign(k, num(0)), tree(NT_LESS, k, num(5)), tree(NT_POST_INCR, k)));
	interpret(loop);
	EXPECT_EQ(s->value->numval, 8);
	EXPECT_EQ(k->value->numval, 5);

	// while (1) { if (++w > 4) break }  and  do w-- while (w > 0)
	Node *w = var("w");
	interpret(tree(NT_WHILE, num(1),
		tree(NT_IF, tree(NT_GREATER, tree(NT_PRE_INCR, w), num(4)), tree(NT_IF_BRANCHES, tree(NT_BREAK)))));
	EXPECT_EQ(w->value->numval, 5);
	// The body runs before the test, so the test sees the decremented w: it goes from 5 to 0,
	// where w > 0 fails.
	interpret(tree(NT_DO, tree(NT_GREATER, w, num(0)), tree(NT_POST_DECR, w)));
	EXPECT_EQ(w->value->numval, 0);
}

TEST_F(Eval, RuleListsEndOnNextAndExit)
{
	Node *a = var("a"), *b = var("b");
	auto rule = [](Node *pattern, Node *action) { return tree(NT_RULE, pattern, action); };
	Node *rules = chain(NT_RULE_LIST, {
		rule(nullptr, block({tree(NT_PRE_INCR, a), tree(NT_NEXT)})),
		rule(nullptr, tree(NT_PRE_INCR, b)),
	});
	// The rule list absorbs next: the remaining rules are skipped, but the caller sees a normal
	// end.
	EXPECT_EQ(interpret(rules), FLOW_NORMAL);
	EXPECT_EQ(a->value->numval, 1);
	EXPECT_EQ(b->value, Nnull_string);

	Node *stop = chain(NT_RULE_LIST, {
		rule(num(0), tree(NT_EXIT, num(9))),  // pattern false: not run
		rule(nullptr, tree(NT_EXIT, num(3.7))),
		rule(nullptr, tree(NT_PRE_INCR, b)),
	});
	// Unlike next, exit is passed on to the caller of the list. The status 3.7 is cut to 3, and
	// the 9 of the rule whose pattern is false is not used.
	EXPECT_EQ(interpret(stop), FLOW_EXIT);
	EXPECT_EQ(exiting, 1);
	EXPECT_EQ(exit_val, 3);
	EXPECT_EQ(b->value, Nnull_string);

	// a bare exit keeps the status chosen before
	EXPECT_EQ(interpret(rule(nullptr, tree(NT_EXIT))), FLOW_EXIT);
	EXPECT_EQ(exit_val, 3);
	// A single rule, run without a list around it, hands the nextfile code straight back.
	EXPECT_EQ(interpret(rule(nullptr, tree(NT_NEXTFILE))), FLOW_NEXTFILE);
}

TEST_F(Eval, BreakOutsideALoop)
{
	Node *b = var("b");
	Node *rules = chain(NT_RULE_LIST, {
		tree(NT_RULE, nullptr, tree(NT_BREAK)),
		tree(NT_RULE, nullptr, tree(NT_PRE_INCR, b)),
	});
	EXPECT_EXIT(interpret(rules), testing::ExitedWithCode(2),
		"fatal: use of `break' outside a loop is not allowed");
	do_posix = do_traditional = 1;
	EXPECT_EXIT(interpret(tree(NT_CONTINUE)), testing::ExitedWithCode(2),
		"fatal: use of `continue' outside a loop is not allowed");
	// Only the traditional mode without posix accepts break here; the list then skips its second
	// rule, so b stays unset.
	do_posix = 0;
	EXPECT_EQ(interpret(rules), FLOW_NORMAL);  // acts as next
	EXPECT_EQ(b->value, Nnull_string);
}

TEST_F(Eval, CountersAreReadAsNumbers)
{
	Node *nr = var("NR");
	nr->kind = NT_NR;
	// The node's value is refreshed from this global when it is read. The fixture does not reset
	// NR, so the test sets it back to 0 at its end.
	NR = 41;
	EXPECT_EQ(number_value(nr), 41);
	Node *held = nr->value;
	EXPECT_EQ(number_value(nr), 41);
	EXPECT_EQ(nr->value, held);  // an up-to-date value is kept
	NR = 42;
	EXPECT_EQ(number_value(nr), 42);
	NR = 0;
}

TEST_F(Eval, MessagesNameProgramLinesBeyondSixteenBits)
{
	// node() records the current sourceline in the tree. Setting it back to 0 before the run shows
	// that the message takes its line from the node; 70001 does not fit in 16 bits.
	sourceline = 70001;
	Node *t = node(num(1), NT_DIVIDE, num(0));  // as the parser makes it
	sourceline = 0;
	EXPECT_EXIT(interpret(t), testing::ExitedWithCode(2),
		"cmd. line:70001: fatal: division by zero attempted\n");
}

TEST_F(Eval, IllegalKindsAreFatal)
{
	// 34 is the numeric value of NT_RULE_LIST, so renumbering the node kinds means changing this
	// message.
	EXPECT_EXIT(tree_eval(tree(NT_RULE_LIST)), testing::ExitedWithCode(2),
		"fatal: illegal type \\(34\\) in tree_eval");
	Node *arr = var("arr");
	arr->kind = NT_ARRAY;
	EXPECT_EXIT(tree_eval(tree(NT_PLUS, arr, num(1))), testing::ExitedWithCode(2),
		"fatal: attempt to use array `arr' in a scalar context");
	EXPECT_EXIT(tree_eval(assign(arr, num(1))), testing::ExitedWithCode(2),
		"fatal: attempt to use array `arr' in a scalar context");
}

TEST_F(Eval, DeepNestingStopsWithAMessage)
{
	Node *shallow = num(1);
	// An even number of negations gives back the 1.
	for (int k = 0; k < 1000; k++)
		shallow = tree(NT_NEGATE, shallow);
	EXPECT_EQ(number_value(shallow), 1);
	Node *deep = num(1);
	// The loop builds the tree without recursion, so only its evaluation goes deep. The guard must
	// stop it with a message before the real stack runs out.
	for (int k = 0; k < 500000; k++)
		deep = tree(NT_NEGATE, deep);
	EXPECT_EXIT(number_value(deep), testing::ExitedWithCode(2), "fatal: expression nesting too deep");
}

// ---- user-function calls ----

Node *param(int index)
{
	Node *p = getnode();
	p->kind = NT_PARAM;
	p->flags = FL_HEAP;
	p->param_name = const_cast<char *>("p");
	p->right = nullptr;
	// A parameter is identified by its slot in the current call, not by its name. Separate nodes
	// with the same index mean the same parameter.
	p->param_index = index;
	return p;
}

// Installs function `name` with nparams parameter slots and the body.
void define(const char *name, int nparams, Node *body)
{
	// For the head node, the index field holds the number of parameters. Installed functions stay
	// for the rest of the process, so the tests give theirs distinct names starting with eval_.
	Node *head = param(nparams);
	head->param_name = strdup(name);
	install(strdup(name), tree(NT_FUNC, head, body));
}

// The name is kept as text and looked up only when the call is evaluated, so a body can call a
// function not yet installed, itself included.
Node *call(const char *name, std::initializer_list<Node *> args)
{
	Node *list = args.size() != 0 ? chain(NT_EXPRESSION_LIST, args) : nullptr;
	return tree(NT_FUNC_CALL, list, make_str_node(name, strlen(name), 0));
}

TEST_F(Eval, NextFromAFunctionInsideAnExpressionEndsTheRule)
{
	// function skip() { next }   { x = 1 + skip() } { y++ }
	define("eval_skip", 0, tree(NT_NEXT));
	Node *x = var("x"), *y = var("y");
	Node *rules = chain(NT_RULE_LIST, {
		tree(NT_RULE, nullptr, assign(x, tree(NT_PLUS, num(1), call("eval_skip", {})))),
		tree(NT_RULE, nullptr, tree(NT_POST_INCR, y)),
	});
	Node *before = ret_node;
	EXPECT_EQ(interpret(rules), FLOW_NORMAL);
	// The assignment was abandoned midway: x keeps its null value rather than getting a partial
	// sum. The call stack and ret_node must also be as they were before the call.
	EXPECT_EQ(x->value, Nnull_string);
	EXPECT_EQ(y->value, Nnull_string);
	EXPECT_EQ(stack_ptr, nullptr);
	EXPECT_EQ(ret_node, before);
	// as a statement of its own the call ends the rule the same way
	rules->left->right = call("eval_skip", {});
	EXPECT_EQ(interpret(rules), FLOW_NORMAL);
	EXPECT_EQ(y->value, Nnull_string);
	EXPECT_EQ(stack_ptr, nullptr);
}

TEST_F(Eval, ExitFromNestedCallsRestoresTheCaller)
{
	// function inner(a) { exit 4 }  function outer(a) { while (1) return a inner(a) }
	define("eval_inner", 1, tree(NT_EXIT, num(4)));
	// The exit has to unwind through a half-evaluated concatenation, a return, a loop and two
	// calls, releasing what each of them holds.
	define("eval_outer", 1, tree(NT_WHILE, num(1),
		tree(NT_RETURN, tree(NT_CONCAT, param(0), call("eval_inner", {param(0)})))));
	Node *x = var("x");
	x->value = make_str_node("held", 4, 0);
	Node *rule = tree(NT_RULE, nullptr, assign(x, call("eval_outer", {x})));
	EXPECT_EQ(interpret(rule), FLOW_EXIT);
	EXPECT_EQ(exit_val, 4);
	EXPECT_EQ(stack_ptr, nullptr);
	EXPECT_EQ(x->value->str_refs, 1);  // the argument's share was given back
}

TEST_F(Eval, ParametersScalarsByValueAndResults)
{
	// function set(a) { a = 5; return a }
	Node *a = param(0);
	define("eval_set", 1, block({assign(a, num(5)), tree(NT_RETURN, a)}));
	Node *x = var("x");
	x->value = num(1);
	EXPECT_EQ(number_value(call("eval_set", {x})), 5);
	// The function assigned 5 to its own parameter slot; the caller's variable keeps its 1.
	EXPECT_EQ(x->value->numval, 1);

	// function get() { return g }: the caller gets its own temporary
	Node *g = var("g");
	g->value = make_str_node("shared", 6, 0);
	define("eval_get", 0, tree(NT_RETURN, g));
	Node *r = tree_eval(call("eval_get", {}));
	EXPECT_TRUE(r->flags & FL_TEMP);
	// The result must not be g's own node: the caller releases temporaries, and would otherwise
	// release the value g still holds.
	EXPECT_NE(r, g->value);
	EXPECT_FALSE(g->value->flags & FL_TEMP);
	EXPECT_EQ(std::string(r->stptr, r->str_len), "shared");
	unref(r);
	EXPECT_EQ(g->value->str_refs, 1);
}

TEST_F(Eval, FactorialRecursion)
{
	// function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) }
	Node *n = param(0);
	// One body tree serves all ten nested calls, so n must be read from the slot of the running
	// call, and each caller's slot must be back in place when the inner call returns.
	define("eval_fact", 1, tree(NT_RETURN, tree(NT_COND_EXPR, tree(NT_LESS_EQUAL, n, num(1)),
		tree(NT_IF_BRANCHES, num(1),
			tree(NT_TIMES, n, call("eval_fact", {tree(NT_MINUS, n, num(1))}))))));
	EXPECT_EQ(number_value(call("eval_fact", {num(10)})), 3628800);
	EXPECT_EQ(stack_ptr, nullptr);
}

TEST_F(Eval, UndefinedFunctionIsFatal)
{
	EXPECT_EXIT(tree_eval(call("eval_nowhere", {})), testing::ExitedWithCode(2),
		"fatal: function `eval_nowhere' not defined");
}

} // namespace
