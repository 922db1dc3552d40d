/*
 * awk.h -- the chief header of tern: the Node record with its kinds and
 * flags, the records shared between modules, every process-wide global and
 * every cross-module function, grouped by module under a banner.  Included
 * first by every source file.
 */
#ifndef TERN_AWK_H
#define TERN_AWK_H

#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1 /* <regex.h> declares the pattern-buffer interface only with it */
#endif

#include <cassert>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <array>

#include <regex.h>
#include <sys/stat.h>
#include <sys/types.h>

struct Node;
struct ArrayBucket;
struct Regexp;
struct IoBuffer;
struct Automaton;

/* The handler of a built-in function: takes the argument expression list,
 * returns a value (FL_TEMP unless permanent). */
typedef Node *(*BuiltinHandler)(Node *args);
/* The hook run after a new value was stored in a special variable or field. */
typedef void (*AssignHook)(void);

/* ------------------------------------------------------------------ */
/* Node kinds.  The codes are fixed: they appear in "illegal type (%d)".
 * kind_info below has one row per kind, checked against this list. */
enum NodeKind : int {
	NT_ILLEGAL = 0,        /* holder of a ForLoopHeader in `loop_header` */
	NT_TIMES,              /* 1  left * right */
	NT_DIVIDE,             /* 2 */
	NT_MOD,                /* 3 */
	NT_PLUS,               /* 4 */
	NT_MINUS,              /* 5 */
	NT_RANGE_PAIR,         /* 6  begin pattern, end pattern */
	NT_SUBSCRIPT,          /* 7  array, subscript expression list */
	NT_CONCAT,             /* 8 */
	NT_POWER,              /* 9 */
	NT_PRE_INCR,           /* 10 target */
	NT_PRE_DECR,           /* 11 */
	NT_POST_INCR,          /* 12 */
	NT_POST_DECR,          /* 13 */
	NT_NEGATE,             /* 14 operand */
	NT_FIELD,              /* 15 field-number expression */
	NT_ASSIGN,             /* 16 target, value expression */
	NT_ASSIGN_TIMES,       /* 17 */
	NT_ASSIGN_DIVIDE,      /* 18 */
	NT_ASSIGN_MOD,         /* 19 */
	NT_ASSIGN_PLUS,        /* 20 */
	NT_ASSIGN_MINUS,       /* 21 */
	NT_ASSIGN_POWER,       /* 22 */
	NT_AND,                /* 23 */
	NT_OR,                 /* 24 */
	NT_EQUAL,              /* 25 */
	NT_NOT_EQUAL,          /* 26 */
	NT_LESS,               /* 27 */
	NT_GREATER,            /* 28 */
	NT_LESS_EQUAL,         /* 29 */
	NT_GREATER_EQUAL,      /* 30 */
	NT_MATCH,              /* 31 text expression, NT_REGEX node */
	NT_NO_MATCH,           /* 32 */
	NT_NOT,                /* 33 operand */
	NT_RULE_LIST,          /* 34 one NT_RULE, next cell or null */
	NT_RULE,               /* 35 pattern (null: every record), action */
	NT_STATEMENT_LIST,     /* 36 one statement, next cell or null */
	NT_IF_BRANCHES,        /* 37 then-part, else-part */
	NT_EXPRESSION_LIST,    /* 38 one expression, next cell or null */
	NT_PARAM,              /* 39 `param_name`, next parameter; `param_index` */
	NT_IF,                 /* 40 condition, NT_IF_BRANCHES */
	NT_WHILE,              /* 41 condition, body */
	NT_FOR,                /* 42 body, NT_ILLEGAL holder */
	NT_FOR_IN,             /* 43 body, NT_ILLEGAL holder (variable, array) */
	NT_BREAK,              /* 44 */
	NT_CONTINUE,           /* 45 */
	NT_PRINT,              /* 46 expression list, redirection or null */
	NT_PRINTF,             /* 47 */
	NT_NEXT,               /* 48 */
	NT_EXIT,               /* 49 status expression or null */
	NT_DO,                 /* 50 condition, body */
	NT_RETURN,             /* 51 value expression or null */
	NT_DELETE,             /* 52 array, subscript list or null (all) */
	NT_GETLINE,            /* 53 target or null, redirection or null */
	NT_FUNCTION,           /* 54 only the lexer's value for function/func */
	NT_NEXTFILE,           /* 55 */
	NT_REDIRECT_OUTPUT,    /* 56 file-name expression */
	NT_REDIRECT_APPEND,    /* 57 */
	NT_REDIRECT_PIPE,      /* 58 command expression */
	NT_REDIRECT_PIPEIN,    /* 59 */
	NT_REDIRECT_INPUT,     /* 60 */
	NT_VAR,                /* 61 variable variant: `value` */
	NT_ARRAY,              /* 62 array variant */
	NT_VALUE,              /* 63 value variant */
	NT_BUILTIN,            /* 64 argument list, `builtin` handler */
	NT_RANGE,              /* 65 NT_RANGE_PAIR, `range_active` */
	NT_IN_ARRAY,           /* 66 array, subscript list */
	NT_FUNC,               /* 67 parameter list head, body */
	NT_FUNC_CALL,          /* 68 argument list, value node holding the name */
	NT_COND_EXPR,          /* 69 condition, NT_IF_BRANCHES */
	NT_REGEX,              /* 70 `rx_text`, `rx_compiled`, `rx_expr` */
	NT_HASH_ENTRY,         /* 71 symbol-entry variant */
	NT_ARRAY_ELEMENT,      /* 72 element variant */
	NT_NF,                 /* 73 special variables: variable variant, */
	NT_NR,                 /* 74 their assignment runs a hook */
	NT_FNR,                /* 75 */
	NT_FS,                 /* 76 */
	NT_RS,                 /* 77 */
	NT_FIELDWIDTHS,        /* 78 */
	NT_IGNORECASE,         /* 79 */
	NT_OFS,                /* 80 */
	NT_ORS,                /* 81 */
	NT_OFMT,               /* 82 */
	NT_CONVFMT,            /* 83 */
};

/* What each kind is; the kind table below gives every kind its traits. */
enum : unsigned char {
	KT_LOCATION = 1,    /* src_line and src_file hold a program position */
	KT_ARITHMETIC = 2,  /* binary arithmetic on two operands */
	KT_BOOLEAN = 4,     /* its value is 0 or 1, computed without a node */
	KT_NO_EFFECT = 8,   /* as a whole statement it only computes a value */
	KT_SPECIAL = 16,    /* special variable: assigning it runs a hook */
	KT_LEAF = 32,       /* constant or variable: reading it runs no code */
};

