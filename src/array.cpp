/*
 * array.cpp -- associative arrays: growing hash tables of elements keyed by
 * strings, and the string hash shared with the symbol table.  An array owns
 * its bucket table with each bucket's block, its element nodes and each
 * element's private subscript (a string node, or the bytes kept in the
 * element for a short one); element values are ordinary counted references.
 */
#include "awk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

/* On the lookup path: inlined into each caller, which saves some 16 of
 * the 160 instructions of a lookup in calls and saved registers. */
#define ARRAY_INLINE __attribute__((always_inline)) inline

/* Bucket counts, in growth order: the largest primes below 2^4, 2^7, 2^10
 * and 2^13, then each the largest prime below twice the one before.  The
 * steps up to 65497 fix the iteration order of every array that never
 * grows past them, so they must not change.  Without the larger ones,
 * chains would grow with the array beyond 720467 elements and filling it
 * would cost the square of its size (10^7 integer keys: 102 s instead of
 * a few); the last size, below 2^31, would take some 10^10 elements to
 * outgrow. */
static constexpr long table_sizes[] = {
	13, 127, 1021, 8191, 16381, 32749, 65497, 130987, 261973, 523937, 1047859,
	2095699, 4191391, 8382767, 16765531, 33531061, 67062103, 134124191,
	268248367, 536496731, 1072993459, 2145986911,
};

static constexpr bool is_prime(long n)
{
	if (n < 2)
		return false;
	for (long d = 2; d * d <= n; d++)
		if (n % d == 0)
			return false;
	return true;
}

/* True when size is a prime and none lies between it and limit. */
static constexpr bool largest_prime_below(long size, long limit)
{
	if (size >= limit || !is_prime(size))
		return false;
	for (long n = size + 1; n < limit; n++)
		if (is_prime(n))
			return false;
	return true;
}

static constexpr bool schedule_follows_its_rule()
{
	for (int i = 0; i < 4; i++)
		if (!largest_prime_below(table_sizes[i], 1L << (4 + 3 * i)))
			return false;
	for (size_t i = 4; i < sizeof table_sizes / sizeof table_sizes[0]; i++)
		if (!largest_prime_below(table_sizes[i], 2 * table_sizes[i - 1]))
			return false;
	return true;
}
static_assert(schedule_follows_its_rule(), "each size is the largest prime below its bound");

/* An insertion that makes the average chain longer than this grows the
 * table: 13 buckets hold 142 elements, the 143rd grows them to 127. */
static constexpr long AVG_CHAIN_MAX = 10;

/* The hash multiplier: h = c + 65599 * h over the bytes, modulo 2^32.
 * Iteration order of arrays depends on the hash, so it must not change. */
static constexpr uint32_t HASH_FACTOR = 65599u;

/* The recurrence continued from h over len more bytes at s.  The unrolled
 * loop computes exactly the byte-by-byte recurrence. */
ARRAY_INLINE static uint32_t hash_more(uint32_t h, const char *s, size_t len)
{
	const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
	const unsigned char *end8 = p + (len & ~static_cast<size_t>(7));
	while (p < end8) {
		h = p[0] + HASH_FACTOR * h;
		h = p[1] + HASH_FACTOR * h;
		h = p[2] + HASH_FACTOR * h;
		h = p[3] + HASH_FACTOR * h;
		h = p[4] + HASH_FACTOR * h;
		h = p[5] + HASH_FACTOR * h;
		h = p[6] + HASH_FACTOR * h;
		h = p[7] + HASH_FACTOR * h;
		p += 8;
	}
	switch (len & 7) {  /* the rest without a loop: most subscripts are short */
	case 7: h = *p++ + HASH_FACTOR * h; [[fallthrough]];
	case 6: h = *p++ + HASH_FACTOR * h; [[fallthrough]];
	case 5: h = *p++ + HASH_FACTOR * h; [[fallthrough]];
	case 4: h = *p++ + HASH_FACTOR * h; [[fallthrough]];
	case 3: h = *p++ + HASH_FACTOR * h; [[fallthrough]];
	case 2: h = *p++ + HASH_FACTOR * h; [[fallthrough]];
	case 1: h = *p + HASH_FACTOR * h; break;
	default: break;
	}
	return h;
}

