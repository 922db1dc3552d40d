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
unsigned char casetable[256];

void set_IGNORECASE(void) {}
void set_OFS(void) {}
void set_ORS(void) {}
void set_OFMT(void) {}
void set_CONVFMT(void) {}
int fmt_index(Node *) { return 0; }
int fmt_ok(Node *) { return 1; }