struct KindInfo {
	NodeKind kind;       /* the row's own kind: the table is checked against it */
	const char *name;    /* for dumps: the kind without NT_ */
	unsigned char traits;
};

/* One row per kind, in NodeKind order. */
constexpr KindInfo kind_info[] = {
	{NT_ILLEGAL, "ILLEGAL", 0},
	{NT_TIMES, "TIMES", KT_LOCATION | KT_ARITHMETIC | KT_NO_EFFECT},
	{NT_DIVIDE, "DIVIDE", KT_LOCATION | KT_ARITHMETIC | KT_NO_EFFECT},
	{NT_MOD, "MOD", KT_LOCATION | KT_ARITHMETIC | KT_NO_EFFECT},
	{NT_PLUS, "PLUS", KT_LOCATION | KT_ARITHMETIC | KT_NO_EFFECT},
	{NT_MINUS, "MINUS", KT_LOCATION | KT_ARITHMETIC | KT_NO_EFFECT},
	{NT_RANGE_PAIR, "RANGE_PAIR", KT_LOCATION},
	{NT_SUBSCRIPT, "SUBSCRIPT", KT_LOCATION | KT_NO_EFFECT},
	{NT_CONCAT, "CONCAT", KT_LOCATION | KT_NO_EFFECT},
	{NT_POWER, "POWER", KT_LOCATION | KT_ARITHMETIC | KT_NO_EFFECT},
	{NT_PRE_INCR, "PRE_INCR", KT_LOCATION},
	{NT_PRE_DECR, "PRE_DECR", KT_LOCATION},
	{NT_POST_INCR, "POST_INCR", KT_LOCATION},
	{NT_POST_DECR, "POST_DECR", KT_LOCATION},
	{NT_NEGATE, "NEGATE", KT_LOCATION | KT_NO_EFFECT},
	{NT_FIELD, "FIELD", KT_LOCATION | KT_NO_EFFECT},
	{NT_ASSIGN, "ASSIGN", KT_LOCATION},
	{NT_ASSIGN_TIMES, "ASSIGN_TIMES", KT_LOCATION},
	{NT_ASSIGN_DIVIDE, "ASSIGN_DIVIDE", KT_LOCATION},
	{NT_ASSIGN_MOD, "ASSIGN_MOD", KT_LOCATION},
	{NT_ASSIGN_PLUS, "ASSIGN_PLUS", KT_LOCATION},
	{NT_ASSIGN_MINUS, "ASSIGN_MINUS", KT_LOCATION},
	{NT_ASSIGN_POWER, "ASSIGN_POWER", KT_LOCATION},
	{NT_AND, "AND", KT_LOCATION | KT_BOOLEAN | KT_NO_EFFECT},
	{NT_OR, "OR", KT_LOCATION | KT_BOOLEAN | KT_NO_EFFECT},
	{NT_EQUAL, "EQUAL", KT_LOCATION | KT_BOOLEAN | KT_NO_EFFECT},
	{NT_NOT_EQUAL, "NOT_EQUAL", KT_LOCATION | KT_BOOLEAN | KT_NO_EFFECT},
	{NT_LESS, "LESS", KT_LOCATION | KT_BOOLEAN | KT_NO_EFFECT},
	{NT_GREATER, "GREATER", KT_LOCATION | KT_BOOLEAN | KT_NO_EFFECT},
	{NT_LESS_EQUAL, "LESS_EQUAL", KT_LOCATION | KT_BOOLEAN | KT_NO_EFFECT},
	{NT_GREATER_EQUAL, "GREATER_EQUAL", KT_LOCATION | KT_BOOLEAN | KT_NO_EFFECT},
	{NT_MATCH, "MATCH", KT_LOCATION | KT_BOOLEAN | KT_NO_EFFECT},
	{NT_NO_MATCH, "NO_MATCH", KT_LOCATION | KT_BOOLEAN | KT_NO_EFFECT},
	{NT_NOT, "NOT", KT_LOCATION | KT_BOOLEAN | KT_NO_EFFECT},
	{NT_RULE_LIST, "RULE_LIST", KT_LOCATION},
	{NT_RULE, "RULE", KT_LOCATION},
	{NT_STATEMENT_LIST, "STATEMENT_LIST", KT_LOCATION},
	{NT_IF_BRANCHES, "IF_BRANCHES", KT_LOCATION},
	{NT_EXPRESSION_LIST, "EXPRESSION_LIST", KT_LOCATION},
	{NT_PARAM, "PARAM", KT_LEAF},
	{NT_IF, "IF", KT_LOCATION},
	{NT_WHILE, "WHILE", KT_LOCATION},
	{NT_FOR, "FOR", KT_LOCATION},
	{NT_FOR_IN, "FOR_IN", KT_LOCATION},
	{NT_BREAK, "BREAK", KT_LOCATION},
	{NT_CONTINUE, "CONTINUE", KT_LOCATION},
	{NT_PRINT, "PRINT", KT_LOCATION},
	{NT_PRINTF, "PRINTF", KT_LOCATION},
	{NT_NEXT, "NEXT", KT_LOCATION},
	{NT_EXIT, "EXIT", KT_LOCATION},
	{NT_DO, "DO", KT_LOCATION},
	{NT_RETURN, "RETURN", KT_LOCATION},
	{NT_DELETE, "DELETE", KT_LOCATION},
	{NT_GETLINE, "GETLINE", KT_LOCATION},
	{NT_FUNCTION, "FUNCTION", KT_LOCATION},
	{NT_NEXTFILE, "NEXTFILE", KT_LOCATION},
	{NT_REDIRECT_OUTPUT, "REDIRECT_OUTPUT", KT_LOCATION},
	{NT_REDIRECT_APPEND, "REDIRECT_APPEND", KT_LOCATION},
	{NT_REDIRECT_PIPE, "REDIRECT_PIPE", KT_LOCATION},
	{NT_REDIRECT_PIPEIN, "REDIRECT_PIPEIN", KT_LOCATION},
	{NT_REDIRECT_INPUT, "REDIRECT_INPUT", KT_LOCATION},
	{NT_VAR, "VAR", KT_LEAF},
	{NT_ARRAY, "ARRAY", 0},
	{NT_VALUE, "VALUE", KT_NO_EFFECT | KT_LEAF},
	{NT_BUILTIN, "BUILTIN", KT_LOCATION},
	{NT_RANGE, "RANGE", 0},
	{NT_IN_ARRAY, "IN_ARRAY", KT_LOCATION | KT_BOOLEAN | KT_NO_EFFECT},
	{NT_FUNC, "FUNC", KT_LOCATION},
	{NT_FUNC_CALL, "FUNC_CALL", KT_LOCATION},
	{NT_COND_EXPR, "COND_EXPR", KT_LOCATION},
	{NT_REGEX, "REGEX", KT_BOOLEAN},
	{NT_HASH_ENTRY, "HASH_ENTRY", 0},
	{NT_ARRAY_ELEMENT, "ARRAY_ELEMENT", 0},
	{NT_NF, "NF", KT_NO_EFFECT | KT_SPECIAL | KT_LEAF},
	{NT_NR, "NR", KT_NO_EFFECT | KT_SPECIAL | KT_LEAF},
	{NT_FNR, "FNR", KT_NO_EFFECT | KT_SPECIAL | KT_LEAF},
	{NT_FS, "FS", KT_NO_EFFECT | KT_SPECIAL | KT_LEAF},
	{NT_RS, "RS", KT_NO_EFFECT | KT_SPECIAL | KT_LEAF},
	{NT_FIELDWIDTHS, "FIELDWIDTHS", KT_NO_EFFECT | KT_SPECIAL | KT_LEAF},
	{NT_IGNORECASE, "IGNORECASE", KT_NO_EFFECT | KT_SPECIAL | KT_LEAF},
	{NT_OFS, "OFS", KT_NO_EFFECT | KT_SPECIAL | KT_LEAF},
	{NT_ORS, "ORS", KT_NO_EFFECT | KT_SPECIAL | KT_LEAF},
	{NT_OFMT, "OFMT", KT_NO_EFFECT | KT_SPECIAL | KT_LEAF},
	{NT_CONVFMT, "CONVFMT", KT_NO_EFFECT | KT_SPECIAL | KT_LEAF},
};
static_assert(sizeof kind_info / sizeof kind_info[0] == NT_CONVFMT + 1, "one row per node kind");
constexpr bool kind_info_in_order()
{
	for (int k = 0; k <= NT_CONVFMT; k++)
		if (kind_info[k].kind != k)
			return false;
	return true;
}
static_assert(kind_info_in_order(), "kind_info rows follow NodeKind");