/* hash_more reduced below hsize. */
unsigned long hash(const char *s, size_t len, unsigned long hsize)
{
	unsigned long h = hash_more(0, s, len);
	if (h >= hsize)
		h %= hsize;
	return h;
}

static bool has_table(const Node *symbol)
{
	return symbol->kind == NT_ARRAY && symbol->buckets != nullptr;
}

static const char *array_name(const Node *symbol)
{
	return symbol->var_name != nullptr ? symbol->var_name : "(unnamed)";
}

/* A parameter of the running function stands for the node in its slot. */
static Node *resolve_param(Node *symbol)
{
	if (symbol->kind == NT_PARAM)
		return stack_ptr[symbol->param_index];
	return symbol;
}

static std::string_view text_of(const Node *s)
{
	return {s->stptr, s->str_len};
}

/* A subscript with what its bucket and element keep of it (hash code,
 * length, head), computed once per lookup.  Subscripts of up to
 * HEAD_BYTES are told apart by these alone. */
struct Key {
	std::string_view text;
	uint32_t code;
	uint32_t len32;
	uint64_t head;
};

static_assert(offsetof(Node, elem_head) + sizeof(uint64_t) <= offsetof(Node, kind),
	"an element's copies of its subscript fit in the variant");

static constexpr size_t HEAD_BYTES = sizeof(uint64_t);

/* n bytes at p as a number whose byte k (counted from the low end) is
 * p[k], whatever the machine's byte order. */
static uint64_t load_le(const char *p, size_t n)
{
	uint64_t v = 0;
	memcpy(&v, p, n);
	if constexpr (std::endian::native == std::endian::big)
		v = __builtin_bswap64(v);
	return v;
}

/*
 * elem_head: the first 8 bytes of a text (all of it when shorter, the
 * rest zero), byte k of the text as byte k of the number.  Words differ in
 * length at random, so a text of 1 to 8 bytes is read without a branch on
 * its length (each such branch was mispredicted about every other lookup
 * of a word count): bytes 0, n/2 and n-1, which are all of a text of up to
 * 3, and, from 4 bytes on, two overlapping 4-byte loads, which a shorter
 * text points at zeros instead.  The parts overlap in equal bytes, so
 * they combine by or.
 */
ARRAY_INLINE static uint64_t head_of(std::string_view text)
{
	const char *p = text.data();
	size_t n = text.size();
	if (n > HEAD_BYTES)
		return load_le(p, 8);
	if (n == 0)
		return 0;
	static constexpr char zeros[4] = {};
	auto byte = [p](size_t k) { return static_cast<uint64_t>(static_cast<unsigned char>(p[k])); };
	uint64_t few = byte(0) | byte(n / 2) << (8 * (n / 2)) | byte(n - 1) << (8 * (n - 1));
	/* all ones from 4 bytes on: selects by masks, which the compiler
	 * keeps free of branches (it turned the plain choice into one) */
	uintptr_t wide = 0 - static_cast<uintptr_t>(n >= 4);
	const char *low = reinterpret_cast<const char *>(
		(reinterpret_cast<uintptr_t>(p) & wide) | (reinterpret_cast<uintptr_t>(zeros) & ~wide));
	size_t rest = (n - 4) & wide;
	return few | load_le(low, 4) | load_le(low + rest, 4) << (8 * rest);
}

/* The inverse of HASH_FACTOR modulo 2^32 (it is odd), by Newton's
 * iteration: each step doubles the number of correct low bits. */
static constexpr uint32_t HASH_FACTOR_INVERSE = [] {
	uint32_t x = HASH_FACTOR;  /* right in the low 3 bits: the factor is odd */
	for (int i = 0; i < 4; i++)
		x *= 2 - HASH_FACTOR * x;
	return x;
}();
static_assert(HASH_FACTOR * HASH_FACTOR_INVERSE == 1u);

