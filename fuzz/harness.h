// Shared by the fuzz targets: start-up as main does it, with a fatal
// message abandoning the current input instead of ending the process.
// Only the fuzz build (make fuzz) compiles this; it alone throws, from
// the fatal_exit hook to the target's entry, so that one process takes
// many inputs.
#ifndef TERN_FUZZ_HARNESS_H
#define TERN_FUZZ_HARNESS_H

#include "awk.h"

#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <unistd.h>

void make_null_string(void);
void init_vars(void);

namespace fuzz {

struct Abandoned {};

[[noreturn]] inline void abandon(int)
{
	throw Abandoned{};
}

// Once per process: the values, variables and fields start-up makes;
// standard input and output go to /dev/null (a program's print and a
// read of standard input cost nothing and never block).
inline void start_up()
{
	static bool done = false;
	if (done)
		return;
	done = true;
	myname = "tern";
	make_null_string();
	resetup();
	init_vars();
	init_fields();
	tokexpand();
	fatal_exit = abandon;
	int fd = open("/dev/null", O_RDWR);
	if (fd >= 0) {
		dup2(fd, 0);
		dup2(fd, 1);
		close(fd);
	}
}

// Run f; a fatal message on the way ends it and is not a failure, but
// may leave state half changed that tern would never use again (a hook
// stopped midway): the result says whether that happened.  The location
// of messages is cleared afterwards.
template <typename F>
bool guarded(F f)
{
	bool abandoned = false;
	try {
		f();
	} catch (const Abandoned &) {
		abandoned = true;
	}
	fflush(stdout);
	sourceline = 0;
	source = nullptr;
	NR = FNR = 0;
	exiting = 0;
	exit_val = 0;
	return abandoned;
}

// Whether tern compiles pattern p under a memory budget (stacked
// repetitions, many anchors, intervals).  The budget is an address-space
// limit, which the sanitizers' shadow memory makes useless, so the library
// would take gigabytes here as it cannot in tern: targets skip these.
inline bool budgeted(const std::string &p, bool intervals)
{
	size_t anchors = 0;
	for (size_t i = 0; i < p.size(); i++) {
		anchors += p[i] == '^' || p[i] == '$';
		if (i > 0 && strchr("*+?{", p[i]) != nullptr && p[i] != '\0' &&
			strchr("*+?}", p[i - 1]) != nullptr && p[i - 1] != '\0')
			return true;
	}
	return anchors > 64 || (intervals && p.find('{') != std::string::npos);
}

// A string value holding text, marked like input that may be a number.
inline Node *input_value(const std::string &text)
{
	Node *v = make_str_node(text.data(), text.size(), 0);
	v->flags |= FL_MAYBE_NUM;
	return v;
}

// Assign text to a special variable and run its hook.
inline void assign(Node *var, const std::string &text, AssignHook hook)
{
	Node *old = var->value;
	var->value = make_str_node(text.data(), text.size(), 0);
	unref(old);
	hook();
}

}  // namespace fuzz

#endif