/* The traits alone, one byte a kind, for the tests of the evaluator's
 * fast paths. */
constexpr std::array<unsigned char, NT_CONVFMT + 1> kind_traits = [] {
	std::array<unsigned char, NT_CONVFMT + 1> t{};
	for (int k = 0; k <= NT_CONVFMT; k++)
		t[static_cast<size_t>(k)] = kind_info[k].traits;
	return t;
}();

inline bool kind_has(int kind, unsigned traits)
{
	return static_cast<unsigned>(kind) <= NT_CONVFMT && (kind_traits[static_cast<size_t>(kind)] & traits) != 0;
}

/* Node flags (16 bits). */
enum : unsigned short {
	FL_HEAP = 0x1,         /* from the node store, owned through unref */
	FL_TEMP = 0x2,         /* evaluation result owned by its receiver */
	FL_PERM = 0x4,         /* never released */
	FL_STRING = 0x8,       /* assigned as a string */
	FL_STRCUR = 0x10,      /* stptr/str_len are current */
	FL_NUMCUR = 0x20,      /* numval is current */
	FL_NUMBER = 0x40,      /* the value is a number */
	FL_MAYBE_NUM = 0x80,   /* input text: a number if it looks like one */
	FL_ARRAYMAXED = 0x100, /* array: bucket table at its largest size */
	FL_SCALAR = 0x200,     /* variable: used as scalar; value: real scalar */
};

/* rx_flags of NT_REGEX nodes */
enum : unsigned char {
	RX_CASE = 1,           /* compiled with case folding */
	RX_CONST = 2,          /* a constant, never recompiled from an expression */
	RX_FS = 4,             /* the node built for FS */
};

/* The three parts of a for loop header; for `for (v in a)` init_stmt is the
 * loop variable, step_stmt the array and test_expr null. */
struct ForLoopHeader {
	Node *init_stmt;
	Node *test_expr;
	Node *step_stmt;
};

/*
 * The one record for values, variables, arrays, elements, symbol entries and
 * program nodes.  Which member of the variant is live is decided by `kind`:
 *   NT_VALUE                     numval (FL_NUMCUR), stptr/str_len (FL_STRCUR;
 *                                stptr[str_len] == 0, owned by the node unless
 *                                FL_PERM field text), str_refs, str_fmt
 *   NT_VAR, NT_NF..NT_CONVFMT    value: the held value, one counted reference,
 *                                never null (Nnull_string when unassigned)
 *   NT_ARRAY                     nbuckets, buckets, nelems
 *   NT_HASH_ENTRY                sym_next, sym_name, sym_len, sym_value
 *   NT_ARRAY_ELEMENT             elem_sub, elem_value, elem_len, elem_head
 *   NT_PARAM                     param_name, right (next parameter), param_index
 *   NT_REGEX                     rx_text, rx_compiled, rx_expr, rx_count, rx_flags
 *   NT_BUILTIN                   left (arguments), builtin
 *   NT_ILLEGAL                   loop_header
 *   NT_RANGE                     left (NT_RANGE_PAIR), range_active
 *   every other tree kind        left, right, src_file, src_line
 * On the free list the first word is free_next.
 *
 * Ownership.  A holder keeps a value: a variable's `value`, an element's
 * elem_value, a field slot, a frame slot, a guard of the evaluator.  Each
 * holder owns one reference.  dupnode makes one (it adopts a temporary,
 * shares a heap string by counting str_refs, or copies); unref gives one
 * up, and the last one frees the text and the node.  An evaluation result
 * marked FL_TEMP is a reference nobody holds yet: it belongs to the
 * receiver, who keeps it with dupnode or drops it with unref (free_temp).
 * Any other result is borrowed from its holder and stays valid only until
 * something that could replace or release it runs (an assignment, a user
 * function, a new record); a receiver that evaluates anything else first
 * secures it with dupnode.  FL_PERM nodes (program constants, Nnull_string,
 * the field views) are never released, and unref leaves alone any node
 * with neither FL_HEAP nor FL_TEMP.
 *
 * Flags that may coexist: FL_HEAP with any other; FL_TEMP never with
 * FL_PERM; FL_STRCUR and FL_NUMCUR together when both forms are current;
 * FL_STRING, FL_NUMBER and FL_MAYBE_NUM say what the value is (made as a
 * string, a number, or input text not yet looked at); FL_ARRAYMAXED only on
 * an array.  node_ok checks what can be checked.
 */
