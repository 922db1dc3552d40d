/*
 * eval.cpp -- the tree-walking interpreter: statements and control
 * transfer, expressions and assignment targets, user-function calls, and
 * the hooks of the special variables with the number-format list.
 * Results follow the ownership rule stated at Node.
 */
#include "awk.h"

#include <array>
#include <cmath>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

Node **stack_ptr = nullptr;
Node *ret_node = nullptr;
int pending_flow = FLOW_NORMAL;

namespace {

constexpr unsigned TEMP_NUMBER = FL_HEAP | FL_TEMP | FL_NUMCUR | FL_NUMBER;
constexpr unsigned STORED_NUMBER = FL_HEAP | FL_NUMCUR | FL_NUMBER;

/* One owned value reference, released when the holder goes out of scope. */
struct Held {
	Node *n = nullptr;
	Held() = default;
	explicit Held(Node *v) : n(v) {}
	Held(const Held &) = delete;
	Held &operator=(const Held &) = delete;
	~Held()
	{
		if (n != nullptr)
			unref(n);
	}
	Node *release()
	{
		Node *v = n;
		n = nullptr;
		return v;
	}
};

/* ---- native stack guard ---- */

/*
 * User-function recursion and very long operator chains recurse on the
 * native stack.  A level of `return n ? 1 + d(n - 1) : 0` costs about 280
 * bytes in a release build (about 20000 levels in an 8 MiB stack; 100000
 * need a 32 MiB limit) and about 900 bytes with the sanitizers.  Rather
 * than overflow the stack, evaluation stops with a fatal error once the
 * stack used since the first evaluation nears the RLIMIT_STACK soft limit.
 * A quarter of the limit (argv and environment live there too) and 256 KiB
 * for the message writer stay in reserve; function calls stop 128 KiB
 * earlier than expressions so that recursion reports itself as such.
 */
/* Until the first depth test of the run the rooms are below any depth,
 * so that test takes the slow side, which sets them up; the usual test is
 * then one subtraction and one comparison. */
char *stack_top = nullptr;
ptrdiff_t expr_room = PTRDIFF_MIN, call_room = PTRDIFF_MIN;
extern ptrdiff_t expr_room_kept;

void stack_setup(void)
{
	stack_top = static_cast<char *>(__builtin_frame_address(0));
	size_t limit = size_t(1) << 30;
	rlimit rl;
	if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < limit)
		limit = rl.rlim_cur;
	size_t reserve = limit / 4 + (256 << 10);
	if (reserve > limit / 2)
		reserve = limit / 2;
	ptrdiff_t room = static_cast<ptrdiff_t>(limit - reserve);
	if (transfer_pending())
		expr_room_kept = room;
	else
		expr_room = room;
	call_room = room - (128 << 10);
}