/* unshift[n] = HASH_FACTOR_INVERSE^(8-n). */
static constexpr auto unshift = [] {
	std::array<uint32_t, HEAD_BYTES + 1> t{};
	uint32_t w = 1;
	for (size_t n = HEAD_BYTES + 1; n-- > 0;) {
		t[n] = w;
		w *= HASH_FACTOR_INVERSE;
	}
	return t;
}();

/*
 * The hash of the n <= 8 bytes of head, as the recurrence gives it, with no
 * branch or jump on n.  The recurrence over all 8 bytes of head, the zeros
 * after the text included, gives HASH_FACTOR^(8-n) times the hash of the
 * text; the factor is undone by multiplying with its inverse.  The 8 steps
 * run as two chains of 4, for the first and the last 4 bytes.
 */
ARRAY_INLINE static uint32_t head_hash(uint64_t head, size_t n)
{
	auto b = [head](int k) { return static_cast<uint32_t>(head >> (8 * k)) & 0xff; };
	constexpr uint32_t F = HASH_FACTOR;
	uint32_t first = ((b(0) * F + b(1)) * F + b(2)) * F + b(3);
	uint32_t last = ((b(4) * F + b(5)) * F + b(6)) * F + b(7);
	return (first * (F * F * F * F) + last) * unshift[n];
}

ARRAY_INLINE static Key make_key(std::string_view text)
{
	uint64_t head = head_of(text);
	size_t n = text.size();
	uint32_t code = n <= HEAD_BYTES ? head_hash(head, n)
		: hash_more(head_hash(head, HEAD_BYTES), text.data() + HEAD_BYTES, n - HEAD_BYTES);
	return {text, code, static_cast<uint32_t>(std::min<size_t>(n, UINT32_MAX)), head};
}

/* Hash codes are below 2^32 and so are table sizes, so 32-bit division
 * gives what hash() does. */
static unsigned long bucket_of(uint32_t code, long nbuckets)
{
	return code % static_cast<uint32_t>(nbuckets);
}

/* Whether element e, whose hash code is k's, has the subscript k.  The
 * element's copies settle it for subscripts of up to 8 bytes and rule out
 * nearly every other mismatch; only an equal length and head lead to the
 * bytes after the first 8. */
ARRAY_INLINE static bool same_key(const Node *e, const Key &k)
{
	if (e->elem_len != k.len32 || e->elem_head != k.head)
		return false;
	if (k.text.size() <= HEAD_BYTES)
		return true;
	const Node *s = e->elem_sub;
	return s->str_len == k.text.size()
		&& memcmp(s->stptr + HEAD_BYTES, k.text.data() + HEAD_BYTES, k.text.size() - HEAD_BYTES) == 0;
}

/* Whether v is a number without a current string whose value is an
 * integer of the 64-bit range, whose text force_string would make "%ld"
 * whatever CONVFMT says. */
static bool integer_subscript(const Node *v)
{
	if ((v->flags & (FL_STRCUR | FL_NUMCUR)) != FL_NUMCUR)
		return false;
	double d = v->numval;
	return d >= -9223372036854775808.0 && d < 9223372036854775808.0
		&& static_cast<double>(static_cast<long>(d)) == d;
}

/* Room for the text of any long, with its sign. */
constexpr size_t SUBSCRIPT_DIGITS = 24;

/* "00" to "99", for writing integers two digits at a time. */
static constexpr auto digit_pairs = [] {
	std::array<char, 200> t{};
	for (int i = 0; i < 100; i++) {
		t[2 * i] = static_cast<char>('0' + i / 10);
		t[2 * i + 1] = static_cast<char>('0' + i % 10);
	}
	return t;
}();

/* The text of v, an integer, at the end of digits.  Two digits a step
 * halve the divisions of a digit-by-digit loop. */
