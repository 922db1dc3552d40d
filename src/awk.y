%{
/*
 * awk.y -- the program text: the lexer over the program sources, the
 * grammar with the step of each rule, tree construction with its parse-time
 * checks and the syntax-error report, and the symbol table.  Everything the
 * parse builds (tree, names, functions) is permanent and never freed.
 */
#include "awk.h"

#include <fcntl.h>
#include <algorithm>
#include <string>
#include <vector>
#include <unistd.h>

/* The parser's two stacks start with room for 200 entries and double up to
 * 10000; a push beyond that is the syntax error "parser stack overflow". */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
/* The generator's own texts, in the words of this system. */
#define YY_(text) parser_text(text)

static const char *parser_text(const char *text)
{
	if (strcmp(text, "syntax error") == 0)
		return "parse error";
	if (strcmp(text, "memory exhausted") == 0)
		return "parser stack overflow";
	return text;
}

static int yylex(void);
/* The two-line syntax-error report; ends the process with status 2.  `m` is
 * a format for the arguments that follow. */
[[noreturn]] static void yyerror(const char *m, ...);

static Node *node_common(int kind);
static Node *snode(Node *args, int kind, long row);
static Node *mkrangenode(Node *pair);
static Node *make_for_loop(Node *init, Node *cond, Node *step);
static Node *append_right(Node *list, Node *cell);
static Node *mk_rexp(Node *expr);
static void param_sanity(Node *args);
static Node *whole_record(void);
static Node *add_rule(Node *list, Node *rule);
static Node *make_regex_constant(const char *text);
static Node *name_ref(char *name, int kind);
static Node *next_statement(Node *expr);

static Node *make_param(char *name);
static bool dup_parms(Node *list);
static void pop_params(Node *param);
static void func_install(Node *list, Node *body);
enum { FUNC_USE = 1, FUNC_DEFINE = 2 };
static void func_use(const char *name, int how);
static void check_funcs(void);

static const char *builtin_name(long row);

/* The parameter list head of the function whose body is being parsed;
 * null outside function definitions. */
static Node *func_head = nullptr;
%}

%union {
	long lval;
	Node *nodeval;
	int nodetypeval;
	char *sval;
}

%expect 61

%token <sval> TK_FUNC_NAME TK_NAME TK_REGEX
%token <nodeval> TK_NUMBER TK_STRING
%token <nodetypeval> TK_RELOP TK_APPEND TK_ASSIGNOP TK_MATCHOP TK_NEWLINE
%token <nodetypeval> TK_AND TK_OR TK_INCR TK_DECR
%token <lval> TK_BUILTIN TK_LENGTH
%token <nodetypeval> TK_BEGIN TK_END TK_IF TK_ELSE TK_RETURN TK_DELETE
%token <nodetypeval> TK_WHILE TK_DO TK_FOR TK_BREAK TK_CONTINUE TK_PRINT TK_PRINTF
%token <nodetypeval> TK_NEXT TK_EXIT TK_FUNCTION TK_GETLINE TK_NEXTFILE TK_IN
%token TK_CONCAT TK_UNARY

%type <nodeval> rule_list rule function_header function_block pattern
%type <nodeval> regex_constant action statement_list statement terminator
%type <nodeval> conditional_stmt input_source output_target opt_params param_names
%type <nodeval> opt_expr opt_print_list print_list opt_arg_list expr_list expr
%type <nodeval> print_expr arith_expr primary opt_lvalue lvalue
%type <sval> function_name
%type <lval> builtin_word
%type <nodetypeval> print_word

/* lowest first */
%right TK_ASSIGNOP
%right '?' ':'
%left TK_OR
%left TK_AND
%left TK_GETLINE
%nonassoc TK_IN
%left TK_FUNC_NAME TK_BUILTIN TK_LENGTH
%nonassoc ','
%nonassoc TK_MATCHOP
%nonassoc TK_RELOP '<' '>' '|' TK_APPEND
%left TK_CONCAT
%left TK_STRING TK_NUMBER
%left '+' '-'
%left '*' '/' '%'
%right '!' TK_UNARY
%right '^'
%left TK_INCR TK_DECR
%left '$'
%left '(' ')'

%start program

%%

program
	: opt_newlines rule_list opt_newlines
		{ expression_value = $2; check_funcs(); }
	;

rule_list
	: rule
		{ $$ = $1; }
	| rule_list rule
		{ $$ = add_rule($1, $2); }
	| %empty
		{ $$ = nullptr; }
	;

begin_mark
	: %empty
		{ io_allowed = 0; }
	;

end_mark
	: %empty
		{ io_allowed = 0; }
	;

rule
	: TK_BEGIN begin_mark action
		{
			begin_block = add_rule(begin_block, node(nullptr, NT_RULE, $3));
			$$ = nullptr;
			io_allowed = 1;
		}
	| TK_END end_mark action
		{
			end_block = add_rule(end_block, node(nullptr, NT_RULE, $3));
			$$ = nullptr;
			io_allowed = 1;
		}
	| TK_BEGIN terminator
		{
			warning("BEGIN blocks must have an action part");
			errcount++;
			$$ = nullptr;
		}
	| TK_END terminator
		{
			warning("END blocks must have an action part");
			errcount++;
			$$ = nullptr;
		}
	| pattern action
		{ $$ = node($1, NT_RULE, $2); }
	| action
		{ $$ = node(nullptr, NT_RULE, $1); }
	| pattern terminator
		{
			Node *args = node(whole_record(), NT_EXPRESSION_LIST, nullptr);
			$$ = node($1, NT_RULE, node(args, NT_PRINT, nullptr));
		}
	| function_header function_block
		{
			func_install($1, $2);
			func_head = nullptr;
			$$ = nullptr;
		}
	;

function_name
	: TK_NAME
	| TK_FUNC_NAME
	| builtin_word
		{ yyerror("%s() is a built-in function, it cannot be redefined", builtin_name($1)); }
	;

builtin_word
	: TK_BUILTIN
	| TK_LENGTH
	;

function_mark
	: %empty
		{ param_counter = 0; }
	;

function_header
	: TK_FUNCTION function_mark function_name '(' opt_params close_paren opt_newlines
		{
			for (Node *p = $5; p != nullptr; p = p->right)
				if (strcmp(p->param_name, $3) == 0)
					fatal("function `%s': can't use function name as parameter name", $3);
			$$ = append_right(make_param($3), $5);
			func_head = $$;
			can_return = 1;
			if (dup_parms($$))
				errcount++;
		}
	;

function_block
	: open_brace statement_list close_brace opt_semicolon
		{ $$ = $2; can_return = 0; }
	| open_brace close_brace opt_semicolon opt_newlines
		{ $$ = node(nullptr, NT_RETURN, nullptr); can_return = 0; }
	;

pattern
	: expr
		{ $$ = $1; }
	| expr ',' expr
		{ $$ = mkrangenode(node($1, NT_RANGE_PAIR, $3)); }
	;

regex_mark
	: %empty
		{ ++want_regexp; }
	;

regex_constant
	: '/' regex_mark TK_REGEX '/'
		{ $$ = make_regex_constant($3); }
	;

action
	: open_brace statement_list close_brace opt_semicolon opt_newlines
		{ $$ = $2; }
	| open_brace close_brace opt_semicolon opt_newlines
		{ $$ = nullptr; }
	;

statement_list
	: statement
		{
			$$ = $1;
			if (do_lint && $1 != nullptr && kind_has($1->kind, KT_NO_EFFECT))
				warning("statement may have no effect");
		}
	| statement_list statement
		{
			if ($1 == nullptr || $1->kind != NT_STATEMENT_LIST)
				$1 = node($1, NT_STATEMENT_LIST, nullptr);
			$$ = append_right($1, node($2, NT_STATEMENT_LIST, nullptr));
		}
	;

terminator
	: newlines
		{ $$ = nullptr; }
	| semicolon opt_newlines
		{ $$ = nullptr; }
	;

