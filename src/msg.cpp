/*
 * msg.cpp -- the one writer of diagnostics.  Every message names the
 * program, the program-text location and, while records are read, the
 * input file and record number, in one fixed layout on standard error.
 */
#include "awk.h"

#include <unistd.h>

// Prints diagnostics along two paths with the same layout. msg, warning, error and fatal pass a
// prefix and their arguments to err, which writes through stdio; signal_message fills a fixed
// buffer and hands it to write. Both read the current sourceline, source, FNR and FILENAME_node,
// and leave out the location or record part when its number is 0.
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
	// Pending output goes out first, so it precedes the message when both streams share a
	// destination.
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

/* Bytes of a message built without stdio; what does not fit is cut. */
struct SignalText {
	char text[1024];
	size_t used = 0;

	void add(const char *s, size_t n)
	{
		while (n-- > 0 && used < sizeof text)
			text[used++] = *s++;
	}
	void add(const char *s) { add(s, strlen(s)); }
	void add(long n)
	{
		char digits[24];
		size_t k = sizeof digits;
		// Unsigned negation also covers the smallest long, whose magnitude no long can hold. For
		// -45, u is 45; 5, then 4, then the sign are stored from the end backwards.
		unsigned long u = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
		do
			digits[--k] = static_cast<char>('0' + u % 10);
		while ((u /= 10) != 0);
		if (n < 0)
			digits[--k] = '-';
		add(digits + k, sizeof digits - k);
	}
};

void signal_message(const char *prefix, const char *text, const char *more)
{
	SignalText m;
	m.add(myname);
	m.add(": ");
	if (sourceline != 0) {
		m.add(source != nullptr ? source : "cmd. line");
		m.add(":");
		m.add(static_cast<long>(sourceline));
		m.add(": ");
	}
	if (FNR > 0) {
		m.add("(");
		Node *fn = FILENAME_node != nullptr ? FILENAME_node->value : nullptr;
		if (fn != nullptr && (fn->flags & FL_STRCUR)) {
			m.add("FILENAME=");
			m.add(fn->stptr, fn->str_len);
			m.add(" ");
		}
		m.add("FNR=");
		m.add(FNR);
		m.add(") ");
	}
	m.add(prefix);
	m.add(text);
	m.add(more);
	m.add("\n");
	const char *p = m.text;
	size_t left = m.used;
	while (left > 0) {
		ssize_t n = write(STDERR_FILENO, p, left);
		// An interrupted write is retried; other failures end the loop. After a short write the
		// rest follows from the first unsent byte.
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		p += n;
		left -= static_cast<size_t>(n);
	}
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
	// Reached only if fatal_exit returns, so fatal never comes back to its caller.
	exit(2);
}

void nomem(const char *routine, const char *what)
{
	// errno becomes text here, before the stdio calls in err can change it.
	fatal("%s: %s: can't allocate memory (%s)", routine, what, strerror(errno));
}