/* Bytes of native stack used since stack_setup (before it: negative). */
inline ptrdiff_t stack_used(void)
{
	return static_cast<ptrdiff_t>(reinterpret_cast<uintptr_t>(stack_top)
		- reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
}

/* The slow side of a depth test that found stack_used() above *room:
 * the first one of the run sets the rooms up and tests again; any other
 * stands. */
__attribute__((noinline, cold)) bool past_room(const ptrdiff_t *room)
{
	if (stack_top != nullptr)
		return true;
	stack_setup();
	return stack_used() > *room;
}

/* ---- pending transfers ---- */

/* While a transfer is pending, expr_room is below any depth, so the depth
 * test that every evaluation makes anyway also stops evaluation, and the
 * usual path pays nothing for the transfer (a separate test of
 * pending_flow there cost 1.8% of the instructions of a run calling a
 * function for each record). */
ptrdiff_t expr_room_kept;

void begin_transfer(int flow)
{
	pending_flow = flow;
	expr_room_kept = expr_room;
	expr_room = PTRDIFF_MIN;
}

/* Past expr_room: the value an evaluation gives while a transfer is
 * pending, else the fatal error of a stack nearly used up.  Out of line so
 * that the test costs its callers no registers. */
__attribute__((noinline, cold)) Node *past_expr_room(void)
{
	if (transfer_pending())
		return Nnull_string;
	fatal("expression nesting too deep");
}

/* The Flow a statement ends with: the transfer waiting from a call inside
 * its expressions, taken, or else flow. */
inline int statement_flow(int flow)
{
	if (!transfer_pending())
		return flow;
	int f = pending_flow;
	pending_flow = FLOW_NORMAL;
	expr_room = expr_room_kept;
	return f;
}

/* ---- locations and small helpers ---- */

inline void set_location(Node *tree)
{
	if (kind_has(tree->kind, KT_LOCATION)) {
		sourceline = tree->src_line;
		source = tree->src_file;
	}
}

/* set_location for a node whose kind always has a location (loops, return). */
inline void set_known_location(Node *t)
{
	assert(kind_has(t->kind, KT_LOCATION));
	sourceline = t->src_line;
	source = t->src_file;
}

const char *param_text(int index)
{
	static char buf[32];
	snprintf(buf, sizeof buf, "parameter #%d", index + 1);
	return buf;
}

[[noreturn]] void array_as_scalar(const char *name)
{
	fatal("attempt to use array `%s' in a scalar context", name != nullptr ? name : "");
}

/* The slot node of a parameter in the running frame. */
inline Node *param_slot(Node *param)
{
	return stack_ptr[param->param_index];
}

/*
 * True when evaluating t can neither run user code nor replace or release
 * a value some other operand borrowed: constants, variables, parameters,
 * special variables (reading NR, FNR or NF keeps an up-to-date value node),
 * fields with a constant positive number (splitting further never touches
 * fields already split; field 0 may be rebuilt, which releases fields) and
 * elements with such subscripts.  An operand evaluated before a non-simple
 * one is secured with dupnode; before simple ones it stays borrowed, which
 * keeps `$1 == "x"` or `print $1 $2` free of allocation.
 */
/* The kinds below 64 that have the traits, as a bit mask: a test of one
 * is a shift, cheaper in the evaluator's fast paths than a table load. */
constexpr uint64_t low_kinds_with(unsigned traits)
{
	uint64_t m = 0;
	for (int k = 0; k < 64 && k <= NT_CONVFMT; k++)
		if (kind_info[k].traits & traits)
			m |= uint64_t(1) << k;
	return m;
}
constexpr uint64_t ARITHMETIC_KINDS = low_kinds_with(KT_ARITHMETIC);
constexpr uint64_t LEAF_KINDS = low_kinds_with(KT_LEAF);
constexpr bool high_kinds_are_special_leaves()
{
	for (int k = 64; k <= NT_CONVFMT; k++)
		if ((kind_info[k].traits & KT_ARITHMETIC) || ((kind_info[k].traits & KT_LEAF) && k < NT_NF))
			return false;
	for (int k = NT_NF; k <= NT_CONVFMT; k++)
		if (!(kind_info[k].traits & KT_LEAF))
			return false;
	return true;
}
static_assert(high_kinds_are_special_leaves(), "the kinds from 64 on are covered by the range test");

inline bool is_simple_leaf(Node *t)
{
	unsigned k = static_cast<unsigned>(t->kind);
	return k < 64 ? (LEAF_KINDS >> k & 1) != 0 : k >= NT_NF && k <= NT_CONVFMT;
}

/* The binary arithmetic kinds, computed by arithmetic_value. */
inline bool is_arithmetic(const Node *t)
{
	unsigned k = static_cast<unsigned>(t->kind);
	return k < 64 && (ARITHMETIC_KINDS >> k & 1) != 0;
}

/* Arithmetic on two leaves (i % 10) only reads them, so it is simple too;
 * deeper arithmetic is not looked into. */
bool is_simple_reference(Node *t)
{
	if (is_arithmetic(t))
		return is_simple_leaf(t->left) && is_simple_leaf(t->right);
	if (t->kind == NT_FIELD)
		return t->left->kind == NT_VALUE && (t->left->flags & FL_NUMCUR) && t->left->numval >= 1;
	if (t->kind == NT_SUBSCRIPT) {
		Node *s = t->right;
		if (s->kind != NT_EXPRESSION_LIST)
			return is_simple_leaf(s);
		for (; s != nullptr; s = s->right)
			if (!is_simple_leaf(s->left))
				return false;
		return true;
	}
	return false;
}

inline bool is_simple(Node *t)
{
	return t == nullptr || is_simple_leaf(t) || is_simple_reference(t);
}

double arithmetic_value(Node *tree);

/* tree_eval, with a parameter holding a scalar also read in line (the
 * operands of the function bodies' arithmetic and comparisons). */
inline Node *operand_value(Node *t)
{
	if (t != nullptr && t->kind == NT_PARAM) {
		Node *slot = param_slot(t);
		if (slot != nullptr && slot->kind == NT_VAR)
			return slot->value;
	}
	return tree_eval(t);
}

/* The value of a constant, a variable or a parameter holding a scalar,
 * read without evaluating anything; null for any other tree. */
inline Node *leaf_value(Node *t)
{
	if (t->kind == NT_VALUE)
		return t;
	if (t->kind == NT_VAR)
		return t->value;
	if (t->kind == NT_PARAM) {
		Node *slot = param_slot(t);
		if (slot != nullptr && slot->kind == NT_VAR)
			return slot->value;
	}
	return nullptr;
}

/* The number held by a constant, variable or scalar parameter that is a
 * number already (not input text still to be tested), or NF once the
 * record is split, in *d; the node that holds it, or null for any other
 * tree. */
inline const Node *leaf_number(Node *t, double *d)
{
	constexpr unsigned mask = FL_NUMBER | FL_NUMCUR | FL_MAYBE_NUM;
	if (Node *v = leaf_value(t)) {
		if ((v->flags & mask) != (FL_NUMBER | FL_NUMCUR))
			return nullptr;
		*d = v->numval;
		return v;
	}
	if (t->kind != NT_NF || NF == -1)
		return nullptr;
	*d = static_cast<double>(NF);
	return t;
}

/* The numeric value of an expression.  Arithmetic is computed as doubles
 * all the way down, so an operand chain like i * i % 100 makes no
 * intermediate nodes (with store_number's in-place update, 28% fewer
 * instructions in a numeric loop). */
double number_of(Node *t)
{
	Node *v;
	if (t == nullptr)
		v = Nnull_string;
	else if (t->kind == NT_VALUE)
		v = t;
	else if (t->kind == NT_VAR)
		v = t->value;
	else if (is_arithmetic(t))
		return arithmetic_value(t);
	else
		v = operand_value(t);
	double d = force_number(v);
	free_temp(v);
	return d;
}

/* ---- arithmetic ---- */

/* unref, with a node that holds no text freed in line: the numbers that
 * calls pass and return (a call less per argument and result). */
inline void release_value(Node *v)
{
	unsigned f = v->flags;
	if (!(f & (FL_PERM | FL_STRCUR)) && (f & (FL_HEAP | FL_TEMP)))
		freenode(v);
	else
		unref(v);
}

/* The number a user-function call gives, as an operand of arithmetic
 * (fib(n - 1) + fib(n - 2)): without r_tree_eval's dispatch. */
__attribute__((noinline)) double call_number(Node *t)
{
	if (stack_used() > expr_room && past_room(&expr_room)) {
		past_expr_room();
		return 0;
	}
	Node *v = func_call(t->right, t->left);
	double d = force_number(v);
	if (v->flags & FL_TEMP)
		release_value(v);
	return d;
}

/* arithmetic_value, with a sum, difference or product of two numbers
 * held by leaves (n - 1, i * i) computed in line: it reads nothing that
 * could fail or recurse (3% of fib's instructions, 2% of the loop's). */
inline double arith_number(Node *t)
{
	int k = t->kind;
	if (k == NT_PLUS || k == NT_MINUS || k == NT_TIMES) {
		Node *l = leaf_value(t->left);
		Node *r = l != nullptr ? leaf_value(t->right) : nullptr;
		if (r != nullptr && (l->flags & r->flags & FL_NUMCUR)) {
			double a = l->numval, b = r->numval;
			return k == NT_PLUS ? a + b : k == NT_MINUS ? a - b : a * b;
		}
	}
	return arithmetic_value(t);
}

/* number_of for an operand, with a constant, variable or scalar parameter
 * that already has its number read in line (none is ever a temporary). */
__attribute__((always_inline)) inline double operand_number(Node *t)
{
	Node *v = nullptr;
	if (t->kind == NT_VALUE) {
		v = t;
	} else if (t->kind == NT_VAR) {
		v = t->value;
	} else if (t->kind == NT_PARAM) {
		Node *slot = param_slot(t);
		if (slot != nullptr && slot->kind == NT_VAR)
			v = slot->value;
	}
	if (v != nullptr && (v->flags & FL_NUMCUR))
		return v->numval;
	if (is_arithmetic(t))
		return arith_number(t);
	if (t->kind == NT_FUNC_CALL)
		return call_number(t);
	return number_of(t);
}

/* Integer exponents from 0 to 2147483647 multiply, which keeps integer
 * bases exact; beyond 1024 squaring keeps huge exponents from taking
 * seconds (their results over- or underflow anyway). */
double calc_power(double base, double exp)
{
	if (exp >= 0 && exp <= 2147483647.0 && exp == std::floor(exp)) {
		long n = static_cast<long>(exp);
		if (n == 0)
			return 1;
		if (n <= 1024) {
			double r = base;
			for (long i = 1; i < n; i++)
				r *= base;
			return r;
		}
		double r = 1, b = base;
		for (; n > 0; n >>= 1) {
			if (n & 1)
				r *= b;
			b *= b;
		}
		return r;
	}
	return std::pow(base, exp);
}

/* The remainder takes the sign of the dividend: 7 % -3 is 1, -7 % 3 is -1. */
double calc_mod(double l, double r)
{
	/* trunc(q) by a conversion to long and back, with q's sign (-0 for
	 * q in (-1, 0]), where q fits; trunc itself took 16 instructions. */
	double q = l / r;
	double t = q > -9.2e18 && q < 9.2e18 ? std::copysign(static_cast<double>(static_cast<long>(q)), q)
					  : std::trunc(q);
	return l - t * r;
}

/* The binary arithmetic kinds: each operand is taken as a number and
 * released before the next is evaluated. */
__attribute__((noinline)) double arithmetic_value(Node *tree)
{
	if (stack_used() > expr_room && past_room(&expr_room)) {
		past_expr_room();
		return 0;
	}
	double l = operand_number(tree->left);
	double r = operand_number(tree->right);
	double x;
	switch (tree->kind) {
	case NT_TIMES:
		x = l * r;
		break;
	case NT_DIVIDE:
		if (r == 0 && !transfer_pending())
			fatal("division by zero attempted");
		x = l / r;
		break;
	case NT_MOD:
		if (r == 0 && !transfer_pending())
			fatal("division by zero attempted in mod");
		x = calc_mod(l, r);
		break;
	case NT_PLUS:
		x = l + r;
		break;
	case NT_MINUS:
		x = l - r;
		break;
	default:
		x = calc_power(l, r);
		break;
	}
	return x;
}

/* mk_number in line, for the numbers arithmetic makes for calls (their
 * arguments and results): 2% of fib's instructions went to the call. */
inline Node *new_number(double x, unsigned flags)
{
	Node *r = getnode();
	set_number(r, x, flags);
	assert(node_ok(r));
	return r;
}

Node *arithmetic(Node *tree)
{
	return new_number(arithmetic_value(tree), TEMP_NUMBER);
}

/* ---- special variables as targets ---- */

/* The hook of each special-variable kind, in NT_NF..NT_CONVFMT order. */
constexpr AssignHook special_hooks[] = {
	set_NF, set_NR, set_FNR, set_FS, set_RS, set_FIELDWIDTHS,
	set_IGNORECASE, set_OFS, set_ORS, set_OFMT, set_CONVFMT,
};
static_assert(sizeof special_hooks / sizeof special_hooks[0] == NT_CONVFMT - NT_NF + 1,
	"one hook per special-variable kind");

/* Give a counter variable a number node holding the counter.  The node it
 * holds is kept when it already is that plain number, so that reading NR
 * in every record costs nothing and a value read earlier in the same
 * expression stays valid. */
void refresh_counter(Node *var, long count)
{
	Node *v = var->value;
	if ((v->flags & (FL_NUMBER | FL_NUMCUR | FL_STRING | FL_MAYBE_NUM | FL_PERM))
			== (FL_NUMBER | FL_NUMCUR)
		&& v->numval == static_cast<double>(count))
		return;
	var->value = mk_number(static_cast<double>(count), STORED_NUMBER);
	unref(v);
}

/* ---- fields and elements ---- */

/* The value of NF, read often in loop conditions; out of line to keep
 * r_tree_eval's frame small. */
__attribute__((noinline)) Node *nf_value(Node *nf)
{
	if (NF == -1)
		get_field(WHOLE_RECORD, nullptr);
	refresh_counter(nf, NF);
	return nf->value;
}

long field_number(Node *expr)
{
	double d = number_of(expr);
	if (d != d)
		d = 0;
	long n = clamp_long(d, LONG_MIN / 2, WHOLE_RECORD - 1);
	if (n < 0 && transfer_pending())
		return 0;
	if (n < 0)
		fatal("attempt to access field %d", static_cast<int>(clamp_long(d, INT_MIN, INT_MAX)));
	return n;
}

Node **field_slot(long n, AssignHook *hook)
{
	if (n == 0 && field0_valid) {
		if (hook != nullptr)
			*hook = reset_record;
		return &fields_arr[0];
	}
	return get_field(n, hook);
}

/* The slot of a field reference. */
__attribute__((noinline)) Node **field_ref(Node *tree, AssignHook *hook)
{
	/* $i with i a number: field_number's checks and conversions cannot
	 * fail or change it (a loop over the fields spent a tenth of its
	 * instructions on them) */
	double d;
	if (leaf_number(tree->left, &d) != nullptr && d >= 0 && d < static_cast<double>(WHOLE_RECORD)) {
		long n = static_cast<long>(d);
		/* reading a field of a record split to the end: get_field would
		 * only index the slots */
		if (hook == nullptr && n >= 1 && n <= NF)
			return &fields_arr[n];
		return field_slot(n, hook);
	}
	return field_slot(field_number(tree->left), hook);
}

/* The array an element reference works on: a parameter is replaced by its
 * slot; a variable that is still untyped is readied to become an array.  A
 * value it holds without being a scalar (a field passed as an argument, a
 * command-line value) is handed to the caller in *dropped, to be released
 * after the lookup: the subscript may still be that very value. */
Node *subscript_array(Node *a, Node **dropped)
{
	if (a->kind == NT_PARAM) {
		Node *slot = param_slot(a);
		if (slot->flags & FL_SCALAR)
			fatal("attempt to use scalar parameter %d as an array", a->param_index + 1);
		a = slot;
	}
	if (a->kind == NT_ARRAY)
		return a;
	if (a->kind != NT_VAR || (a->flags & FL_SCALAR))
		fatal("attempt to use scalar as array");
	if (a->value != Nnull_string) {
		*dropped = a->value;
		a->value = Nnull_string;
	}
	return a;
}

/* The value slot of an element reference, the element made if missing.
 * Out of line, as is field_ref, to keep r_tree_eval's frame small. */
__attribute__((noinline)) Node **subscript_slot(Node *tree)
{
	/* a field, the usual subscript of counting, read without r_tree_eval;
	 * assoc_lookup takes its text */
	Node *s = tree->right;
	Node *subs = s->kind == NT_FIELD ? *field_ref(s, nullptr) : concat_exp(s);
	if (transfer_pending()) {
		/* No element is made; the caller tests the transfer before storing. */
		free_temp(subs);
		static Node *sink;
		sink = Nnull_string;
		return &sink;
	}
	Node *a = tree->left;
	if (a->kind == NT_ARRAY)  /* subscript_array's answer for an array */
		return assoc_lookup(a, subs);
	Node *dropped = nullptr;
	Node **slot = assoc_lookup(subscript_array(a, &dropped), subs);
	unref(dropped);
	return slot;
}

/* A variable that has been assigned can no longer become an array. */
void mark_scalar(Node *target)
{
	if (target->kind == NT_PARAM)
		target = param_slot(target);
	if (target->kind == NT_VAR)
		target->flags |= FL_SCALAR;
}

/*
 * The target of a compound assignment, with its subscript or field number
 * evaluated once.  The slot itself is looked up again after the right side
 * ran, since that may have moved field or element storage.
 */
struct Target {
	Node *tree = nullptr;
	Node *array = nullptr;
	Node *subs = nullptr;   /* owned subscript, never FL_TEMP */
	long field = 0;
	Target() = default;
	Target(const Target &) = delete;
	Target &operator=(const Target &) = delete;
	~Target()
	{
		if (subs != nullptr)
			unref(subs);
	}
};

void target_prepare(Node *t, Target *tg)
{
	tg->tree = t;
	if (t->kind == NT_SUBSCRIPT) {
		Node *s = concat_exp(t->right);
		if (transfer_pending()) {
			free_temp(s);
			return;
		}
		if (!(s->flags & FL_TEMP))
			force_string(s);
		tg->subs = dupnode(s);
		Node *dropped = nullptr;
		tg->array = subscript_array(t->left, &dropped);
		unref(dropped);
	} else if (t->kind == NT_FIELD) {
		tg->field = field_number(t->left);
	}
}

Node **target_slot(Target *tg, AssignHook *hook)
{
	if (tg->tree->kind == NT_SUBSCRIPT)
		return assoc_lookup(tg->array, tg->subs);
	if (tg->tree->kind == NT_FIELD)
		return field_slot(tg->field, hook);
	return get_lhs(tg->tree, hook);
}

/* store_number's slow path: a new node takes the old one's place. */
__attribute__((noinline)) Node *replace_by_number(Node **lhs, double x)
{
	Node *old = *lhs;
	Node *n = mk_number(x, STORED_NUMBER);
	*lhs = n;
	unref(old);
	return n;
}

/* Replace the value in a slot by a new stored number.  A plain number
 * node that the slot alone holds (no text, so no other holder can share
 * it) is rewritten in place: s += x and i++ then allocate nothing. */
inline Node *store_number(Node **lhs, double x)
{
	Node *old = *lhs;
	if (old->kind == NT_VALUE
		&& (old->flags & (FL_HEAP | FL_TEMP | FL_PERM | FL_STRING | FL_STRCUR | FL_MAYBE_NUM))
			== FL_HEAP) {
		set_number(old, x, STORED_NUMBER);
		return old;
	}
	return replace_by_number(lhs, x);
}

/* ---- assignment ---- */

/*
 * `v = v x y ...` for a plain variable whose string no one else holds:
 * the other operands are appended to v's own buffer, so building a string
 * piece by piece costs the length of the pieces, not of v each time.  The
 * buffer grows geometrically (its usable size is asked of the allocator).
 * Returns null, having evaluated nothing, when the shortcut does not apply:
 * v shared, permanent or not a current string, or an operand that could
 * assign or run user code.
 */
Node *append_in_place(Node *target, Node *chain)
{
	Node *v = target->value;
	if ((v->flags & (FL_HEAP | FL_STRCUR | FL_PERM | FL_TEMP)) != (FL_HEAP | FL_STRCUR)
	    || v->kind != NT_VALUE || v->str_refs != 1 || (v->str_fmt != -1 && v->str_fmt != CONVFMTidx))
		return nullptr;
	int n = 0;
	Node *t = chain;
	for (; t->kind == NT_CONCAT; t = t->left) {
		if (!is_simple(t->right))
			return nullptr;
		n++;
	}
	if (t != target)
		return nullptr;

	/* An integral number is appended as its digits, made here: the text
	 * is the one its string form would have, and the number never gets a
	 * string of its own that the next i++ would throw away (a quarter fewer
	 * instructions for s = s i ","). */
	struct Piece {
		Node *node;
		const char *text;   /* null: the text of v */
		size_t len;
		char digits[LONG_DIGITS];
	};
	constexpr int LOCAL = 8;
	Piece pieces_local[LOCAL];
	std::vector<Piece> pieces_more;
	Piece *pieces = pieces_local;
	if (n > LOCAL) {
		pieces_more.resize(static_cast<size_t>(n));
		pieces = pieces_more.data();
	}
	size_t old_len = v->str_len;
	size_t total = old_len;
	int i = n;
	for (t = chain; t->kind == NT_CONCAT; t = t->left) {
		Node *p = tree_eval(t->right);
		Piece &pc = pieces[--i];
		pc.node = p;
		double d = p->numval;
		if ((p->flags & (FL_NUMCUR | FL_STRCUR)) == FL_NUMCUR && d >= -9223372036854775808.0
		    && d < 9223372036854775808.0 && static_cast<double>(static_cast<long>(d)) == d) {
			pc.text = long_digits(static_cast<long>(d), pc.digits + LONG_DIGITS);
			pc.len = static_cast<size_t>(pc.digits + LONG_DIGITS - pc.text);
		} else {
			force_string(p);
			/* v itself may be a piece (v = v v): its text is the first old_len bytes */
			pc.text = p == v ? nullptr : p->stptr;
			pc.len = p->str_len;
		}
		total += pc.len;
	}
	char *buf = v->stptr;
	if (malloc_usable_size(buf) < total + 1) {
		size_t want = total + 1 > 2 * old_len ? total + 1 : 2 * old_len;
		buf = static_cast<char *>(xrealloc(buf, want, "append_in_place", "str"));
		v->stptr = buf;
	}
	char *out = buf + old_len;
	for (i = 0; i < n; i++) {
		const Piece &pc = pieces[i];
		memcpy(out, pc.text != nullptr ? pc.text : buf, pc.len);
		out += pc.len;
		free_temp(pc.node);
	}
	*out = '\0';
	v->str_len = total;
	v->str_fmt = -1;
	v->flags = FL_HEAP | FL_STRING | FL_STRCUR | FL_SCALAR;
	target->flags |= FL_SCALAR;
	return v;
}

__attribute__((noinline)) Node *assign(Node *tree, int iscond)
{
	if (iscond && do_lint)
		warning("assignment used in conditional context");
	Node *target = tree->left;
	if (target->kind == NT_VAR && tree->right->kind == NT_CONCAT) {
		Node *appended = append_in_place(target, tree->right);
		if (appended != nullptr)
			return appended;
	}
	Node *val = tree_eval(tree->right);
	if (transfer_pending()) {
		free_temp(val);
		return Nnull_string;
	}
	if (target->kind == NT_VAR) {
		Node **lhs = &target->value;
		if (*lhs != val) {
			Node *old = *lhs;
			*lhs = dupnode(val);
			unref(old);
		} else if (val->flags & FL_TEMP) {
			unref(val);
		}
		target->flags |= FL_SCALAR;
		return *lhs;
	}
	/* Resolving the target may evaluate a subscript or field number, or
	 * rebuild $0 (releasing fields): secure the value first. */
	Held held(dupnode(val));
	AssignHook hook = nullptr;
	Node **lhs = r_get_lhs(target, &hook);
	if (transfer_pending())
		return Nnull_string;
	Node *v = held.release();
	Node *old = *lhs;
	*lhs = v;
	unref(old);
	mark_scalar(target);
	if (hook != nullptr)
		hook();
	return v;
}

/* The result of a compound assignment of kind to lval with rval. */
inline double compound_value(int kind, double lval, double rval)
{
	switch (kind) {
	case NT_ASSIGN_PLUS:
		return lval + rval;
	case NT_ASSIGN_MINUS:
		return lval - rval;
	case NT_ASSIGN_TIMES:
		return lval * rval;
	case NT_ASSIGN_DIVIDE:
		if (rval == 0)
			fatal("division by zero attempted in /=");
		return lval / rval;
	case NT_ASSIGN_MOD:
		if (rval == 0)
			fatal("division by zero attempted in %%=");
		return calc_mod(lval, rval);
	case NT_ASSIGN_POWER:
		return calc_power(lval, rval);
	default:
		cant_happen();
	}
}

/* ++ and --; a statement of its own (discard) needs no value, so the
 * old value of x++ is made a node only when it is used. */
__attribute__((noinline)) Node *incr_decr(Node *tree, bool discard)
{
	Node *target = tree->left;
	int kind = tree->kind;
	AssignHook hook = nullptr;
	Node **lhs = get_lhs(target, &hook);
	if (transfer_pending())
		return Nnull_string;
	double lval = force_number(*lhs);
	bool up = kind == NT_PRE_INCR || kind == NT_POST_INCR;
	Node *stored = store_number(lhs, up ? lval + 1 : lval - 1);
	mark_scalar(target);
	if (hook != nullptr)
		hook();
	if (discard || kind == NT_PRE_INCR || kind == NT_PRE_DECR)
		return stored;
	return mk_number(lval, TEMP_NUMBER);
}

/* A compound assignment to a plain variable needs no Target: its slot is
 * the variable itself, looked up again in case the right side made it an
 * array. */
inline Node *var_op_assign(Node *tree)
{
	Node *target = tree->left;
	double lval = force_number(target->value);
	double rval = operand_number(tree->right);
	if (transfer_pending())
		return Nnull_string;
	double x = compound_value(tree->kind, lval, rval);
	AssignHook hook = nullptr;
	Node *stored = store_number(get_lhs(target, &hook), x);
	target->flags |= FL_SCALAR;
	return stored;
}

__attribute__((noinline)) Node *op_assign(Node *tree)
{
	Node *target = tree->left;
	int kind = tree->kind;
	AssignHook hook = nullptr;

	if (kind >= NT_PRE_INCR && kind <= NT_POST_DECR)
		return incr_decr(tree, false);

	if (target->kind == NT_VAR)
		return var_op_assign(tree);

	/* The target's subscript or field number is evaluated once (in
	 * a[i++] += 1, i grows by one); lval is read before the right side. */
	Target tg;
	target_prepare(target, &tg);
	if (transfer_pending())
		return Nnull_string;
	double lval = force_number(*target_slot(&tg, &hook));
	double rval = number_of(tree->right);
	if (transfer_pending())
		return Nnull_string;
	double x = compound_value(kind, lval, rval);
	hook = nullptr;
	Node *stored = store_number(target_slot(&tg, &hook), x);
	mark_scalar(target);
	if (hook != nullptr)
		hook();
	return stored;
}

/* ---- concatenation ---- */

/* The operands of one concatenation chain and the values taken so far;
 * owned values are released when the chain is done or abandoned. */
struct ConcatParts {
	static constexpr int LOCAL = 16;
	Node *local_ops[LOCAL];
	Node *local_vals[LOCAL];
	std::vector<Node *> more;
	Node **ops;
	Node **vals;
	int count = 0;
	int taken = 0;
	ConcatParts(const ConcatParts &) = delete;
	ConcatParts &operator=(const ConcatParts &) = delete;
	explicit ConcatParts(int n)
	{
		count = n;
		if (n <= LOCAL) {
			ops = local_ops;
			vals = local_vals;
		} else {
			more.resize(2 * static_cast<size_t>(n));
			ops = more.data();
			vals = more.data() + n;
		}
	}
	~ConcatParts()
	{
		for (int i = 0; i < taken; i++)
			if (vals[i] != nullptr)
				unref(vals[i]);
	}
};

/*
 * A chain of concatenations nested through their left operands is one
 * concatenation of all its operands, with one allocation for the result.
 * Each operand's string is taken before the next is evaluated; when a later
 * operand could assign or run user code, the earlier ones are secured by a
 * reference (vals[i] non-null means owned).
 */
__attribute__((noinline)) Node *concat_chain(Node *tree)
{
	int n = 1;
	for (Node *t = tree; t->kind == NT_CONCAT; t = t->left)
		n++;
	ConcatParts parts(n);
	Node **ops = parts.ops;
	{
		int i = n - 1;
		Node *t = tree;
		for (; t->kind == NT_CONCAT; t = t->left)
			ops[i--] = t->right;
		ops[0] = t;
	}
	int last_unsafe = 0;
	for (int i = n - 1; i > 0; i--)
		if (!is_simple(ops[i])) {
			last_unsafe = i;
			break;
		}

	Node *borrowed_local[ConcatParts::LOCAL];
	std::vector<Node *> borrowed_more;
	Node **borrowed = borrowed_local;
	if (n > ConcatParts::LOCAL) {
		borrowed_more.resize(static_cast<size_t>(n));
		borrowed = borrowed_more.data();
	}
	size_t total = 0;
	for (int i = 0; i < n; i++) {
		Node *v = tree_eval(ops[i]);
		force_string(v);
		if (v->flags & FL_TEMP) {
			parts.vals[i] = v;
		} else if (i < last_unsafe) {
			v = dupnode(v);
			parts.vals[i] = v;
		} else {
			parts.vals[i] = nullptr;
		}
		borrowed[i] = v;
		parts.taken = i + 1;
		total += v->str_len;
	}
	char *buf = static_cast<char *>(xmalloc(total + 2, "concat_chain", "str"));
	char *p = buf;
	for (int i = 0; i < n; i++) {
		memcpy(p, borrowed[i]->stptr, borrowed[i]->str_len);
		p += borrowed[i]->str_len;
	}
	buf[total] = buf[total + 1] = '\0';
	Node *r = make_str_node(buf, total, ADOPT_BUFFER);
	r->flags |= FL_TEMP;
	return r;
}

/* ---- comparisons and matching ---- */

/* cmp_nodes for two distinct values that are numbers already (neither
 * is input text still to be tested); -2 for any other pair. */
inline int cmp_plain_numbers(const Node *l, const Node *r)
{
	constexpr unsigned mask = FL_NUMBER | FL_NUMCUR | FL_MAYBE_NUM;
	if (l == r || (l->flags & mask) != (FL_NUMBER | FL_NUMCUR) || (r->flags & mask) != (FL_NUMBER | FL_NUMCUR))
		return -2;
	if (l->numval == r->numval)
		return 0;
	return l->numval < r->numval ? -1 : 1;  /* a NaN compares as greater */
}

/* The truth of comparison kind for the cmp_nodes result d. */
inline int comparison_truth(int kind, int d)
{
	switch (kind) {
	case NT_EQUAL:
		return d == 0;
	case NT_NOT_EQUAL:
		return d != 0;
	case NT_LESS:
		return d < 0;
	case NT_GREATER:
		return d > 0;
	case NT_LESS_EQUAL:
		return d <= 0;
	default:
		return d >= 0;
	}
}

/* The usual loop condition, i < n, n < 2 or i <= NF, compares two numbers
 * held by leaves: decided without compare_truth's frame (a fifth of the
 * instructions of a numeric loop went to the test, and a fifth of a loop
 * over the fields to i <= NF).  -1 when tree is another comparison. */
__attribute__((always_inline)) inline int leaf_comparison(Node *tree)
{
	double a, b;
	const Node *l = leaf_number(tree->left, &a);
	const Node *r = l != nullptr ? leaf_number(tree->right, &b) : nullptr;
	if (r == nullptr)
		return -1;
	/* comparison_truth of cmp_nodes' order: a value is equal to itself even
	 * when it is NaN, which otherwise compares as greater */
	bool same = l == r;
	switch (tree->kind) {
	case NT_EQUAL:
		return same || a == b;
	case NT_NOT_EQUAL:
		return !same && a != b;
	case NT_LESS:
		return a < b;
	case NT_GREATER:
		return !same && !(a <= b);
	case NT_LESS_EQUAL:
		return same || a <= b;
	default:
		return same || !(a < b);
	}
}

/* eval_condition for the test of a loop or of c ? a : b, with the usual
 * comparison decided without eval_condition's frame. */
__attribute__((noinline)) int test_truth(Node *tree)
{
	if (tree->kind >= NT_EQUAL && tree->kind <= NT_GREATER_EQUAL) {
		int t = leaf_comparison(tree);
		if (t >= 0)
			return t;
	}
	return eval_condition(tree);
}

__attribute__((noinline)) int compare_truth(Node *tree)
{
	Node *l = operand_value(tree->left);
	Held own;
	if (l->flags & FL_TEMP)
		own.n = l;
	else if (!is_simple(tree->right))
		own.n = l = dupnode(l);
	Node *r = operand_value(tree->right);
	int d = cmp_plain_numbers(l, r);
	if (d == -2)
		d = cmp_nodes(l, r);
	free_temp(r);
	return comparison_truth(tree->kind, d);
}

__attribute__((noinline)) int match_op(Node *tree)
{
	Node *re;
	Node *text;
	Held own;
	if (tree->kind == NT_REGEX) {
		re = tree;
		text = *get_field(0, nullptr);
	} else {
		re = tree->right;
		text = tree_eval(tree->left);
		if (text->flags & FL_TEMP)
			own.n = text;
		else if (!(re->rx_flags & RX_CONST) && !is_simple(re->rx_expr))
			own.n = text = dupnode(text);
	}
	force_string(text);
	Regexp *rp = re_update(re);
	int need_start = avoid_dfa(re, text->stptr, text->str_len);
	int found = research(rp, text->stptr, 0, text->str_len, need_start) >= 0;
	return tree->kind == NT_NO_MATCH ? !found : found;
}

/* &&, || and !: they recurse through eval_condition without passing
 * r_tree_eval, so a long chain needs its own depth guard.  While a
 * transfer is pending the guard also ends the chain (its value is unused). */
__attribute__((noinline)) int logic_truth(Node *tree)
{
	if (stack_used() > expr_room && past_room(&expr_room)) {
		past_expr_room();
		return 0;
	}
	switch (tree->kind) {
	case NT_AND:
		return eval_condition(tree->left) && eval_condition(tree->right);
	case NT_OR:
		return eval_condition(tree->left) || eval_condition(tree->right);
	default:
		return !eval_condition(tree->left);
	}
}

/* The truth of a KT_BOOLEAN kind, computed without making a node. */
int boolean_value(Node *tree)
{
	switch (tree->kind) {
	case NT_EQUAL: case NT_NOT_EQUAL: case NT_LESS: case NT_GREATER:
	case NT_LESS_EQUAL: case NT_GREATER_EQUAL:
		return compare_truth(tree);
	case NT_AND: case NT_OR: case NT_NOT:
		return logic_truth(tree);
	case NT_IN_ARRAY:
		return in_array(tree->left, tree->right) != 0;
	case NT_MATCH: case NT_NO_MATCH: case NT_REGEX:
		return match_op(tree);
	default:
		cant_happen();
	}
}

int value_truth(Node *v)
{
	if (v->flags & FL_MAYBE_NUM)
		r_force_number(v);
	if (v->flags & FL_NUMBER)
		return force_number(v) != 0;
	return force_string(v)->str_len != 0;
}

/* ---- user-function calls ---- */

/*
 * Call frames live in one grow-only store.  A frame of n declared
 * parameters takes 2n entries: n slots (the head of the parameter list,
 * index n, names no slot: the parser rejects the function's own name as a
 * variable in its body), then for each slot the caller's variable or
 * array the argument named (null for other arguments and for locals), for
 * the write-back.  stack_ptr points at the running frame's slots; since the
 * store may move when it grows, callers are remembered by offset.  The
 * store is permanent, never destroyed, so that the frames stay reachable
 * when a fatal error ends the run in the middle of calls.
 */
std::vector<Node *> &frame_store = *new std::vector<Node *>;
size_t frame_top = 0;

/* Loops active in the running rule or function body; a call hides its
 * caller's. */
int loop_depth = 0;

struct LoopScope {
	LoopScope() { ++loop_depth; }
	~LoopScope() { --loop_depth; }
	LoopScope(const LoopScope &) = delete;
	LoopScope &operator=(const LoopScope &) = delete;
};

Node *make_slot(Node *value, unsigned flags)
{
	Node *s = getnode();
	set_empty_array(s);
	s->value = value;
	s->kind = NT_VAR;
	s->flags = static_cast<unsigned short>(FL_HEAP | flags);
	s->var_name = nullptr;
	return s;
}

/* Release one slot of a finished call; an array the callee made for an
 * untyped variable of the caller becomes that variable. */
void release_slot(Node *slot, Node *origin)
{
	if (slot == origin)
		return;  /* the caller's array, passed by reference */
	if (slot->kind == NT_ARRAY) {
		if (origin != nullptr && origin->kind == NT_VAR && !(origin->flags & FL_SCALAR)) {
			unref(origin->value);
			origin->nbuckets = slot->nbuckets;
			origin->buckets = slot->buckets;
			origin->nelems = slot->nelems;
			origin->flags = static_cast<unsigned short>(
				(origin->flags & ~FL_ARRAYMAXED) | (slot->flags & FL_ARRAYMAXED));
			origin->kind = NT_ARRAY;
		} else {
			assoc_clear(slot);
		}
	} else if (slot->value != Nnull_string) {
		release_value(slot->value);
	}
	freenode(slot);
}

/* Restore the caller's frame (at offset caller, -1 at rule level) and
 * release the n slots of the frame at base, which was the top one.  Every
 * call ends through it, whichever way it ends (normally, through a
 * transfer, or abandoned while its arguments are evaluated): there are no
 * exceptions, and a fatal error ends the run with the frames in place. */
inline void release_frame(size_t base, size_t n, ptrdiff_t caller)
{
	stack_ptr = caller >= 0 ? frame_store.data() + caller : nullptr;
	for (size_t i = 0; i < n; i++) {
		Node *slot = frame_store[base + i];
		if (slot != nullptr)
			release_slot(slot, frame_store[base + n + i]);
	}
	frame_top = base;
}

/* A result shared with another holder cannot be handed out as a temporary
 * (the other holder would see FL_TEMP); give the caller its own copy. */
__attribute__((noinline)) Node *result_temp(Node *r)
{
	if (r->flags & FL_PERM)
		return r;
	if ((r->flags & (FL_HEAP | FL_STRCUR)) == (FL_HEAP | FL_STRCUR) && r->str_refs > 1) {
		Node *c = getnode();
		*c = *r;
		c->stptr = static_cast<char *>(xmalloc(r->str_len + 1, "func_call", "result"));
		memcpy(c->stptr, r->stptr, r->str_len + 1);
		c->str_refs = 1;
		c->flags |= FL_HEAP | FL_TEMP;
		unref(r);
		return c;
	}
	r->flags |= FL_TEMP;
	return r;
}

/* Make frame_store hold need entries at least.  The store may move:
 * stack_ptr is re-pointed into it. */
__attribute__((noinline)) void grow_frames(size_t need)
{
	ptrdiff_t running = stack_ptr != nullptr ? stack_ptr - frame_store.data() : -1;
	size_t size = frame_store.size() * 2;
	if (size < need + 64)
		size = need + 64;
	frame_store.resize(size);
	if (running >= 0)
		stack_ptr = frame_store.data() + running;
}

/* Take 2 * slots entries on top of frame_store; returns their start.
 * bind_arguments fills every one of them. */
inline size_t reserve_frame(size_t slots)
{
	size_t base = frame_top;
	size_t need = base + 2 * slots;
	if (frame_store.size() < need)
		grow_frames(need);
	frame_top = need;
	return base;
}

/* Fill the slots of a new frame from the arguments, left to right, each
 * evaluated completely in the caller's frame; the remaining slots become
 * untyped locals.  In line in call_function (2% of fib's instructions);
 * a level of recursion still takes less stack than it took before the
 * single-return body skipped interpret. */
inline void bind_arguments(Node *name, Node *args, size_t base, size_t n,
	size_t slots)
{
	Node *arg = args;
	size_t i = 0;
	for (; arg != nullptr && i < n; arg = arg->right, i++) {
		Node *e = arg->left;
		Node *origin = e->kind == NT_PARAM ? param_slot(e) : e;
		Node *slot;
		if (origin->kind == NT_ARRAY) {
			slot = origin;
		} else if (is_arithmetic(origin)) {
			/* f(n - 1): the number goes into the slot without a temporary */
			slot = make_slot(new_number(arith_number(origin), STORED_NUMBER), FL_SCALAR);
		} else {
			Node *v = tree_eval(origin);
			if (v == Nnull_string)
				slot = make_slot(Nnull_string, 0);
			else
				slot = make_slot(dupnode(v), v->flags & FL_SCALAR);
		}
		frame_store[base + i] = slot;
		frame_store[base + slots + i] =
			origin->kind == NT_VAR || origin->kind == NT_ARRAY ? origin : nullptr;
	}
	if (arg != nullptr)
		warning("function `%s' called with more arguments than declared", name->stptr);
	for (; i < slots; i++) {
		frame_store[base + i] = make_slot(Nnull_string, 0);
		frame_store[base + slots + i] = nullptr;
	}
}

/* The functions called so far, by the call's name node (a permanent part
 * of the program).  A name that once found a function keeps finding it:
 * functions are never redefined and no symbol is installed over an
 * existing one.  Skipping the symbol-table lookup saves a tenth of the
 * instructions of a recursive fib(). */
struct CalledFunction {
	Node *call_name;
	Node *func;
};
CalledFunction called_functions[64];

Node *function_of(Node *name)
{
	/* nodes lie 56 bytes apart in their blocks: a shift spreads them over
	 * the 64 entries as well as the division did, without its multiply */
	CalledFunction &c = called_functions[(reinterpret_cast<uintptr_t>(name) >> 3) % 64];
	if (c.call_name == name)
		return c.func;
	Node *f = lookup(name->stptr);
	if (f == nullptr || f->kind != NT_FUNC)
		fatal("function `%s' not defined", name->stptr);
	c.call_name = name;
	c.func = f;
	return f;
}

int run_return(Node *tree);

/* interpret for a function body; a body that is one return statement, as
 * in most small recursive functions, runs it without interpret's
 * dispatch. */
inline int run_body(Node *body)
{
	if (body != nullptr && body->kind == NT_RETURN) {
		set_known_location(body);
		return run_return(body);
	}
	return interpret(body);
}

/* Run a user-function call; *flow gets how its body ended: FLOW_NORMAL,
 * or FLOW_NEXT, FLOW_EXIT, FLOW_NEXTFILE for the caller's rule. */
Node *call_function(Node *name, Node *args, int *flow)
{
	if (stack_used() > call_room && past_room(&call_room))
		fatal("function call nesting too deep");
	Node *f = function_of(name);
	size_t n = static_cast<size_t>(f->left->param_index);
	size_t slots = n;  /* a slot for the name cost 6% of fib's instructions */

	ptrdiff_t caller = stack_ptr != nullptr ? stack_ptr - frame_store.data() : -1;
	size_t base = reserve_frame(slots);

	bind_arguments(name, args, base, n, slots);
	/* An argument left through a transfer: the arguments after it did
	 * nothing (evaluation stops while one is pending), the body is not run. */
	if (transfer_pending()) {
		release_frame(base, slots, caller);
		*flow = FLOW_NORMAL;
		return Nnull_string;
	}

	/* Messages after the call name the caller's statement again. */
	int saved_line = sourceline;
	const char *saved_source = source;
	int saved_loop_depth = loop_depth;
	loop_depth = 0;
	Node *saved_ret = ret_node;
	ret_node = Nnull_string;
	stack_ptr = frame_store.data() + base;

	int body = run_body(f->right);
	assert(!transfer_pending());
	switch (body) {
	case FLOW_NORMAL: case FLOW_RETURN:
		*flow = FLOW_NORMAL;
		break;
	case FLOW_NEXT: case FLOW_EXIT: case FLOW_NEXTFILE:
		*flow = body;
		break;
	default:
		cant_happen();
	}
	Node *r = ret_node;
	ret_node = saved_ret;
	loop_depth = saved_loop_depth;
	release_frame(base, slots, caller);
	sourceline = saved_line;
	source = saved_source;
	if (*flow != FLOW_NORMAL) {
		unref(r);
		return Nnull_string;
	}
	if (!(r->flags & (FL_PERM | FL_STRCUR))) {  /* a number: nothing to share */
		r->flags |= FL_TEMP;
		return r;
	}
	return result_temp(r);
}

/* ---- statements ---- */

/* The statement helpers stay out of line so that interpret, which recurses
 * once per nesting level and per function call, keeps a small frame. */

int warned_break = 0, warned_continue = 0, warned_no_effect = 0;

/* break or continue with no loop of the running rule or function body
 * around it; in compatibility mode (without posix) it acts as next. */
int outside_loop(const char *word, int *warned)
{
	if (do_lint && !*warned) {
		*warned = 1;
		warning("use of `%s' outside a loop is not portable", word);
	}
	if (!do_traditional || do_posix)
		fatal("use of `%s' outside a loop is not allowed", word);
	return FLOW_NEXT;
}

/* What a loop does with the way its body ended: -1 go on, otherwise
 * leave the loop with that flow (FLOW_NORMAL after break). */
inline int loop_flow(int flow)
{
	if (flow == FLOW_NORMAL || flow == FLOW_CONTINUE)
		return -1;
	if (flow == FLOW_BREAK)
		return FLOW_NORMAL;
	return flow;
}

int run_incr_decr(Node *tree);
int run_op_assign(Node *tree);
int run_assign(Node *tree);

/* interpret for the statements a loop runs each time round: increments
 * and assignments go straight to their code, without interpret's dispatch
 * (a tenth of the instructions of a numeric loop). */
inline int run_statement(Node *t)
{
#ifdef TERN_FUZZING
	fuzz_step();  /* the fuzz build's statement budget counts these too */
#endif
	if (t != nullptr) {
		int k = t->kind;
		if (k >= NT_PRE_INCR && k <= NT_POST_DECR) {
			set_known_location(t);
			return run_incr_decr(t);
		}
		if (k >= NT_ASSIGN && k <= NT_ASSIGN_POWER) {
			set_known_location(t);
			return k == NT_ASSIGN ? run_assign(t) : run_op_assign(t);
		}
	}
	return interpret(t);
}

__attribute__((noinline)) int run_while(Node *tree)
{
	LoopScope scope;
	for (;;) {
		set_known_location(tree);
		if (!test_truth(tree->left))
			return statement_flow(FLOW_NORMAL);
		if (transfer_pending())
			return statement_flow(FLOW_NORMAL);
		int f = loop_flow(run_statement(tree->right));
		if (f >= 0)
			return f;
	}
}

__attribute__((noinline)) int run_do(Node *tree)
{
	LoopScope scope;
	for (;;) {
		int f = loop_flow(run_statement(tree->right));
		if (f >= 0)
			return f;
		set_known_location(tree);
		if (!test_truth(tree->left) || transfer_pending())
			return statement_flow(FLOW_NORMAL);
	}
}

__attribute__((noinline)) int run_for(Node *tree)
{
	ForLoopHeader *h = tree->right->loop_header;
	LoopScope scope;
	int f = interpret(h->init_stmt);
	if (f != FLOW_NORMAL)
		return f;
	for (;;) {
		set_known_location(tree);
		if (h->test_expr != nullptr && (!test_truth(h->test_expr) || transfer_pending()))
			return statement_flow(FLOW_NORMAL);
		f = loop_flow(run_statement(tree->left));
		if (f >= 0)
			return f;
		f = run_statement(h->step_stmt);
		if (f != FLOW_NORMAL)
			return f;
	}
}

/* The subscripts a for-in loop visits, each held by one reference; those
 * not yet handed to the loop variable are released when the loop ends. */
struct Snapshot {
	std::vector<Node *> subs;
	size_t next = 0;
	Snapshot() = default;
	Snapshot(const Snapshot &) = delete;
	Snapshot &operator=(const Snapshot &) = delete;
	~Snapshot()
	{
		for (; next < subs.size(); next++)
			unref(subs[next]);
	}
};

/*
 * for (var in array): the loop visits a snapshot of the subscripts taken
 * when it starts (in assoc_scan order), so a body that adds or deletes
 * elements, or clears the array, never leads to a released element; each
 * subscript of the snapshot is visited, also when the body deleted it.
 */
__attribute__((noinline)) int run_for_in(Node *tree)
{
	ForLoopHeader *h = tree->right->loop_header;
	LoopScope scope;
	Node *arr = h->step_stmt;
	if (arr->kind == NT_PARAM)
		arr = param_slot(arr);
	if (arr->flags & FL_SCALAR)
		fatal("attempt to use scalar as array");
	if (arr->kind != NT_ARRAY) {
		if (arr->kind != NT_VAR)
			fatal("attempt to use scalar as array");
		return FLOW_NORMAL;  /* an untyped variable has no elements */
	}
	Snapshot snap;
	if (arr->buckets != nullptr && arr->nelems > 0)  /* nelems is kept only with a table */
		snap.subs.reserve(static_cast<size_t>(arr->nelems));
	ArrayScan scan;
	for (assoc_scan(arr, &scan); scan.scan_sub != nullptr; assoc_next(&scan))
		snap.subs.push_back(dupnode(scan.scan_sub));

	Node *var = h->init_stmt;
	AssignHook hook = nullptr;
	Node **lhs = get_lhs(var, &hook);
	mark_scalar(var);  /* keeps lhs valid: the variable cannot turn into an array */
	while (snap.next < snap.subs.size()) {
		Node *old = *lhs;
		*lhs = snap.subs[snap.next++];
		unref(old);
		if (hook != nullptr)
			hook();
		int f = loop_flow(interpret(tree->left));
		if (f >= 0)
			return f;
	}
	return FLOW_NORMAL;
}

__attribute__((noinline)) int run_delete(Node *tree)
{
	if (tree->right != nullptr) {
		do_delete(tree->left, tree->right);
		return statement_flow(FLOW_NORMAL);
	}
	Node *a = tree->left;
	const char *name = a->var_name;
	if (a->kind == NT_PARAM) {
		name = param_text(a->param_index);
		a = param_slot(a);
	}
	if (a->kind == NT_ARRAY)
		assoc_clear(a);
	else if (a->kind != NT_VAR || (a->flags & FL_SCALAR))
		fatal("delete: illegal use of variable `%s' as array", name != nullptr ? name : "");
	return FLOW_NORMAL;
}

__attribute__((noinline)) int run_exit(Node *tree)
{
	if (tree->left != nullptr) {
		double d = number_of(tree->left);
		if (transfer_pending())
			return statement_flow(FLOW_EXIT);
		exit_val = static_cast<int>(clamp_long(d, INT_MIN, INT_MAX));
	}
	exiting = 1;
	return FLOW_EXIT;
}

/* c ? a : b, with the usual comparison in c decided in this frame (1% of
 * fib's instructions went to eval_condition's frame); the chosen value is
 * returned as its branch produced it. */
__attribute__((noinline)) Node *cond_value(Node *tree)
{
	return operand_value(test_truth(tree->left) ? tree->right->left : tree->right->right);
}

/* The scalar slot of the running frame that holds v, among its first
 * eight, or null.  The running frame is the top one: it ends at
 * frame_top. */
Node *holding_slot(Node *v)
{
	if (stack_ptr == nullptr)
		return nullptr;
	size_t n = (frame_top - static_cast<size_t>(stack_ptr - frame_store.data())) / 2;
	if (n > 8)
		n = 8;
	for (size_t i = 0; i < n; i++) {
		Node *slot = stack_ptr[i];
		if (slot->kind == NT_VAR && slot->value == v)
			return slot;
	}
	return nullptr;
}

__attribute__((noinline)) int run_return(Node *tree)
{
	/* return p, for a scalar parameter or local p: the frame is released
	 * next, so its slot's reference moves to ret_node instead of a copy
	 * being made and the original freed. */
	Node *e = tree->left;
	if (e != nullptr && e->kind == NT_PARAM) {
		Node *slot = param_slot(e);
		if (slot != nullptr && slot->kind == NT_VAR) {
			if (ret_node != Nnull_string)
				unref(ret_node);
			ret_node = slot->value;
			slot->value = Nnull_string;
			return FLOW_RETURN;
		}
	}
	/* return c ? a : b, the usual body of a recursive function, without
	 * r_tree_eval's dispatch */
	Node *v = e != nullptr && e->kind == NT_COND_EXPR ? cond_value(e) : tree_eval(e);
	if (transfer_pending()) {
		free_temp(v);
		return statement_flow(FLOW_RETURN);
	}
	Node *r = v;
	if (v->flags & FL_TEMP) {  /* adopted, as dupnode would */
		v->flags = static_cast<unsigned short>((v->flags & ~FL_TEMP) | FL_HEAP);
	} else if (v != Nnull_string) {
		/* The value of a slot (return c ? p : q): the slot's reference
		 * moves, as above (2% of fib's instructions). */
		Node *slot = holding_slot(v);
		if (slot != nullptr)
			slot->value = Nnull_string;
		else
			r = dupnode(v);
	}
	if (ret_node != Nnull_string)
		unref(ret_node);
	ret_node = r;
	return FLOW_RETURN;
}

/* One rule: its pattern, then its action. */
__attribute__((noinline)) int run_rule(Node *rule)
{
	set_location(rule);
	if (rule->left != nullptr && (!eval_condition(rule->left) || transfer_pending()))
		return statement_flow(FLOW_NORMAL);
	int flow = interpret(rule->right);
	assert(!transfer_pending());  /* every statement takes what it caused */
	return flow;
}

__attribute__((noinline)) int run_rules(Node *list)
{
	for (Node *cell = list; cell != nullptr;
	     cell = cell->kind == NT_RULE_LIST ? cell->right : nullptr) {
		Node *rule = cell->kind == NT_RULE_LIST ? cell->left : cell;
		switch (run_rule(rule)) {
		case FLOW_NORMAL:
			break;
		case FLOW_NEXT:
			return FLOW_NORMAL;
		case FLOW_EXIT:
			return FLOW_EXIT;
		case FLOW_NEXTFILE:
			return FLOW_NEXTFILE;
		default:
			cant_happen();
		}
	}
	return FLOW_NORMAL;
}

/* c[$i]++ as a statement, the counting idiom: an element has no hook, and
 * its slot is found without r_get_lhs's dispatch.  Out of line, so that
 * i++ keeps run_incr_decr's small frame. */
__attribute__((noinline)) int run_element_incr_decr(Node *tree)
{
	Node **lhs = subscript_slot(tree->left);
	if (!transfer_pending()) {
		double v = force_number(*lhs);
		bool up = tree->kind == NT_PRE_INCR || tree->kind == NT_POST_INCR;
		store_number(lhs, up ? v + 1 : v - 1);
	}
	return statement_flow(FLOW_NORMAL);
}

/* ++ or -- as a statement.  On a variable holding a plain number that
 * only it holds, the number changes in place, as incr_decr would leave it
 * (i++ took a fifth of the instructions of a numeric loop). */
__attribute__((noinline)) int run_incr_decr(Node *tree)
{
	Node *target = tree->left;
	if (target->kind == NT_VAR) {
		Node *v = target->value;
		if (v->kind == NT_VALUE
		    && (v->flags & (FL_HEAP | FL_TEMP | FL_PERM | FL_STRING | FL_STRCUR | FL_MAYBE_NUM | FL_NUMCUR))
			== (FL_HEAP | FL_NUMCUR)) {
			bool up = tree->kind == NT_PRE_INCR || tree->kind == NT_POST_INCR;
			set_number(v, up ? v->numval + 1 : v->numval - 1, STORED_NUMBER);
			target->flags |= FL_SCALAR;
			return FLOW_NORMAL;
		}
	} else if (target->kind == NT_SUBSCRIPT) {
		return run_element_incr_decr(tree);
	}
	incr_decr(tree, true);
	return statement_flow(FLOW_NORMAL);
}

/* Assignments as statements, the usual ones, go straight to their code;
 * s += x on a plain variable without op_assign's frame. */
__attribute__((noinline)) int run_op_assign(Node *tree)
{
	if (tree->left->kind == NT_VAR)
		var_op_assign(tree);
	else
		free_temp(op_assign(tree));
	return statement_flow(FLOW_NORMAL);
}

__attribute__((noinline)) int run_assign(Node *tree)
{
	free_temp(assign(tree, 0));
	return statement_flow(FLOW_NORMAL);
}

__attribute__((noinline)) int run_expression(Node *tree)
{
	if (do_lint && tree->kind == NT_VAR && !warned_no_effect) {
		warned_no_effect = 1;
		warning("statement has no effect");
	}
	if (tree->kind == NT_FUNC_CALL) {
		int flow;
		Node *v = call_function(tree->right, tree->left, &flow);
		free_temp(v);
		return statement_flow(flow);
	}
	free_temp(tree_eval(tree));
	return statement_flow(FLOW_NORMAL);
}

} // namespace