__attribute__((noinline)) static std::string_view integer_text(long v, char (&digits)[SUBSCRIPT_DIGITS])
{
	unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
	char *p = digits + sizeof digits;
	while (u >= 100) {
		unsigned long pair = u % 100;
		u /= 100;
		p -= 2;
		memcpy(p, &digit_pairs[2 * pair], 2);
	}
	if (u >= 10) {
		p -= 2;
		memcpy(p, &digit_pairs[2 * u], 2);
	} else {
		*--p = static_cast<char>('0' + u);
	}
	if (v < 0)
		*--p = '-';
	return {p, static_cast<size_t>(digits + sizeof digits - p)};
}

/* The subscript text of a value.  An integer_subscript gets its text
 * written into digits, without touching the node, so that neither a
 * lookup by number nor a new element's subscript converts the number
 * (filling 600000 elements by a loop counter took two fifths more
 * instructions with the conversion).  Any other value is converted in
 * place. */
ARRAY_INLINE static std::string_view subscript_text(Node *subs, char (&digits)[SUBSCRIPT_DIGITS])
{
	if (integer_subscript(subs))
		return integer_text(static_cast<long>(subs->numval), digits);
	return text_of(force_string(subs));
}

/* A subscript value for subscript_text: v itself when it is an
 * integer_subscript, else v in string form. */
static Node *subscript_value(Node *v)
{
	return integer_subscript(v) ? v : force_string(v);
}

static uint32_t *codes_of(const ArrayBucket *b)
{
	return reinterpret_cast<uint32_t *>(b->elems + b->cap);
}

/* Give bucket b room for cap elements (at least its count).  A bucket's
 * block is part of the table, and running out of memory for it is
 * reported as for the table. */
static void resize_bucket(ArrayBucket *b, uint32_t cap)
{
	assert(cap % 4 == 0);
	size_t bytes = static_cast<size_t>(cap) * (sizeof(Node *) + sizeof(uint32_t));
	Node **block = static_cast<Node **>(xrealloc(b->elems, bytes, "grow_table", "new"));
	/* the codes follow the element pointers: move them to the new end;
	 * the places after count get defined codes, as assoc_find reads
	 * whole groups of four */
	uint32_t *codes = reinterpret_cast<uint32_t *>(block + cap);
	memmove(codes, block + b->cap, b->count * sizeof(uint32_t));
	memset(codes + b->count, 0, (cap - b->count) * sizeof(uint32_t));
	b->elems = block;
	b->cap = cap;
}

/* Put e, whose subscript hashes to code, at the head of b's chain. */
static void push_head(ArrayBucket *b, Node *e, uint32_t code)
{
	if (b->count == b->cap) {
		if (b->cap > UINT32_MAX / 2)
			nomem("grow_table", "new");
		resize_bucket(b, b->cap == 0 ? 4 : 2 * b->cap);
	}
	b->elems[b->count] = e;
	codes_of(b)[b->count] = code;
	b->count++;
}

/* Take element j out of b's chain; the others keep their order. */
static void remove_at(ArrayBucket *b, uint32_t j)
{
	uint32_t *codes = codes_of(b);
	uint32_t after = b->count - j - 1;
	memmove(b->elems + j, b->elems + j + 1, after * sizeof(Node *));
	memmove(codes + j, codes + j + 1, after * sizeof(uint32_t));
	b->count--;
}

/*
 * Create the table (13 buckets) or move every element into the next size
 * up.  Each element lands at the head of its new chain, old buckets taken
 * from index 0 and chains from their heads.  The new chains are counted
 * first, so that each new bucket gets its block at once, with room for two
 * more elements rounded up to a power of two (most then need one resize
 * before the next growth); the kept hash codes spare hashing any
 * subscript again.
 */
