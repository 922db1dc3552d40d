/*
 * strncasecmp.cpp -- comparison without regard to case, folding through
 * casetable; named tern_strncasecmp, apart from the C library's
 * locale-dependent strncasecmp.
 */
#include "../awk.h"

int tern_strncasecmp(const char *s1, const char *s2, size_t n)
{
	const unsigned char *u1 = reinterpret_cast<const unsigned char *>(s1);
	const unsigned char *u2 = reinterpret_cast<const unsigned char *>(s2);
	for (; n != 0; n--, u1++, u2++) {
		if (casetable[*u1] != casetable[*u2])
			return casetable[*u1] - casetable[*u2];
		if (*u1 == '\0')
			break;
	}
	return 0;
}
