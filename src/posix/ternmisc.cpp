/*
 * ternmisc.cpp -- thin wrappers over what differs between systems: the
 * program name, path tests, the input read size, and system-only devices.
 */
#include "../awk.h"

#include <unistd.h>

const char *tern_name(const char *path)
{
	const char *p = strrchr(path, '/');
	return p != nullptr ? p + 1 : path;
}

void os_arg_fixup(int *, char ***) {}

int ispath(const char *file) { return strchr(file, '/') != nullptr; }

int isdirpunct(int c) { return c == '/'; }

size_t optimal_bufsize(int fd, struct stat *sbuf)
{
	memset(sbuf, 0, sizeof *sbuf);
	if (isatty(fd))
		return BUFSIZ;
	if (fstat(fd, sbuf) < 0)
		return BUFSIZ;
	return BUFSIZ;
}

int os_devopen(const char *, int) { return -1; }
