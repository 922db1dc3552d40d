/*
 * strncasecmp.cpp -- comparison without regard to case, folding the Latin-1
 * capitals as casetable does; named tern_strncasecmp, apart from the C
 * library's locale-dependent strncasecmp.
 */
#include "../awk.h"

#include <array>

namespace {

/* Every byte to itself except the capitals A-Z and 0xC0-0xDE (but not the
 * multiplication sign 0xD7), which map to their small letters.  Must agree
 * with casetable. */
constexpr std::array<unsigned char, 256> make_charmap()
{
	std::array<unsigned char, 256> m{};
	for (int c = 0; c < 256; c++) {
		bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
		m[c] = static_cast<unsigned char>(upper ? c + 0x20 : c);
	}
	return m;
}

constexpr std::array<unsigned char, 256> charmap = make_charmap();

}  // namespace

int tern_strncasecmp(const char *s1, const char *s2, size_t n)
{
	const unsigned char *u1 = reinterpret_cast<const unsigned char *>(s1);
	const unsigned char *u2 = reinterpret_cast<const unsigned char *>(s2);
	for (; n != 0; n--, u1++, u2++) {
		if (charmap[*u1] != charmap[*u2])
			return charmap[*u1] - charmap[*u2];
		if (*u1 == '\0')
			break;
	}
	return 0;
}