struct Node {
	union {
		struct {
			double numval;
			char *stptr;
			size_t str_len;
			long str_refs;   /* holders sharing the node; STR_REFS_MAX sticks */
			int str_fmt;     /* -1, or the fmt_list index that made stptr */
		};
		struct {
			union {
				Node *left;
				char *param_name;
				Node *rx_text;
			};
			union {
				Node *right;
				BuiltinHandler builtin;
				Regexp *rx_compiled;
				ForLoopHeader *loop_header;
				long range_active;
			};
			union {
				const char *src_file;
				Node *rx_expr;
			};
			union {
				int src_line;    /* any program line number */
				int param_index;
				int rx_count;
			};
			unsigned char rx_flags;
		};
		struct {
			Node *value;
		};
		struct {
			long nbuckets;
			ArrayBucket *buckets;
			long nelems;
		};
		struct {
			Node *sym_next;
			char *sym_name;
			size_t sym_len;
			Node *sym_value;
		};
		struct {
			Node *elem_sub;    /* null until needed when elem_len <= 8 */
			Node *elem_value;
			/* What identifies the subscript besides the hash its
			 * bucket keeps, so that a lookup reads no other node:
			 * its length (clamped to UINT32_MAX) and its first 8
			 * bytes (byte k as byte k from the low end, zero past
			 * the end), which are all of a short subscript. */
			uint32_t elem_len;
			uint64_t elem_head;
		};
		Node *free_next;
	};
	int kind;
	unsigned short flags;
	const char *var_name;
};

constexpr long STR_REFS_MAX = 2147483647L;

/* ------------------------------------------------------------------ */
/* main: start-up, command line, built-in variables                   */

enum { SRC_CMDLINE = 1, SRC_FILE = 2 };
struct SourceEntry {
	int entry_kind;
	char *entry_text;  /* points into the argument vector */
};

extern int do_traditional, do_posix, do_lint, do_lint_old, do_nostalgia, do_intervals;
extern int do_csv;  /* --csv: records are read and split as CSV rows */
extern int output_is_tty;
extern const char *myname;
extern const char *version_string;
extern SourceEntry *srcfiles;
extern int numfiles;
extern Node *Nnull_string;
extern int exit_val, exiting, errcount;
extern Node *begin_block, *expression_value, *end_block;

extern Node *CONVFMT_node, *NF_node, *FIELDWIDTHS_node, *NR_node, *FNR_node, *FS_node,
	*RS_node, *IGNORECASE_node, *FILENAME_node, *OFS_node, *ORS_node, *OFMT_node,
	*RLENGTH_node, *RSTART_node, *SUBSEP_node, *ARGIND_node, *ERRNO_node, *RT_node,
	*ARGC_node, *ARGV_node, *ENVIRON_node;

extern const int patchlevel;   /* version: printed after version_string */
/* The built-in program-file search path, ".:<prefix>/share/tern"; also
 * ENVIRON["AWKPATH"] when the environment has none. */
extern const char *defpath;

[[noreturn]] void usage(int status);
void copyleft(void);
[[noreturn]] void version(void);
[[noreturn]] void nostalgia(void);
/* Process the words of one -W argument; the text must outlive the run
 * (a source= word is kept by pointer in srcfiles). */
void tern_option(char *arg);
/* Make srcfiles empty with room for count entries (one per argument). */
void alloc_srcfiles(int count);
/* Assign "name=value" text: null when it has no "=", else a pointer to the
 * "=" (the text is unchanged afterwards).  A bad name is fatal. */
char *arg_assign(char *text);
void init_vars(void);
void load_environ(void);
void make_null_string(void);
/* Handler of SIGFPE, SIGSEGV and SIGBUS; never returns. */
[[noreturn]] void catchsig(int sig);

/* posix/ternmisc */
const char *tern_name(const char *path);
void os_arg_fixup(int *argcp, char ***argvp);
int ispath(const char *file);
int isdirpunct(int c);
/* The read size for fd; leaves its status (all zero for a terminal) in
 * *sbuf.  Never moves the file offset. */
size_t optimal_bufsize(int fd, struct stat *sbuf);
int os_devopen(const char *name, int flag);

/* missing: the process's own random generator and case-blind comparison */

/* The additive generator of rand() and srand().  Its names match the C
 * library's, so they live in their own namespace.  A table buffer must be
 * aligned for uint32_t: its first word holds the table's state information. */
namespace tern_rand {
char *initstate(unsigned seed, char *arg_state, int n);
char *setstate(char *arg_state);
void srandom(unsigned x);
long random(void);
}

/* Compare at most n bytes, folding Latin-1 capitals; 0 when equal up to n
 * bytes or up to a NUL both texts share, else the folded byte difference. */
int tern_strncasecmp(const char *s1, const char *s2, size_t n);

/* ------------------------------------------------------------------ */
/* msg: the one writer of diagnostics                                 */

extern int sourceline;      /* program line being read or run; 0: none */
extern const char *source;  /* program file of that line; null: command line */