statement
	: semicolon opt_newlines
		{ $$ = nullptr; }
	| open_brace close_brace
		{ $$ = nullptr; }
	| open_brace statement_list close_brace
		{ $$ = $2; }
	| conditional_stmt
		{ $$ = $1; }
	| TK_WHILE '(' expr close_paren opt_newlines statement
		{ $$ = node($3, NT_WHILE, $6); }
	| TK_DO opt_newlines statement TK_WHILE '(' expr close_paren opt_newlines
		{ $$ = node($6, NT_DO, $3); }
	| TK_FOR '(' TK_NAME TK_IN TK_NAME close_paren opt_newlines statement
		{
			Node *var = name_ref($3, NT_VAR);
			$$ = node($8, NT_FOR_IN, make_for_loop(var, nullptr, name_ref($5, NT_ARRAY)));
		}
	| TK_FOR '(' opt_expr semicolon expr semicolon opt_expr close_paren opt_newlines statement
		{ $$ = node($10, NT_FOR, make_for_loop($3, $5, $7)); }
	| TK_FOR '(' opt_expr semicolon semicolon opt_expr close_paren opt_newlines statement
		{ $$ = node($9, NT_FOR, make_for_loop($3, nullptr, $6)); }
	| TK_BREAK terminator
		{ $$ = node(nullptr, NT_BREAK, nullptr); }
	| TK_CONTINUE terminator
		{ $$ = node(nullptr, NT_CONTINUE, nullptr); }
	| print_word '(' expr_list close_paren output_target terminator
		{ $$ = node($3, $1, $5); }
	| print_word opt_print_list output_target terminator
		{
			if ($1 == NT_PRINT && $2 == nullptr) {
				static bool warned = false;
				$2 = node(whole_record(), NT_EXPRESSION_LIST, nullptr);
				if (do_lint && !io_allowed && !warned) {
					warned = true;
					warning("plain `print' in BEGIN or END rule should probably be `print \"\"'");
				}
			}
			$$ = node($2, $1, $3);
		}
	| TK_NEXT opt_expr terminator
		{ $$ = next_statement($2); }
	| TK_NEXTFILE terminator
		{
			if (do_lint)
				warning("`nextfile' is a tern extension");
			if (!io_allowed) {
				errcount++;
				error("`nextfile' used in BEGIN or END action");
			}
			$$ = node(nullptr, NT_NEXTFILE, nullptr);
		}
	| TK_EXIT opt_expr terminator
		{ $$ = node($2, NT_EXIT, nullptr); }
	| TK_RETURN return_mark opt_expr terminator
		{ $$ = node($3, NT_RETURN, nullptr); }
	| TK_DELETE TK_NAME '[' expr_list ']' terminator
		{ $$ = node(name_ref($2, NT_ARRAY), NT_DELETE, $4); }
	| TK_DELETE TK_NAME terminator
		{
			if (do_lint)
				warning("`delete array' is a tern extension");
			if (do_traditional) {
				errcount++;
				error("`delete array' is a tern extension");
			}
			$$ = node(name_ref($2, NT_ARRAY), NT_DELETE, nullptr);
		}
	| expr terminator
		{ $$ = $1; }
	;

return_mark
	: %empty
		{
			if (!can_return)
				yyerror("`return' used outside function context");
		}
	;

print_word
	: TK_PRINT
	| TK_PRINTF
	;

conditional_stmt
	: TK_IF '(' expr close_paren opt_newlines statement
		{ $$ = node($3, NT_IF, node($6, NT_IF_BRANCHES, nullptr)); }
	| TK_IF '(' expr close_paren opt_newlines statement TK_ELSE opt_newlines statement
		{ $$ = node($3, NT_IF, node($6, NT_IF_BRANCHES, $9)); }
	;

newlines
	: TK_NEWLINE
		{ want_assign = 0; }
	| newlines TK_NEWLINE
	;

opt_newlines
	: %empty
	| newlines
	;

input_source
	: %empty
		{ $$ = nullptr; }
	| '<' arith_expr
		{ $$ = node($2, NT_REDIRECT_INPUT, nullptr); }
	;

output_target
	: %empty
		{ $$ = nullptr; }
	| '>' expr
		{ $$ = node($2, NT_REDIRECT_OUTPUT, nullptr); }
	| TK_APPEND expr
		{ $$ = node($2, NT_REDIRECT_APPEND, nullptr); }
	| '|' expr
		{ $$ = node($2, NT_REDIRECT_PIPE, nullptr); }
	;

opt_params
	: %empty
		{ $$ = nullptr; }
	| param_names
		{ $$ = $1; }
	;

param_names
	: TK_NAME
		{ $$ = make_param($1); }
	| param_names list_comma TK_NAME
		{ $$ = append_right($1, make_param($3)); }
	;

opt_expr
	: %empty
		{ $$ = nullptr; }
	| expr
		{ $$ = $1; }
	;

opt_print_list
	: %empty
		{ $$ = nullptr; }
	| print_list
		{ $$ = $1; }
	;

print_list
	: print_expr
		{ $$ = node($1, NT_EXPRESSION_LIST, nullptr); }
	| print_list list_comma print_expr
		{ $$ = append_right($1, node($3, NT_EXPRESSION_LIST, nullptr)); }
	;

opt_arg_list
	: %empty
		{ $$ = nullptr; }
	| expr_list
		{ $$ = $1; }
	;

expr_list
	: expr
		{ $$ = node($1, NT_EXPRESSION_LIST, nullptr); }
	| expr_list list_comma expr
		{ $$ = append_right($1, node($3, NT_EXPRESSION_LIST, nullptr)); }
	;

assign_mark
	: %empty
		{ want_assign = 0; }
	;

expr
	: lvalue TK_ASSIGNOP assign_mark expr
		{
			if (do_lint && $4->kind == NT_REGEX)
				warning("Regular expression on left of assignment.");
			$$ = node($1, $2, $4);
		}
	| '(' expr_list close_paren TK_IN TK_NAME
		{ $$ = node(name_ref($5, NT_ARRAY), NT_IN_ARRAY, $2); }
	| expr '|' TK_GETLINE opt_lvalue
		{ $$ = node($4, NT_GETLINE, node($1, NT_REDIRECT_PIPEIN, nullptr)); }
	| TK_GETLINE opt_lvalue input_source
		{
			if (do_lint && !io_allowed && $3 == nullptr)
				warning("non-redirected getline undefined inside BEGIN or END action");
			$$ = node($2, NT_GETLINE, $3);
		}
	| expr TK_AND expr
		{ $$ = node($1, NT_AND, $3); }
	| expr TK_OR expr
		{ $$ = node($1, NT_OR, $3); }
	| expr TK_MATCHOP expr
		{
			if ($1->kind == NT_REGEX)
				warning("Regular expression on left of MATCH operator.");
			$$ = node($1, $2, mk_rexp($3));
		}
	| regex_constant
		{
			const Node *text = $1->rx_expr;
			if (do_lint && text->str_len > 0 && text->stptr[0] == '*'
			    && text->stptr[text->str_len - 1] == '*')
				warning("regexp looks like a C comment, but is not");
			$$ = $1;
		}
	| '!' regex_constant %prec TK_UNARY
		{ $$ = node(whole_record(), NT_NO_MATCH, $2); }
	| expr TK_IN TK_NAME
		{ $$ = node(name_ref($3, NT_ARRAY), NT_IN_ARRAY, $1); }
	| expr TK_RELOP expr
		{
			if (do_lint && $3->kind == NT_REGEX)
				warning("Regular expression on left of comparison.");
			$$ = node($1, $2, $3);
		}
	| expr '<' expr
		{ $$ = node($1, NT_LESS, $3); }
	| expr '>' expr
		{ $$ = node($1, NT_GREATER, $3); }
	| expr '?' expr ':' expr
		{ $$ = node($1, NT_COND_EXPR, node($3, NT_IF_BRANCHES, $5)); }
	| arith_expr
		{ $$ = $1; }
	| expr arith_expr %prec TK_CONCAT
		{ $$ = node($1, NT_CONCAT, $2); }
	;

print_assign_mark
	: %empty
		{ want_assign = 0; }
	;