int interpret(Node *tree)
{
#ifdef TERN_FUZZING
	fuzz_step();
#endif
	if (tree == nullptr) {
		source = nullptr;
		sourceline = 0;
		return FLOW_NORMAL;
	}
	/* A statement that is a bare variable or constant has no position of
	 * its own: messages keep naming the enclosing statement's line. */
	set_location(tree);
	switch (tree->kind) {
	case NT_RULE_LIST: case NT_RULE:
		return run_rules(tree);
	case NT_STATEMENT_LIST:
		for (Node *t = tree; t != nullptr; t = t->right) {
			int f = interpret(t->left);
			if (f != FLOW_NORMAL)
				return f;
		}
		return FLOW_NORMAL;
	case NT_IF: {
		Node *branches = tree->right;
		int c = eval_condition(tree->left);
		if (transfer_pending())
			return statement_flow(FLOW_NORMAL);
		return interpret(c ? branches->left : branches->right);
	}
	case NT_WHILE:
		return run_while(tree);
	case NT_DO:
		return run_do(tree);
	case NT_FOR:
		return run_for(tree);
	case NT_FOR_IN:
		return run_for_in(tree);
	case NT_BREAK:
		return loop_depth > 0 ? FLOW_BREAK : outside_loop("break", &warned_break);
	case NT_CONTINUE:
		return loop_depth > 0 ? FLOW_CONTINUE : outside_loop("continue", &warned_continue);
	case NT_PRINT:
		do_print(tree);
		return statement_flow(FLOW_NORMAL);
	case NT_PRINTF:
		do_printf(tree);
		return statement_flow(FLOW_NORMAL);
	case NT_DELETE:
		return run_delete(tree);
	case NT_NEXT:
		return FLOW_NEXT;
	case NT_NEXTFILE:
		return FLOW_NEXTFILE;  /* do_input closes the file and goes on */
	case NT_EXIT:
		return run_exit(tree);
	case NT_RETURN:
		return run_return(tree);
	case NT_PRE_INCR: case NT_PRE_DECR: case NT_POST_INCR: case NT_POST_DECR:
		return run_incr_decr(tree);
	case NT_ASSIGN_TIMES: case NT_ASSIGN_DIVIDE: case NT_ASSIGN_MOD:
	case NT_ASSIGN_PLUS: case NT_ASSIGN_MINUS: case NT_ASSIGN_POWER:
		return run_op_assign(tree);
	case NT_ASSIGN:
		return run_assign(tree);
	default:
		return run_expression(tree);
	}
}

