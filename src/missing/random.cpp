/*
 * random.cpp -- the additive-feedback random-number generator behind rand()
 * and srand(): a table of 32-bit words of one of five types (sizes), and the
 * state-information word kept in front of each table.  Every name is in the
 * namespace tern_rand, apart from the C library's random() and friends.
 */
#include "../awk.h"

#include <array>

namespace tern_rand {
namespace {

constexpr int MAX_TYPES = 5;  /* also the divisor of the information word */
constexpr int degrees[MAX_TYPES] = {0, 7, 15, 31, 63};
constexpr int seps[MAX_TYPES] = {0, 3, 1, 3, 1};

/* Arithmetic on uint32_t is modulo 2^32, as every table word must be. */
constexpr uint32_t lcg(uint32_t x) { return 1103515245u * x + 12345u; }

/* The initial table, of type 3: the information word, then the words
 * seeding with 1 fills in (before the warm-up draws).  rand() and srand()
 * install a table of their own before drawing, so these values are seen
 * only by a caller that draws without seeding. */
constexpr std::array<uint32_t, 32> initial_table()
{
	std::array<uint32_t, 32> t{};
	t[0] = 3;
	t[1] = 1;
	for (int i = 2; i < 32; i++)
		t[i] = lcg(t[i - 1]);
	return t;
}

std::array<uint32_t, 32> randtbl = initial_table();

/* The current table: state[0 .. rand_deg-1], its information word at
 * state[-1].  For type 0 only state[0] is used and fptr/rptr are idle;
 * otherwise state <= rptr, fptr < end_ptr and they stay rand_sep apart
 * (modulo rand_deg). */
int rand_type = 3, rand_deg = 31, rand_sep = 3;
uint32_t *state = randtbl.data() + 1;
uint32_t *fptr = randtbl.data() + 1 + 3;
uint32_t *rptr = randtbl.data() + 1;
uint32_t *end_ptr = randtbl.data() + 32;

/* Write the current table's information word: the type, and for types
 * above 0 the rear index, so that setstate can resume the table. */
void save_info(void)
{
	int32_t info = rand_type == 0
		? 0
		: static_cast<int32_t>(MAX_TYPES * (rptr - state) + rand_type);
	state[-1] = static_cast<uint32_t>(info);
}

}  // namespace

void srandom(unsigned x)
{
	state[0] = x;
	if (rand_type == 0)
		return;
	for (int i = 1; i < rand_deg; i++)
		state[i] = lcg(state[i - 1]);
	fptr = &state[rand_sep];
	rptr = &state[0];
	for (int i = 0; i < 10 * rand_deg; i++)
		(void) random();
}

long random(void)
{
	if (rand_type == 0) {
		state[0] = lcg(state[0]) & 0x7fffffff;
		return state[0];
	}
	*fptr += *rptr;
	long result = (*fptr >> 1) & 0x7fffffff;
	if (++fptr >= end_ptr) {
		fptr = state;
		++rptr;
	} else if (++rptr >= end_ptr) {
		rptr = state;
	}
	return result;
}

/* Install arg_state (n bytes) as a new table of the largest type that fits,
 * seeded with seed.  Returns the previous table's start, or null (and
 * changes nothing) when n is below 8. */
char *initstate(unsigned seed, char *arg_state, int n)
{
	char *ostate = reinterpret_cast<char *>(state - 1);
	save_info();
	if (n < 8) {
		fprintf(stderr, "initstate: not enough state (%d bytes) with which to do jack; ignored.\n",
			n);
		return nullptr;
	}
	rand_type = n < 32 ? 0 : n < 64 ? 1 : n < 128 ? 2 : n < 256 ? 3 : 4;
	rand_deg = degrees[rand_type];
	rand_sep = seps[rand_type];
	state = reinterpret_cast<uint32_t *>(arg_state) + 1;
	end_ptr = &state[rand_deg];
	srandom(seed);
	save_info();
	return ostate;
}

/* Make a table installed before current again, where it stopped.  Returns
 * the previous table's start.  Information that names no type or a rear
 * index outside the table is refused and leaves the generator as it was. */
char *setstate(char *arg_state)
{
	uint32_t *new_state = reinterpret_cast<uint32_t *>(arg_state);
	int32_t info = static_cast<int32_t>(new_state[0]);
	int type = info % MAX_TYPES;
	int rear = info / MAX_TYPES;
	char *ostate = reinterpret_cast<char *>(state - 1);
	save_info();
	if (type < 0 || type >= MAX_TYPES || (type != 0 && (rear < 0 || rear >= degrees[type]))) {
		fprintf(stderr, "setstate: state info has been munged; not changed.\n");
		return ostate;
	}
	rand_type = type;
	rand_deg = degrees[type];
	rand_sep = seps[type];
	state = new_state + 1;
	if (type != 0) {
		rptr = &state[rear];
		fptr = &state[(rear + rand_sep) % rand_deg];
	}
	end_ptr = &state[rand_deg];
	return ostate;
}

}  // namespace tern_rand