print_expr
	: lvalue TK_ASSIGNOP print_assign_mark print_expr
		{ $$ = node($1, $2, $4); }
	| print_expr TK_AND print_expr
		{ $$ = node($1, NT_AND, $3); }
	| print_expr TK_OR print_expr
		{ $$ = node($1, NT_OR, $3); }
	| TK_GETLINE opt_lvalue input_source
		{
			if (do_lint && !io_allowed && $3 == nullptr)
				warning("non-redirected getline undefined inside BEGIN or END action");
			$$ = node($2, NT_GETLINE, $3);
		}
	| regex_constant
		{ $$ = $1; }
	| '!' regex_constant %prec TK_UNARY
		{ $$ = node(whole_record(), NT_NO_MATCH, $2); }
	| print_expr TK_MATCHOP print_expr
		{ $$ = node($1, $2, mk_rexp($3)); }
	| print_expr TK_IN TK_NAME
		{ $$ = node(name_ref($3, NT_ARRAY), NT_IN_ARRAY, $1); }
	| print_expr TK_RELOP print_expr
		{ $$ = node($1, $2, $3); }
	| print_expr '?' print_expr ':' print_expr
		{ $$ = node($1, NT_COND_EXPR, node($3, NT_IF_BRANCHES, $5)); }
	| arith_expr
		{ $$ = $1; }
	| print_expr arith_expr %prec TK_CONCAT
		{ $$ = node($1, NT_CONCAT, $2); }
	;

arith_expr
	: primary
	| arith_expr '^' arith_expr
		{ $$ = node($1, NT_POWER, $3); }
	| arith_expr '*' arith_expr
		{ $$ = node($1, NT_TIMES, $3); }
	| arith_expr '/' arith_expr
		{ $$ = node($1, NT_DIVIDE, $3); }
	| arith_expr '%' arith_expr
		{ $$ = node($1, NT_MOD, $3); }
	| arith_expr '+' arith_expr
		{ $$ = node($1, NT_PLUS, $3); }
	| arith_expr '-' arith_expr
		{ $$ = node($1, NT_MINUS, $3); }
	| lvalue TK_INCR
		{ $$ = node($1, NT_POST_INCR, nullptr); }
	| lvalue TK_DECR
		{ $$ = node($1, NT_POST_DECR, nullptr); }
	;

primary
	: '!' arith_expr
		{ $$ = node($2, NT_NOT, nullptr); }
	| '(' expr close_paren
		{ $$ = $2; }
	| TK_BUILTIN '(' opt_arg_list close_paren
		{ $$ = snode($3, NT_BUILTIN, $1); }
	| TK_LENGTH '(' opt_arg_list close_paren
		{ $$ = snode($3, NT_BUILTIN, $1); }
	| TK_LENGTH
		{
			if (do_lint)
				warning("call of `length' without parentheses is not portable");
			$$ = snode(nullptr, NT_BUILTIN, $1);
			if (do_posix)
				warning("call of `length' without parentheses is deprecated by POSIX");
		}
	| TK_FUNC_NAME '(' opt_arg_list close_paren
		{
			$$ = node($3, NT_FUNC_CALL, make_str_node($1, strlen($1), 0));
			func_use($1, FUNC_USE);
			param_sanity($3);
			free($1);
		}
	| lvalue
	| TK_INCR lvalue
		{ $$ = node($2, NT_PRE_INCR, nullptr); }
	| TK_DECR lvalue
		{ $$ = node($2, NT_PRE_DECR, nullptr); }
	| TK_NUMBER
		{ $$ = $1; }
	| TK_STRING
		{ $$ = $1; }
	| '-' arith_expr %prec TK_UNARY
		{
			if ($2->kind == NT_VALUE) {
				/* A constant: fold the sign into it, so -5 is one number. */
				Node *k = $2;
				double v = force_number(k);
				if (k->flags & FL_STRCUR)
					free(k->stptr);
				k->stptr = nullptr;
				k->str_len = 0;
				k->numval = -v;
				k->flags = static_cast<unsigned short>(
					(k->flags & (FL_HEAP | FL_PERM | FL_SCALAR)) | FL_NUMCUR | FL_NUMBER);
				$$ = k;
			} else {
				$$ = node($2, NT_NEGATE, nullptr);
			}
		}
	| '+' arith_expr %prec TK_UNARY
		{ $$ = node(mk_number(0.0, FL_HEAP | FL_NUMCUR | FL_NUMBER), NT_PLUS, $2); }
	;

opt_lvalue
	: %empty
		{ $$ = nullptr; }
	| lvalue
		{ $$ = $1; }
	;

lvalue
	: TK_NAME
		{ $$ = name_ref($1, NT_VAR); }
	| TK_NAME '[' expr_list ']'
		{
			Node *arr = name_ref($1, NT_ARRAY);
			Node *subs = $3;
			if (subs->right == nullptr) {
				/* One subscript: store it directly, drop the list cell. */
				Node *e = subs->left;
				subs->flags &= ~FL_SCALAR;
				freenode(subs);
				$$ = node(arr, NT_SUBSCRIPT, e);
			} else {
				$$ = node(arr, NT_SUBSCRIPT, subs);
			}
		}
	| '$' primary
		{ $$ = node($2, NT_FIELD, nullptr); }
	;

open_brace
	: '{' opt_newlines
	;

close_brace
	: '}' opt_newlines
	;

close_paren
	: ')'
	;

opt_semicolon
	: %empty
	| semicolon
	;

semicolon
	: ';'
		{ want_assign = 0; }
	;

list_comma
	: ',' opt_newlines
	;

%%

/* ================================================================== */
/* Lexer                                                              */

/*
 * The lexer's whole state, in one record, so that lex_reset can start a
 * parse afresh.  The reading position ptr_begin .. end lies in the current
 * stretch of program text (command-line text in place, or lex.src_buf);
 * ptr_begin may be earlier, at the retained start of the current line.
 * Every stretch is followed by a readable NUL byte, so *end may be
 * examined.  A file stretch is read into lex.src_buf at offset SRC_KEEP; the
 * room in front of it holds the end of the line the previous stretch
 * stopped in.
 */
struct LexState {
	char *ptr_begin = nullptr;
	char *ptr = nullptr;
	char *end = nullptr;
	char *lexeme = nullptr;          /* first byte of the token being read */
	const char *thisline = nullptr;

	/* The token buffer, reused for every token and kept by lex_reset. */
	char *tokstart = nullptr;
	char *tok = nullptr;
	char *tokend = nullptr;
	size_t toksize = 60;

	int lasttok = 0;
	bool brace_newline = false;      /* the TK_NEWLINE before a `}` was given */
	bool eof_warned = false;
	bool last_read_eof = false;      /* the last nextc() found the end */

	/* The source being read: the srcfiles index, and for a file its
	 * descriptor and read size (for command-line text, its length). */
	char *src_buf = nullptr;         /* owned; null while text is used in place */
	int next_source = 0;
	bool same_file = false;          /* src_fd is open and partly read */
	int src_fd = -1;
	size_t src_len = 0;
	bool did_newline = false;        /* the text's missing last newline was given */

	/* once-only warnings */
	bool warned_empty_file = false, warned_empty_text = false;
	bool warned_starstar_op = false, warned_starstar_assign = false;
	bool warned_caret_op = false, warned_caret_assign = false;
};
static LexState lex;
constexpr size_t SRC_KEEP = 128;

void lex_reset(void)
{
	if (lex.same_file && lex.src_fd != fileno(stdin))
		close(lex.src_fd);
	free(lex.src_buf);
	LexState fresh;
	fresh.tokstart = fresh.tok = lex.tokstart;
	fresh.tokend = lex.tokend;
	fresh.toksize = lex.toksize;
	lex = fresh;
	want_regexp = want_assign = 0;
}

int want_regexp = 0, want_assign = 0;
int io_allowed = 1, can_return = 0, param_counter = 0;
bool skip_regex_compile = false;


/* The start of the line holding `p`, not before lex.ptr_begin. */
static char *line_start(char *p)
{
	while (p > lex.ptr_begin && p[-1] != '\n')
		p--;
	return p;
}

static int open_source(const char *file)
{
	return pathopen(file);
}


/* Point lex.lexeme back into the current stretch if it lies elsewhere (a token
 * that began in an earlier source). */
static void clamp_lexeme(void)
{
	if (lex.lexeme == nullptr || lex.lexeme < lex.ptr_begin || lex.lexeme > lex.ptr)
		lex.lexeme = lex.ptr;
}

