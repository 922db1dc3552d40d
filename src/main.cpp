/*
 * main.cpp -- start-up: options, modes, built-in variables, ARGV and
 * ENVIRON, the run sequence and the exit status, the fatal-signal handler,
 * and the fixed usage, version and licence texts.
 */
#include "awk.h"

#include <cerrno>
#include <csignal>
#include <new>
#include <getopt.h>
#include <unistd.h>
#include <sys/resource.h>

int do_traditional = 0, do_posix = 0, do_lint = 0, do_lint_old = 0, do_nostalgia = 0,
    do_intervals = 0;
int do_csv = 0;
int output_is_tty = 0;
const char *myname = "tern";
const char *defpath = TERN_DEFPATH;
SourceEntry *srcfiles = nullptr;   /* room for one entry per argument; never freed */
int numfiles = -1;                 /* index of the last entry in use */
Node *Nnull_string = nullptr;
int exit_val = 0, exiting = 0, errcount = 0;
Node *begin_block = nullptr, *expression_value = nullptr, *end_block = nullptr;

Node *CONVFMT_node, *NF_node, *FIELDWIDTHS_node, *NR_node, *FNR_node, *FS_node, *RS_node,
	*IGNORECASE_node, *FILENAME_node, *OFS_node, *ORS_node, *OFMT_node, *RLENGTH_node,
	*RSTART_node, *SUBSEP_node, *ARGIND_node, *ERRNO_node, *RT_node, *ARGC_node,
	*ARGV_node, *ENVIRON_node;

static constexpr char quote = '\'';
static constexpr char optlist[] = "+F:f:v:W:m:";

/* ---- fixed texts ---- */

void usage(int status)
{
	static constexpr const char *opts = " [POSIX or Qex style options]";
	static constexpr const char *lines[] = {
		"POSIX options:\t\tQex long options:\n",
		"\t-f progfile\t\t--file=progfile\n",
		"\t-F fs\t\t\t--field-separator=fs\n",
		"\t-v var=val\t\t--assign=var=val\n",
		"\t-m[fr]=val\n",
		"\t-W compat\t\t--compat\n",
		"\t-W copyleft\t\t--copyleft\n",
		"\t-W copyright\t\t--copyright\n",
		"\t-W csv\t\t\t--csv\n",
		"\t-W help\t\t\t--help\n",
		"\t-W lint\t\t\t--lint\n",
		"\t-W lint-old\t\t--lint-old\n",
		"\t-W posix\t\t--posix\n",
		"\t-W re-interval\t\t--re-interval\n",
		"\t-W source=program-text\t--source=program-text\n",
		"\t-W traditional\t\t--traditional\n",
		"\t-W usage\t\t--usage\n",
		"\t-W version\t\t--version\n",
	};
	fprintf(stderr, "Usage: %s%s%s file ...\n", myname, opts, " -f progfile [--]");
	fprintf(stderr, "\t%s%s [--] %cprogram%c file ...\n", myname, opts, quote, quote);
	for (const char *line : lines)
		fputs(line, stderr);
	exit(status);
}

void copyleft(void)
{
	static constexpr const char text[] =
		"Copyright (c) 2026 The tern authors\n"
		"\n"
		"Permission is hereby granted, free of charge, to any person obtaining a copy\n"
		"of this software and associated documentation files (the \"Software\"), to deal\n"
		"in the Software without restriction, including without limitation the rights\n"
		"to use, copy, modify, merge, publish, distribute, sublicense, and/or sell\n"
		"copies of the Software, and to permit persons to whom the Software is\n"
		"furnished to do so, subject to the following conditions:\n"
		"The above copyright notice and this permission notice shall be included in all\n"
		"copies or substantial portions of the Software.\n"
		"\n"
		"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
		"IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"
		"FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE\n"
		"AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER\n"
		"LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,\n"
		"OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE\n"
		"SOFTWARE.  The licence (the MIT License) is in the file LICENSE of the tern\n"
		"distribution and at https://opensource.org/license/mit.\n";
	fputs(text, stderr);
	fflush(stderr);
}