static void grow_table(Node *symbol)
{
	long old_size = symbol->buckets != nullptr ? symbol->nbuckets : 0;
	long new_size = 0;
	for (long size : table_sizes) {
		if (size > old_size) {
			new_size = size;
			break;
		}
	}
	if (new_size == 0) {
		symbol->flags |= FL_ARRAYMAXED;
		return;
	}
	size_t bytes = static_cast<size_t>(new_size) * sizeof(ArrayBucket);
	ArrayBucket *table = static_cast<ArrayBucket *>(xmalloc(bytes, "grow_table", "new"));
	memset(static_cast<void *>(table), 0, bytes);
	if (old_size == 0) {
		symbol->nelems = 0;
	} else {
		ArrayBucket *old = symbol->buckets;
		for (long i = 0; i < old_size; i++)
			for (uint32_t j = 0; j < old[i].count; j++)
				table[bucket_of(codes_of(&old[i])[j], new_size)].count++;
		for (long i = 0; i < new_size; i++) {
			if (table[i].count > 0) {
				resize_bucket(&table[i], std::bit_ceil(table[i].count + 2));
				table[i].count = 0;
			}
		}
		for (long i = 0; i < old_size; i++) {
			const uint32_t *codes = codes_of(&old[i]);
			for (uint32_t j = old[i].count; j-- > 0;)
				push_head(&table[bucket_of(codes[j], new_size)], old[i].elems[j], codes[j]);
			free(old[i].elems);
		}
		free(old);
	}
	symbol->buckets = table;
	symbol->nbuckets = new_size;
}

/* Four hash codes of a bucket, compared at once. */
typedef uint32_t CodeGroup __attribute__((vector_size(4 * sizeof(uint32_t))));

/* Bit k set when lane k of equal (all ones or zero) is set. */
ARRAY_INLINE static unsigned lane_bits(CodeGroup equal)
{
#ifdef __SSE2__
	return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(equal))));
#else
	return (equal[0] & 1) | (equal[1] & 2) | (equal[2] & 4) | (equal[3] & 8);
#endif
}

/*
 * The bucket of key, and in *index the place in it of the element whose
 * subscript has the same bytes as key, or its count when there is none.
 * The codes are compared four at a time, and only places whose code is
 * key's are looked at, in chain order: a walk that stops at a varying
 * place mispredicts its end nearly every time, while a bucket rarely has
 * more than one group to compare.  A block's cap is a multiple of 4 (from
 * 4 up by doubling), so every group lies within it; codes past count are
 * masked out.
 */
ARRAY_INLINE static ArrayBucket *assoc_find(Node *symbol, const Key &key, uint32_t *index)
{
	ArrayBucket *b = &symbol->buckets[bucket_of(key.code, symbol->nbuckets)];
	const uint32_t *codes = codes_of(b);
	for (uint32_t g = 0; g < b->count; g += 4) {
		CodeGroup group;
		memcpy(&group, codes + g, sizeof group);
		CodeGroup equal = group == key.code;
		static constexpr unsigned first_lanes[] = {0, 1, 3, 7, 15};
		unsigned hits = lane_bits(equal) & first_lanes[std::min(b->count - g, 4u)];
		for (; hits != 0; hits &= hits - 1) {
			uint32_t j = g + static_cast<uint32_t>(std::countr_zero(hits));
			if (same_key(b->elems[j], key)) {
				*index = j;
				return b;
			}
		}
	}
	*index = b->count;
	return b;
}

/* The element with key's subscript, or null. */
ARRAY_INLINE static Node *find_element(Node *symbol, const Key &key)
{
	uint32_t j;
	ArrayBucket *b = assoc_find(symbol, key, &j);
	return j < b->count ? b->elems[j] : nullptr;
}

/* An element's subscript node is a plain string: never reformatted when
 * CONVFMT changes (the text is its hash key) and never taken for a number
 * by comparisons. */
static Node *as_subscript(Node *own)
{
	own->flags &= ~(FL_NUMBER | FL_NUMCUR | FL_MAYBE_NUM);
	own->flags |= FL_STRING;
	own->str_fmt = -1;
	return own;
}

/*
 * The subscript node of a new element, whose text is key, or null when
 * the element keeps the text alone: a temporary string is adopted; any
 * other subscript of up to HEAD_BYTES lives in elem_head until an
 * iteration asks for its node, which spares a node and a string per
 * element (10^7 integer keys: 2.0 GB to 1.1 GB); a longer one is copied
 * from key.  A temporary that is not adopted is released, and a number
 * without text is never converted for its subscript.
 */