/* A command-line text is used up but does not end in a newline: deliver
 * its last line again, copied, with a newline appended. */
static void complete_cmdline_text(void)
{
	clamp_lexeme();
	ptrdiff_t offset = lex.ptr - lex.lexeme;
	char *scan = line_start(lex.lexeme);
	size_t n = static_cast<size_t>(lex.ptr - scan);
	char *nb = static_cast<char *>(xmalloc(n + 2, "complete_cmdline_text", "buf"));
	memcpy(nb, scan, n);
	nb[n] = '\n';
	nb[n + 1] = '\0';
	free(lex.src_buf);
	lex.src_buf = nb;
	lex.thisline = lex.ptr_begin = lex.src_buf;
	lex.ptr = lex.src_buf + n;
	lex.lexeme = lex.ptr - offset;
	lex.end = lex.ptr + 1;
}

/* Before the next read of a file: keep the current line (at most its last
 * SRC_KEEP bytes) in front of the read position, for error reports. */
static void retain_current_line(void)
{
	clamp_lexeme();
	ptrdiff_t offset = lex.ptr - lex.lexeme;
	char *scan = line_start(lex.lexeme);
	size_t n = static_cast<size_t>(lex.ptr - scan);
	if (n > SRC_KEEP) {
		scan = lex.ptr - SRC_KEEP;
		n = SRC_KEEP;
	}
	memmove(lex.src_buf + SRC_KEEP - n, scan, n);
	lex.ptr_begin = lex.src_buf + SRC_KEEP - n;
	lex.thisline = lex.ptr_begin;
	lex.lexeme = lex.src_buf + SRC_KEEP - offset;
	if (lex.lexeme < lex.ptr_begin)
		lex.lexeme = lex.ptr_begin;
	lex.ptr = lex.end = lex.src_buf + SRC_KEEP;
}

/* Open a program file and set up its buffer; returns the descriptor, or -1
 * when the file is known to be empty (it is skipped). */
static int start_file(const char *name, size_t *len)
{
	int fd = open_source(name);
	if (fd < 0) {
		int e = errno;
		source = nullptr;
		fatal("can't open source file \"%s\" for reading (%s)", name, strerror(e));
	}
	struct stat sbuf;
	*len = optimal_bufsize(fd, &sbuf);
	/* Only a regular file can be known empty in advance; a pipe or a
	 * terminal is read until it ends. */
	if (S_ISREG(sbuf.st_mode) && sbuf.st_size == 0) {
		if (do_lint && !lex.warned_empty_file) {
			lex.warned_empty_file = true;
			warning("source file `%s' is empty", name);
		}
		if (fd != fileno(stdin))
			close(fd);
		*len = 0;
		return -1;
	}
	free(lex.src_buf);
	lex.src_buf = static_cast<char *>(xmalloc(*len + SRC_KEEP + 1, "start_file", "buf"));
	/* Nothing may point into the buffer just released. */
	lex.ptr_begin = lex.ptr = lex.end = lex.lexeme = lex.src_buf + SRC_KEEP;
	lex.thisline = nullptr;
	sourceline = 1;
	return fd;
}

/* Set up the next stretch of program text in lex.ptr .. lex.end, always
 * followed by a readable NUL byte.  Returns null when every source is used
 * up. */
static char *get_src_buf(void)
{
	for (;;) {
		if (lex.next_source > numfiles)
			return nullptr;
		SourceEntry *s = &srcfiles[lex.next_source];
		if (s->entry_kind == SRC_CMDLINE) {
			if (lex.src_len == 0) {
				lex.src_len = strlen(s->entry_text);
				if (lex.src_len == 0) {
					if (do_lint && !lex.warned_empty_text) {
						lex.warned_empty_text = true;
						warning("empty program text on command line");
					}
					lex.next_source++;
					continue;
				}
				sourceline = 1;
				source = nullptr;
				lex.ptr = lex.ptr_begin = lex.lexeme = s->entry_text;
				lex.end = lex.ptr + lex.src_len;
				lex.thisline = nullptr;
				return lex.ptr;
			}
			if (!lex.did_newline && lex.ptr[-1] != '\n') {
				lex.did_newline = true;
				complete_cmdline_text();
				return lex.src_buf;
			}
			lex.src_len = 0;
			lex.did_newline = false;
			lex.lexeme = lex.ptr = lex.ptr_begin = nullptr;
			lex.thisline = nullptr;
			lex.next_source++;
			continue;
		}

		if (!lex.same_file) {
			source = s->entry_text;
			if (source == nullptr) {
				free(lex.src_buf);
				lex.src_buf = nullptr;
				lex.src_len = 0;
				lex.lexeme = lex.ptr = lex.ptr_begin = nullptr;
				lex.thisline = nullptr;
				return nullptr;
			}
			lex.src_fd = start_file(source, &lex.src_len);
			if (lex.src_fd < 0) {
				lex.next_source++;
				continue;
			}
			lex.same_file = true;
		} else {
			retain_current_line();
		}

		ssize_t got = read(lex.src_fd, lex.src_buf + SRC_KEEP, lex.src_len);
		if (got < 0)
			fatal("can't read sourcefile \"%s\" (%s)", source, strerror(errno));
		if (got == 0) {
			if (lex.src_fd != fileno(stdin))  /* -f - */
				close(lex.src_fd);
			lex.same_file = false;
			lex.next_source++;
			if (lex.lexeme != nullptr)
				*lex.lexeme = '\0';
			lex.src_len = 0;
			continue;
		}
		lex.ptr = lex.src_buf + SRC_KEEP;
		lex.end = lex.ptr + got;
		*lex.end = '\0';
		return lex.src_buf;
	}
}

/* The next byte of program text (0..255), or EOF after the last source. */
static inline int nextc(void)
{
	if ((lex.ptr == nullptr || lex.ptr >= lex.end) && get_src_buf() == nullptr) {
		lex.last_read_eof = true;
		return EOF;
	}
	lex.last_read_eof = false;
	return static_cast<unsigned char>(*lex.ptr++);
}

/* Read the last byte again; nothing to undo after EOF. */
static inline void pushback(void)
{
	if (!lex.last_read_eof && lex.ptr != nullptr && lex.ptr > lex.ptr_begin)
		lex.ptr--;
}

char *tokexpand(void)
{
	size_t used = static_cast<size_t>(lex.tok - lex.tokstart);
	lex.toksize *= 2;
	char *nb = static_cast<char *>(xrealloc(lex.tokstart, lex.toksize, "tokexpand", "lex.tokstart"));
	lex.tokstart = nb;
	lex.tok = lex.tokstart + used;
	lex.tokend = lex.tokstart + lex.toksize;
	return lex.tok;
}

static inline void tokadd(int c)
{
	*lex.tok++ = static_cast<char>(c);
	if (lex.tok == lex.tokend)
		tokexpand();
}

/* Skip newlines, blanks and comments after && || ? : */
static void allow_newline(void)
{
	for (;;) {
		int c = nextc();
		if (c == EOF)
			return;
		if (c == '#') {
			while ((c = nextc()) != '\n' && c != EOF)
				continue;
			if (c == EOF)
				return;
		}
		if (c == '\n')
			sourceline++;
		if (!isspace(c)) {
			pushback();
			return;
		}
	}
}

static void warn_no_final_newline(void)
{
	if (do_lint && !lex.eof_warned) {
		lex.eof_warned = true;
		warning("source file does not end in newline");
	}
}

/* The end of all program text: one TK_NEWLINE unless one came last, then 0. */
static int end_of_text(void)
{
	if (lex.lasttok != TK_NEWLINE) {
		lex.lasttok = TK_NEWLINE;
		warn_no_final_newline();
		yylval.nodetypeval = NT_ILLEGAL;
		return TK_NEWLINE;
	}
	return 0;
}

/* The keywords and built-in functions, sorted by text in byte order for the
 * binary search of keyword_row(). */