void version(void)
{
	fprintf(stderr, "%s, patchlevel %d\n", version_string, patchlevel);
	exit(0);
}

void nostalgia(void)
{
	fputs("awk: bailing out near line 1\n", stderr);
	fflush(stderr);
	abort();
}

#define TERN_STRINGIFY_(x) #x
#define TERN_STRINGIFY(x) TERN_STRINGIFY_(x)

/* Only async-signal-safe calls here: the signal may have stopped the
 * process inside stdio or malloc.  Pending standard output is lost. */
void catchsig(int sig)
{
	if (sig == SIGFPE) {
		signal_message("fatal: ", "floating point exception");
		_exit(2);
	}
	if (sig == SIGSEGV || sig == SIGBUS) {
		signal_message("", "fatal error: internal error");
		abort();
	}
	/* cant_happen's message, without its stdio */
	signal_message("fatal: ", "internal error line " TERN_STRINGIFY(__LINE__) ", file: ",
		src_basename(__FILE__));
	_exit(2);
}

/* ---- program sources ---- */

static int srcfiles_room = 0;

static void add_source(int kind, char *text)
{
	if (numfiles + 1 >= srcfiles_room)
		cant_happen();  /* each entry uses up at least one argument */
	numfiles++;
	srcfiles[numfiles].entry_kind = kind;
	srcfiles[numfiles].entry_text = text;
}

void alloc_srcfiles(int count)
{
	free(srcfiles);
	size_t bytes = static_cast<size_t>(count) * sizeof *srcfiles;
	srcfiles = static_cast<SourceEntry *>(xmalloc(bytes, "alloc_srcfiles", "srcfiles"));
	memset(srcfiles, 0, bytes);
	srcfiles_room = count;
	numfiles = -1;
}

/* ---- built-in variables ---- */

/* A variable node of the given kind holding value; the symbol table sets
 * its name.  Lives for the whole run. */
static Node *new_variable(Node *value, int kind, unsigned short flags)
{
	Node *v = getnode();
	v->kind = kind;
	v->flags = flags;
	v->value = value;
	v->var_name = nullptr;
	return v;
}

struct VarInit {
	Node **vi_node;
	const char *vi_name;
	int vi_kind;
	const char *vi_text;   /* string initial value; null: the number 0 */
	AssignHook vi_hook;    /* run once after creation */
};

static constexpr VarInit varinit[] = {
	{&CONVFMT_node, "CONVFMT", NT_CONVFMT, "%.6g", set_CONVFMT},
	{&NF_node, "NF", NT_NF, nullptr, set_NF},
	{&FIELDWIDTHS_node, "FIELDWIDTHS", NT_FIELDWIDTHS, "", nullptr},
	{&NR_node, "NR", NT_NR, nullptr, set_NR},
	{&FNR_node, "FNR", NT_FNR, nullptr, set_FNR},
	{&FS_node, "FS", NT_FS, " ", nullptr},
	{&RS_node, "RS", NT_RS, "\n", set_RS},
	{&IGNORECASE_node, "IGNORECASE", NT_IGNORECASE, nullptr, nullptr},
	{&FILENAME_node, "FILENAME", NT_VAR, "", nullptr},
	{&OFS_node, "OFS", NT_OFS, " ", set_OFS},
	{&ORS_node, "ORS", NT_ORS, "\n", set_ORS},
	{&OFMT_node, "OFMT", NT_OFMT, "%.6g", set_OFMT},
	{&RLENGTH_node, "RLENGTH", NT_VAR, nullptr, nullptr},
	{&RSTART_node, "RSTART", NT_VAR, nullptr, nullptr},
	{&SUBSEP_node, "SUBSEP", NT_VAR, "\034", nullptr},
	{&ARGIND_node, "ARGIND", NT_VAR, nullptr, nullptr},
	{&ERRNO_node, "ERRNO", NT_VAR, nullptr, nullptr},
	{&RT_node, "RT", NT_VAR, "", nullptr},
};

