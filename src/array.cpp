/*
 * array.cpp -- associative arrays: growing hash tables of elements keyed by
 * strings, and the string hash shared with the symbol table.
 */
#include "awk.h"

/* h = c + 65599 * h over the bytes, modulo 2^32, reduced below hsize.
 * Iteration order of arrays depends on it, so it must not change. */
unsigned long hash(const char *s, size_t len, unsigned long hsize)
{
	uint32_t h = 0;
	const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
	for (size_t i = 0; i < len; i++)
		h = p[i] + (h << 6) + (h << 16) - h;
	if (h >= hsize)
		h %= hsize;
	return h;
}

Node **assoc_lookup(Node *, Node *) { fatal("arrays are not built yet"); }
int in_array(Node *, Node *) { return 0; }
void do_delete(Node *, Node *) {}
void assoc_clear(Node *) {}
void assoc_scan(Node *, ArrayScan *lookat) { lookat->scan_sub = nullptr; }
void assoc_next(ArrayScan *lookat) { lookat->scan_sub = nullptr; }
Node *concat_exp(Node *) { return Nnull_string; }