Node *func_call(Node *name, Node *arg_list)
{
	int flow;
	Node *r = call_function(name, arg_list, &flow);
	if (flow != FLOW_NORMAL)
		begin_transfer(flow);  /* r is then Nnull_string */
	return r;
}

/* r_tree_eval past expr_room: the first test of the run sets the rooms up
 * and evaluates after all; otherwise past_expr_room.  A tail call, so that
 * the test costs r_tree_eval no registers. */
static __attribute__((noinline, cold)) Node *tree_eval_past_room(Node *tree, int iscond)
{
	if (!past_room(&expr_room))
		return r_tree_eval(tree, iscond);
	return past_expr_room();
}

Node *r_tree_eval(Node *tree, int iscond)
{
	if (stack_used() > expr_room)
		return tree_eval_past_room(tree, iscond);
	if (tree->kind == NT_PARAM) {
		Node *slot = param_slot(tree);
		if (slot == nullptr)
			return Nnull_string;
		if (slot->kind == NT_ARRAY)
			array_as_scalar(param_text(tree->param_index));
		tree = slot;
	}
	switch (tree->kind) {
	case NT_VAR:
		return tree->value;
	case NT_VALUE:
		return tree;
	case NT_ARRAY:
		array_as_scalar(tree->var_name);
	case NT_EQUAL: case NT_NOT_EQUAL: case NT_LESS: case NT_GREATER:
	case NT_LESS_EQUAL: case NT_GREATER_EQUAL:
	case NT_AND: case NT_OR: case NT_NOT: case NT_IN_ARRAY:
	case NT_MATCH: case NT_NO_MATCH: case NT_REGEX:
		return mk_number(boolean_value(tree), TEMP_NUMBER);
	case NT_COND_EXPR:
		return cond_value(tree);
	case NT_BUILTIN:
		return tree->builtin(tree->left);
	case NT_GETLINE:
		return do_getline(tree);
	case NT_FUNC_CALL:
		return func_call(tree->right, tree->left);
	case NT_FIELD:
		return *field_ref(tree, nullptr);
	case NT_SUBSCRIPT:
		return *subscript_slot(tree);
	case NT_NF:
		return nf_value(tree);
	case NT_NR: case NT_FNR: case NT_FS: case NT_RS: case NT_FIELDWIDTHS:
	case NT_IGNORECASE: case NT_OFS: case NT_ORS: case NT_OFMT: case NT_CONVFMT:
		return *r_get_lhs(tree, nullptr);
	case NT_NEGATE:
		return mk_number(-number_of(tree->left), TEMP_NUMBER);
	case NT_FUNC:
		fatal("function `%s' called with space between name and (,\n%s", tree->var_name,
			"or used in other expression context");
	case NT_CONCAT:
		return concat_chain(tree);
	case NT_ASSIGN:
		return assign(tree, iscond);
	case NT_PRE_INCR: case NT_PRE_DECR: case NT_POST_INCR: case NT_POST_DECR:
	case NT_ASSIGN_TIMES: case NT_ASSIGN_DIVIDE: case NT_ASSIGN_MOD:
	case NT_ASSIGN_PLUS: case NT_ASSIGN_MINUS: case NT_ASSIGN_POWER:
		return op_assign(tree);
	case NT_TIMES: case NT_DIVIDE: case NT_MOD: case NT_PLUS: case NT_MINUS: case NT_POWER:
		return arithmetic(tree);
	default:
		fatal("illegal type (%d) in tree_eval", tree->kind);
	}
}