static Node *make_subscript(Node *sub, std::string_view key)
{
	if ((sub->flags & (FL_TEMP | FL_STRCUR)) == (FL_TEMP | FL_STRCUR))
		return as_subscript(dupnode(sub));
	Node *own = key.size() <= HEAD_BYTES ? nullptr : as_subscript(make_str_node(key.data(), key.size(), 0));
	free_temp(sub);
	return own;
}

/* The text of element e's subscript: for one of up to HEAD_BYTES the
 * bytes kept in elem_head, unpacked into buf, so that its node, if any,
 * is not read; else its node's. */
ARRAY_INLINE static std::string_view element_text(const Node *e, char (&buf)[HEAD_BYTES])
{
	if (e->elem_len > HEAD_BYTES)
		return text_of(e->elem_sub);
	uint64_t v = e->elem_head;
	if constexpr (std::endian::native == std::endian::big)
		v = __builtin_bswap64(v);
	memcpy(buf, &v, HEAD_BYTES);
	return {buf, e->elem_len};
}

/* Element e's subscript node, made from elem_head the first time. */
static Node *subscript_node(Node *e)
{
	if (e->elem_sub == nullptr) {
		char buf[HEAD_BYTES];
		std::string_view text = element_text(e, buf);
		e->elem_sub = as_subscript(make_str_node(text.data(), text.size(), 0));
	}
	return e->elem_sub;
}

/* Free the table and its bucket blocks (not the elements). */
static void drop_table(Node *symbol)
{
	for (long i = 0; i < symbol->nbuckets; i++)
		free(symbol->buckets[i].elems);
	free(symbol->buckets);
	set_empty_array(symbol);
	symbol->flags &= ~FL_ARRAYMAXED;
}

/* A scalar (or anything that is neither a variable nor an array) cannot
 * hold elements. */
static void check_array_use(const Node *symbol)
{
	if ((symbol->flags & FL_SCALAR) || (symbol->kind != NT_ARRAY && symbol->kind != NT_VAR))
		fatal("attempt to use scalar as array");
}

/* Turn a variable that was never used as an array into an empty array.
 * Returns the value it held, for the caller to release once it is done
 * with the subscript, which may be that very value. */
static Node *become_array(Node *symbol)
{
	Node *old = symbol->kind == NT_VAR ? symbol->value : nullptr;
	symbol->kind = NT_ARRAY;
	set_empty_array(symbol);
	symbol->flags &= ~FL_ARRAYMAXED;
	return old;
}

/* The value slot of symbol[subs], creating the element (holding
 * Nnull_string) when missing.  A temporary subscript is consumed.  The
 * slot lives until the element is deleted or the array cleared. */
Node **assoc_lookup(Node *symbol, Node *subs)
{
	char digits[SUBSCRIPT_DIGITS];
	Key key = make_key(subscript_text(subs, digits));
	check_array_use(symbol);
	Node *dropped = nullptr;
	if (!has_table(symbol)) {
		dropped = become_array(symbol);
		grow_table(symbol);
	} else {
		Node *e = find_element(symbol, key);
		if (e != nullptr) {
			free_temp(subs);
			return &e->elem_value;
		}
	}
	if (do_lint && key.text.empty())
		warning("subscript of array `%s' is null string", array_name(symbol));
	symbol->nelems++;
	if (!(symbol->flags & FL_ARRAYMAXED) && symbol->nelems / symbol->nbuckets > AVG_CHAIN_MAX)
		grow_table(symbol);
	Node *e = getnode();
	e->kind = NT_ARRAY_ELEMENT;
	e->flags = 0;
	e->var_name = nullptr;
	e->elem_len = key.len32;
	e->elem_head = key.head;
	e->elem_value = Nnull_string;
	/* key may be the text of subs, which make_subscript can release */
	e->elem_sub = make_subscript(subs, key.text);
	push_head(&symbol->buckets[bucket_of(key.code, symbol->nbuckets)], e, key.code);
	unref(dropped);
	return &e->elem_value;
}

