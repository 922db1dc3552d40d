// The program text: lexer, grammar, tree shapes, parse-time diagnostics and
// the symbol table.  A program that parses cleanly is parsed in this
// process after lex_reset and symtab_reset; one with diagnostics, which may
// end the process, is parsed in a forked child.  Both compare the fixed
// text dump of the tree.
#include "awk.h"
#include "support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- running one parse ----

struct Source {
	int kind;
	std::string text;  // program text, or file contents for SRC_FILE
};

struct Modes {
	int lint = 0, posix = 0, traditional = 0, lint_old = 0;
	std::vector<std::string> functions;  // functions to dump after the rules
	bool compile_regex = false;
	bool dump = true;  // off for trees too deep for the recursive dump
};

struct Result {
	int status;
	std::string out;
	std::string err;
};

std::string slurp(int fd)
{
	std::string s;
	char buf[4096];
	lseek(fd, 0, SEEK_SET);
	ssize_t n;
	while ((n = read(fd, buf, sizeof buf)) > 0)
		s.append(buf, static_cast<size_t>(n));
	return s;
}

void child_setup(const std::vector<Source> &sources, const Modes &m, std::vector<std::string> &paths)
{
	Nnull_string = mk_number(0.0, FL_PERM | FL_STRING | FL_NUMCUR | FL_NUMBER);
	Nnull_string->flags &= ~FL_SCALAR;
	Nnull_string->stptr = const_cast<char *>("");
	Nnull_string->str_len = 0;
	Nnull_string->flags |= FL_STRCUR;
	symtab_reset();  // this process may have parsed other programs before
	lex_reset();
	begin_block = expression_value = end_block = nullptr;
	errcount = 0;
	FS_node = install(strdup("FS"), node(Nnull_string, NT_FS, nullptr));
	NF_node = install(strdup("NF"), node(Nnull_string, NT_NF, nullptr));
	do_lint = m.lint;
	do_posix = m.posix;
	do_traditional = m.traditional || m.posix;
	do_lint_old = m.lint_old;
	skip_regex_compile = !m.compile_regex;

	alloc_srcfiles(static_cast<int>(sources.size()) + 1);
	for (const Source &s : sources) {
		SourceEntry &e = srcfiles[++numfiles];
		e.entry_kind = s.kind;
		if (s.kind == SRC_CMDLINE) {
			e.entry_text = strdup(s.text.c_str());
		} else {
			e.entry_text = strdup(paths[static_cast<size_t>(numfiles)].c_str());
		}
	}
	tokexpand();
}