Node **r_get_lhs(Node *tree, AssignHook *hook)
{
	int param = -1;
	if (tree->kind == NT_PARAM) {
		param = tree->param_index;
		tree = param_slot(tree);
	}
	switch (tree->kind) {
	case NT_VAR:
		return &tree->value;
	case NT_ARRAY:
		array_as_scalar(param >= 0 && tree->var_name == nullptr ? param_text(param) : tree->var_name);
	case NT_NR:
		refresh_counter(tree, NR);
		break;
	case NT_FNR:
		refresh_counter(tree, FNR);
		break;
	case NT_NF:
		if (NF == -1)
			get_field(WHOLE_RECORD, hook);
		refresh_counter(tree, NF);
		break;
	case NT_FS: case NT_RS: case NT_FIELDWIDTHS: case NT_IGNORECASE:
	case NT_OFS: case NT_ORS: case NT_OFMT: case NT_CONVFMT:
		break;
	case NT_FIELD:
		return field_ref(tree, hook);
	case NT_SUBSCRIPT:
		return subscript_slot(tree);
	case NT_FUNC:
		fatal("`%s' is a function, assignment is not allowed", tree->var_name);
	default:
		cant_happen();
	}
	if (hook != nullptr)
		*hook = special_hooks[tree->kind - NT_NF];
	return &tree->value;
}