static constexpr KeywordEntry tokentab[] = {
	{"BEGIN", NT_ILLEGAL, TK_BEGIN, 0, nullptr},
	{"END", NT_ILLEGAL, TK_END, 0, nullptr},
	{"atan2", NT_BUILTIN, TK_BUILTIN, KW_NOT_OLD | 0x4, do_atan2},
	{"break", NT_BREAK, TK_BREAK, 0, nullptr},
	{"close", NT_BUILTIN, TK_BUILTIN, KW_NOT_OLD | 0x2, do_close},
	{"continue", NT_CONTINUE, TK_CONTINUE, 0, nullptr},
	{"cos", NT_BUILTIN, TK_BUILTIN, KW_NOT_OLD | 0x2, do_cos},
	{"delete", NT_DELETE, TK_DELETE, KW_NOT_OLD, nullptr},
	{"do", NT_DO, TK_DO, KW_NOT_OLD, nullptr},
	{"else", NT_ILLEGAL, TK_ELSE, 0, nullptr},
	{"exit", NT_EXIT, TK_EXIT, 0, nullptr},
	{"exp", NT_BUILTIN, TK_BUILTIN, 0x2, do_exp},
	{"fflush", NT_BUILTIN, TK_BUILTIN, KW_BELL_LABS | 0x3, do_fflush},
	{"for", NT_FOR, TK_FOR, 0, nullptr},
	{"func", NT_FUNCTION, TK_FUNCTION, KW_NOT_POSIX | KW_NOT_OLD, nullptr},
	{"function", NT_FUNCTION, TK_FUNCTION, KW_NOT_OLD, nullptr},
	{"gensub", NT_BUILTIN, TK_BUILTIN, KW_EXTENSION | 0x18, do_gensub},
	{"getline", NT_GETLINE, TK_GETLINE, KW_NOT_OLD, nullptr},
	{"gsub", NT_BUILTIN, TK_BUILTIN, KW_NOT_OLD | 0xc, do_gsub},
	{"if", NT_IF, TK_IF, 0, nullptr},
	{"in", NT_ILLEGAL, TK_IN, 0, nullptr},
	{"index", NT_BUILTIN, TK_BUILTIN, 0x4, do_index},
	{"int", NT_BUILTIN, TK_BUILTIN, 0x2, do_int},
	{"length", NT_BUILTIN, TK_LENGTH, 0x3, do_length},
	{"log", NT_BUILTIN, TK_BUILTIN, 0x2, do_log},
	{"match", NT_BUILTIN, TK_BUILTIN, KW_NOT_OLD | 0x4, do_match},
	{"next", NT_NEXT, TK_NEXT, 0, nullptr},
	{"nextfile", NT_NEXTFILE, TK_NEXTFILE, KW_EXTENSION, nullptr},
	{"print", NT_PRINT, TK_PRINT, 0, nullptr},
	{"printf", NT_PRINTF, TK_PRINTF, 0, nullptr},
	{"rand", NT_BUILTIN, TK_BUILTIN, KW_NOT_OLD | 0x1, do_rand},
	{"return", NT_RETURN, TK_RETURN, KW_NOT_OLD, nullptr},
	{"sin", NT_BUILTIN, TK_BUILTIN, KW_NOT_OLD | 0x2, do_sin},
	{"split", NT_BUILTIN, TK_BUILTIN, 0xc, do_split},
	{"sprintf", NT_BUILTIN, TK_BUILTIN, 0, do_sprintf},
	{"sqrt", NT_BUILTIN, TK_BUILTIN, 0x2, do_sqrt},
	{"srand", NT_BUILTIN, TK_BUILTIN, KW_NOT_OLD | 0x3, do_srand},
	{"strftime", NT_BUILTIN, TK_BUILTIN, KW_EXTENSION | 0x7, do_strftime},
	{"sub", NT_BUILTIN, TK_BUILTIN, KW_NOT_OLD | 0xc, do_sub},
	{"substr", NT_BUILTIN, TK_BUILTIN, 0xc, do_substr},
	{"system", NT_BUILTIN, TK_BUILTIN, KW_NOT_OLD | 0x2, do_system},
	{"systime", NT_BUILTIN, TK_BUILTIN, KW_EXTENSION | 0x1, do_systime},
	{"tolower", NT_BUILTIN, TK_BUILTIN, KW_NOT_OLD | 0x2, do_tolower},
	{"toupper", NT_BUILTIN, TK_BUILTIN, KW_NOT_OLD | 0x2, do_toupper},
	{"while", NT_WHILE, TK_WHILE, 0, nullptr},
};
constexpr int NTOKENTAB = sizeof tokentab / sizeof tokentab[0];
static_assert(NTOKENTAB == 45, "tokentab rows");

static constexpr bool tokentab_sorted(void)
{
	for (int i = 1; i < NTOKENTAB; i++) {
		const char *a = tokentab[i - 1].kw_text, *b = tokentab[i].kw_text;
		while (*a != '\0' && *a == *b)
			a++, b++;
		if (static_cast<unsigned char>(*a) >= static_cast<unsigned char>(*b))
			return false;
	}
	return true;
}
static_assert(tokentab_sorted(), "tokentab must be sorted for the binary search");

static const char *builtin_name(long row)
{
	return tokentab[row].kw_text;
}

/* The row of `word` in tokentab, or -1. */
static int keyword_row(const char *word)
{
	int low = 0, high = NTOKENTAB - 1;
	while (low <= high) {
		int mid = (low + high) / 2;
		const char *kw = tokentab[mid].kw_text;
		int c = static_cast<unsigned char>(*word) - static_cast<unsigned char>(*kw);
		if (c == 0)
			c = strcmp(word, kw);
		if (c < 0)
			high = mid - 1;
		else if (c > 0)
			low = mid + 1;
		else
			return mid;
	}
	return -1;
}

/* The body of a regular-expression constant, up to the closing `/`, which
 * is left for the parser. */
static int read_regex_body(void)
{
	int depth = 0;
	lex.tok = lex.tokstart;
	for (;;) {
		int c = nextc();
		switch (c) {
		case '[': {
			int next = nextc();
			pushback();
			if (depth == 0 || next == ':')
				depth++;
			tokadd('[');
			break;
		}
		case ']': {
			size_t n = static_cast<size_t>(lex.tok - lex.tokstart);
			bool literal = (n == 1 && lex.tokstart[0] == '[')
				|| (n == 2 && lex.tokstart[0] == '[' && lex.tokstart[1] == '^');
			if (!literal)
				depth--;
			tokadd(']');
			break;
		}
		case '\\':
			c = nextc();
			if (c == EOF)
				yyerror("unterminated regexp ends with \\ at end of file");
			if (c == '\n') {
				sourceline++;
				break;
			}
			tokadd('\\');
			tokadd(c);
			break;
		case '/':
			if (depth <= 0) {
				pushback();
				tokadd('\0');
				yylval.sval = lex.tokstart;
				return TK_REGEX;
			}
			tokadd('/');
			break;
		case '\n':
			pushback();
			yyerror("unterminated regexp");
		case EOF:
			yyerror("unterminated regexp at end of file");
		default:
			tokadd(c);
			break;
		}
	}
}

static int read_string(void)
{
	bool escaped = false;
	for (;;) {
		int c = nextc();
		if (c == '"')
			break;
		if (c == '\n' || c == EOF) {
			pushback();
			yyerror("unterminated string");
		}
		if (c == '\\') {
			c = nextc();
			if (c == '\n') {
				sourceline++;
				continue;
			}
			if (c == EOF) {
				pushback();
				yyerror("unterminated string");
			}
			escaped = true;
			tokadd('\\');
		}
		tokadd(c);
	}
	size_t len = static_cast<size_t>(lex.tok - lex.tokstart);
	yylval.nodeval = make_str_node(lex.tokstart, len, escaped ? DECODE_ESCAPES : 0);
	yylval.nodeval->flags |= FL_PERM;
	return TK_STRING;
}

/* A number whose first byte (a digit or the point) is `c`. */
static int read_number(int c)
{
	bool seen_point = false, seen_e = false;
	for (;;) {
		bool done = false;
		tokadd(c);
		switch (c) {
		case '.':
			done = seen_point;
			seen_point = true;
			break;
		case 'e':
		case 'E':
			if (seen_e) {
				done = true;
				break;
			}
			seen_e = true;
			c = nextc();
			if (c == '-' || c == '+')
				tokadd(c);
			else
				pushback();
			break;
		case '0': case '1': case '2': case '3': case '4':
		case '5': case '6': case '7': case '8': case '9':
			break;
		default:
			done = true;
			break;
		}
		if (done)
			break;
		c = nextc();
	}
	if (c != EOF)
		pushback();
	else
		warn_no_final_newline();
	tokadd('\0');
	yylval.nodeval = mk_number(atof(lex.tokstart), FL_HEAP | FL_NUMCUR | FL_NUMBER);
	yylval.nodeval->flags |= FL_PERM;
	return TK_NUMBER;
}