void err(const char *prefix, const char *fmt, va_list ap);
void msg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void warning(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatal(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* "%s: %s: can't allocate memory (%s)" with strerror(errno); exits 2 */
[[noreturn]] void nomem(const char *routine, const char *what);
/* err's layout for a signal handler: prefix, text and more written to
 * standard error with write(2) alone (no stdio, no allocation, no locks),
 * so it is safe in any signal handler.  Standard output is not flushed. */
void signal_message(const char *prefix, const char *text, const char *more = "");

/* Ends the run after a fatal message or a syntax error: exit.  The fuzz
 * targets point it at a routine that abandons the current input instead,
 * so that one process can take many inputs. */
extern void (*fatal_exit)(int status);

#ifdef TERN_FUZZING
/* The fuzz build (make fuzz) only: statements a program may still run
 * before it is stopped, and a stop for what must not run there (commands,
 * files, reading input). */
extern long fuzz_steps_left;
[[noreturn]] void fuzz_refuse(const char *what);
inline void fuzz_step(void)
{
	if (--fuzz_steps_left < 0)
		fuzz_refuse("more statements");
}
void fuzz_snapshot_symbols(void);
void fuzz_reset_parser(void);
#endif
/* The one allocation funnel: every heap block of the program that is not a
 * std::vector comes from these.  They never return null; running out of
 * memory is fatal through nomem, naming the calling routine and the thing
 * allocated. */
inline void *xmalloc(size_t size, const char *routine, const char *what)
{
	void *p = malloc(size != 0 ? size : 1);
	if (p == nullptr)
		nomem(routine, what);
	return p;
}
inline void *xrealloc(void *old, size_t size, const char *routine, const char *what)
{
	void *p = realloc(old, size != 0 ? size : 1);
	if (p == nullptr)
		nomem(routine, what);
	return p;
}
/* The file name of a source path, for "internal error" reports: the build
 * passes full paths in __FILE__. */
constexpr const char *src_basename(const char *path)
{
	const char *base = path;
	for (const char *p = path; *p != '\0'; p++)
		if (*p == '/')
			base = p + 1;
	return base;
}
/* "internal error line %d, file: %s" */
#define cant_happen() fatal("internal error line %d, file: %s", __LINE__, src_basename(__FILE__))

/* ------------------------------------------------------------------ */
/* node: node store, reference counts, conversions                    */

enum { DECODE_ESCAPES = 1, ADOPT_BUFFER = 2 };

extern Node *nextfree;

Node *more_nodes(void);
Node *mk_number(double x, unsigned flags);
Node *make_str_node(const char *s, size_t len, int options);
Node *tmp_string(const char *s, size_t len);
Node *dupnode(Node *n);
void unref(Node *n);
int parse_escape(const char **cursor);
double r_force_number(Node *n);
Node *r_force_string(Node *s);
/* The decimal text of v (as "%ld" prints it), written to end at end, which
 * needs LONG_DIGITS bytes before it; returns where the text starts.  Not
 * terminated.  Integral numbers convert through it (snprintf took two
 * fifths of the instructions of building a string of numbers). */
constexpr size_t LONG_DIGITS = 20;
char *long_digits(long v, char *end);
/* Whether n keeps the invariants stated at Node: a known kind and flags,
 * FL_PERM and FL_TEMP never together, a value with a current number or
 * string, an owned string counted and terminated, a variable holding a
 * value.  Debug builds assert it where nodes are made, converted and
 * released; release builds never call it. */
bool node_ok(const Node *n);
/* Write the fixed text form of the tree n to out, one node a line,
 * indented two spaces a level from depth; for tests and for a debugger
 * (call dump_tree(expression_value, 0, stderr)). */
void dump_tree(const Node *n, int depth, FILE *out);

/* Take a node from the free list; its fields are garbage except flags. */
inline Node *getnode(void)
{
	Node *n = nextfree;
	if (n == nullptr)
		return more_nodes();
	nextfree = n->free_next;
	return n;
}

/* Make r a pure number value (no text) with the given flags plus
 * FL_SCALAR; whatever r held before is overwritten, not released. */
inline void set_number(Node *r, double x, unsigned flags)
{
	r->kind = NT_VALUE;
	r->numval = x;
	r->flags = static_cast<unsigned short>(flags | FL_SCALAR);
	r->stptr = nullptr;
	r->str_len = 0;
	r->str_refs = 0;
	r->str_fmt = -1;
	r->var_name = nullptr;
}

/* Drop a value received from an evaluation when it is the receiver's
 * (FL_TEMP); a borrowed value is left alone. */
inline void free_temp(Node *v)
{
	if (v->flags & FL_TEMP)
		unref(v);
}

/* d truncated toward zero into [lo, hi]; out-of-range values saturate and
 * NaN gives 0 (lo when 0 is below it). */
inline long clamp_long(double d, long lo, long hi)
{
	if (d != d)
		return lo > 0 ? lo : 0;
	if (d <= static_cast<double>(lo))
		return lo;
	if (d >= static_cast<double>(hi))
		return hi;
	return static_cast<long>(d);
}

/* Put a node back on the free list; owns nothing afterwards. */
inline void freenode(Node *n)
{
	n->flags = 0;
	n->free_next = nextfree;
	nextfree = n;
}

/* ------------------------------------------------------------------ */
/* awk.y: lexer, grammar, tree construction, symbol table             */

struct KeywordEntry {
	const char *kw_text;
	int kw_kind;
	int kw_token;
	unsigned kw_flags;
	BuiltinHandler kw_handler;
};
enum : unsigned {
	KW_ARGS = 0xff,
	KW_NOT_OLD = 0x100,
	KW_NOT_POSIX = 0x200,
	KW_EXTENSION = 0x400,
	KW_BELL_LABS = 0x800,
};

extern int want_regexp, want_assign;
extern int io_allowed, can_return, param_counter;
/* Test-only: regular-expression constants are parsed but not compiled. */
extern bool skip_regex_compile;

int yyparse(void);
/* Forget all the lexer has read, the once-only warnings included, so that
 * the next yyparse starts at the first of srcfiles again.  The token buffer
 * is kept; the symbol table and the parsed program are not touched. */
void lex_reset(void);
char *tokexpand(void);
Node *install(char *name, Node *value);
/* Test-only: empty the symbol table, so that a parse in the same process
 * starts without the names of the last one.  The entries stay, as the
 * permanent objects they are, on a list of their own. */
void symtab_reset(void);
Node *lookup(const char *name);
Node *variable(char *name, int can_free, int kind);
Node *node(Node *left, int kind, Node *right);
/* The name of the built-in whose handler is h, or "?". */
const char *builtin_name(BuiltinHandler h);

/* ------------------------------------------------------------------ */
/* eval: statements, expressions, function calls, special-variable hooks */

/* How a statement ended; interpret returns one of these.  Loops consume
 * FLOW_BREAK and FLOW_CONTINUE, function calls FLOW_RETURN, rule lists
 * FLOW_NEXT.  A rule list returns FLOW_NORMAL (all rules ran, or `next`),
 * FLOW_EXIT (after `exit`) or FLOW_NEXTFILE (after `nextfile`). */
enum Flow : int {
	FLOW_NORMAL = 0,
	FLOW_BREAK,
	FLOW_CONTINUE,
	FLOW_RETURN,
	FLOW_NEXT,
	FLOW_EXIT,
	FLOW_NEXTFILE,
};

/*
 * A `next`, `exit` or `nextfile` that ended a user function called inside
 * an expression (x = f(), if (f()), print f()) waits in pending_flow
 * (FLOW_NORMAL: nothing waits) until the statement around the expression
 * ends with it.  Meanwhile evaluation does nothing more that can be seen:
 * r_tree_eval returns Nnull_string at once, and every routine that acts on
 * values it evaluated (assignment, deletion, output, a built-in with an
 * effect such as sub, split, getline or close) tests transfer_pending()
 * after evaluating them and returns, releasing what it holds, without
 * acting and without diagnostics about the values.  Effects of the
 * evaluation before the call stay, as the program ordered them.
 */
extern int pending_flow;
inline bool transfer_pending(void)
{
	return pending_flow != FLOW_NORMAL;
}

extern Node **stack_ptr;   /* slots of the running user function */
extern Node *ret_node;

extern int IGNORECASE;
extern const char *OFS, *ORS, *OFMT, *CONVFMT;
extern size_t OFSlen, ORSlen;
extern int OFMTidx, CONVFMTidx;
extern Node **fmt_list;
extern int fmt_num, fmt_hiwater;
/* Latin-1 case folding: A-Z and 0xC0-0xDE map to their small letters,
 * except 0xD7 (the multiplication sign); every other byte maps to itself.
 * Not const: the regex library takes it as its translate table. */
extern std::array<unsigned char, 256> casetable;

int interpret(Node *tree);
Node *r_tree_eval(Node *tree, int iscond);
Node **r_get_lhs(Node *tree, AssignHook *hook);
int eval_condition(Node *tree);
int cmp_nodes(Node *t1, Node *t2);
/* Call the user function named by name, a permanent node (the call's name
 * in the program: calls remember the function by it). */
Node *func_call(Node *name, Node *arg_list);

void set_IGNORECASE(void);
void set_OFS(void);
void set_ORS(void);
void set_OFMT(void);
void set_CONVFMT(void);
int fmt_index(Node *n);
int fmt_ok(Node *n);

/* ------------------------------------------------------------------ */
/* array: associative arrays and the shared string hash               */

/*
 * One bucket of an array's table: its chain, the element inserted or
 * moved there last first, held as two arrays in one block of cap entries
 * each, element pointers and then their subscripts' hash codes, both with
 * the head of the chain last.  A lookup reads the codes (one cache line
 * for 16 elements) and only the element whose code matches.
 */
struct ArrayBucket {
	Node **elems;    /* null when cap is 0 */
	uint32_t count;
	uint32_t cap;
};

/* Where an iteration is: scan_pos elements of bucket scan_bucket - 1 are
 * still to be visited before the buckets from scan_bucket on. */
struct ArrayScan {
	Node *scan_array;
	long scan_bucket;
	long scan_pos;
	Node *scan_sub;
};

unsigned long hash(const char *s, size_t len, unsigned long hsize);
Node **assoc_lookup(Node *symbol, Node *subs);
int in_array(Node *symbol, Node *subs);
void do_delete(Node *symbol, Node *tree);
void assoc_clear(Node *symbol);
/* split() refills an array in place when it already is a fresh split's
 * result: assoc_split_count is m when the array holds exactly what storing
 * subscripts 1..m in order into an empty array leaves (the same chains and
 * table), else -1, and then puts element k in elements[k] (room for
 * ASSOC_SPLIT_MAX + 1 entries); assoc_split_trim(symbol, n) then deletes
 * n+1..m, which leaves what storing 1..n would. */
constexpr long ASSOC_SPLIT_MAX = 142;  /* elements the first table holds */
long assoc_split_count(Node *symbol, Node **elements);
void assoc_split_trim(Node *symbol, long n);
void assoc_scan(Node *symbol, ArrayScan *lookat);
/* Make a the array variant with no table and no elements; its kind and
 * flags are the caller's business. */
inline void set_empty_array(Node *a)
{
	a->nbuckets = 0;
	a->buckets = nullptr;
	a->nelems = 0;
}
void assoc_next(ArrayScan *lookat);
Node *concat_exp(Node *tree);

/* ------------------------------------------------------------------ */
/* field: record and fields, splitters, split()                       */

/* get_field(WHOLE_RECORD) splits the whole record; a splitter asked for
 * SPLIT_ALL restarts numbering at 1 and splits everything (split()). */
constexpr long WHOLE_RECORD = INT_MAX - 1;
constexpr long SPLIT_ALL = INT_MAX;

/* A splitter cuts len bytes from *buf into fields as far as field up_to,
 * handing each to set(number, start, length, arr) as a view of the text,
 * numbered after the fields already split (from 1 for SPLIT_ALL).  It
 * leaves *buf where it stopped and returns the last field number stored.
 * The byte after the text must be writable; it is restored. */
typedef void (*FieldSetter)(long num, char *start, size_t len, Node *arr);
typedef long (*Splitter)(long up_to, char **buf, size_t len, Node *fs, Regexp *rp,
	FieldSetter set, Node *arr);

/* fields_arr[0] is $0, fields_arr[i] field i; a field's value is a view
 * into the text of $0, valid until $0 is replaced or rebuilt.  NF is -1
 * while the record is not completely split. */
extern Node **fields_arr;
extern long NF;
extern int field0_valid;
extern Node *save_FS;        /* the FS text the current record is split by */
extern Regexp *FS_regexp;    /* the compiled FS when a regular expression splits */

void init_fields(void);
void set_record(char *buf, size_t cnt, int freshrec);
void reset_record(void);
void relocate_record(void);
Node **get_field(long requested, AssignHook *assign);
void set_NF(void);
void set_FS(void);
void set_FS_if_not_FIELDWIDTHS(void);
void set_FIELDWIDTHS(void);
int using_fieldwidths(void);

/* CSV rows.  get_a_record finds the end of a row and its fields in one
 * scan: csv_row_begin starts a row; csv_row_scan examines [p, end) of the
 * row that begins at base, end holding a newline as a sentinel, and
 * returns the newline outside quotes that ends the row, or null when the
 * row goes on past end (the row may move between calls: the scan keeps
 * offsets from base); csv_row_end completes the row of len bytes at base
 * and returns true when its last field's quote was left open.  set_record
 * takes the fields found for the text it installs, so that splitting that
 * record scans nothing again. */
void csv_row_begin(void);
char *csv_row_scan(char *base, char *p, char *end);
bool csv_row_end(char *base, size_t len);
/* With on, make CSV splitting the rule for records and split() (once the
 * options are read); FS, RS and FIELDWIDTHS set before it draw their
 * warning.  Without, go back to splitting by FS (the unit tests leave the
 * mode so). */
void set_csv_mode(int on);
/* Whether CSV splitting is in force; then FS, RS and FIELDWIDTHS
 * assignments only draw csv_assignment_ignored's warning, once each. */
int using_csv(void);
void csv_assignment_ignored(const char *var);

/* ------------------------------------------------------------------ */
/* io: input buffers, the main input, redirections, special files     */

/* The exit code of a command's wait status, or 256 plus the number of the
 * signal that ended it (so that it differs from every exit code); -1 when
 * there is no status. */
int exit_code(int status);

/* IoBuffer flags */
enum : int {
	IOB_INTERNAL = 1,  /* the whole text is already in buf; no descriptor is read */
	IOB_STATIC = 2,    /* storage belongs to a special-file row: never freed */
	IOB_OPEN_QUOTE = 4,  /* CSV: the last record read ended inside an open quote */
};

/*
 * One input source.  Storage, once allocated, is carry_size + read_size + 2
 * bytes: the data, then one sentinel byte at buf + carry_size + read_size
 * (the end of storage) that always holds the separator, and one spare byte
 * for a NUL past the sentinel.  After each read the separator is also
 * stored at data_end.  Each read asks for the room left up to the end of
 * storage.  When a record reaches the end of storage its unfinished front
 * moves to the start of storage; storage grows (carry_size doubles) only
 * when that front is longer than carry_size, so it follows the longest
 * record.  A record handed out by get_a_record lies in buf, NUL-terminated,
 * until the next read from the same buffer.
 */
struct IoBuffer {
	const char *name;    /* for messages; not owned */
	int fd;              /* -1 for an internal buffer */
	char *buf;           /* owned storage; null until the first record is asked for */
	char *pos;           /* start of the next record */
	char *data_end;      /* one past the last valid byte */
	size_t read_size;    /* bytes asked of each read; internal: text length */
	ssize_t last_read;   /* count of the last read; 0 before any; -1 once exhausted */
	ssize_t carry_size;  /* room kept for an unfinished record; -2 before allocation */
	int flags;           /* IOB_* */
};

extern long NR, FNR;
extern Node *RS;          /* RS in string form; its first byte is the separator */
extern Regexp *RS_regexp; /* compiled RS when it is longer than one character */
extern int RS_is_null;    /* RS is empty: paragraph mode */

IoBuffer *iop_alloc(int fd, const char *name);
IoBuffer *iop_open(const char *name, const char *mode);
/* rs_byte: 0 for paragraph mode, RS_NUL for a NUL separator byte, else the
 * separator byte.  RS_byte is the one of the current RS, kept by set_RS;
 * rs_byte_of_RS returns it. */
constexpr int RS_NUL = 0x100;
extern int RS_byte;
int rs_byte_of_RS(void);
ssize_t get_a_record(char **out, IoBuffer *iop, int rs_byte, Regexp *rsre, int *errcode);
int iop_close(IoBuffer *iop);
IoBuffer *nextfile(int skipping);
int inrec(IoBuffer *iop);
void set_RS(void);
void set_NR(void);
void set_FNR(void);
void do_input(void);
/* The nextfile statement's work: closes the current main-input source.
 * do_input calls it when the rules return FLOW_NEXTFILE and then goes on
 * with the next source; calling it twice is harmless. */
void do_nextfile(void);
Node *do_getline(Node *tree);
int close_io(void);
int flush_io(void);
FILE *stdfile(const char *name, size_t len);

/* Redirection flags */
enum : int {
	RDR_FILE = 1,      /* the target is a file */
	RDR_PIPE = 2,      /* the target is a command */
	RDR_READ = 4,      /* read by getline */
	RDR_WRITE = 8,     /* written by print and printf */
	RDR_APPEND = 16,   /* written with >> */
	RDR_NOBUF = 32,    /* every requested flush is done: pipes and terminals */
	RDR_REOPEN = 64,   /* closed by close_one: reopened for appending */
	RDR_EOF = 128,     /* an input at its end: not read again until closed */
};

/*
 * One open target of print, printf or getline, kept from its first use to
 * its close.  An output has `stream` (none while close_one has it closed),
 * an input `input` (none once a file has been read to its end).  `pid` is
 * the child of an input pipe: 0 none, -1 once waited for, with its wait
 * status in `status`.  All Redirections are in the list red_head, newest
 * first; `hash_next` chains the ones whose names share a bucket of the
 * name index, also newest first.
 */
struct Redirection {
	int flags;           /* RDR_* */
	char *name;          /* owned copy of the evaluated name; may hold NUL bytes */
	size_t name_len;
	FILE *stream;
	IoBuffer *input;
	int pid;
	int status;
	Redirection *prev, *next;
	Redirection *hash_next;
	unsigned long hash_code;  /* of the name, whole: compared before the bytes */
};

extern Redirection *red_head;

/* The Redirection for the redirection node tree, opened when needed; null
 * when an input file cannot be opened (its errno then goes to *errflg when
 * errflg is given), and, with nothing opened, when evaluating the name left
 * through a transfer.  Other failures are fatal. */
Redirection *redirect(Node *tree, int *errflg);
/* redirect in two steps, for print: the evaluated name (a value in string
 * form, FL_TEMP when the caller owns it; lint checks done, an empty name
 * is fatal; neither when a transfer is pending, and then the caller opens
 * nothing), then the Redirection for that name. */
Node *redirect_name(Node *tree);
Redirection *redirect_to(Node *tree, Node *name, int *errflg);
/* Counts every Redirection freed or whose stream close_one closed: a
 * Redirection held across code that may do so is looked up again when
 * the count has moved. */
extern unsigned long redir_changes;
/* The newest Redirection named exactly by the len bytes at name, or null. */
Redirection *getredirect(const char *name, size_t len);
/* Close rp, unlink and free it; returns its close status (a command's exit
 * code, or 256 plus the number of the signal that ended it). */
int close_redir(Redirection *rp, int warn);
/* Wait for the input-pipe child pid; with 0, collect ended input-pipe
 * children without waiting.  Returns the wait status, -1 when none. */
int wait_any(int pid);
/* A descriptor for name opened with mode "r", "w" or "a", serving the
 * special names; -1 with errno set on failure. */
int devopen(const char *name, const char *mode);
/* A descriptor for the program file of -f, searched along AWKPATH; -1
 * with errno set when it cannot be opened. */
int pathopen(const char *file);

/* ------------------------------------------------------------------ */
/* builtin: printf engine, output statements, built-in functions      */

Node *format_tree(const char *fmt, size_t fmt_len, Node *carg);
/* The platform's formatter failed (errno says why) on the number format
 * fmt: fatal, naming fmt. */
[[noreturn]] void format_failed(const char *fmt);
void do_print(Node *tree);
void do_printf(Node *tree);

Node *do_atan2(Node *), *do_close(Node *), *do_cos(Node *), *do_exp(Node *),
	*do_fflush(Node *), *do_gensub(Node *), *do_gsub(Node *), *do_index(Node *),
	*do_int(Node *), *do_length(Node *), *do_log(Node *), *do_match(Node *),
	*do_rand(Node *), *do_sin(Node *), *do_split(Node *), *do_sprintf(Node *),
	*do_sqrt(Node *), *do_srand(Node *), *do_strftime(Node *), *do_sub(Node *),
	*do_substr(Node *), *do_system(Node *), *do_systime(Node *), *do_tolower(Node *),
	*do_toupper(Node *);

/* A number truncated toward zero, modulo 2^32 as a signed 32-bit value
 * (the seed of srand); NaN and the infinities give 0. */
int32_t to_int32(double x);
/* What system() returns for a status from the platform's system: as
 * exit_code, but 255 when no command could be run. */
int system_result(int status);

/* ------------------------------------------------------------------ */
/* dfa: the deterministic pre-matcher                                 */

/* Pattern tokens.  Bytes are 0..255 and stand for themselves; DT_END - n
 * ends the (n+1)-th pattern of an automaton; DT_CLASS + n is character
 * class n.  DT_REPEAT, DT_LPAREN and DT_RPAREN come from the lexer only. */
enum : int {
	DT_END = -1,
	DT_EMPTY = 256,    /* the empty string */
	DT_BACKREF,        /* a back-reference: only the search can decide it */
	DT_LINE_START,     /* empty, after a newline or at the start */
	DT_LINE_END,       /* empty, before a newline or at the end */
	DT_WORD_START,     /* empty, where a word begins */
	DT_WORD_END,       /* empty, where a word ends */
	DT_WORD_EDGE,      /* empty, at either */
	DT_NOT_WORD_EDGE,  /* empty, elsewhere */
	DT_OPTIONAL,       /* postfix ?, *, + */
	DT_STAR,
	DT_PLUS,
	DT_REPEAT,         /* an interval {minrep,maxrep} */
	DT_CAT,            /* postfix concatenation and alternation */
	DT_OR,
	DT_TOP_OR,         /* alternation outside every group */
	DT_LPAREN,
	DT_RPAREN,
	DT_CLASS
};

/* A set of bytes: byte c is bit c % 32 of word c / 32. */
struct CharClass {
	uint32_t w[8];
};

/* A position is a token that matches a byte (or a marker while the
 * follow sets are built), with the contexts it may match in: bit
 * 3 * prev + cur for the context of the point before it, where prev and
 * cur classify the bytes around that point (0 other, 1 word byte,
 * 2 newline).  Sets are sorted by decreasing index, one entry per index;
 * merging ORs the contexts, which is exact because a context set is a
 * plain set of the nine (prev, cur) pairs. */
struct Position {
	unsigned index;
	unsigned constraint;
};
typedef std::vector<Position> PositionSet;

/* One state: the positions that may match next, and the class of the byte
 * that led here when some position or the acceptance depends on it (else
 * 0).  accept_constraint: the contexts of the current byte, as a set of
 * three bits (1 << cur), in which the state recognises a match; 0 when it
 * cannot.  has_backref: recognising a match here needs the search. */
struct DfaState {
	unsigned hash;
	PositionSet positions;
	unsigned char context;
	unsigned char has_backref;
	unsigned char accept_constraint;
};

/* The transition table of one state: `next` the successor of each byte
 * (-1 for newline, whose successor is in newline_trans), `link` the table
 * of that successor when it is built and not accepting, else null.
 * Following `link` costs one load per byte; a null link sends the scan to
 * its slow path, which fills the link once the successor has its table. */
struct DfaTable {
	DfaTable *link[256];
	int next[256];
	int state;
};

/* A lazily built searching automaton for one pattern.  trans[s] is the
 * table of state s, or null when s accepts or has no table yet.  Accepting
 * states keep their table in fail_trans, so that the scan leaves its fast
 * loop exactly where acceptance must be tested.  At most DFA_MAX_TABLES
 * tables exist at once; links between tables die with them.
 *   declined: the pattern uses something this automaton could read
 *     differently from the search; it must not be consulted.
 *   line_anchors: the pattern has an anchor, which holds at every newline
 *     here but only at the ends of the text in the search.
 *   contexts: it has an anchor or a word operator, whose truth depends on
 *     the bytes around a point.
 *   must: bytes every match contains (maybe none), so that a text without
 *     them needs no scan. */
struct Automaton {
	std::vector<CharClass> classes;
	std::vector<int> tokens;
	int max_depth = 0;
	int leaf_count = 0;
	int pattern_count = 0;
	bool declined = false;
	bool line_anchors = false;
	bool contexts = false;
	std::string must;
	size_t must_key = 0;                /* its byte looked for first */

	std::vector<DfaState> states;
	std::vector<int> state_slots;       /* open hash of states by their hash */
	std::vector<PositionSet> follows;   /* per token */
	PositionSet start_positions;        /* state 0's positions */
	bool searching = false;
	int table_alloc = 0;
	int table_count = 0;
	std::vector<DfaTable *> trans;
	std::vector<DfaTable *> fail_trans;
	std::vector<unsigned char> success;
	std::vector<int> newline_trans;
};

constexpr int DFA_MAX_TABLES = 1024;

void dfasyntax(reg_syntax_t bits, int fold);
Automaton *dfaalloc(void);
void dfacomp(const char *s, size_t len, Automaton *d, int searching);
char *dfaexec(Automaton *d, char *begin, char *end, int newline, int *count, int *backref);
void dfafree(Automaton *d);
void dfadispose(Automaton *d);
void dfadump(const Automaton *d, FILE *fp);
bool dfamust_in(const Automaton *d, const char *s, size_t len);

/* ------------------------------------------------------------------ */
/* re: regular expressions over the platform's pattern-buffer regex   */

/* One compiled regular expression, zero-filled when made.  `pat` owns the
 * library's compiled program and our 256-byte fastmap; its translate table
 * is casetable (not owned) when compiled for case folding.  `regs` are
 * allocated by the first search and reused.  `dfareg` is set only when
 * `dfa` is.  `bounded`: the pattern may use back-references or compiled to
 * a large program, whose search memory the library does not bound, so its
 * searches run under a memory budget. */
struct Regexp {
	re_pattern_buffer pat;
	re_registers regs;
	Automaton *dfareg;
	int dfa;
	int bounded;
};

extern reg_syntax_t syn;           /* the dialect chosen by resetup */
extern size_t re_memory_budget;    /* bytes a bounded compile or search may add */

Regexp *make_regexp(const char *s, size_t len, int ignorecase, int dfa);
/* What a search must leave in the registers besides finding a match. */
constexpr int NEED_MATCH = 1, NEED_GROUPS = 2;
int research(Regexp *rp, const char *str, size_t start, size_t len, int need_start);
void refree(Regexp *rp);
Regexp *re_update(Node *t);
int avoid_dfa(Node *re, const char *str, size_t len);
void resetup(void);
[[noreturn]] void dfaerror(const char *s);

/* ------------------------------------------------------------------ */
/* Inline fast paths.  Each tests the cheap case and leaves the rest to
 * its r_ routine. */

inline double force_number(Node *n)
{
	return (n->flags & FL_NUMCUR) ? n->numval : r_force_number(n);
}

inline Node *force_string(Node *s)
{
	if ((s->flags & FL_STRCUR) && (s->str_fmt == -1 || s->str_fmt == CONVFMTidx))
		return s;
	return r_force_string(s);
}

/* The value of an expression, owned or borrowed by the rule at Node. */
inline Node *tree_eval(Node *t)
{
	if (t == nullptr)
		return Nnull_string;
	if (t->kind == NT_VALUE)
		return t;
	if (t->kind == NT_VAR)
		return t->value;
	return r_tree_eval(t, 0);
}

inline Node **get_lhs(Node *t, AssignHook *hook)
{
	if (t->kind == NT_VAR)
		return &t->value;
	return r_get_lhs(t, hook);
}

#endif /* TERN_AWK_H */