int eval_condition(Node *tree)
{
	if (tree == nullptr)
		return 1;
	if (tree->kind == NT_RANGE) {
		Node *pair = tree->left;
		if (!tree->range_active) {
			if (!eval_condition(pair->left) || transfer_pending())
				return 0;
			tree->range_active = 1;
		}
		if (eval_condition(pair->right) && !transfer_pending())
			tree->range_active = 0;
		return 1;
	}
	if (tree->kind >= NT_EQUAL && tree->kind <= NT_GREATER_EQUAL) {
		int t = leaf_comparison(tree);
		return t >= 0 ? t : compare_truth(tree);
	}
	if (kind_has(tree->kind, KT_BOOLEAN))
		return boolean_value(tree);
	Node *v = tree->kind == NT_VALUE ? tree : tree->kind == NT_VAR ? tree->value : r_tree_eval(tree, 1);
	int t = value_truth(v);
	free_temp(v);
	return t;
}

int cmp_nodes(Node *t1, Node *t2)
{
	if (t1 == t2)
		return 0;
	if (t1->flags & FL_MAYBE_NUM)
		r_force_number(t1);
	if (t2->flags & FL_MAYBE_NUM)
		r_force_number(t2);
	if ((t1->flags & FL_NUMBER) && (t2->flags & FL_NUMBER)) {
		double a = force_number(t1), b = force_number(t2);
		if (a == b)
			return 0;
		return a < b ? -1 : 1;  /* a NaN compares as greater */
	}
	force_string(t1);
	force_string(t2);
	size_t l1 = t1->str_len, l2 = t2->str_len;
	auto length_diff = [](size_t a, size_t b) { return a == b ? 0 : a < b ? -1 : 1; };
	if (l1 == 0 || l2 == 0)
		return length_diff(l1, l2);
	const unsigned char *p1 = reinterpret_cast<const unsigned char *>(t1->stptr);
	const unsigned char *p2 = reinterpret_cast<const unsigned char *>(t2->stptr);
	size_t l = l1 < l2 ? l1 : l2;
	if (IGNORECASE) {
		for (size_t i = 0; i < l; i++)
			if (casetable[p1[i]] != casetable[p2[i]])
				return casetable[p1[i]] - casetable[p2[i]];
	} else {
		int d = memcmp(p1, p2, l);
		if (d != 0) {
			size_t i = 0;
			while (p1[i] == p2[i])
				i++;
			return p1[i] - p2[i];
		}
	}
	return length_diff(l1, l2);
}