static int read_word(int c)
{
	while (isalnum(c) || c == '_') {
		tokadd(c);
		c = nextc();
	}
	if (c != EOF)
		pushback();
	else
		warn_no_final_newline();
	tokadd('\0');
	size_t n = static_cast<size_t>(lex.tok - lex.tokstart);
	char *tokkey = static_cast<char *>(xmalloc(n, "read_word", "tokkey"));
	memcpy(tokkey, lex.tokstart, n);

	int row = keyword_row(tokkey);
	if (row >= 0) {
		const KeywordEntry &kw = tokentab[row];
		if (do_lint) {
			if (kw.kw_flags & KW_EXTENSION)
				warning("%s() is a tern extension", kw.kw_text);
			if (kw.kw_flags & KW_BELL_LABS)
				warning("%s() is a Bell Labs extension", kw.kw_text);
			if (kw.kw_flags & KW_NOT_POSIX)
				warning("POSIX does not allow %s", kw.kw_text);
		}
		if (do_lint_old && (kw.kw_flags & KW_NOT_OLD))
			warning("%s is not supported in old awk", kw.kw_text);
		bool ordinary = (do_traditional && (kw.kw_flags & KW_EXTENSION))
			|| (do_posix && (kw.kw_flags & KW_NOT_POSIX));
		if (!ordinary) {
			free(tokkey);
			if (kw.kw_token == TK_BUILTIN || kw.kw_token == TK_LENGTH)
				yylval.lval = row;
			else
				yylval.nodetypeval = kw.kw_kind;
			return kw.kw_token;
		}
	}
	yylval.sval = tokkey;
	if (c == '(')
		return TK_FUNC_NAME;
	want_assign = 1;
	return TK_NAME;
}


static int lex_token(void)
{
	int c;
retry:
	do
		c = nextc();
	while (c == ' ' || c == '\t');
	lex.lexeme = (c == EOF || lex.ptr == nullptr) ? lex.ptr : lex.ptr - 1;
	lex.thisline = nullptr;
	lex.tok = lex.tokstart;
	yylval.nodetypeval = NT_ILLEGAL;

	switch (c) {
	case EOF:
		return end_of_text();
	case '\n':
		sourceline++;
		return TK_NEWLINE;
	case '#':
		while ((c = nextc()) != '\n')
			if (c == EOF)
				return end_of_text();
		sourceline++;
		return TK_NEWLINE;
	case '\\':
		if (nextc() == '\n') {
			sourceline++;
			goto retry;
		}
		yyerror("backslash not last character on line");
	case '$':
		want_assign = 1;
		return '$';
	case ':':
	case '?':
		allow_newline();
		return c;
	case '(': case ')': case ',': case ';': case '[': case ']': case '{':
		return c;
	case '}':
		if (lex.brace_newline) {
			lex.brace_newline = false;
			return '}';
		}
		lex.brace_newline = true;
		pushback();
		return TK_NEWLINE;
	case '*':
		if ((c = nextc()) == '=') {
			yylval.nodetypeval = NT_ASSIGN_TIMES;
			return TK_ASSIGNOP;
		}
		if (!do_posix && c == '*') {
			if ((c = nextc()) == '=') {
				if (do_lint && !lex.warned_starstar_assign) {
					lex.warned_starstar_assign = true;
					warning("**= is not allowed by POSIX");
					warning("operator `**=' is not supported in old awk");
				}
				yylval.nodetypeval = NT_ASSIGN_POWER;
				return TK_ASSIGNOP;
			}
			pushback();
			if (do_lint && !lex.warned_starstar_op) {
				lex.warned_starstar_op = true;
				warning("** is not allowed by POSIX");
				warning("operator `**' is not supported in old awk");
			}
			return '^';
		}
		pushback();
		return '*';
	case '/':
		if (want_assign) {
			if (nextc() == '=') {
				yylval.nodetypeval = NT_ASSIGN_DIVIDE;
				return TK_ASSIGNOP;
			}
			pushback();
		}
		return '/';
	case '%':
		if (nextc() == '=') {
			yylval.nodetypeval = NT_ASSIGN_MOD;
			return TK_ASSIGNOP;
		}
		pushback();
		return '%';
	case '^':
		if (nextc() == '=') {
			if (do_lint && !lex.warned_caret_assign) {
				lex.warned_caret_assign = true;
				warning("operator `^=' is not supported in old awk");
			}
			yylval.nodetypeval = NT_ASSIGN_POWER;
			return TK_ASSIGNOP;
		}
		pushback();
		if (do_lint && !lex.warned_caret_op) {
			lex.warned_caret_op = true;
			warning("operator `^' is not supported in old awk");
		}
		return '^';
	case '+':
		if ((c = nextc()) == '=') {
			yylval.nodetypeval = NT_ASSIGN_PLUS;
			return TK_ASSIGNOP;
		}
		if (c == '+')
			return TK_INCR;
		pushback();
		return '+';
	case '-':
		if ((c = nextc()) == '=') {
			yylval.nodetypeval = NT_ASSIGN_MINUS;
			return TK_ASSIGNOP;
		}
		if (c == '-')
			return TK_DECR;
		pushback();
		return '-';
	case '!':
		if ((c = nextc()) == '=') {
			yylval.nodetypeval = NT_NOT_EQUAL;
			return TK_RELOP;
		}
		if (c == '~') {
			yylval.nodetypeval = NT_NO_MATCH;
			want_assign = 0;
			return TK_MATCHOP;
		}
		pushback();
		return '!';
	case '<':
		if (nextc() == '=') {
			yylval.nodetypeval = NT_LESS_EQUAL;
			return TK_RELOP;
		}
		yylval.nodetypeval = NT_LESS;
		pushback();
		return '<';
	case '=':
		if (nextc() == '=') {
			yylval.nodetypeval = NT_EQUAL;
			return TK_RELOP;
		}
		yylval.nodetypeval = NT_ASSIGN;
		pushback();
		return TK_ASSIGNOP;
	case '>':
		if ((c = nextc()) == '=') {
			yylval.nodetypeval = NT_GREATER_EQUAL;
			return TK_RELOP;
		}
		if (c == '>') {
			yylval.nodetypeval = NT_REDIRECT_APPEND;
			return TK_APPEND;
		}
		yylval.nodetypeval = NT_GREATER;
		pushback();
		return '>';
	case '~':
		yylval.nodetypeval = NT_MATCH;
		want_assign = 0;
		return TK_MATCHOP;
	case '&':
		if (nextc() == '&') {
			yylval.nodetypeval = NT_AND;
			allow_newline();
			want_assign = 0;
			return TK_AND;
		}
		pushback();
		return '&';
	case '|':
		if (nextc() == '|') {
			yylval.nodetypeval = NT_OR;
			allow_newline();
			want_assign = 0;
			return TK_OR;
		}
		pushback();
		return '|';
	case '"':
		return read_string();
	case '.': {
		int next = nextc();
		pushback();
		if (next != EOF && isdigit(next))
			return read_number('.');
		return '.';
	}
	default:
		break;
	}
	if (isdigit(c))
		return read_number(c);
	if (isalpha(c) || c == '_')
		return read_word(c);
	yyerror("Invalid char '%c' in expression\n", c);
}

static int yylex(void)
{
	if (lex.tokstart == nullptr)
		tokexpand();
	int c = nextc();
	if (c == EOF)
		return end_of_text();
	pushback();
	lex.lexeme = lex.ptr;
	lex.thisline = nullptr;
	if (want_regexp) {
		want_regexp = 0;
		return lex.lasttok = read_regex_body();
	}
	return lex.lasttok = lex_token();
}

/* ================================================================== */
/* Tree construction                                                  */

