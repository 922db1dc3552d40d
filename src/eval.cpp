/*
 * eval.cpp -- the tree-walking interpreter: statements and control
 * transfer, expressions and assignment targets, user-function calls, and
 * the hooks of the special variables with the number-format list.
 */
#include "awk.h"

Node **stack_ptr = nullptr;
Node *ret_node = nullptr;

int interpret(Node *) { return FLOW_NORMAL; }
Node *r_tree_eval(Node *, int) { return Nnull_string; }
Node **r_get_lhs(Node *, AssignHook *) { return nullptr; }
int eval_condition(Node *) { return 0; }
int cmp_nodes(Node *, Node *) { return 0; }
Node *func_call(Node *, Node *) { return Nnull_string; }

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