/* ---- special-variable hooks and number formats ---- */

int IGNORECASE = 0;
const char *OFS = " ", *ORS = "\n", *OFMT = "%.6g", *CONVFMT = "%.6g";
size_t OFSlen = 1, ORSlen = 1;
int OFMTidx = 0, CONVFMTidx = 0;
Node **fmt_list = nullptr;
int fmt_num = 4, fmt_hiwater = 0;

std::array<unsigned char, 256> casetable = [] {
	std::array<unsigned char, 256> t{};
	for (int c = 0; c < 256; c++) {
		bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
		t[static_cast<size_t>(c)] = static_cast<unsigned char>(upper ? c + 0x20 : c);
	}
	return t;
}();

void set_IGNORECASE(void)
{
	static int warned = 0;
	if ((do_lint || do_traditional) && !warned) {
		warned = 1;
		warning("IGNORECASE not supported in compatibility mode");
	}
	Node *v = IGNORECASE_node->value;
	if (do_traditional)
		IGNORECASE = 0;
	else if (v->flags & FL_STRING)
		IGNORECASE = force_string(v)->str_len != 0;
	else if (v->flags & FL_NUMBER)
		IGNORECASE = force_number(v) != 0;
	else
		IGNORECASE = 0;
	set_FS_if_not_FIELDWIDTHS();
}

