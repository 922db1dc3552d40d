/*
 * msg.cpp -- the one writer of diagnostics.  Every message names the
 * program, the program-text location and, while records are read, the
 * input file and record number, in one fixed layout on standard error.
 */
#include "awk.h"

int sourceline = 0;
const char *source = nullptr;
void (*fatal_exit)(int status) = exit;

#ifdef TERN_FUZZING
long fuzz_steps_left = 0;

void fuzz_refuse(const char *what)
{
	fatal("fuzzing: %s not run", what);
}
#endif

void err(const char *prefix, const char *fmt, va_list ap)
{
	fflush(stdout);
	fprintf(stderr, "%s: ", myname);
	if (sourceline != 0) {
		if (source != nullptr)
			fprintf(stderr, "%s:", source);
		else
			fputs("cmd. line:", stderr);
		fprintf(stderr, "%d: ", sourceline);
	}
	if (FNR > 0) {
		fputc('(', stderr);
		Node *fn = FILENAME_node != nullptr ? FILENAME_node->value : nullptr;
		if (fn != nullptr && (fn->flags & FL_STRCUR)) {
			fputs("FILENAME=", stderr);
			fwrite(fn->stptr, 1, fn->str_len, stderr);
			fputc(' ', stderr);
		}
		fprintf(stderr, "FNR=%ld) ", FNR);
	}
	fputs(prefix, stderr);
	vfprintf(stderr, fmt, ap);
	fputc('\n', stderr);
	fflush(stderr);
}

void msg(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	err("", fmt, ap);
	va_end(ap);
}

void warning(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	err("warning: ", fmt, ap);
	va_end(ap);
}

void error(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	err("error: ", fmt, ap);
	va_end(ap);
}

void fatal(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	err("fatal: ", fmt, ap);
	va_end(ap);
	fatal_exit(2);
	exit(2);
}

void nomem(const char *routine, const char *what)
{
	fatal("%s: %s: can't allocate memory (%s)", routine, what, strerror(errno));
}
