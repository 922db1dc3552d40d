/*
 * field.cpp -- the current record and its fields: lazy splitting, field
 * assignment and record rebuilding, the five splitters, and split().
 */
#include "awk.h"

Node **fields_arr = nullptr;
long NF = -1;
int field0_valid = 1;

void init_fields(void) {}
void set_record(char *, int, int) {}
void reset_record(void) {}
Node **get_field(long, AssignHook *) { return &Nnull_string; }
void set_NF(void) {}
void set_FS(void) {}
void set_FS_if_not_FIELDWIDTHS(void) {}
void set_FIELDWIDTHS(void) {}
int using_fieldwidths(void) { return 0; }
Node *do_split(Node *) { fatal("split is not built yet"); }