/*
 * Copy the string form of var's value into *buf (grown as needed, never
 * freed) and point the mirror at it.  The mirror must not borrow the
 * value's own text: a number's text is rebuilt in place when CONVFMT
 * changes, which would leave the mirror pointing at freed storage.
 */
static void mirror_text(Node *var, char **buf, size_t *room, const char **text, size_t *len,
	const char *routine, const char *what)
{
	Node *v = force_string(var->value);
	if (*buf == nullptr || *room < v->str_len + 1) {
		char *p = static_cast<char *>(xrealloc(*buf, v->str_len + 1, routine, what));
		*buf = p;
		*room = v->str_len + 1;
	}
	memcpy(*buf, v->stptr, v->str_len);
	(*buf)[v->str_len] = '\0';
	*text = *buf;
	*len = v->str_len;
}

void set_OFS(void)
{
	static char *buf = nullptr;
	static size_t room = 0;
	mirror_text(OFS_node, &buf, &room, &OFS, &OFSlen, "set_OFS", "OFS");
}

void set_ORS(void)
{
	static char *buf = nullptr;
	static size_t room = 0;
	mirror_text(ORS_node, &buf, &room, &ORS, &ORSlen, "set_ORS", "ORS");
}

void set_OFMT(void)
{
	OFMTidx = fmt_index(OFMT_node->value);
	OFMT = fmt_list[OFMTidx]->stptr;
}

void set_CONVFMT(void)
{
	CONVFMTidx = fmt_index(CONVFMT_node->value);
	CONVFMT = fmt_list[CONVFMTidx]->stptr;
}

/*
 * The index of n's text in fmt_list, adding it when new.  Entries are
 * private copies that never change and are never removed, so an index
 * (and the OFMT/CONVFMT text pointers) keeps its meaning for the run.
 * Texts are compared byte for byte: %E and %e are different formats
 * whatever IGNORECASE says.
 */
int fmt_index(Node *n)
{
	if (fmt_list == nullptr) {
		fmt_list = static_cast<Node **>(
			xmalloc(static_cast<size_t>(fmt_num) * sizeof(Node *), "fmt_index", "fmt_list"));
	}
	n = force_string(n);
	for (int i = 0; i < fmt_hiwater; i++) {
		Node *f = fmt_list[i];
		if (f->str_len == n->str_len && memcmp(f->stptr, n->stptr, n->str_len) == 0)
			return i;
	}

	if (do_lint && !fmt_ok(n)) {
		const char *which = "";
		if (CONVFMT_node != nullptr && n == CONVFMT_node->value)
			which = "CONV";
		else if (OFMT_node != nullptr && n == OFMT_node->value)
			which = "O";
		warning("bad %sFMT specification", which);
	}
	if (fmt_hiwater == fmt_num) {
		fmt_num *= 2;
		Node **grown = static_cast<Node **>(
			xrealloc(fmt_list, static_cast<size_t>(fmt_num) * sizeof(Node *), "fmt_index", "fmt_list"));
		fmt_list = grown;
	}
	Node *entry = make_str_node(n->stptr, n->str_len, 0);
	entry->flags |= FL_PERM;
	fmt_list[fmt_hiwater] = entry;
	return fmt_hiwater++;
}

/* 1 when n's text is exactly one floating conversion
 * "%[ +-#]*[digits][.[digits]]" with a letter of efgEG, else 0. */
int fmt_ok(Node *n)
{
	n = force_string(n);
	const char *p = n->stptr;
	const char *end = p + n->str_len;
	if (p == end || *p++ != '%')
		return 0;
	while (p < end && (*p == ' ' || *p == '+' || *p == '-' || *p == '#'))
		p++;
	while (p < end && *p >= '0' && *p <= '9')
		p++;
	if (p < end && *p == '.')
		for (p++; p < end && *p >= '0' && *p <= '9'; p++)
			;
	if (p == end || (*p != 'e' && *p != 'f' && *p != 'g' && *p != 'E' && *p != 'G'))
		return 0;
	return p + 1 == end;
}
