// Fuzz target: the program text.  The input is an AWK program; it is
// lexed, parsed and built into a tree (regular-expression constants are
// compiled on the way), and its BEGIN rules run for a limited number of
// statements, with commands, files and getline refused.
#include "harness.h"

#include <vector>

namespace {

/* Low enough that a loop whose every step costs the length of a growing
 * string (s = s x; split(s, a)) stays well under the time limit. */
constexpr long STEP_LIMIT = 2000;

void parse_and_begin(char *text)
{
	srcfiles[0].entry_kind = SRC_CMDLINE;
	srcfiles[0].entry_text = text;
	numfiles = 0;
	if (yyparse() != 0 || errcount != 0)
		return;
	fuzz_steps_left = STEP_LIMIT;
	if (begin_block != nullptr)
		interpret(begin_block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool first = true;
	if (first) {
		fuzz::start_up();
		alloc_srcfiles(1);
		fuzz_snapshot_symbols();
		first = false;
	}
	std::vector<char> text(data, data + size);
	text.push_back('\0');
	fuzz_reset_parser();
	fuzz::guarded([&] { parse_and_begin(text.data()); });
	return 0;
}