static Node *node_common(int kind)
{
	Node *r = getnode();
	r->kind = kind;
	r->flags = FL_HEAP;
	r->var_name = nullptr;
	r->rx_flags = 0;
	r->left = nullptr;
	r->right = nullptr;
	/* A token that starts with a newline was counted already: the
	 * construct belongs to the line before. */
	r->src_line = (lex.lexeme != nullptr && *lex.lexeme == '\n') ? sourceline - 1 : sourceline;
	r->src_file = source;
	return r;
}

Node *node(Node *left, int kind, Node *right)
{
	Node *r = node_common(kind);
	r->left = left;
	r->right = right;
	return r;
}

/* The whole-record operand $0. */
static Node *whole_record(void)
{
	return node(mk_number(0.0, FL_HEAP | FL_NUMCUR | FL_NUMBER), NT_FIELD, nullptr);
}

static Node *expression_cell(Node *expr)
{
	return node(expr, NT_EXPRESSION_LIST, nullptr);
}

const char *builtin_name(BuiltinHandler h)
{
	for (const KeywordEntry &kw : tokentab)
		if (kw.kw_handler == h && kw.kw_kind == NT_BUILTIN)
			return kw.kw_text;
	return "?";
}

/* A built-in call of tokentab[row]: checks the argument count and fills in
 * the implied arguments. */
static Node *snode(Node *args, int kind, long row)
{
	Node *r = node_common(kind);
	const KeywordEntry &kw = tokentab[row];

	int nexp = 0;
	for (Node *a = args; a != nullptr; a = a->right)
		nexp++;
	/* Bit k of the mask allows k arguments; no built-in takes more than 7. */
	unsigned allowed = kw.kw_flags & KW_ARGS;
	if (allowed != 0 && (nexp > 7 || (allowed & (1u << nexp)) == 0))
		fatal("%s() cannot have %d argument%c", kw.kw_text, nexp, nexp == 1 ? ' ' : 's');
	r->builtin = kw.kw_handler;

	BuiltinHandler h = kw.kw_handler;
	if (h == do_length) {
		if (nexp == 0)
			args = expression_cell(whole_record());
	} else if (h == do_match) {
		Node *second = args->right;
		second->left = mk_rexp(second->left);
	} else if (h == do_sub || h == do_gsub) {
		args->left = mk_rexp(args->left);
		if (nexp == 2)
			append_right(args, expression_cell(whole_record()));
		else if (do_lint && args->right->right->left->kind == NT_VALUE)
			warning("string literal as last arg of substitute");
	} else if (h == do_gensub) {
		args->left = mk_rexp(args->left);
		if (nexp == 3)
			append_right(args, expression_cell(whole_record()));
	} else if (h == do_split) {
		if (nexp == 2)
			append_right(args, expression_cell(FS_node));
		Node *third = args->right->right;
		third->left = mk_rexp(third->left);
		if (nexp == 2)
			third->left->rx_flags |= RX_FS;
	}
	r->left = args;
	return r;
}

static Node *mkrangenode(Node *pair)
{
	Node *r = getnode();
	r->kind = NT_RANGE;
	r->flags = FL_HEAP;
	r->var_name = nullptr;
	r->rx_flags = 0;
	r->left = pair;
	r->range_active = 0;
	r->src_file = nullptr;
	r->src_line = 0;
	return r;
}

static Node *make_for_loop(Node *init, Node *cond, Node *step)
{
	ForLoopHeader *h = static_cast<ForLoopHeader *>(xmalloc(sizeof *h, "make_for_loop", "r"));
	h->init_stmt = init;
	h->test_expr = cond;
	h->step_stmt = step;
	Node *r = getnode();
	r->kind = NT_ILLEGAL;
	r->flags = FL_HEAP;
	r->var_name = nullptr;
	r->rx_flags = 0;
	r->left = nullptr;
	r->loop_header = h;
	r->src_file = nullptr;
	r->src_line = 0;
	return r;
}

/* The list append_right last appended to and its last cell, so building a
 * long list stays linear.  A list head that was appended to is never
 * released while parsing; a new parse starts with none remembered. */
static Node *savefront = nullptr, *savetail = nullptr;

/* Append `cell` at the end of `list`. */
static Node *append_right(Node *list, Node *cell)
{
	if (cell == nullptr)
		return list;
	if (list != savefront) {
		savefront = list;
		savetail = list;
		while (savetail->right != nullptr)
			savetail = savetail->right;
	}
	savetail->right = cell;
	while (cell->right != nullptr)
		cell = cell->right;
	savetail = cell;
	return list;
}

/* A regex operand: the expression itself when it is one already,
 * otherwise a dynamic regex computed from it at run time. */
static Node *mk_rexp(Node *expr)
{
	if (expr->kind == NT_REGEX)
		return expr;
	Node *r = getnode();
	r->kind = NT_REGEX;
	r->flags = FL_HEAP;
	r->var_name = nullptr;
	r->rx_expr = expr;
	r->rx_text = nullptr;
	r->rx_compiled = nullptr;
	r->rx_flags = 0;
	r->rx_count = 1;
	return r;
}

static Node *make_regex_constant(const char *text)
{
	size_t len = strlen(text);
	Node *r = getnode();
	r->kind = NT_REGEX;
	r->flags = FL_HEAP;
	r->var_name = nullptr;
	r->rx_expr = make_str_node(text, len, 0);
	r->rx_compiled = skip_regex_compile ? nullptr : make_regexp(text, len, 0, 1);
	r->rx_text = nullptr;
	r->rx_flags = RX_CONST;
	r->rx_count = 1;
	return r;
}

static void param_sanity(Node *args)
{
	int i = 1;
	for (Node *a = args; a != nullptr; a = a->right, i++)
		if (a->left->kind == NT_REGEX)
			warning("regexp constant for parameter #%d yields boolean value", i);
}

/* Add a rule to a rule set: a single rule is kept bare, a second one
 * makes it a chain of NT_RULE_LIST cells. */
static Node *add_rule(Node *list, Node *rule)
{
	if (rule == nullptr)
		return list;
	if (list == nullptr)
		return rule;
	if (list->kind != NT_RULE_LIST)
		list = node(list, NT_RULE_LIST, nullptr);
	return append_right(list, node(rule, NT_RULE_LIST, nullptr));
}

/* `next`, its obsolete spelling `next file`, and their misuse. */
static Node *next_statement(Node *expr)
{
	int kind = NT_NEXT;
	if (expr != nullptr && expr == lookup("file")) {
		static bool warned = false;
		if (!warned) {
			warned = true;
			warning("`next file' is obsolete; use `nextfile'");
		}
		if (do_lint)
			warning("`next file' is a tern extension");
		if (do_traditional) {
			errcount++;
			error("`next file' is a tern extension");
		}
		if (!io_allowed) {
			errcount++;
			error("`next file' used in BEGIN or END action");
		}
		kind = NT_NEXTFILE;
	} else if (expr != nullptr) {
		errcount++;
		error("illegal expression after `next'");
	} else if (!io_allowed) {
		yyerror("`next' used in BEGIN or END action");
	}
	return node(nullptr, kind, nullptr);
}

/* A name used as a variable or array while parsing.  Inside a function's
 * body the function's own name denotes the head of its parameter list,
 * whose slot lies outside the call frame: such a reference is rejected. */
static Node *name_ref(char *name, int kind)
{
	Node *r = variable(name, 1, kind);
	if (r == func_head)
		fatal("function `%s': can't use function name as variable or array", r->param_name);
	return r;
}

static void yyerror(const char *m, ...)
{
	const char *mesg = m;
	const char *end;

	errcount++;
	if (lex.ptr != nullptr && lex.lexeme != nullptr) {
		if (lex.thisline == nullptr) {
			char *cp = lex.lexeme;
			if (*cp == '\n') {
				if (cp > lex.ptr_begin)
					cp--;
				mesg = "unexpected newline";
			}
			lex.thisline = line_start(cp);
		}
		end = lex.lexeme;
		while (end < lex.end && *end != '\0' && *end != '\n')
			end++;
	} else {
		lex.thisline = "(END OF FILE)";
		end = lex.thisline + strlen(lex.thisline);
	}
	msg("%.*s", static_cast<int>(end - lex.thisline), lex.thisline);

	std::string marker;
	if (lex.ptr != nullptr && lex.lexeme != nullptr) {
		for (const char *cp = lex.thisline; cp < lex.lexeme && marker.size() < 96; cp++)
			marker += (*cp == '\t') ? '\t' : ' ';
		marker += "^ ";
	}
	marker += mesg;
	va_list args;
	va_start(args, m);
	err("", marker.c_str(), args);
	va_end(args);
	fatal_exit(2);
	exit(2);
}

