/*
 * eval.cpp -- the tree-walking interpreter: statements and control
 * transfer, expressions and assignment targets, user-function calls, and
 * the hooks of the special variables with the number-format list.
 *
 * Ownership: an evaluation result marked FL_TEMP belongs to the receiver,
 * who keeps it with dupnode or drops it with unref; any other result is
 * borrowed from a variable, element, field or constant and must be secured
 * (dupnode) before anything that could replace it is evaluated.
 */
#include "awk.h"

#include <array>
#include <cmath>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

Node **stack_ptr = nullptr;
Node *ret_node = nullptr;

namespace {

constexpr unsigned TEMP_NUMBER = FL_HEAP | FL_TEMP | FL_NUMCUR | FL_NUMBER;
constexpr unsigned STORED_NUMBER = FL_HEAP | FL_NUMCUR | FL_NUMBER;

/*
 * `next`, `exit` and `nextfile` executed in a user function travel back as
 * Flow codes when the call is a statement of its own.  When the call sits
 * inside an expression (x = f(), if (f()), print f()), r_tree_eval has only
 * a value to return, so func_call throws a FlowEscape in that rare case;
 * run_rule catches it and ends the rule as the statement would have.  On
 * the way out every frame, loop count and temporary held by this file is
 * released by the guards below (Held, ConcatParts, CallState, LoopScope,
 * the for-in snapshot).  A temporary held meanwhile by another module's
 * frame (a built-in's argument, a print list) stays out of the node store.
 * Nothing else is ever thrown.
 */
struct FlowEscape {
	int flow;
};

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

inline void free_temp(Node *v)
{
	if (v->flags & FL_TEMP)
		unref(v);
}

void *eval_alloc(size_t size, const char *routine, const char *what)
{
	void *p = malloc(size);
	if (p == nullptr)
		nomem(routine, what);
	return p;
}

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
char *stack_top = nullptr;
ptrdiff_t expr_room, call_room;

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
	expr_room = static_cast<ptrdiff_t>(limit - reserve);
	call_room = expr_room - (128 << 10);
}

inline ptrdiff_t stack_used(void)
{
	if (stack_top == nullptr)
		stack_setup();
	return stack_top - static_cast<char *>(__builtin_frame_address(0));
}

/* ---- locations and small helpers ---- */

/* Kinds whose src_line/src_file are a program position (the tree variant). */
constexpr bool kind_has_location(int kind)
{
	switch (kind) {
	case NT_VAR: case NT_VALUE: case NT_PARAM: case NT_REGEX: case NT_ARRAY:
	case NT_HASH_ENTRY: case NT_ARRAY_ELEMENT: case NT_RANGE: case NT_ILLEGAL:
		return false;
	default:
		return kind < NT_NF;
	}
}

/* kind_has_location by table: every statement asks it. */
constexpr std::array<bool, NT_CONVFMT + 1> location_kinds = [] {
	std::array<bool, NT_CONVFMT + 1> t{};
	for (int k = 0; k <= NT_CONVFMT; k++)
		t[static_cast<size_t>(k)] = kind_has_location(k);
	return t;
}();

inline bool has_location(int kind)
{
	return static_cast<unsigned>(kind) <= NT_CONVFMT && location_kinds[static_cast<size_t>(kind)];
}

inline void set_location(Node *tree)
{
	if (has_location(tree->kind)) {
		sourceline = tree->src_line;
		source = tree->src_file;
	}
}

