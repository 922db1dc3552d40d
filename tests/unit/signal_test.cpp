// The fatal-signal handler writes err's layout by itself, with write(2)
// alone, and leaves with the same status as fatal: a real signal reaches
// it, the location and record context are in the text, and no stdio buffer
// or exit handler runs on the way out.
#include "support.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

void write_pending_then(int sig, const char *out_path)
{
	int fd = open(out_path, O_WRONLY | O_TRUNC);
	dup2(fd, STDOUT_FILENO);
	fputs("pending output", stdout);  // buffered: a file is fully buffered
	signal(sig, catchsig);
	raise(sig);
}

std::string file_text(const char *path)
{
	std::string s;
	FILE *f = fopen(path, "r");
	int c;
	while (f != nullptr && (c = getc(f)) != EOF)
		s += static_cast<char>(c);
	if (f != nullptr)
		fclose(f);
	return s;
}

TEST(SignalHandler, RaisedSignalReportsWithContext)
{
	support::ensure_null_string();
	Node fname = *Nnull_string;
	fname.stptr = const_cast<char *>("in.txt");
	fname.str_len = 6;
	Node var{};
	var.kind = NT_VAR;
	var.value = &fname;
	Node *saved = FILENAME_node;
	FILENAME_node = &var;
	myname = "tern";
	source = "prog.awk";
	sourceline = 12;
	FNR = 345;
	char out[] = "/tmp/tern_signal_XXXXXX";
	int fd = mkstemp(out);
	ASSERT_GE(fd, 0);
	close(fd);

	EXPECT_EXIT(write_pending_then(SIGFPE, out), testing::ExitedWithCode(2),
		"^tern: prog.awk:12: \\(FILENAME=in.txt FNR=345\\) fatal: floating point exception\n$");
	EXPECT_EQ(file_text(out), "");  // stdio was not flushed by the handler

	source = nullptr;
	sourceline = 3;
	FNR = 0;
	EXPECT_EXIT(write_pending_then(SIGSEGV, out), testing::KilledBySignal(SIGABRT),
		"^tern: cmd. line:3: fatal error: internal error\n$");
	EXPECT_EQ(file_text(out), "");

	sourceline = 0;
	EXPECT_EXIT(write_pending_then(SIGBUS, out), testing::KilledBySignal(SIGABRT),
		"^tern: fatal error: internal error\n$");
	unlink(out);
	FILENAME_node = saved;
	support::clear_location();
}

}  // namespace
