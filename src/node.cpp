/*
 * node.cpp -- the node store (a free list fed in blocks of 100), reference
 * counting, the value constructors, the escape decoder, and the string and
 * number conversions of value nodes.
 */
#include "awk.h"

Node *nextfree = nullptr;

/* Refill the free list with a block of 100 nodes and hand out the first.
 * Blocks are never returned to the system. */
Node *more_nodes(void)
{
	constexpr int BLOCK = 100;
	Node *block = static_cast<Node *>(malloc(BLOCK * sizeof(Node)));
	if (block == nullptr)
		nomem("newnode", "nextfree");
	for (int i = 0; i < BLOCK; i++) {
		block[i].flags = 0;
		block[i].free_next = (i + 1 < BLOCK) ? &block[i + 1] : nullptr;
	}
	nextfree = block[0].free_next;
	return &block[0];
}

Node *mk_number(double x, unsigned flags)
{
	Node *r = getnode();
	r->kind = NT_VALUE;
	r->numval = x;
	r->flags = static_cast<unsigned short>(flags | FL_SCALAR);
	r->stptr = nullptr;
	r->str_len = 0;
	r->str_refs = 0;
	r->str_fmt = -1;
	r->var_name = nullptr;
	return r;
}

Node *make_str_node(const char *s, size_t len, int options)
{
	Node *r = getnode();
	r->kind = NT_VALUE;
	r->flags = FL_HEAP | FL_STRING | FL_STRCUR | FL_SCALAR;
	r->numval = 0;
	r->var_name = nullptr;
	if (options & ADOPT_BUFFER) {
		r->stptr = const_cast<char *>(s);
	} else {
		r->stptr = static_cast<char *>(malloc(len + 1));
		if (r->stptr == nullptr)
			nomem("make_str_node", "r->stptr");
		memcpy(r->stptr, s, len);
	}
	r->stptr[len] = '\0';

	if (options & DECODE_ESCAPES) {
		/* Decoding never lengthens the text, so it is done in place. */
		const char *pf = r->stptr;
		const char *end = r->stptr + len;
		char *ptm = r->stptr;
		while (pf < end) {
			char c = *pf++;
			if (c == '\\') {
				int e = parse_escape(&pf);
				if (e < 0) {
					if (do_lint)
						warning("backslash at end of string");
					c = '\\';
				} else {
					c = static_cast<char>(e);
				}
			}
			*ptm++ = c;
		}
		len = static_cast<size_t>(ptm - r->stptr);
		char *shrunk = static_cast<char *>(realloc(r->stptr, len + 1));
		if (shrunk == nullptr)
			nomem("make_str_node", "r->stptr");
		r->stptr = shrunk;
		r->stptr[len] = '\0';
		r->flags |= FL_PERM;
	}
	r->str_len = len;
	r->str_refs = 1;
	r->str_fmt = -1;
	return r;
}

Node *tmp_string(const char *s, size_t len)
{
	Node *r = make_str_node(s, len, 0);
	r->flags |= FL_TEMP;
	return r;
}

Node *dupnode(Node *n)
{
	if (n->flags & FL_TEMP) {
		n->flags &= ~FL_TEMP;
		n->flags |= FL_HEAP;
		return n;
	}
	if ((n->flags & (FL_HEAP | FL_STRCUR)) == (FL_HEAP | FL_STRCUR)) {
		if (n->str_refs != STR_REFS_MAX)
			n->str_refs++;
		return n;
	}
	Node *r = getnode();
	*r = *n;
	r->flags &= ~(FL_PERM | FL_TEMP);
	r->flags |= FL_HEAP;
	if (n->kind == NT_VALUE && (n->flags & FL_STRCUR)) {
		r->stptr = static_cast<char *>(malloc(n->str_len + 1));
		if (r->stptr == nullptr)
			nomem("dupnode", "r->stptr");
		memcpy(r->stptr, n->stptr, n->str_len);
		r->stptr[n->str_len] = '\0';
		r->str_refs = 1;
	}
	return r;
}

void unref(Node *n)
{
	if (n == nullptr || (n->flags & FL_PERM) || !(n->flags & (FL_HEAP | FL_TEMP)))
		return;
	n->flags &= ~FL_TEMP;
	if (n->flags & FL_STRCUR) {
		if (n->str_refs > 1) {
			if (n->str_refs != STR_REFS_MAX)
				n->str_refs--;
			return;
		}
		free(n->stptr);
	}
	freenode(n);
}

/* Decode the escape after a backslash; *cursor points just past the
 * backslash and is advanced over what was used.  Returns the character
 * value (octal and hex values may exceed 255), -1 for a backslash at the
 * end of the text (cursor left on the terminator) or -2 for an escaped
 * newline. */
int parse_escape(const char **cursor)
{
	static int warned_x = 0;
	int c = static_cast<unsigned char>(*(*cursor)++);

	switch (c) {
	case 'a':
		return 7;
	case 'b':
		return 8;
	case 'f':
		return 12;
	case 'n':
		return 10;
	case 'r':
		return 13;
	case 't':
		return 9;
	case 'v':
		return 11;
	case '\n':
		return -2;
	case '\0':
		(*cursor)--;
		return -1;
	case '0': case '1': case '2': case '3':
	case '4': case '5': case '6': case '7': {
		int i = c - '0';
		for (int count = 0; count < 2; count++) {
			int d = static_cast<unsigned char>(**cursor);
			if (d < '0' || d > '7')
				break;
			i = i * 8 + (d - '0');
			(*cursor)++;
		}
		return i;
	}
	case 'x': {
		if (do_lint && !warned_x) {
			warned_x = 1;
			warning("POSIX does not allow \"\\x\" escapes");
		}
		if (do_posix)
			return 'x';
		if (!isxdigit(static_cast<unsigned char>(**cursor))) {
			warning("no hex digits in \\x escape sequence");
			return 'x';
		}
		unsigned i = 0;
		for (;;) {
			int d = static_cast<unsigned char>(**cursor);
			if (d >= '0' && d <= '9')
				i = i * 16 + static_cast<unsigned>(d - '0');
			else if (d >= 'a' && d <= 'f')
				i = i * 16 + static_cast<unsigned>(d - 'a' + 10);
			else if (d >= 'A' && d <= 'F')
				i = i * 16 + static_cast<unsigned>(d - 'A' + 10);
			else
				break;
			(*cursor)++;
		}
		/* A caller storing a byte keeps the low 8 bits; keep the value
		 * non-negative however many digits there were. */
		return static_cast<int>(i & 0x7fffffff);
	}
	default:
		return c;
	}
}

/* ---- value conversions ---- */

double r_force_number(Node *n)
{
	/* replaced by the conversions module */
	n->numval = 0;
	n->flags |= FL_NUMCUR;
	return 0;
}

Node *r_force_string(Node *s)
{
	/* replaced by the conversions module */
	return s;
}
