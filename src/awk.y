%{
/*
 * awk.y -- the grammar, the lexer, tree construction and the symbol table.
 */
#include "awk.h"
static int yylex(void);
static void yyerror(const char *m) { fatal("%s", m); }
%}
%%
program: %empty ;
%%
static int yylex(void) { return 0; }

int want_regexp = 0, want_assign = 0;
int io_allowed = 1, can_return = 0, param_counter = 0;
char *tokexpand(void) { return nullptr; }
Node *install(char *, Node *value) { return value; }
Node *lookup(const char *) { return nullptr; }
Node *variable(char *, int, int) { return nullptr; }
Node *node(Node *, int, Node *) { return nullptr; }
