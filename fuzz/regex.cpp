// Fuzz target: the regular-expression front end.  The first byte chooses
// the dialect (default, POSIX, traditional; intervals) and case folding;
// the pattern runs up to the first NUL byte and the rest is the subject.
// The pattern is prepared and compiled, then searched for from the start
// and from the middle of the subject, and released.  Patterns that tern
// compiles under a memory budget are skipped (fuzz::budgeted).
#include "harness.h"

namespace {

void dialect(uint8_t choice)
{
	do_posix = (choice & 3) == 1;
	do_traditional = (choice & 3) == 2;
	do_intervals = (choice & 4) != 0;
	resetup();
}

void compile_and_search(const std::string &pattern, const std::string &subject, bool fold)
{
	Regexp *rp = make_regexp(pattern.c_str(), pattern.size(), fold, 1);
	research(rp, subject.c_str(), 0, subject.size(), 1);
	size_t mid = subject.size() / 2;
	research(rp, subject.c_str(), static_cast<int>(mid), subject.size() - mid, 0);
	refree(rp);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start_up();
	if (size == 0)
		return 0;
	std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
	size_t nul = rest.find('\0');
	std::string pattern = rest.substr(0, nul);
	std::string subject = nul == std::string::npos ? std::string() : rest.substr(nul + 1);
	dialect(data[0]);
	if (fuzz::budgeted(pattern, (data[0] & 3) == 1 || (data[0] & 4) != 0)) {
		dialect(0);
		return 0;
	}
	fuzz::guarded([&] { compile_and_search(pattern, subject, (data[0] & 8) != 0); });
	dialect(0);
	return 0;
}