Result run(const std::vector<Source> &sources, const Modes &m = Modes())
{
	// Program files live in a private directory named like prog0.awk ...
	char dir[] = "/tmp/tern_parse_XXXXXX";
	EXPECT_NE(mkdtemp(dir), nullptr);
	std::vector<std::string> paths;
	for (size_t i = 0; i < sources.size(); i++) {
		std::string p = std::string(dir) + "/prog" + std::to_string(i) + ".awk";
		paths.push_back(p);
		if (sources[i].kind == SRC_FILE && sources[i].text != "<missing>") {
			FILE *f = fopen(p.c_str(), "w");
			fwrite(sources[i].text.data(), 1, sources[i].text.size(), f);
			fclose(f);
		}
	}
	std::string outp = std::string(dir) + "/out", errp = std::string(dir) + "/err";
	int outfd = open(outp.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
	int errfd = open(errp.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
	fflush(stdout);
	fflush(stderr);
	pid_t pid = fork();
	if (pid == 0) {
		dup2(outfd, 1);
		dup2(errfd, 2);
		child_setup(sources, m, paths);
		yyparse();
		if (!m.dump) {
			begin_block = expression_value = end_block = nullptr;
		}
		if (begin_block != nullptr) {
			fputs("BEGIN\n", stdout);
			dump_tree(begin_block, 1, stdout);
		}
		if (expression_value != nullptr) {
			fputs("MAIN\n", stdout);
			dump_tree(expression_value, 1, stdout);
		}
		if (end_block != nullptr) {
			fputs("END\n", stdout);
			dump_tree(end_block, 1, stdout);
		}
		for (const std::string &f : m.functions) {
			printf("function %s\n", f.c_str());
			dump_tree(lookup(f.c_str()), 1, stdout);
		}
		exit(errcount != 0 ? 1 : 0);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	Result r;
	r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	r.out = slurp(outfd);
	r.err = slurp(errfd);
	close(outfd);
	close(errfd);
	for (const std::string &p : paths)
		unlink(p.c_str());
	unlink(outp.c_str());
	unlink(errp.c_str());
	rmdir(dir);
	return r;
}

Result run(const std::string &program, const Modes &m = Modes())
{
	return run({{SRC_CMDLINE, program}}, m);
}

// Everything an in-process parse made stays reachable here, as it would
// stay in a run: the program texts and the trees (never destroyed).
std::vector<Node *> &kept_trees = *new std::vector<Node *>;
std::vector<char *> &kept_texts = *new std::vector<char *>;

std::string dump_text(const Node *tree)
{
	return support::dump_text(tree, 1);
}

// The dump of a program that must parse without any diagnostic.  It is
// parsed in this process, with the lexer and the symbol table reset: a
// diagnostic here would end the whole test binary, so programs with
// errors go through run() and its child.
std::string tree(const std::string &program, const Modes &m = Modes())
{
	if (Nnull_string == nullptr)
		make_null_string();
	symtab_reset();
	FS_node = install(strdup("FS"), node(Nnull_string, NT_FS, nullptr));
	NF_node = install(strdup("NF"), node(Nnull_string, NT_NF, nullptr));
	do_lint = m.lint;
	do_posix = m.posix;
	do_traditional = m.traditional || m.posix;
	do_lint_old = m.lint_old;
	skip_regex_compile = !m.compile_regex;
	myname = "tern";
	FNR = 0;
	errcount = 0;
	alloc_srcfiles(1);
	kept_texts.push_back(strdup(program.c_str()));
	srcfiles[0] = {SRC_CMDLINE, kept_texts.back()};
	numfiles = 0;
	begin_block = expression_value = end_block = nullptr;
	lex_reset();

	testing::internal::CaptureStderr();
	int status = yyparse();
	std::string err = testing::internal::GetCapturedStderr();
	std::string out;
	for (Node *root : {begin_block, expression_value, end_block})
		kept_trees.push_back(root);
	if (m.dump) {
		if (begin_block != nullptr)
			out += "BEGIN\n" + dump_text(begin_block);
		if (expression_value != nullptr)
			out += "MAIN\n" + dump_text(expression_value);
		if (end_block != nullptr)
			out += "END\n" + dump_text(end_block);
		for (const std::string &f : m.functions)
			out += "function " + f + "\n" + dump_text(lookup(f.c_str()));
	}
	do_lint = do_posix = do_traditional = do_lint_old = 0;
	skip_regex_compile = false;
	sourceline = 0;
	source = nullptr;
	EXPECT_EQ(status, 0) << program << "\n" << err;
	EXPECT_EQ(errcount, 0) << program << "\n" << err;
	EXPECT_EQ(err, "") << program;
	return out;
}

struct TreeCase {
	const char *program;
	const char *dump;
};

void check_trees(const std::vector<TreeCase> &cases, const Modes &m = Modes())
{
	for (const TreeCase &c : cases)
		EXPECT_EQ(tree(c.program, m), c.dump) << "program: " << c.program;
}

// ---- tree shapes ----

TEST(ParseTree, RulesAndRuleSets)
{
	check_trees({
		{"", ""},
		{"\n\n\n", ""},
		{"BEGIN { x = 1 }",
		 "BEGIN\n"
		 "  RULE\n"
		 "    -\n"
		 "    ASSIGN\n"
		 "      VAR x\n"
		 "      1\n"},
		{"BEGIN{a=1}END{print a}",
		 "BEGIN\n  RULE\n    -\n    ASSIGN\n      VAR a\n      1\n"
		 "END\n  RULE\n    -\n    PRINT\n      EXPRESSION_LIST\n        VAR a\n"},
		{"BEGIN {x}\nBEGIN {y}",
		 "BEGIN\n"
		 "  RULE_LIST\n    RULE\n      -\n      VAR x\n"
		 "  RULE_LIST\n    RULE\n      -\n      VAR y\n"},
		{"$1",
		 "MAIN\n  RULE\n    FIELD\n      1\n"
		 "    PRINT\n      EXPRESSION_LIST\n        FIELD\n          0\n"},
		{"{}", "MAIN\n  RULE\n"},
		{"/a/,/b/ { n++ }; x",
		 "MAIN\n"
		 "  RULE_LIST\n"
		 "    RULE\n"
		 "      RANGE\n        RANGE_PAIR\n          REGEX /a/\n          REGEX /b/\n"
		 "      POST_INCR\n        VAR n\n"
		 "  RULE_LIST\n"
		 "    RULE\n      VAR x\n      PRINT\n        EXPRESSION_LIST\n          FIELD\n            0\n"},
		// a pattern and `{` on different lines are two rules
		{"x\n{ y }",
		 "MAIN\n"
		 "  RULE_LIST\n    RULE\n      VAR x\n      PRINT\n        EXPRESSION_LIST\n"
		 "          FIELD\n            0\n"
		 "  RULE_LIST\n    RULE\n      -\n      VAR y\n"},
	});
}

TEST(ParseTree, Statements)
{
	check_trees({
		{"{ ; }", "MAIN\n  RULE\n"},
		{"{ a; b; c }",
		 "MAIN\n  RULE\n    -\n"
		 "    STATEMENT_LIST\n      VAR a\n"
		 "    STATEMENT_LIST\n      VAR b\n"
		 "    STATEMENT_LIST\n      VAR c\n"},
		{"{ if (a) if (b) x; else y }",
		 "MAIN\n  RULE\n    -\n"
		 "    IF\n      VAR a\n      IF_BRANCHES\n"
		 "        IF\n          VAR b\n          IF_BRANCHES\n            VAR x\n            VAR y\n"},
		{"{ while (a) b; do c\nwhile (d) }",
		 "MAIN\n  RULE\n    -\n"
		 "    STATEMENT_LIST\n      WHILE\n        VAR a\n        VAR b\n"
		 "    STATEMENT_LIST\n      DO\n        VAR d\n        VAR c\n"},
		{"{ for (k in a) n++; for (;;) break; for (i = 0; i < 3; i++) continue }",
		 "MAIN\n  RULE\n    -\n"
		 "    STATEMENT_LIST\n      FOR_IN\n        POST_INCR\n          VAR n\n"
		 "        LOOP_HEADER\n          VAR k\n          -\n          ARRAY a\n"
		 "    STATEMENT_LIST\n      FOR\n        BREAK\n        LOOP_HEADER\n          -\n          -\n          -\n"
		 "    STATEMENT_LIST\n      FOR\n        CONTINUE\n"
		 "        LOOP_HEADER\n          ASSIGN\n            VAR i\n            0\n"
		 "          LESS\n            VAR i\n            3\n"
		 "          POST_INCR\n            VAR i\n"},
		{"{ delete a[1]; delete a[1, 2]; exit; exit 3 }",
		 "MAIN\n  RULE\n    -\n"
		 "    STATEMENT_LIST\n      DELETE\n        ARRAY a\n        EXPRESSION_LIST\n          1\n"
		 "    STATEMENT_LIST\n      DELETE\n        ARRAY a\n"
		 "        EXPRESSION_LIST\n          1\n        EXPRESSION_LIST\n          2\n"
		 "    STATEMENT_LIST\n      EXIT\n"
		 "    STATEMENT_LIST\n      EXIT\n        3\n"},
		{"{ next }", "MAIN\n  RULE\n    -\n    NEXT\n"},
		{"{ nextfile }", "MAIN\n  RULE\n    -\n    NEXTFILE\n"},
	});
}

TEST(ParseTree, PrintAndRedirections)
{
	check_trees({
		{"BEGIN { print }",
		 "BEGIN\n  RULE\n    -\n    PRINT\n      EXPRESSION_LIST\n        FIELD\n          0\n"},
		{"{ printf }", "MAIN\n  RULE\n    -\n    PRINTF\n"},
		{"{ print a, b > f c }",
		 "MAIN\n  RULE\n    -\n    PRINT\n"
		 "      EXPRESSION_LIST\n        VAR a\n      EXPRESSION_LIST\n        VAR b\n"
		 "      REDIRECT_OUTPUT\n        CONCAT\n          VAR f\n          VAR c\n"},
		{"{ print (1 < 2) >> \"f\"; printf(\"%d\", 1) | \"cat\" }",
		 "MAIN\n  RULE\n    -\n"
		 "    STATEMENT_LIST\n      PRINT\n        EXPRESSION_LIST\n          LESS\n            1\n            2\n"
		 "        REDIRECT_APPEND\n          \"f\"\n"
		 "    STATEMENT_LIST\n      PRINTF\n        EXPRESSION_LIST\n          \"%d\"\n"
		 "        EXPRESSION_LIST\n          1\n        REDIRECT_PIPE\n          \"cat\"\n"},
		{"{ \"cmd\" | getline x; getline $2 < \"f\"; getline }",
		 "MAIN\n  RULE\n    -\n"
		 "    STATEMENT_LIST\n      GETLINE\n        VAR x\n        REDIRECT_PIPEIN\n          \"cmd\"\n"
		 "    STATEMENT_LIST\n      GETLINE\n        FIELD\n          2\n        REDIRECT_INPUT\n          \"f\"\n"
		 "    STATEMENT_LIST\n      GETLINE\n"},
		// the source of `getline <` is an arith_expr
		{"{ getline < a b; getline < a + b }",
		 "MAIN\n  RULE\n    -\n"
		 "    STATEMENT_LIST\n      CONCAT\n        GETLINE\n          -\n          REDIRECT_INPUT\n            VAR a\n"
		 "        VAR b\n"
		 "    STATEMENT_LIST\n      GETLINE\n        -\n        REDIRECT_INPUT\n"
		 "          PLUS\n            VAR a\n            VAR b\n"},
	});
}

TEST(ParseTree, Precedence)
{
	auto expr = [](const char *e) {
		std::string t = tree(std::string("{ ") + e + " }");
		const std::string head = "MAIN\n  RULE\n    -\n";
		EXPECT_EQ(t.compare(0, head.size(), head), 0) << t;
		return t.substr(head.size());
	};
	struct {
		const char *expr;
		const char *dump;
	} cases[] = {
		{"a ~ b in c", "    IN_ARRAY\n      ARRAY c\n      MATCH\n        VAR a\n        REGEX dynamic\n          VAR b\n"},
		{"a ~ b == c", "    MATCH\n      VAR a\n      REGEX dynamic\n        EQUAL\n          VAR b\n          VAR c\n"},
		{"a == b length",
		 "    CONCAT\n      EQUAL\n        VAR a\n        VAR b\n"
		 "      BUILTIN length\n        EXPRESSION_LIST\n          FIELD\n            0\n"},
		{"a == b c", "    EQUAL\n      VAR a\n      CONCAT\n        VAR b\n        VAR c\n"},
		{"a b - c", "    CONCAT\n      VAR a\n      MINUS\n        VAR b\n        VAR c\n"},
		{"a -1", "    MINUS\n      VAR a\n      1\n"},
		{"x = a && b length",
		 "    ASSIGN\n      VAR x\n      AND\n        VAR a\n        CONCAT\n          VAR b\n"
		 "          BUILTIN length\n            EXPRESSION_LIST\n              FIELD\n                0\n"},
		{"$i++", "    POST_INCR\n      FIELD\n        VAR i\n"},
		{"$x ^ 2", "    POWER\n      FIELD\n        VAR x\n      2\n"},
		{"$-1", "    FIELD\n      -1\n"},
		{"-a ^ b", "    NEGATE\n      POWER\n        VAR a\n        VAR b\n"},
		{"a ^ b ^ c", "    POWER\n      VAR a\n      POWER\n        VAR b\n        VAR c\n"},
		{"x**2", "    POWER\n      VAR x\n      2\n"},
		{"x **= 2", "    ASSIGN_POWER\n      VAR x\n      2\n"},
		{"x = y = 3", "    ASSIGN\n      VAR x\n      ASSIGN\n        VAR y\n        3\n"},
		{"a ? b : c ? d : e",
		 "    COND_EXPR\n      VAR a\n      IF_BRANCHES\n        VAR b\n"
		 "        COND_EXPR\n          VAR c\n          IF_BRANCHES\n            VAR d\n            VAR e\n"},
		{"(a < b) < c", "    LESS\n      LESS\n        VAR a\n        VAR b\n      VAR c\n"},
		{"a || b && c", "    OR\n      VAR a\n      AND\n        VAR b\n        VAR c\n"},
		{"(i) in a", "    IN_ARRAY\n      ARRAY a\n      VAR i\n"},
		{"(i, j) in a",
		 "    IN_ARRAY\n      ARRAY a\n      EXPRESSION_LIST\n        VAR i\n      EXPRESSION_LIST\n        VAR j\n"},
		{"a[i]", "    SUBSCRIPT\n      ARRAY a\n      VAR i\n"},
		{"a[i, j]",
		 "    SUBSCRIPT\n      ARRAY a\n      EXPRESSION_LIST\n        VAR i\n      EXPRESSION_LIST\n        VAR j\n"},
		{"-5", "    -5\n"},
		{"-\"3\"", "    -3\n"},  // a constant operand is negated in place
		{"+x", "    PLUS\n      0\n      VAR x\n"},
		{"!x", "    NOT\n      VAR x\n"},
		{"!/re/", "    NO_MATCH\n      FIELD\n        0\n      REGEX /re/\n"},
		{"++x; --y[1]", "    STATEMENT_LIST\n      PRE_INCR\n        VAR x\n"
				 "    STATEMENT_LIST\n      PRE_DECR\n        SUBSCRIPT\n          ARRAY y\n          1\n"},
		{"a /= 2", "    ASSIGN_DIVIDE\n      VAR a\n      2\n"},
		{"a[1] /= 2", "    ASSIGN_DIVIDE\n      SUBSCRIPT\n        ARRAY a\n        1\n      2\n"},
		{"x ~ /=/", "    MATCH\n      VAR x\n      REGEX /=/\n"},
		{"x ~ /[/]/ && x ~ /[]/]/ && x ~ /a\\/b/",
		 "    AND\n      AND\n        MATCH\n          VAR x\n          REGEX /[/]/\n"
		 "        MATCH\n          VAR x\n          REGEX /[]/]/\n"
		 "      MATCH\n        VAR x\n        REGEX /a\\/b/\n"},
		{"x = 1.5.3", "    ASSIGN\n      VAR x\n      CONCAT\n        1.5\n        0.3\n"},
		{"x = 1e+ y", "    ASSIGN\n      VAR x\n      CONCAT\n        1\n        VAR y\n"},
		{"x = 1e5 1E-2", "    ASSIGN\n      VAR x\n      CONCAT\n        100000\n        0.01\n"},
		{"x ~ /[[:alpha:]/]/ || x ~ /[^]/]/",
		 "    OR\n      MATCH\n        VAR x\n        REGEX /[[:alpha:]/]/\n"
		 "      MATCH\n        VAR x\n        REGEX /[^]/]/\n"},
		{"x = .5 1.", "    ASSIGN\n      VAR x\n      CONCAT\n        0.5\n        1\n"},
		{"length (x)", "    BUILTIN length\n      EXPRESSION_LIST\n        VAR x\n"},
		{"foo (x)", "    CONCAT\n      VAR foo\n      VAR x\n"},
		{"s = \"a\\tb\" \"c\\\nd\"", "    ASSIGN\n      VAR s\n      CONCAT\n        \"a\tb\"\n        \"cd\"\n"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(expr(c.expr), c.dump) << "expression: " << c.expr;
}

TEST(ParseTree, BuiltinPreparation)
{
	check_trees({
		{"{ length; length() }",
		 "MAIN\n  RULE\n    -\n"
		 "    STATEMENT_LIST\n      BUILTIN length\n        EXPRESSION_LIST\n          FIELD\n            0\n"
		 "    STATEMENT_LIST\n      BUILTIN length\n        EXPRESSION_LIST\n          FIELD\n            0\n"},
		{"{ sub(/a/, t); gsub(r, t, x) }",
		 "MAIN\n  RULE\n    -\n"
		 "    STATEMENT_LIST\n      BUILTIN sub\n"
		 "        EXPRESSION_LIST\n          REGEX /a/\n        EXPRESSION_LIST\n          VAR t\n"
		 "        EXPRESSION_LIST\n          FIELD\n            0\n"
		 "    STATEMENT_LIST\n      BUILTIN gsub\n"
		 "        EXPRESSION_LIST\n          REGEX dynamic\n            VAR r\n"
		 "        EXPRESSION_LIST\n          VAR t\n        EXPRESSION_LIST\n          VAR x\n"},
		{"{ split(s, a); split(s, a, sep); split(s, a, /:/) }",
		 "MAIN\n  RULE\n    -\n"
		 "    STATEMENT_LIST\n      BUILTIN split\n"
		 "        EXPRESSION_LIST\n          VAR s\n        EXPRESSION_LIST\n          VAR a\n"
		 "        EXPRESSION_LIST\n          REGEX dynamic FS-default\n            FS\n"
		 "    STATEMENT_LIST\n      BUILTIN split\n"
		 "        EXPRESSION_LIST\n          VAR s\n        EXPRESSION_LIST\n          VAR a\n"
		 "        EXPRESSION_LIST\n          REGEX dynamic\n            VAR sep\n"
		 "    STATEMENT_LIST\n      BUILTIN split\n"
		 "        EXPRESSION_LIST\n          VAR s\n        EXPRESSION_LIST\n          VAR a\n"
		 "        EXPRESSION_LIST\n          REGEX /:/\n"},
		{"{ match(s, r); gensub(a, b, c) }",
		 "MAIN\n  RULE\n    -\n"
		 "    STATEMENT_LIST\n      BUILTIN match\n"
		 "        EXPRESSION_LIST\n          VAR s\n        EXPRESSION_LIST\n          REGEX dynamic\n            VAR r\n"
		 "    STATEMENT_LIST\n      BUILTIN gensub\n"
		 "        EXPRESSION_LIST\n          REGEX dynamic\n            VAR a\n"
		 "        EXPRESSION_LIST\n          VAR b\n        EXPRESSION_LIST\n          VAR c\n"
		 "        EXPRESSION_LIST\n          FIELD\n            0\n"},
		{"{ sprintf(); gensub(a, b, c, d) }",
		 "MAIN\n  RULE\n    -\n"
		 "    STATEMENT_LIST\n      BUILTIN sprintf\n"
		 "    STATEMENT_LIST\n      BUILTIN gensub\n"
		 "        EXPRESSION_LIST\n          REGEX dynamic\n            VAR a\n"
		 "        EXPRESSION_LIST\n          VAR b\n        EXPRESSION_LIST\n          VAR c\n"
		 "        EXPRESSION_LIST\n          VAR d\n"},
	});
}

TEST(ParseTree, Functions)
{
	Modes m;
	m.functions = {"f", "g"};
	check_trees({
		{"function f(a, b) { return a } function g() {} BEGIN { a = 1; f(5); g() }",
		 "BEGIN\n  RULE\n    -\n"
		 "    STATEMENT_LIST\n      ASSIGN\n        VAR a\n        1\n"
		 "    STATEMENT_LIST\n      FUNC_CALL f\n        EXPRESSION_LIST\n          5\n"
		 "    STATEMENT_LIST\n      FUNC_CALL g\n"
		 "function f\n  FUNC\n    PARAM f #2\n    PARAM a #0\n    PARAM b #1\n"
		 "    RETURN\n      PARAM a #0\n"
		 "function g\n  FUNC\n    PARAM g #0\n    RETURN\n"},
	}, m);
	m.functions = {"f"};
	// a parameter hides the special variable of the same name
	check_trees({
		{"func f(NF) { NF = 1 }\nBEGIN { NF = 2 }",
		 "BEGIN\n  RULE\n    -\n    ASSIGN\n      NF\n      2\n"
		 "function f\n  FUNC\n    PARAM f #1\n    PARAM NF #0\n"
		 "    ASSIGN\n      PARAM NF #0\n      1\n"},
	}, m);
}

// ---- diagnostics ----

struct DiagCase {
	const char *program;
	int status;
	const char *err;
};

void check_diags(const std::vector<DiagCase> &cases, const Modes &m = Modes())
{
	for (const DiagCase &c : cases) {
		Result r = run(c.program, m);
		EXPECT_EQ(r.status, c.status) << "program: " << c.program;
		EXPECT_EQ(r.err, c.err) << "program: " << c.program;
	}
}

TEST(ParseDiag, SyntaxErrorReport)
{
	check_diags({
		{"BEGIN { x = }", 2,
		 "tern: cmd. line:1: BEGIN { x = }\n"
		 "tern: cmd. line:1:             ^ parse error\n"},
		{"BEGIN {\n\tx = 1 )\n}", 2,
		 "tern: cmd. line:2: \tx = 1 )\n"
		 "tern: cmd. line:2: \t      ^ parse error\n"},
		// an operator must not end a line
		{"BEGIN {\n\tx = 1 +\n\t2 }", 2,
		 "tern: cmd. line:3: \tx = 1 +\n"
		 "tern: cmd. line:3: \t       ^ unexpected newline\n"},
		// an error on a newline shows the line it ends
		{"{ x }\n{ y }\n{ z = \n}", 2,
		 "tern: cmd. line:4: { z = \n"
		 "tern: cmd. line:4:       ^ unexpected newline\n"},
		{"BEGIN { a < b < c }", 2,
		 "tern: cmd. line:1: BEGIN { a < b < c }\n"
		 "tern: cmd. line:1:               ^ parse error\n"},
		{"{ print 1 < 2 }", 2,
		 "tern: cmd. line:1: { print 1 < 2 }\n"
		 "tern: cmd. line:1:           ^ parse error\n"},
		{"{ a ~ b ~ c }", 2,
		 "tern: cmd. line:1: { a ~ b ~ c }\n"
		 "tern: cmd. line:1:         ^ parse error\n"},
		{"{ a == b | getline }", 2,
		 "tern: cmd. line:1: { a == b | getline }\n"
		 "tern: cmd. line:1:          ^ parse error\n"},
		{"{ print a, /=x/ }", 2,
		 "tern: cmd. line:1: { print a, /=x/ }\n"
		 "tern: cmd. line:1:            ^ parse error\n"},
		{"{ x = 1 & 2 }", 2,
		 "tern: cmd. line:1: { x = 1 & 2 }\n"
		 "tern: cmd. line:1:         ^ parse error\n"},
		{"{ x = @ }", 2,
		 "tern: cmd. line:1: { x = @ }\n"
		 "tern: cmd. line:1:       ^ Invalid char '@' in expression\n\n"},
		{"{ x = \"abc }", 2,
		 "tern: cmd. line:1: { x = \"abc }\n"
		 "tern: cmd. line:1:       ^ unterminated string\n"},
		{"{ x ~ /abc }", 2,
		 "tern: cmd. line:1: { x ~ /abc }\n"
		 "tern: cmd. line:1:        ^ unterminated regexp\n"},
		{"{ x = 1 \\ y }", 2,
		 "tern: cmd. line:1: { x = 1 \\ y }\n"
		 "tern: cmd. line:1:         ^ backslash not last character on line\n"},
		{"BEGIN { x = 1 +", 2,
		 "tern: cmd. line:2: BEGIN { x = 1 +\n"
		 "tern: cmd. line:2:                ^ unexpected newline\n"},
		{"{ x = (1", 2,
		 "tern: cmd. line:2: { x = (1\n"
		 "tern: cmd. line:2:         ^ unexpected newline\n"},
		{"BEGIN {", 2,
		 "tern: cmd. line:2: (END OF FILE)\n"
		 "tern: cmd. line:2: parse error\n"},
	});
	// 200 blanks: the marker stops at 96
	Result r = run(std::string(200, ' ') + "x = ;");
	EXPECT_EQ(r.status, 2);
	EXPECT_NE(r.err.find("tern: cmd. line:1: " + std::string(96, ' ') + "^ parse error\n"), std::string::npos);
}

TEST(ParseDiag, BeginEndAndNext)
{
	check_diags({
		{"BEGIN\n{ print 1 }", 1, "tern: cmd. line:2: warning: BEGIN blocks must have an action part\n"},
		{"END;", 1, "tern: cmd. line:2: warning: END blocks must have an action part\n"},
		{"BEGIN { next }", 2,
		 "tern: cmd. line:1: BEGIN { next }\n"
		 "tern: cmd. line:1:              ^ `next' used in BEGIN or END action\n"},
		{"BEGIN { nextfile }", 1, "tern: cmd. line:1: error: `nextfile' used in BEGIN or END action\n"},
		{"{ next 1 }", 1, "tern: cmd. line:1: error: illegal expression after `next'\n"},
		{"{ next file }\n{ next file }", 0,
		 "tern: cmd. line:1: warning: `next file' is obsolete; use `nextfile'\n"},
		{"END { next file }", 1,
		 "tern: cmd. line:1: warning: `next file' is obsolete; use `nextfile'\n"
		 "tern: cmd. line:1: error: `next file' used in BEGIN or END action\n"},
		{"{ return }", 2,
		 "tern: cmd. line:1: { return }\n"
		 "tern: cmd. line:1:   ^ `return' used outside function context\n"},
	});
	Modes trad;
	trad.traditional = 1;
	check_diags({
		{"{ delete a }", 1, "tern: cmd. line:1: error: `delete array' is a tern extension\n"},
		{"{ next file }", 1,
		 "tern: cmd. line:1: warning: `next file' is obsolete; use `nextfile'\n"
		 "tern: cmd. line:1: error: `next file' is a tern extension\n"},
		// nextfile is an ordinary name in compatibility mode
		{"{ nextfile }", 0, ""},
	}, trad);
	Modes lint;
	lint.lint = 1;
	check_diags({
		{"function f(file) { next file }", 0,
		 "tern: cmd. line:1: warning: `next file' is obsolete; use `nextfile'\n"
		 "tern: cmd. line:1: warning: `next file' is a tern extension\n"
		 "tern: cmd. line:2: warning: function `f' defined but never called\n"},
	}, lint);
}

TEST(ParseDiag, ArgumentCounts)
{
	check_diags({
		{"{ substr(s) }", 2, "tern: cmd. line:1: fatal: substr() cannot have 1 argument \n"},
		{"{ substr(1,2,3,4,5,6) }", 2, "tern: cmd. line:1: fatal: substr() cannot have 6 arguments\n"},
		{"{ rand(1) }", 2, "tern: cmd. line:1: fatal: rand() cannot have 1 argument \n"},
		{"{ index() }", 2, "tern: cmd. line:1: fatal: index() cannot have 0 arguments\n"},
		{"{ f(/x/, 1, /y/) }", 0,
		 "tern: cmd. line:1: warning: regexp constant for parameter #1 yields boolean value\n"
		 "tern: cmd. line:1: warning: regexp constant for parameter #3 yields boolean value\n"},
		{"{ /x/ ~ y }", 0, "tern: cmd. line:1: warning: Regular expression on left of MATCH operator.\n"},
	});
}

TEST(ParseDiag, Functions)
{
	check_diags({
		{"BEGIN { f = 1 } function f() { }", 2,
		 "tern: cmd. line:2: fatal: function name `f' previously defined\n"},
		{"function f() { }\nfunction f() { }", 2,
		 "tern: cmd. line:3: fatal: function name `f' previously defined\n"},
		{"function NF() { }", 2, "tern: cmd. line:2: fatal: function name `NF' previously defined\n"},
		{"function f(a, a, a) { }", 1,
		 "tern: cmd. line:1: error: function `f': parameter #2, `a', duplicates parameter #1\n"
		 "tern: cmd. line:1: error: function `f': parameter #3, `a', duplicates parameter #1\n"
		 "tern: cmd. line:1: error: function `f': parameter #3, `a', duplicates parameter #2\n"},
		{"function length() { }", 2,
		 "tern: cmd. line:1: function length() { }\n"
		 "tern: cmd. line:1:          ^ length() is a built-in function, it cannot be redefined\n"},
		{"function f(a) { return f + a }", 2,
		 "tern: cmd. line:1: fatal: function `f': can't use function name as variable or array\n"},
		{"function f(f) { }", 2,
		 "tern: cmd. line:1: fatal: function `f': can't use function name as parameter name\n"},
	});
	// the global is visible again after the definition
	Modes m;
	m.functions = {"f"};
	check_trees({
		{"function f(a) { a[1] }\nBEGIN { a = 1 }",
		 "BEGIN\n  RULE\n    -\n    ASSIGN\n      VAR a\n      1\n"
		 "function f\n  FUNC\n    PARAM f #1\n    PARAM a #0\n"
		 "    SUBSCRIPT\n      PARAM a #0\n      1\n"},
	}, m);
}

TEST(ParseDiag, Lint)
{
	Modes lint;
	lint.lint = 1;
	check_diags({
		{"{ x + 1; y + 1 }", 0, "tern: cmd. line:1: warning: statement may have no effect\n"},
		{"{ ; }", 0, ""},
		{"BEGIN { print; print }", 0,
		 "tern: cmd. line:1: warning: plain `print' in BEGIN or END rule should probably be `print \"\"'\n"},
		{"BEGIN { getline; getline < \"f\" }", 0,
		 "tern: cmd. line:1: warning: non-redirected getline undefined inside BEGIN or END action\n"},
		{"{ x = length }", 0,
		 "tern: cmd. line:1: warning: call of `length' without parentheses is not portable\n"},
		{"{ sub(/a/, t, 5) }", 0, "tern: cmd. line:1: warning: string literal as last arg of substitute\n"},
		{"{ nextfile }", 0,
		 "tern: cmd. line:1: warning: nextfile() is a tern extension\n"
		 "tern: cmd. line:1: warning: `nextfile' is a tern extension\n"},
		{"{ delete a }", 0, "tern: cmd. line:1: warning: `delete array' is a tern extension\n"},
		{"{ x = x ** 2; y **= 2; x = x ** 3 }", 0,
		 "tern: cmd. line:1: warning: ** is not allowed by POSIX\n"
		 "tern: cmd. line:1: warning: operator `**' is not supported in old awk\n"
		 "tern: cmd. line:1: warning: **= is not allowed by POSIX\n"
		 "tern: cmd. line:1: warning: operator `**=' is not supported in old awk\n"},
		{"{ x = /*x*/ }", 0,
		 "tern: cmd. line:1: warning: regexp looks like a C comment, but is not\n"
		 "tern: cmd. line:1: warning: Regular expression on left of assignment.\n"},
		{"{ x = y == /a/ }", 0, "tern: cmd. line:1: warning: Regular expression on left of comparison.\n"},
		{"{ x = fflush() systime() }", 0,
		 "tern: cmd. line:1: warning: fflush() is a Bell Labs extension\n"
		 "tern: cmd. line:1: warning: systime() is a tern extension\n"},
		// in bucket order, not in source order
		{"func h() { }\n{ g() }", 0,
		 "tern: cmd. line:1: warning: POSIX does not allow func\n"
		 "tern: cmd. line:3: warning: function `g' called but never defined\n"
		 "tern: cmd. line:3: warning: function `h' defined but never called\n"},
		{"", 0,
		 "tern: warning: empty program text on command line\n"
		 "tern: warning: source file does not end in newline\n"},
	}, lint);
	Modes old;
	old.lint_old = 1;
	check_diags({
		{"{ delete a[1]; x = y ^ 2 }", 0,
		 "tern: cmd. line:1: warning: delete is not supported in old awk\n"},
	}, old);
	Modes posix;
	posix.posix = 1;
	check_diags({
		{"{ x = length }", 0,
		 "tern: cmd. line:1: warning: call of `length' without parentheses is deprecated by POSIX\n"},
		{"{ x**2 }", 2,
		 "tern: cmd. line:1: { x**2 }\n"
		 "tern: cmd. line:1:     ^ parse error\n"},
	}, posix);
}

TEST(ParseDiag, CompatibilityModes)
{
	Modes trad;
	trad.traditional = 1;
	// gensub( is a user function call in compatibility mode
	Result r = run("{ gensub(a) }", trad);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_NE(r.out.find("FUNC_CALL gensub"), std::string::npos) << r.out;
	Modes posix;
	posix.posix = 1;
	r = run("{ func = 1 }", posix);
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_NE(r.out.find("VAR func"), std::string::npos) << r.out;
}

// ---- sources, limits and malformed input ----

TEST(ParseSymbols, EmptyNameIsNeverFound)
{
	EXPECT_EQ(lookup(""), nullptr);
}

TEST(ParseSource, FilesAndLineNumbers)
{
	// a file without a final newline joins the next source directly
	Result r = run({{SRC_FILE, "BEGIN { x = 1 }\nBEGIN { y"}, {SRC_FILE, "z = 2 }\n"}});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_NE(r.out.find("VAR yz"), std::string::npos) << r.out;

	// errors name the file and its own line numbers
	r = run({{SRC_CMDLINE, "BEGIN { x = 1 }"}, {SRC_FILE, "\n\nBEGIN { x = = 1 }\n"}});
	EXPECT_EQ(r.status, 2);
	EXPECT_NE(r.err.find("prog1.awk:3: BEGIN { x = = 1 }\n"), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("prog1.awk:3:             ^ parse error\n"), std::string::npos) << r.err;

	r = run({{SRC_FILE, "<missing>"}});
	EXPECT_EQ(r.status, 2);
	EXPECT_NE(r.err.find("tern: fatal: can't open source file \""), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("\" for reading (No such file or directory)\n"), std::string::npos) << r.err;

	Modes lint;
	lint.lint = 1;
	r = run({{SRC_FILE, "{ x }"}}, lint);
	EXPECT_EQ(r.status, 0);
	EXPECT_NE(r.err.find("warning: source file does not end in newline\n"), std::string::npos) << r.err;
	r = run({{SRC_FILE, ""}, {SRC_CMDLINE, "{ x }"}}, lint);
	EXPECT_NE(r.err.find("warning: source file `"), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("' is empty\n"), std::string::npos) << r.err;
}

TEST(ParseSource, FileEndingInsideConstructs)
{
	const char *texts[] = {"{ x = \"abc", "{ x ~ /abc", "{ x ~ /abc\\", "{ x = 1", "BEGIN { x = 1 } /re/",
			       "{ x +", "\x01\x02\x7f\xff", "{ x = \"\\", "BEGIN {\n\x00\n}"};
	for (const char *t : texts) {
		Result r = run({{SRC_FILE, t}});
		EXPECT_TRUE(r.status == 0 || r.status == 2) << t << "\n" << r.err;
		EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
	}
	Result r = run({{SRC_FILE, "{ x ~ /abc\\"}});
	EXPECT_NE(r.err.find("unterminated regexp ends with \\ at end of file\n"), std::string::npos) << r.err;
	r = run({{SRC_FILE, "{ x ~ /abc"}});
	EXPECT_NE(r.err.find("unterminated regexp at end of file\n"), std::string::npos) << r.err;
	r = run({{SRC_FILE, "BEGIN { x = 1 } /re/"}});
	EXPECT_EQ(r.status, 0) << r.err;
}

TEST(ParseSource, LimitsAndLongInput)
{
	Result r = run("BEGIN { x = " + std::string(10000, '(') + "1 }");
	EXPECT_EQ(r.status, 2);
	EXPECT_NE(r.err.find("^ parser stack overflow\n"), std::string::npos) << r.err.substr(0, 300);

	// a chain of assignments nests
	std::string chain = "BEGIN { ";
	for (int i = 0; i < 4000; i++)
		chain += "a = ";
	r = run(chain + "1 }");
	EXPECT_EQ(r.status, 2);
	EXPECT_NE(r.err.find("^ parser stack overflow\n"), std::string::npos) << r.err.substr(0, 300);

	// left-recursive lists do not grow the stack
	std::string concat = "BEGIN { x = ";
	for (int i = 0; i < 20000; i++)
		concat += "a ";
	Modes nodump;
	nodump.dump = false;
	r = run({{SRC_CMDLINE, concat + "}"}}, nodump);
	EXPECT_EQ(r.status, 0) << r.err.substr(0, 300);

	std::string stmts = "BEGIN {";
	for (int i = 0; i < 20000; i++)
		stmts += " x = 1;";
	r = run({{SRC_CMDLINE, stmts + " }"}}, nodump);
	EXPECT_EQ(r.status, 0) << r.err.substr(0, 300);

	// a 1 MB one-line program, from the command line and from a file
	std::string big = "BEGIN { s = \"" + std::string(1 << 20, 'x') + "\" }";
	r = run(big);
	EXPECT_EQ(r.status, 0) << r.err.substr(0, 300);
	r = run({{SRC_FILE, big}});
	EXPECT_EQ(r.status, 0) << r.err.substr(0, 300);
	// an error at the end of a long file line shows at most its last part
	r = run({{SRC_FILE, "BEGIN { s = \"" + std::string(1 << 20, 'x') + "\" ; = }\n"}});
	EXPECT_EQ(r.status, 2);
	EXPECT_NE(r.err.find("^ parse error\n"), std::string::npos) << r.err.substr(0, 300);
	EXPECT_LT(r.err.size(), 1000u);
}

}  // namespace
