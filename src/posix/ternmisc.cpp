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

/* The read size for fd: 256 for a terminal; otherwise the file system's
 * preferred block size, or the whole file when it is smaller and seekable.
 * Leaves fd's status in *sbuf (all zero for a terminal).  Seekability is
 * tested without moving the offset, so input already partly consumed by
 * another process is not read twice. */
size_t optimal_bufsize(int fd, struct stat *sbuf)
{
	constexpr size_t DEFAULT_SIZE = 256;
	memset(sbuf, 0, sizeof *sbuf);
	if (isatty(fd))
		return DEFAULT_SIZE;
	if (fstat(fd, sbuf) < 0)
		fatal("can't stat fd %d (%s)", fd, strerror(errno));
	size_t size = sbuf->st_blksize > 0 ? static_cast<size_t>(sbuf->st_blksize) : DEFAULT_SIZE;
	if (lseek(fd, 0, SEEK_CUR) == -1)
		return size;
	if (sbuf->st_size > 0 && static_cast<size_t>(sbuf->st_size) < size)
		return static_cast<size_t>(sbuf->st_size);
	return size;
}

int os_devopen(const char *, int) { return -1; }