/* Create the built-in variables.  Every one is FL_SCALAR, so none of these
 * names can become an array. */
void init_vars(void)
{
	for (const VarInit &vi : varinit) {
		Node *value = vi.vi_text != nullptr
			? make_str_node(vi.vi_text, strlen(vi.vi_text), 0)
			: mk_number(0.0, FL_HEAP | FL_NUMCUR | FL_NUMBER);
		Node *var = new_variable(value, vi.vi_kind, FL_HEAP | FL_SCALAR);
		*vi.vi_node = install(const_cast<char *>(vi.vi_name), var);
		if (vi.vi_hook != nullptr)
			vi.vi_hook();
	}
}

/* ARGV[0] is name; the arguments from argv[first] on are ARGV[1], ... */
static void init_args(int first, int argc, const char *name, char **argv)
{
	Node *arr = getnode();
	arr->kind = NT_ARRAY;
	arr->flags = FL_HEAP;
	set_empty_array(arr);
	arr->var_name = nullptr;
	ARGV_node = install(const_cast<char *>("ARGV"), arr);

	long count = 0;
	auto store = [&](const char *text) {
		Node *sub = mk_number(static_cast<double>(count++),
			FL_HEAP | FL_TEMP | FL_NUMCUR | FL_NUMBER);
		Node **slot = assoc_lookup(ARGV_node, sub);
		Node *value = make_str_node(text, strlen(text), 0);
		value->flags |= FL_MAYBE_NUM;
		unref(*slot);
		*slot = value;
	};
	store(name);
	for (int i = first; i < argc; i++)
		store(argv[i]);

	Node *argc_value = mk_number(static_cast<double>(count), FL_HEAP | FL_NUMCUR | FL_NUMBER);
	ARGC_node = install(const_cast<char *>("ARGC"), new_variable(argc_value, NT_VAR, FL_HEAP));
}

void load_environ(void)
{
	ENVIRON_node = install(const_cast<char *>("ENVIRON"),
		new_variable(Nnull_string, NT_VAR, FL_HEAP));
	bool have_awkpath = false;
	for (char **ep = environ; *ep != nullptr; ep++) {
		const char *entry = *ep;
		const char *eq = strchr(entry, '=');
		size_t name_len = eq != nullptr ? static_cast<size_t>(eq - entry) : strlen(entry);
		const char *val = eq != nullptr ? eq + 1 : "";
		if (name_len == 7 && memcmp(entry, "AWKPATH", 7) == 0)
			have_awkpath = true;
		Node **slot = assoc_lookup(ENVIRON_node, tmp_string(entry, name_len));
		Node *value = make_str_node(val, strlen(val), 0);
		value->flags |= FL_MAYBE_NUM | FL_SCALAR;
		unref(*slot);
		*slot = value;
	}
	if (!have_awkpath) {
		Node **slot = assoc_lookup(ENVIRON_node, tmp_string("AWKPATH", 7));
		Node *value = make_str_node(defpath, strlen(defpath), 0);
		value->flags |= FL_SCALAR;
		unref(*slot);
		*slot = value;
	}
}

/* ---- assignments and the field separator ---- */

static bool valid_name(const char *name)
{
	unsigned char c = static_cast<unsigned char>(*name);
	if (!isalpha(c) && c != '_')
		return false;
	while ((c = static_cast<unsigned char>(*++name)) != '\0')
		if (!isalnum(c) && c != '_')
			return false;
	return true;
}

