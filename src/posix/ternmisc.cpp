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

/* Nothing to rewrite on this system. */
void os_arg_fixup(int *, char ***) {}

int ispath(const char *file) { return strchr(file, '/') != nullptr; }

int isdirpunct(int c) { return c == '/'; }

size_t optimal_bufsize(int fd, struct stat *sbuf)
{
	constexpr size_t DEFBLKSIZE = 256;
	memset(sbuf, 0, sizeof *sbuf);
	if (isatty(fd))
		return DEFBLKSIZE;
	if (fstat(fd, sbuf) < 0)
		fatal("can't stat fd %d (%s)", fd, strerror(errno));
	size_t size = sbuf->st_blksize > 0 ? static_cast<size_t>(sbuf->st_blksize) : DEFBLKSIZE;
	/* Only asks whether fd is seekable: input handed over part-read (a
	 * shell's "read" before us on the same file) must go on where it is. */
	if (lseek(fd, 0, SEEK_CUR) == -1)
		return size;
	if (sbuf->st_size > 0 && static_cast<unsigned long long>(sbuf->st_size) < size)
		return static_cast<size_t>(sbuf->st_size);
	return size;
}

/* No names beyond those the special-file table serves. */
int os_devopen(const char *, int) { return -1; }
