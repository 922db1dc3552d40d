// lex_reset: after it the next parse reads the sources from the first
// again, from a program file as from command-line text, and the lexer's
// once-only warnings fire again.  Runs in a child: a parse installs its
// symbols for good, so the programs define no function.
#include "awk.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string dump_of(const Node *tree)
{
	return support::dump_text(tree, 0);
}

// Parse the sources afresh; the dump of the main rules.
std::string parse_again()
{
	begin_block = expression_value = end_block = nullptr;
	lex_reset();
	yyparse();
	return dump_of(expression_value);
}

void parse_twice(const char *path)
{
	make_null_string();
	FS_node = install(strdup("FS"), node(Nnull_string, NT_FS, nullptr));
	NF_node = install(strdup("NF"), node(Nnull_string, NT_NF, nullptr));
	skip_regex_compile = true;
	do_lint = 1;
	myname = "tern";
	alloc_srcfiles(2);
	srcfiles[0] = {SRC_CMDLINE, strdup("{ x = $1 ** 2 }")};
	srcfiles[1] = {SRC_FILE, strdup(path)};
	numfiles = 1;
	std::string first = parse_again();
	std::string second = parse_again();
	fputs(first.c_str(), stderr);
	exit(first == second && first.find("VAR z") != std::string::npos ? 0 : 1);
}

TEST(LexReset, SecondParseReadsEverySourceAgain)
{
	char path[] = "/tmp/tern_lex_XXXXXX";
	int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	const char text[] = "{ y = $2\n  z = y }\n";
	ASSERT_EQ(write(fd, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
	close(fd);
	EXPECT_EXIT(parse_twice(path), testing::ExitedWithCode(0),
		"warning: \\*\\* is not allowed by POSIX\n"
		"(.|\n)*warning: \\*\\* is not allowed by POSIX\n"
		"(.|\n)*VAR z\n");
	unlink(path);
}

}  // namespace