char *arg_assign(char *text)
{
	char *eq = strchr(text, '=');
	if (eq == nullptr)
		return nullptr;
	*eq = '\0';
	if (!valid_name(text))
		fatal("illegal name `%s' in variable assignment", text);

	/* The value belongs to the variable alone, so it is an ordinary heap
	 * string that a later assignment releases, not a program constant. */
	const char *val = eq + 1;
	Node *value = make_str_node(val, strlen(val), DECODE_ESCAPES);
	value->flags &= ~FL_PERM;
	value->flags |= FL_MAYBE_NUM | FL_SCALAR;

	/* The symbol table keeps the name it is given; the argument text gets
	 * its "=" back below and may belong to an ARGV element, so it gets a
	 * copy of its own (freed by variable when the name is already known). */
	size_t name_len = static_cast<size_t>(eq - text);
	char *name = static_cast<char *>(xmalloc(name_len + 1, "arg_assign", "name"));
	memcpy(name, text, name_len + 1);

	Node *var = variable(name, 1, NT_VAR);
	AssignHook hook = nullptr;
	Node **lhs = get_lhs(var, &hook);
	unref(*lhs);
	*lhs = value;
	if (hook != nullptr)
		hook();
	*eq = '=';
	return eq;
}

static void pre_assign(char *text)
{
	if (arg_assign(text) == nullptr) {
		fprintf(stderr, "%s: `%s' argument to `-v' not in `var=value' form\n", myname, text);
		usage(1);
	}
}

static void cmdline_fs(char *text)
{
	char tab[] = "\t";
	if (strcmp(text, "t") == 0) {
		if (do_lint)
			warning("-Ft does not set FS to tab in POSIX awk");
		if (do_traditional && !do_posix)
			text = tab;
	}
	Node *value = make_str_node(text, strlen(text), DECODE_ESCAPES);
	value->flags &= ~FL_PERM;  /* owned by FS alone */
	/* FS is NT_FS: its slot is its own value and its hook set_FS. */
	unref(FS_node->value);
	FS_node->value = value;
	set_FS();
}

/* ---- options ---- */

enum class WordAction { copyleft, compat, csv, help, lint_old, lint, nostalgia, posix,
	re_interval, source, traditional, usage, version };

struct WordOption {
	const char *wo_word;
	WordAction wo_action;
};

/* Tried in order: a word that begins another ("lint" of "lint-old") comes
 * after it. */
static constexpr WordOption word_options[] = {
	{"copyright", WordAction::copyleft},
	{"copyleft", WordAction::copyleft},
	{"compat", WordAction::compat},
	{"csv", WordAction::csv},
	{"help", WordAction::help},
	{"lint-old", WordAction::lint_old},
	{"lint", WordAction::lint},
	{"nostalgia", WordAction::nostalgia},
	{"posix", WordAction::posix},
	{"re-interval", WordAction::re_interval},
	{"source=", WordAction::source},
	{"traditional", WordAction::traditional},
	{"usage", WordAction::usage},
	{"version", WordAction::version},
};

static const WordOption *match_word(const char *p)
{
	for (const WordOption &wo : word_options)
		if (tern_strncasecmp(wo.wo_word, p, strlen(wo.wo_word)) == 0)
			return &wo;
	return nullptr;
}

void tern_option(char *arg)
{
	char *p = arg;
	while (*p != '\0') {
		if (*p == ' ' || *p == '\t' || *p == ',') {
			p++;
			continue;
		}
		const WordOption *wo = match_word(p);
		if (wo == nullptr) {
			fprintf(stderr, "'%c' -- unknown option, ignored\n", *p);
			p++;
			continue;
		}
		p += strlen(wo->wo_word);
		switch (wo->wo_action) {
		case WordAction::copyleft: copyleft(); break;
		case WordAction::compat: do_traditional = 1; break;
		case WordAction::csv: do_csv = 1; break;
		case WordAction::help: usage(0);
		case WordAction::lint_old: do_lint_old = 1; break;
		case WordAction::lint: do_lint = 1; break;
		case WordAction::nostalgia: nostalgia();
		case WordAction::posix:
			/* Compatibility mode follows once the options are read; set
			 * now, it would draw "--posix overrides --traditional". */
			do_posix = 1;
			break;
		case WordAction::re_interval: do_intervals = 1; break;
		case WordAction::traditional: do_traditional = 1; break;
		case WordAction::usage: usage(0);
		case WordAction::version: version();
		case WordAction::source:
			if (*p == '\0')
				warning("empty argument to -Wsource ignored");
			else
				add_source(SRC_CMDLINE, p);
			return;
		}
	}
}