int in_array(Node *symbol, Node *subs)
{
	symbol = resolve_param(symbol);
	if (symbol->flags & FL_SCALAR)
		fatal("attempt to use scalar as array");
	if (!has_table(symbol))
		return 0;
	Node *sub = concat_exp(subs);
	char digits[SUBSCRIPT_DIGITS];
	Key key = make_key(subscript_text(sub, digits));
	/* The subscript may call a function that empties the array. */
	Node *e = has_table(symbol) ? find_element(symbol, key) : nullptr;
	free_temp(sub);
	return e != nullptr;
}

static void free_element(Node *e)
{
	unref(e->elem_sub);
	unref(e->elem_value);
	freenode(e);
}

void do_delete(Node *symbol, Node *tree)
{
	Node *named = symbol;
	symbol = resolve_param(symbol);
	if (symbol->kind != NT_ARRAY) {
		/* a frame slot may carry no name: the parameter has one */
		const char *name = symbol->var_name;
		if (name == nullptr && named->kind == NT_PARAM)
			name = named->param_name;
		fatal("delete: illegal use of variable `%s' as array", name != nullptr ? name : "(unnamed)");
	}
	if (symbol->buckets == nullptr)
		return;
	Node *sub = concat_exp(tree);
	if (symbol->buckets == nullptr || transfer_pending()) {  /* emptied by the subscript, or left */
		free_temp(sub);
		return;
	}
	char digits[SUBSCRIPT_DIGITS];
	uint32_t j;
	ArrayBucket *b = assoc_find(symbol, make_key(subscript_text(sub, digits)), &j);
	Node *e = j < b->count ? b->elems[j] : nullptr;
	if (e == nullptr && do_lint)
		warning("delete: index `%s' not in array `%s'", force_string(sub)->stptr, array_name(symbol));
	free_temp(sub);
	if (e == nullptr)
		return;
	remove_at(b, j);
	free_element(e);
	if (--symbol->nelems <= 0)
		drop_table(symbol);
}

void assoc_clear(Node *symbol)
{
	if (!has_table(symbol))
		return;
	for (long i = 0; i < symbol->nbuckets; i++) {
		const ArrayBucket *b = &symbol->buckets[i];
		for (uint32_t j = 0; j < b->count; j++)
			free_element(b->elems[j]);
	}
	drop_table(symbol);
}

/* The value of element e's subscript when it is the text of an integer
 * from 1 to max as an integer subscript gets it (no sign, no leading
 * zero), else 0. */
static long sequence_number(const Node *e, long max)
{
	char buf[HEAD_BYTES];
	std::string_view sub = element_text(e, buf);
	if (sub.empty() || sub.size() > 18 || sub[0] == '0')
		return 0;
	long k = 0;
	for (char c : sub) {
		if (c < '0' || c > '9')
			return 0;
		k = k * 10 + (c - '0');
		if (k > max)
			return 0;
	}
	return k;
}

static_assert(ASSOC_SPLIT_MAX == table_sizes[0] * (AVG_CHAIN_MAX + 1) - 1,
	"the first table holds this many");

/* Storing 1..m into an empty array puts each element at the head of its
 * chain and keeps the first table while m stays within its growth limit,
 * so that result is recognised by its count, its table size, subscripts
 * that are the integers up to m, and chains in decreasing order.  Elements
 * are distinct, so m of them in range are exactly 1..m. */

long assoc_split_count(Node *symbol, Node **elements)
{
	if (!has_table(symbol) || symbol->nbuckets != table_sizes[0])
		return -1;
	long m = symbol->nelems;
	if (m < 1 || m > ASSOC_SPLIT_MAX)
		return -1;
	for (long i = 0; i < symbol->nbuckets; i++) {
		const ArrayBucket *b = &symbol->buckets[i];
		long prev = m + 1;
		for (uint32_t j = b->count; j-- > 0;) {
			Node *e = b->elems[j];
			long k = sequence_number(e, m);
			if (k == 0 || k >= prev)
				return -1;
			prev = k;
			elements[k] = e;
		}
	}
	return m;
}

