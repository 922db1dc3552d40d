/*
 * main.cpp -- start-up: options, modes, built-in variables, ARGV and
 * ENVIRON, the run sequence and the exit status.
 */
#include "awk.h"

int do_traditional = 0, do_posix = 0, do_lint = 0, do_lint_old = 0, do_nostalgia = 0,
    do_intervals = 0;
int output_is_tty = 0;
const char *myname = "tern";
SourceEntry *srcfiles = nullptr;
int numfiles = -1;
Node *Nnull_string = nullptr;
int exit_val = 0, exiting = 0, errcount = 0;
Node *begin_block = nullptr, *expression_value = nullptr, *end_block = nullptr;

Node *CONVFMT_node, *NF_node, *FIELDWIDTHS_node, *NR_node, *FNR_node, *FS_node, *RS_node,
	*IGNORECASE_node, *FILENAME_node, *OFS_node, *ORS_node, *OFMT_node, *RLENGTH_node,
	*RSTART_node, *SUBSEP_node, *ARGIND_node, *ERRNO_node, *RT_node, *ARGC_node,
	*ARGV_node, *ENVIRON_node;

void usage(int status) { exit(status); }
void copyleft(void) {}
void version(void) { exit(0); }
void nostalgia(void) { abort(); }
char *arg_assign(char *) { return nullptr; }
void load_environ(void) {}

int main(int argc, char **argv)
{
	(void) argc;
	myname = tern_name(argv[0]);
	fprintf(stderr, "%s: start-up not built yet\n", myname);
	return 1;
}