/* Long options without a letter of their own. */
enum { OPT_COPYLEFT = 256, OPT_SOURCE, OPT_VERSION, OPT_USAGE };

static constexpr struct option long_options[] = {
	{"compat", no_argument, &do_traditional, 1},
	{"traditional", no_argument, &do_traditional, 1},
	{"lint", no_argument, &do_lint, 1},
	{"lint-old", no_argument, &do_lint_old, 1},
	{"posix", no_argument, &do_posix, 1},
	{"csv", no_argument, &do_csv, 1},
	{"nostalgia", no_argument, &do_nostalgia, 1},
	{"copyleft", no_argument, nullptr, OPT_COPYLEFT},
	{"copyright", no_argument, nullptr, OPT_COPYLEFT},
	{"field-separator", required_argument, nullptr, 'F'},
	{"file", required_argument, nullptr, 'f'},
	{"re-interval", no_argument, &do_intervals, 1},
	{"source", required_argument, nullptr, OPT_SOURCE},
	{"assign", required_argument, nullptr, 'v'},
	{"version", no_argument, nullptr, OPT_VERSION},
	{"usage", no_argument, nullptr, OPT_USAGE},
	{"help", no_argument, nullptr, OPT_USAGE},
	{nullptr, 0, nullptr, 0},
};

static bool is_option_letter(int c)
{
	return c == 'F' || c == 'f' || c == 'v' || c == 'W' || c == 'm';
}

static void missing_argument(int letter)
{
	fprintf(stderr, "%s: option requires an argument -- %c\n", myname, letter);
}

/* -f: leading white space is skipped; an argument of nothing else leaves
 * the name to the next argument (a "#!" line may end in blanks). */
static void file_option(char *arg, int argc, char **argv)
{
	const char *p = arg;
	while (isspace(static_cast<unsigned char>(*p)))
		p++;
	if (*p == '\0') {
		if (optind >= argc) {
			missing_argument('f');
			return;
		}
		arg = argv[optind++];
	}
	add_source(SRC_FILE, arg);
}

static void m_option(const char *arg)
{
	if (do_lint)
		warning("-m[fr] option irrelevant in tern");
	if (!((arg[0] == 'r' || arg[0] == 'f') && arg[1] == '='))
		warning("-m option usage: -m[fr]=nnn");
}

/* Read the options strictly left to right.  Returns true when processing
 * stopped at an unrecognised option, which is then the first operand. */
static bool process_options(int argc, char **argv)
{
	opterr = 0;
	for (;;) {
		optopt = 0;
		int old_optind = optind;
		int c = getopt_long(argc, argv, optlist, long_options, nullptr);
		if (c == -1)
			return false;
		switch (c) {
		case 'F': cmdline_fs(optarg); break;
		case 'f': file_option(optarg, argc, argv); break;
		case 'v': pre_assign(optarg); break;
		case 'm': m_option(optarg); break;
		case 'W': tern_option(optarg); break;
		case OPT_COPYLEFT: copyleft(); break;
		case OPT_SOURCE:
			if (*optarg == '\0')
				warning("empty argument to --source ignored");
			else
				add_source(SRC_CMDLINE, optarg);
			break;
		case OPT_USAGE: usage(0);
		case OPT_VERSION: version();
		case 0: break;  /* a long option that sets a flag */
		default:
			if (do_posix)
				break;  /* the parser has reported it */
			if (!is_option_letter(optopt)) {
				/* Leave it and the rest to ARGV, for "#!" scripts. */
				optind = old_optind;
				return true;
			}
			missing_argument(optopt);
			break;
		}
		/* From the option after posix mode was chosen, the parser reports
		 * problems itself. */
		if (do_posix)
			opterr = 1;
	}
}

/* Settle the modes after all options are read; -F and -v may have run
 * before the mode was known, so the mode-dependent set-up is redone. */
