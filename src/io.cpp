/*
 * io.cpp -- input buffers and records, the main input over ARGV,
 * redirections and pipes, and special file names.
 */
#include "awk.h"

long NR = 0, FNR = 0;

void set_RS(void) {}
void set_NR(void) {}
void set_FNR(void) {}
void do_input(void) {}
int close_io(void) { return 0; }
int flush_io(void) { return 0; }
Node *do_close(Node *) { fatal("close is not built yet"); }
