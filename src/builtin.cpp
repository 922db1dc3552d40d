/*
 * builtin.cpp -- the printf engine, print and printf, fflush, and the
 * built-in functions.
 */
#include "awk.h"

Node *format_tree(const char *, size_t, Node *) { return Nnull_string; }
void do_print(Node *) {}
void do_printf(Node *) {}
FILE *stdfile(const char *, size_t) { return nullptr; }

#define NOT_YET(f) \
	Node *f(Node *) { fatal("%s is not built yet", #f); }
NOT_YET(do_atan2) NOT_YET(do_cos) NOT_YET(do_exp) NOT_YET(do_fflush) NOT_YET(do_gensub)
NOT_YET(do_gsub) NOT_YET(do_index) NOT_YET(do_int) NOT_YET(do_length) NOT_YET(do_log)
NOT_YET(do_match) NOT_YET(do_rand) NOT_YET(do_sin) NOT_YET(do_sprintf) NOT_YET(do_sqrt)
NOT_YET(do_srand) NOT_YET(do_strftime) NOT_YET(do_sub) NOT_YET(do_substr)
NOT_YET(do_system) NOT_YET(do_systime) NOT_YET(do_tolower) NOT_YET(do_toupper)