static void settle_modes(void)
{
	if (do_nostalgia)
		nostalgia();
	if (!do_posix && getenv("POSIXLY_CORRECT") != nullptr) {
		do_posix = 1;
		if (do_lint)
			warning("environment variable `POSIXLY_CORRECT' set: turning on --posix");
	}
	if (do_posix) {
		if (do_traditional)
			warning("--posix overrides --traditional");
		else
			do_traditional = 1;
	}
	if (do_traditional || do_posix) {
		resetup();
		set_RS();
		if (using_fieldwidths()) {
			set_FS();
			set_FIELDWIDTHS();
		} else {
			set_FS();
		}
	} else if (do_intervals) {
		/* The dialect was chosen before --re-interval was read. */
		resetup();
	}
	if (do_csv)
		set_csv_mode(1);
}

/* Recursion of user functions runs on the native stack, and the evaluator
 * stops with a fatal message when the stack nears its soft limit.  Raise
 * that limit to 64 MiB where the hard limit allows, so that 100000 levels
 * of an ordinary recursive function fit.  The main stack may grow up to the
 * limit in force when it grows; 64 MiB stays well inside the gap the kernel
 * leaves below the stack of a process started with the usual 8 MiB. */
static void raise_stack_limit(void)
{
	constexpr rlim_t wanted = rlim_t(64) << 20;
	rlimit rl;
	if (getrlimit(RLIMIT_STACK, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur >= wanted)
		return;
	rl.rlim_cur = (rl.rlim_max == RLIM_INFINITY || rl.rlim_max > wanted) ? wanted : rl.rlim_max;
	setrlimit(RLIMIT_STACK, &rl);
}

void make_null_string(void)
{
	/* Permanent: shared by every unassigned variable, never freed. */
	Nnull_string = mk_number(0.0, FL_PERM | FL_STRING | FL_NUMCUR | FL_NUMBER);
	Nnull_string->flags &= ~FL_SCALAR;
	Nnull_string->stptr = const_cast<char *>("");
	Nnull_string->str_len = 0;
	Nnull_string->flags |= FL_STRCUR;
}

/* Run the rules and the input; returns the exit status. */
static int run_program(void)
{
	if (do_lint && begin_block == nullptr && expression_value == nullptr && end_block == nullptr)
		warning("no program");
	if (begin_block != nullptr)
		interpret(begin_block);
	if (!exiting && (expression_value != nullptr || end_block != nullptr))
		do_input();
	if (end_block != nullptr)
		interpret(end_block);
	if (close_io() != 0 && exit_val == 0)
		exit_val = 1;
	return exit_val;
}

/* The standard containers (call frames, for-in snapshots, the parser's
 * tables) allocate through operator new, whose failure would abort the
 * process in a build without exceptions; it ends with the message every
 * other allocation gives instead. */
[[noreturn]] static void containers_out_of_memory()
{
	errno = ENOMEM;
	nomem("operator new", "container");
}

int main(int argc, char **argv)
{
	std::set_new_handler(containers_out_of_memory);
	signal(SIGFPE, catchsig);
	signal(SIGSEGV, catchsig);
	signal(SIGBUS, catchsig);
	raise_stack_limit();

	myname = tern_name(argv[0]);
	argv[0] = const_cast<char *>(myname);
	os_arg_fixup(&argc, &argv);
	if (strncmp(version_string, "@(#)", 4) == 0)
		version_string += 4;
	if (argc < 2)
		usage(1);

	make_null_string();
	resetup();
	init_vars();
	alloc_srcfiles(argc);

	bool stopped_early = process_options(argc, argv);
	settle_modes();
	output_is_tty = isatty(fileno(stdout));

	if (numfiles == -1) {
		if (optind >= argc || stopped_early)
			usage(1);
		add_source(SRC_CMDLINE, argv[optind++]);
	}
	init_args(optind, argc, myname, argv);

	tokexpand();
	if (yyparse() != 0 || errcount != 0)
		exit(1);
	init_fields();
	exit(run_program());
}