long clamp_long(double d, long lo, long hi)
{
	if (d != d)
		return 0;
	if (d <= static_cast<double>(lo))
		return lo;
	if (d >= static_cast<double>(hi))
		return hi;
	return static_cast<long>(d);  /* truncates toward zero */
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
inline bool is_simple_leaf(Node *t)
{
	switch (t->kind) {
	case NT_VALUE: case NT_VAR: case NT_PARAM:
		return true;
	default:
		return t->kind >= NT_NF && t->kind <= NT_CONVFMT;
	}
}

/* The binary arithmetic kinds, computed by arithmetic_value. */
inline bool is_arithmetic(const Node *t)
{
	constexpr unsigned ARITHMETIC = 1u << NT_TIMES | 1u << NT_DIVIDE | 1u << NT_MOD
		| 1u << NT_PLUS | 1u << NT_MINUS | 1u << NT_POWER;
	return t->kind < 32 && (ARITHMETIC >> t->kind & 1);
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

/* number_of for an operand, with a constant, variable or scalar parameter
 * that already has its number read in line (none is ever a temporary). */
inline double operand_number(Node *t)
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
	return l - std::trunc(l / r) * r;
}

/* The binary arithmetic kinds: each operand is taken as a number and
 * released before the next is evaluated. */
__attribute__((noinline)) double arithmetic_value(Node *tree)
{
	if (stack_used() > expr_room)
		fatal("expression nesting too deep");
	double l = operand_number(tree->left);
	double r = operand_number(tree->right);
	double x;
	switch (tree->kind) {
	case NT_TIMES:
		x = l * r;
		break;
	case NT_DIVIDE:
		if (r == 0)
			fatal("division by zero attempted");
		x = l / r;
		break;
	case NT_MOD:
		if (r == 0)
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

Node *arithmetic(Node *tree)
{
	return mk_number(arithmetic_value(tree), TEMP_NUMBER);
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
	Node *subs = concat_exp(tree->right);
	Node *dropped = nullptr;
	Node **slot = assoc_lookup(subscript_array(tree->left, &dropped), subs);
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

	constexpr int LOCAL = 8;
	Node *pieces_local[LOCAL];
	std::vector<Node *> pieces_more;
	Node **pieces = pieces_local;
	if (n > LOCAL) {
		pieces_more.resize(static_cast<size_t>(n));
		pieces = pieces_more.data();
	}
	size_t old_len = v->str_len;
	size_t total = old_len;
	int i = n;
	for (t = chain; t->kind == NT_CONCAT; t = t->left) {
		Node *p = force_string(tree_eval(t->right));
		pieces[--i] = p;
		total += p->str_len;
	}
	char *buf = v->stptr;
	if (malloc_usable_size(buf) < total + 1) {
		size_t want = total + 1 > 2 * old_len ? total + 1 : 2 * old_len;
		buf = static_cast<char *>(realloc(buf, want));
		if (buf == nullptr)
			nomem("tree_eval", "str");
		v->stptr = buf;
	}
	char *out = buf + old_len;
	for (i = 0; i < n; i++) {
		Node *p = pieces[i];
		/* v itself may be a piece (v = v v): its text is the first old_len bytes */
		const char *src = p == v ? buf : p->stptr;
		size_t len = p == v ? old_len : p->str_len;
		memcpy(out, src, len);
		out += len;
		free_temp(p);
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
double compound_value(int kind, double lval, double rval)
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

__attribute__((noinline)) Node *op_assign(Node *tree)
{
	Node *target = tree->left;
	int kind = tree->kind;
	AssignHook hook = nullptr;

	if (kind >= NT_PRE_INCR && kind <= NT_POST_DECR)
		return incr_decr(tree, false);

	/* A plain variable needs no Target: its slot is the variable itself,
	 * looked up again in case the right side made it an array. */
	if (target->kind == NT_VAR) {
		double lval = force_number(target->value);
		double x = compound_value(kind, lval, number_of(tree->right));
		Node *stored = store_number(get_lhs(target, &hook), x);
		target->flags |= FL_SCALAR;
		return stored;
	}

	/* The target's subscript or field number is evaluated once (in
	 * a[i++] += 1, i grows by one); lval is read before the right side. */
	Target tg;
	target_prepare(target, &tg);
	double lval = force_number(*target_slot(&tg, &hook));
	double x = compound_value(kind, lval, number_of(tree->right));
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
	char *buf = static_cast<char *>(eval_alloc(total + 2, "tree_eval", "str"));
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
	switch (tree->kind) {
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
 * r_tree_eval, so a long chain needs its own depth guard. */
__attribute__((noinline)) int logic_truth(Node *tree)
{
	if (stack_used() > expr_room)
		fatal("expression nesting too deep");
	switch (tree->kind) {
	case NT_AND:
		return eval_condition(tree->left) && eval_condition(tree->right);
	case NT_OR:
		return eval_condition(tree->left) || eval_condition(tree->right);
	default:
		return !eval_condition(tree->left);
	}
}

/* The truth of the kinds whose value is 0 or 1, computed without making a
 * node; -1 for every other kind. */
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
		return -1;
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
 * parameters takes 2 (n + 1) entries: n + 1 slots (the extra one serves a
 * reference to the function's own name inside its body, whose parameter
 * index is n), then for each slot the caller's variable or array the
 * argument named (null for other arguments and for locals), for the
 * write-back.  stack_ptr points at the running frame's slots; since the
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
	s->nbuckets = 0;
	s->buckets = nullptr;
	s->nelems = 0;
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
	} else {
		unref(slot->value);
	}
	freenode(slot);
}

/* Everything a call must undo, whichever way it ends (normally, through a
 * FlowEscape, or abandoned while its arguments are evaluated). */
struct CallState {
	size_t base;              /* frame start in frame_store */
	size_t slots;             /* n + 1 */
	ptrdiff_t caller;         /* caller's frame offset, -1 at rule level */
	int saved_loop_depth = 0;
	Node *saved_ret = nullptr;
	bool running = false;     /* the body has started */
	bool finished = false;
	CallState(const CallState &) = delete;
	CallState &operator=(const CallState &) = delete;
	CallState(size_t b, size_t n, ptrdiff_t c) : base(b), slots(n), caller(c) {}
	~CallState()
	{
		if (!finished)
			unref(finish());
	}
	/* Restore the caller's state and release the frame; returns the value
	 * the body left in ret_node (Nnull_string if it never started). */
	__attribute__((noinline)) Node *finish()
	{
		finished = true;
		Node *result = Nnull_string;
		if (running) {
			result = ret_node;
			ret_node = saved_ret;
			loop_depth = saved_loop_depth;
		}
		stack_ptr = caller >= 0 ? frame_store.data() + caller : nullptr;
		for (size_t i = 0; i < slots; i++) {
			Node *slot = frame_store[base + i];
			if (slot != nullptr)
				release_slot(slot, frame_store[base + slots + i]);
		}
		frame_top = base;
		return result;
	}
};

/* A result shared with another holder cannot be handed out as a temporary
 * (the other holder would see FL_TEMP); give the caller its own copy. */
__attribute__((noinline)) Node *result_temp(Node *r)
{
	if (r->flags & FL_PERM)
		return r;
	if ((r->flags & (FL_HEAP | FL_STRCUR)) == (FL_HEAP | FL_STRCUR) && r->str_refs > 1) {
		Node *c = getnode();
		*c = *r;
		c->stptr = static_cast<char *>(eval_alloc(r->str_len + 1, "func_call", "result"));
		memcpy(c->stptr, r->stptr, r->str_len + 1);
		c->str_refs = 1;
		c->flags |= FL_HEAP | FL_TEMP;
		unref(r);
		return c;
	}
	r->flags |= FL_TEMP;
	return r;
}

/* Take 2 * slots empty entries on top of frame_store; returns their start.
 * The store may move: stack_ptr is re-pointed into it. */
__attribute__((noinline)) size_t reserve_frame(size_t slots)
{
	size_t base = frame_top;
	size_t need = base + 2 * slots;
	if (frame_store.size() < need) {
		ptrdiff_t running = stack_ptr != nullptr ? stack_ptr - frame_store.data() : -1;
		size_t size = frame_store.size() * 2;
		if (size < need + 64)
			size = need + 64;
		frame_store.resize(size);
		if (running >= 0)
			stack_ptr = frame_store.data() + running;
	}
	for (size_t i = base; i < need; i++)
		frame_store[i] = nullptr;
	frame_top = need;
	return base;
}

/* Fill the slots of a new frame from the arguments, left to right, each
 * evaluated completely in the caller's frame; the remaining slots become
 * untyped locals.  Out of line to keep call_function's frame small. */
__attribute__((noinline)) void bind_arguments(Node *name, Node *args, size_t base, size_t n,
	size_t slots)
{
	Node *arg = args;
	for (size_t i = 0; arg != nullptr && i < n; arg = arg->right, i++) {
		Node *e = arg->left;
		Node *origin = e->kind == NT_PARAM ? param_slot(e) : e;
		Node *slot;
		if (origin->kind == NT_ARRAY) {
			slot = origin;
		} else if (is_arithmetic(origin)) {
			/* f(n - 1): the number goes into the slot without a temporary */
			slot = make_slot(mk_number(arithmetic_value(origin), STORED_NUMBER), FL_SCALAR);
		} else {
			Node *v = tree_eval(origin);
			if (v == Nnull_string)
				slot = make_slot(Nnull_string, 0);
			else
				slot = make_slot(dupnode(v), v->flags & FL_SCALAR);
		}
		frame_store[base + i] = slot;
		if (origin->kind == NT_VAR || origin->kind == NT_ARRAY)
			frame_store[base + slots + i] = origin;
	}
	if (arg != nullptr)
		warning("function `%s' called with more arguments than declared", name->stptr);
	for (size_t i = 0; i < slots; i++)
		if (frame_store[base + i] == nullptr)
			frame_store[base + i] = make_slot(Nnull_string, 0);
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
	CalledFunction &c = called_functions[(reinterpret_cast<uintptr_t>(name) / sizeof(Node)) % 64];
	if (c.call_name == name)
		return c.func;
	Node *f = lookup(name->stptr);
	if (f == nullptr || f->kind != NT_FUNC)
		fatal("function `%s' not defined", name->stptr);
	c.call_name = name;
	c.func = f;
	return f;
}

/* Run a user-function call; *flow gets how its body ended: FLOW_NORMAL,
 * or FLOW_NEXT, FLOW_EXIT, FLOW_NEXTFILE for the caller's rule. */
Node *call_function(Node *name, Node *args, int *flow)
{
	if (stack_used() > call_room)
		fatal("function call nesting too deep");
	Node *f = function_of(name);
	size_t n = static_cast<size_t>(f->left->param_index);
	size_t slots = n + 1;

	ptrdiff_t caller = stack_ptr != nullptr ? stack_ptr - frame_store.data() : -1;
	size_t base = reserve_frame(slots);
	CallState call(base, slots, caller);

	bind_arguments(name, args, base, n, slots);

	/* Messages after the call name the caller's statement again. */
	int saved_line = sourceline;
	const char *saved_source = source;
	call.saved_loop_depth = loop_depth;
	loop_depth = 0;
	call.saved_ret = ret_node;
	ret_node = Nnull_string;
	stack_ptr = frame_store.data() + base;
	call.running = true;

	int body = interpret(f->right);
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
	Node *r = call.finish();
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

__attribute__((noinline)) int run_while(Node *tree)
{
	LoopScope scope;
	for (;;) {
		set_location(tree);
		if (!eval_condition(tree->left))
			return FLOW_NORMAL;
		int f = loop_flow(interpret(tree->right));
		if (f >= 0)
			return f;
	}
}

__attribute__((noinline)) int run_do(Node *tree)
{
	LoopScope scope;
	for (;;) {
		int f = loop_flow(interpret(tree->right));
		if (f >= 0)
			return f;
		set_location(tree);
		if (!eval_condition(tree->left))
			return FLOW_NORMAL;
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
		set_location(tree);
		if (h->test_expr != nullptr && !eval_condition(h->test_expr))
			return FLOW_NORMAL;
		f = loop_flow(interpret(tree->left));
		if (f >= 0)
			return f;
		f = interpret(h->step_stmt);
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
		return FLOW_NORMAL;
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
	exiting = 1;
	if (tree->left != nullptr) {
		double d = number_of(tree->left);
		exit_val = static_cast<int>(clamp_long(d, INT_MIN, INT_MAX));
	}
	return FLOW_EXIT;
}

__attribute__((noinline)) int run_return(Node *tree)
{
	Node *v = tree_eval(tree->left);
	Node *r = v == Nnull_string ? v : dupnode(v);  /* dupnode adopts a temporary */
	unref(ret_node);
	ret_node = r;
	return FLOW_RETURN;
}

/* One rule: its pattern, then its action.  A FlowEscape from a user
 * function called inside an expression of the rule ends here. */
__attribute__((noinline)) int run_rule(Node *rule)
{
	set_location(rule);
	try {
		if (rule->left != nullptr && !eval_condition(rule->left))
			return FLOW_NORMAL;
		return interpret(rule->right);
	} catch (const FlowEscape &e) {
		return e.flow;
	}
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
		return flow;
	}
	/* Assignments, the usual statements, skip r_tree_eval's dispatch. */
	if (tree->kind >= NT_PRE_INCR && tree->kind <= NT_POST_DECR) {
		incr_decr(tree, true);
		return FLOW_NORMAL;
	}
	if (tree->kind >= NT_ASSIGN_TIMES && tree->kind <= NT_ASSIGN_POWER) {
		free_temp(op_assign(tree));
		return FLOW_NORMAL;
	}
	if (tree->kind == NT_ASSIGN) {
		free_temp(assign(tree, 0));
		return FLOW_NORMAL;
	}
	free_temp(tree_eval(tree));
	return FLOW_NORMAL;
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
		return interpret(eval_condition(tree->left) ? branches->left : branches->right);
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
		return FLOW_NORMAL;
	case NT_PRINTF:
		do_printf(tree);
		return FLOW_NORMAL;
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
	default:
		return run_expression(tree);
	}
}

Node *func_call(Node *name, Node *arg_list)
{
	int flow;
	Node *r = call_function(name, arg_list, &flow);
	if (flow != FLOW_NORMAL)
		throw FlowEscape{flow};
	return r;
}

Node *r_tree_eval(Node *tree, int iscond)
{
	if (stack_used() > expr_room)
		fatal("expression nesting too deep");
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
		return operand_value(eval_condition(tree->left) ? tree->right->left : tree->right->right);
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
			if (!eval_condition(pair->left))
				return 0;
			tree->range_active = 1;
		}
		if (eval_condition(pair->right))
			tree->range_active = 0;
		return 1;
	}
	if (tree->kind >= NT_EQUAL && tree->kind <= NT_GREATER_EQUAL)
		return compare_truth(tree);  /* the usual loop condition, without a second dispatch */
	int b = boolean_value(tree);
	if (b >= 0)
		return b;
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

/* Latin-1 case folding: A-Z and 0xC0-0xDE map to their lower-case forms,
 * except 0xD7 (the multiplication sign); every other byte maps to itself. */
static constexpr unsigned char fold_case(int c)
{
	if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
		return static_cast<unsigned char>(c + 0x20);
	return static_cast<unsigned char>(c);
}
#define FOLD4(b) fold_case(b), fold_case((b) + 1), fold_case((b) + 2), fold_case((b) + 3)
#define FOLD16(b) FOLD4(b), FOLD4((b) + 4), FOLD4((b) + 8), FOLD4((b) + 12)
#define FOLD64(b) FOLD16(b), FOLD16((b) + 16), FOLD16((b) + 32), FOLD16((b) + 48)
unsigned char casetable[256] = {FOLD64(0), FOLD64(64), FOLD64(128), FOLD64(192)};
#undef FOLD4
#undef FOLD16
#undef FOLD64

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
		char *p = static_cast<char *>(realloc(*buf, v->str_len + 1));
		if (p == nullptr)
			nomem(routine, what);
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
		fmt_list = static_cast<Node **>(malloc(static_cast<size_t>(fmt_num) * sizeof(Node *)));
		if (fmt_list == nullptr)
			nomem("fmt_index", "fmt_list");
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
			realloc(fmt_list, static_cast<size_t>(fmt_num) * sizeof(Node *)));
		if (grown == nullptr)
			nomem("fmt_index", "fmt_list");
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