/* The elements above n head their chains, in decreasing order. */
void assoc_split_trim(Node *symbol, long n)
{
	if (n <= 0) {
		assoc_clear(symbol);
		return;
	}
	for (long i = 0; i < symbol->nbuckets; i++) {
		ArrayBucket *b = &symbol->buckets[i];
		while (b->count > 0 && sequence_number(b->elems[b->count - 1], LONG_MAX) > n) {
			free_element(b->elems[b->count - 1]);
			b->count--;
			symbol->nelems--;
		}
	}
}

/* Iteration visits buckets in increasing order and each chain from its
 * head.  The state counts places in the current chain, so the caller must
 * not add or delete elements between two steps (the loop over an array
 * works from a snapshot); a chain that shrank meanwhile is only cut
 * short. */
void assoc_scan(Node *symbol, ArrayScan *lookat)
{
	lookat->scan_array = symbol;
	lookat->scan_bucket = 0;
	lookat->scan_pos = 0;
	lookat->scan_sub = nullptr;
	if (has_table(symbol))
		assoc_next(lookat);
}

void assoc_next(ArrayScan *lookat)
{
	Node *symbol = lookat->scan_array;
	if (symbol == nullptr)
		fatal("null symbol in assoc_next");
	if (!has_table(symbol) || lookat->scan_bucket > symbol->nbuckets) {
		lookat->scan_sub = nullptr;
		return;
	}
	if (lookat->scan_pos > 0) {
		const ArrayBucket *b = &symbol->buckets[lookat->scan_bucket - 1];
		long pos = std::min(lookat->scan_pos, static_cast<long>(b->count));
		if (pos > 0) {
			lookat->scan_pos = pos - 1;
			lookat->scan_sub = subscript_node(b->elems[pos - 1]);
			return;
		}
	}
	for (long i = lookat->scan_bucket; i < symbol->nbuckets; i++) {
		const ArrayBucket *b = &symbol->buckets[i];
		if (b->count > 0) {
			lookat->scan_sub = subscript_node(b->elems[b->count - 1]);
			lookat->scan_pos = b->count - 1;
			lookat->scan_bucket = i + 1;
			return;
		}
	}
	lookat->scan_sub = nullptr;
	lookat->scan_pos = 0;
}

/* Grow the joined subscript by len bytes, keeping room for a terminator. */
static char *grow_str(char *buf, size_t len)
{
	char *p = static_cast<char *>(xrealloc(buf, len + 2, "grow_str", "str"));
	return p;
}

/* The subscript named by a subscript expression or list: a borrowed
 * value, or FL_TEMP for the caller to release.  It is in string form, or
 * an integral number that the array functions turn into text themselves
 * without converting it.  The parts of a list are joined with SUBSEP as
 * it was when the joining began. */
Node *concat_exp(Node *tree)
{
	if (tree->kind == NT_VALUE)  /* a constant keeps its text once made */
		return force_string(tree);
	if (tree->kind != NT_EXPRESSION_LIST)
		return subscript_value(tree_eval(tree));
	if (tree->right == nullptr)
		return subscript_value(tree_eval(tree->left));
	Node *first = force_string(tree_eval(tree->left));
	/* Held, so that a part that assigns SUBSEP cannot free it under us. */
	Node *subsep = dupnode(force_string(SUBSEP_node->value));
	size_t len = first->str_len;
	char *buf = grow_str(nullptr, len + subsep->str_len);
	memcpy(buf, first->stptr, len);
	free_temp(first);
	for (Node *cell = tree->right; cell != nullptr; cell = cell->right) {
		memcpy(buf + len, subsep->stptr, subsep->str_len);
		len += subsep->str_len;
		Node *part = force_string(tree_eval(cell->left));
		buf = grow_str(buf, len + part->str_len + subsep->str_len);
		memcpy(buf + len, part->stptr, part->str_len);
		len += part->str_len;
		free_temp(part);
	}
	unref(subsep);
	Node *joined = make_str_node(buf, len, ADOPT_BUFFER);
	joined->flags |= FL_TEMP;
	return joined;
}
