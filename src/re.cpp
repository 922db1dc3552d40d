/*
 * re.cpp -- regular expressions: pattern preparation in the dialect of each
 * mode, compilation through the platform's pattern-buffer regex, searching,
 * and keeping the compiled form of a tree node current.
 */
#include "awk.h"

Regexp *make_regexp(const char *, size_t, int, int) { fatal("regular expressions are not built yet"); }
int research(Regexp *, const char *, int, size_t, int) { return -1; }
void refree(Regexp *) {}
Regexp *re_update(Node *) { fatal("regular expressions are not built yet"); }
int avoid_dfa(Node *, const char *, size_t) { return 1; }
void resetup(void) {}
void dfaerror(const char *s) { fatal("%s", s); }