/* ================================================================== */
/* Symbol table                                                       */

constexpr unsigned long HASHSIZE = 1021;
static Node *variables[HASHSIZE];
static int env_loaded = 0;

Node *install(char *name, Node *value)
{
	size_t len = strlen(name);
	unsigned long bucket = hash(name, len, HASHSIZE);
	Node *e = getnode();
	e->kind = NT_HASH_ENTRY;
	e->flags = FL_HEAP;
	e->var_name = nullptr;
	e->sym_name = name;
	e->sym_len = len;
	e->sym_value = value;
	e->sym_next = variables[bucket];
	variables[bucket] = e;
	value->var_name = name;
	return value;
}

/* The entries symtab_reset took out of the table, chained by sym_next. */
static Node *retired_entries = nullptr;

void symtab_reset(void)
{
	for (unsigned long b = 0; b < HASHSIZE; b++) {
		Node *e = variables[b];
		if (e == nullptr)
			continue;
		while (e->sym_next != nullptr)
			e = e->sym_next;
		e->sym_next = retired_entries;
		retired_entries = variables[b];
		variables[b] = nullptr;
	}
}

static bool entry_matches(const Node *e, const char *name, size_t len)
{
	return e->sym_len == len && len != 0 && e->sym_name[0] == name[0]
		&& memcmp(e->sym_name, name, len) == 0;
}

Node *lookup(const char *name)
{
	size_t len = strlen(name);
	for (Node *e = variables[hash(name, len, HASHSIZE)]; e != nullptr; e = e->sym_next)
		if (entry_matches(e, name, len))
			return e->sym_value;
	return nullptr;
}

Node *variable(char *name, int can_free, int kind)
{
	if (!env_loaded && strcmp(name, "ENVIRON") == 0) {
		env_loaded = 1;
		load_environ();
	}
	Node *r = lookup(name);
	if (r != nullptr) {
		if (can_free)
			free(name);
		return r;
	}
	if (kind == NT_ARRAY) {
		/* An array starts without a table. */
		r = node(nullptr, NT_ARRAY, nullptr);
		set_empty_array(r);
	} else {
		r = node(Nnull_string, kind, nullptr);
	}
	return install(name, r);
}

static Node *make_param(char *name)
{
	Node *r = getnode();
	r->kind = NT_PARAM;
	r->flags = FL_HEAP;
	r->var_name = nullptr;
	r->rx_flags = 0;
	r->right = nullptr;
	r->src_file = nullptr;
	r->param_name = name;
	r->param_index = param_counter++;
	return install(name, r);
}

/* Report every pair of equal parameter names, by the later position and
 * then the earlier one.  The names are sorted first, so a list without
 * repeats (the usual case) costs n log n rather than n squared: 40000
 * parameters took 3 s the other way. */
static bool dup_parms(Node *list)
{
	int count = list->param_index;
	if (count == 0)
		return false;
	std::vector<const char *> names;
	names.reserve(static_cast<size_t>(count));
	for (Node *p = list->right; p != nullptr && static_cast<int>(names.size()) < count; p = p->right)
		names.push_back(p->param_name);
	std::vector<int> order(names.size());
	for (size_t i = 0; i < order.size(); i++)
		order[i] = static_cast<int>(i);
	std::stable_sort(order.begin(), order.end(),
		[&names](int a, int b) { return strcmp(names[a], names[b]) < 0; });
	/* first[i]: the first position in order of the run of names equal to
	 * names[i]; the run lists the positions in increasing order */
	std::vector<size_t> first(names.size());
	bool repeats = false;
	for (size_t k = 0; k < order.size(); k++) {
		bool same = k > 0 && strcmp(names[order[k]], names[order[k - 1]]) == 0;
		first[order[k]] = same ? first[order[k - 1]] : k;
		repeats = repeats || same;
	}
	if (!repeats)
		return false;
	for (size_t i = 1; i < names.size(); i++)
		for (size_t k = first[i]; order[k] != static_cast<int>(i); k++)
			error("function `%s': parameter #%d, `%s', duplicates parameter #%d",
				list->param_name, static_cast<int>(i) + 1, names[i], order[k] + 1);
	return true;
}

static void pop_var(Node *param, bool release)
{
	const char *name = param->param_name;
	size_t len = strlen(name);
	Node **link = &variables[hash(name, len, HASHSIZE)];
	for (Node *e = *link; e != nullptr; link = &e->sym_next, e = *link) {
		if (!entry_matches(e, name, len))
			continue;
		*link = e->sym_next;
		e->flags &= ~FL_SCALAR;
		freenode(e);
		if (release)
			free(param->param_name);
		return;
	}
}

/* Remove the entries of a function's parameters, the last first.  The
 * parameter nodes stay in the function's list and in its body, and keep
 * their name texts. */
static void pop_params(Node *param)
{
	std::vector<Node *> params;
	for (Node *p = param; p != nullptr; p = p->right)
		params.push_back(p);
	for (size_t k = params.size(); k > 0; k--)
		pop_var(params[k - 1], false);
}

static void func_install(Node *list, Node *body)
{
	pop_params(list->right);
	pop_var(list, false);
	const char *name = list->param_name;
	if (lookup(name) != nullptr)
		fatal("function name `%s' previously defined", name);
	install(list->param_name, node(list, NT_FUNC, body));
	func_use(name, FUNC_DEFINE);
}

struct FuncUse {
	char *name;
	short call_count;
	short def_count;
	FuncUse *next_use;
};
static FuncUse *ftable[HASHSIZE];

static void func_use(const char *name, int how)
{
	size_t len = strlen(name);
	unsigned long bucket = hash(name, len, HASHSIZE);
	FuncUse *fp;
	for (fp = ftable[bucket]; fp != nullptr; fp = fp->next_use)
		if (strcmp(fp->name, name) == 0)
			break;
	if (fp == nullptr) {
		fp = static_cast<FuncUse *>(xmalloc(sizeof *fp, "func_use", "fp"));
		memset(fp, 0, sizeof *fp);
		fp->name = static_cast<char *>(xmalloc(len + 1, "func_use", "fp->name"));
		memcpy(fp->name, name, len + 1);
		fp->next_use = ftable[bucket];
		ftable[bucket] = fp;
	}
	if (how == FUNC_DEFINE)
		fp->def_count++;
	else
		fp->call_count++;
}

static void check_funcs(void)
{
	for (unsigned long i = 0; i < HASHSIZE; i++) {
		FuncUse *next;
		for (FuncUse *fp = ftable[i]; fp != nullptr; fp = next) {
			next = fp->next_use;
			if (do_lint) {
				if (fp->def_count == 0)
					warning("function `%s' called but never defined", fp->name);
				if (fp->call_count == 0)
					warning("function `%s' defined but never called", fp->name);
			}
			free(fp->name);
			free(fp);
		}
		ftable[i] = nullptr;
	}
}

#ifdef TERN_FUZZING
/* ---- fuzzing: many parses in one process ----
 * The lexer starts afresh (lex_reset) and the symbol table goes back to
 * the snapshot taken after start-up: entries made since
 * (globals, functions, parameters left by an abandoned parse) are dropped
 * from their buckets, their nodes are not reclaimed. */
static Node *fuzz_saved_variables[HASHSIZE];

void fuzz_snapshot_symbols(void)
{
	memcpy(fuzz_saved_variables, variables, sizeof variables);
}

void fuzz_reset_parser(void)
{
	memcpy(variables, fuzz_saved_variables, sizeof variables);
	memset(ftable, 0, sizeof ftable);
	lex_reset();
	savefront = savetail = nullptr;
	io_allowed = 1;
	can_return = 0;
	param_counter = 0;
	func_head = nullptr;
	begin_block = expression_value = end_block = nullptr;
	errcount = 0;
}
#endif
