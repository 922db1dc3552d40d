// Set-up shared by the unit tests: the pieces of start-up that tests of a
// single module need, made the way start-up makes them.
#ifndef TERN_TEST_SUPPORT_H
#define TERN_TEST_SUPPORT_H

#include "awk.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace support {

// Nnull_string as start-up creates it; idempotent.
inline void ensure_null_string()
{
	if (Nnull_string == nullptr)
		make_null_string();
}

// A variable node of the given kind holding value (Nnull_string when null).
inline Node *make_var(int kind, Node *value = nullptr)
{
	Node *v = getnode();
	v->kind = kind;
	v->flags = FL_HEAP | FL_SCALAR;
	v->var_name = nullptr;
	v->value = value != nullptr ? value : Nnull_string;
	return v;
}

// A program node of the given kind, as the parser makes one, at line 1.
inline Node *make_tree(int kind, Node *left = nullptr, Node *right = nullptr)
{
	Node *n = getnode();
	n->kind = kind;
	n->flags = FL_HEAP;
	n->left = left;
	n->right = right;
	n->src_file = nullptr;
	n->src_line = 1;
	return n;
}

// Store val (one reference) in var and run its hook, as an assignment does.
inline void assign(Node *var, Node *val, AssignHook hook)
{
	unref(var->value);
	var->value = val;
	hook();
}

// A plain string value, bytes copied.
inline Node *str(const std::string &s)
{
	return make_str_node(s.data(), s.size(), 0);
}

// The record store with FS " " and its variables, as start-up makes them;
// idempotent (the nodes live for the whole test run).
inline void ensure_fields()
{
	if (FS_node != nullptr)
		return;
	FS_node = make_var(NT_FS, str(" "));
	NF_node = make_var(NT_NF, mk_number(0, FL_HEAP | FL_NUMCUR | FL_NUMBER));
	FIELDWIDTHS_node = make_var(NT_FIELDWIDTHS, str(""));
	set_NF();
	set_FS();
	init_fields();
}

// The text dump_tree writes for tree at the given depth.
inline std::string dump_text(const Node *tree, int depth)
{
	char *text = nullptr;
	size_t len = 0;
	FILE *out = open_memstream(&text, &len);
	dump_tree(tree, depth, out);
	fclose(out);
	std::string s(text, len);
	free(text);
	return s;
}

// Messages written during a test carry no program or record location.
inline void clear_location()
{
	myname = "tern";
	sourceline = 0;
	source = nullptr;
	FNR = 0;
}

}  // namespace support

#endif
