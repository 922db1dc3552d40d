// The record store and the splitters, driven through set_record and
// get_field the way the input loop and the evaluator use them.
#include "support.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

using support::make_var;
using support::str;

using Strings = std::vector<std::string>;

std::string text_of(const Node *n)
{
	return std::string(n->stptr, n->str_len);
}

struct Fields : ::testing::Test {
	// Records outlive their test: the next set-up may look at the current
	// record before replacing it.
	static std::deque<std::vector<char>> &buffers()
	{
		static std::deque<std::vector<char>> keep;
		return keep;
	}

	static void SetUpTestSuite()
	{
		support::ensure_null_string();
		resetup();  /* the dialect, as start-up chooses it before any pattern */
		support::ensure_fields();
	}

	void SetUp() override
	{
		do_traditional = do_lint = 0;
		IGNORECASE = 0;
		OFS = " ";
		OFSlen = 1;
		RS_is_null = 0;
		set_fs(" ");
		record("");
	}

	static void record(const std::string &text)
	{
		std::vector<char> &b = buffers().emplace_back(text.begin(), text.end());
		b.push_back('\0');
		set_record(b.data(), text.size(), 1);
	}

	static void set_var(Node *var, const std::string &text)
	{
		unref(var->value);
		var->value = str(text);
	}

	static void set_fs(const std::string &fs)
	{
		set_var(FS_node, fs);
		set_FS();
	}

	static void set_fieldwidths(const std::string &widths)
	{
		set_var(FIELDWIDTHS_node, widths);
		set_FIELDWIDTHS();
	}

	static std::string field(long n)
	{
		return text_of(*get_field(n, nullptr));
	}

	static long nf()
	{
		if (NF == -1)
			(void) get_field(WHOLE_RECORD, nullptr);
		return NF;
	}

	static Strings all_fields()
	{
		Strings out;
		for (long i = 1, n = nf(); i <= n; i++)
			out.push_back(field(i));
		return out;
	}

	// As the evaluator assigns a field: resolve with a hook slot, store,
	// run the hook.
	static void assign_field(long n, const std::string &text)
	{
		AssignHook hook = nullptr;
		Node **slot = get_field(n, &hook);
		Node *v = str(text);
		unref(*slot);
		*slot = v;
		if (hook != nullptr)
			hook();
	}

	static void assign_NF(long n)
	{
		(void) nf();
		unref(NF_node->value);
		NF_node->value = mk_number(static_cast<double>(n), FL_HEAP | FL_NUMCUR | FL_NUMBER);
		set_NF();
	}
};

TEST_F(Fields, SplittingTable)
{
	struct {
		const char *fs;
		int paragraph;
		int traditional;
		int ignorecase;
		std::string rec;
		Strings want;
	} cases[] = {
		{" ", 0, 0, 0, "  a\tb ", {"a", "b"}},
		{" ", 0, 0, 0, "a\nb  c", {"a\nb", "c"}},
		{" ", 0, 0, 0, "", {}},
		{" ", 0, 0, 0, " \t ", {}},
		{":", 0, 0, 0, "a::b", {"a", "", "b"}},
		{":", 0, 0, 0, ":a", {"", "a"}},
		{":", 0, 0, 0, "a:", {"a", ""}},
		{":", 0, 0, 0, ":", {"", ""}},
		{":", 0, 0, 0, "", {}},
		{".", 0, 0, 0, "a.b.c", {"a", "b", "c"}},
		{"|", 0, 0, 0, "a|b||", {"a", "b", "", ""}},
		{"", 0, 0, 0, "abc", {"a", "b", "c"}},
		{"\t", 0, 0, 0, "a\t\tb c\t", {"a", "", "b c", ""}},
		{"\n", 1, 0, 0, "a b\nc", {"a b", "c"}},
		{"", 0, 1, 0, "a b", {"a b"}},
		{"", 1, 1, 0, "a b\nc", {"a b", "c"}},
		{".b", 0, 0, 0, "xabyab", {"x", "y", ""}},
		{"x*", 0, 0, 0, "abxxc", {"ab", "c"}},  // empty matches separate nothing
		{" ", 1, 0, 0, " \n a b\n\tc \n", {"a", "b", "c"}},
		{":", 1, 0, 0, "a:b\nc:", {"a", "b", "c", ""}},
		{"a", 0, 0, 1, "xAyaz", {"x", "y", "z"}},
		{"\\", 0, 0, 1, "a\\b", {"a", "b"}},
		{"\\", 1, 0, 0, "a\\b\nc", {"a", "b", "c"}},
	};
	for (auto &c : cases) {
		do_traditional = c.traditional;
		RS_is_null = c.paragraph;
		IGNORECASE = c.ignorecase;
		set_fs(c.fs);
		record(c.rec);
		EXPECT_EQ(all_fields(), c.want) << "FS '" << c.fs << "' record '" << c.rec << "'";
		// Split one field at a time, continuing where the last step stopped.
		record(c.rec);
		Strings stepwise;
		for (long i = 1; NF == -1 || i <= NF; i++)
			stepwise.push_back(field(i));
		stepwise.resize(static_cast<size_t>(NF));  // the step that found the end read past it
		EXPECT_EQ(stepwise, c.want) << "stepwise, FS '" << c.fs << "' record '" << c.rec << "'";
	}
}

TEST_F(Fields, FieldsAreViewsAndSplittingStopsWhereAsked)
{
	record("alpha beta gamma");
	Node *f2 = *get_field(2, nullptr);
	EXPECT_EQ(text_of(f2), "beta");
	EXPECT_EQ(f2->stptr, fields_arr[0]->stptr + 6);
	EXPECT_EQ(f2->flags, FL_PERM | FL_STRING | FL_STRCUR | FL_MAYBE_NUM);
	EXPECT_TRUE(fields_arr[0]->flags & FL_MAYBE_NUM);
	EXPECT_EQ(NF, -1);
	EXPECT_EQ(field(3), "gamma");
	EXPECT_EQ(nf(), 3);
}

TEST_F(Fields, ReadingBeyondTheEndChangesNothing)
{
	record("a b c");
	EXPECT_EQ(field(5), "");
	EXPECT_EQ(nf(), 3);
	EXPECT_EQ(field(0), "a b c");
	EXPECT_TRUE(field0_valid);
}

TEST_F(Fields, FsChangeTakesEffectOnTheNextRecord)
{
	record("a:b c");
	EXPECT_EQ(field(1), "a:b");
	set_fs(":");
	EXPECT_EQ(all_fields(), (Strings{"a:b", "c"}));
	record("x:y z");
	EXPECT_EQ(all_fields(), (Strings{"x", "y z"}));
	set_fs(" ");
	assign_field(0, "p:q r");  // an assigned $0 is split by the FS now in force
	EXPECT_EQ(all_fields(), (Strings{"p:q", "r"}));
}

TEST_F(Fields, FieldWidths)
{
	struct {
		const char *widths;
		std::string rec;
		long ask_first;
		Strings want;
	} cases[] = {
		{"2 3 2", "abcdefghij", 1, {"ab", "cde", "fg"}},
		{"2 3 2", "abc", 3, {"ab", "c", ""}},
		{"2 3 2", "abc", 2, {"ab", "c", ""}},  // the count does not depend on what was asked
		{"2 x 3", "abcdef", 1, {"ab"}},
		{"2 3", "", 1, {}},
		{"1 -1 2", "abc", 1, {"a"}},
		{"1 -4 2", "abc", 1, {"a"}},
		{"", "abc", 1, {}},
	};
	for (auto &c : cases) {
		set_fieldwidths(c.widths);
		EXPECT_TRUE(using_fieldwidths());
		record(c.rec);
		(void) get_field(c.ask_first, nullptr);
		EXPECT_EQ(all_fields(), c.want) << "FIELDWIDTHS '" << c.widths << "' record '" << c.rec << "'";
	}
	set_fs(" ");  // the same FS as before still leaves fixed widths
	EXPECT_FALSE(using_fieldwidths());
	record("ab cd");
	EXPECT_EQ(all_fields(), (Strings{"ab", "cd"}));
}

TEST_F(Fields, FieldWidthsIgnoredInTraditionalMode)
{
	do_traditional = 1;
	set_fieldwidths("1 1");
	EXPECT_FALSE(using_fieldwidths());
}

TEST_F(Fields, AssigningNF)
{
	struct {
		long nf;
		std::string rec;
	} cases[] = {
		{2, "a b"},
		{5, "a b c  "},
		{0, ""},
		{3, "a b c"},
	};
	for (auto &c : cases) {
		record("a  b   c");
		assign_NF(c.nf);
		EXPECT_EQ(field(0), c.rec) << "NF = " << c.nf;
		EXPECT_EQ(nf(), c.nf);
	}
}

TEST_F(Fields, LoweredNFClearsFieldsAndRaisedNFCounts)
{
	record("a b c d");
	assign_NF(2);
	EXPECT_EQ(field(3), "");
	EXPECT_EQ(field(4), "");
	assign_NF(4);
	EXPECT_EQ(field(3), "");
	assign_field(3, "x");
	EXPECT_EQ(nf(), 4);
	EXPECT_EQ(field(0), "a b x ");
}

TEST_F(Fields, AssigningBeyondTheEnd)
{
	record("a b c");
	assign_field(5, "x");
	EXPECT_EQ(nf(), 5);
	EXPECT_EQ(field(4), "");
	EXPECT_EQ(field(0), "a b c  x");
}

TEST_F(Fields, RebuildKeepsFieldsWhenOfsDiffersFromFs)
{
	OFS = ",";
	record("a  b   c");
	assign_field(1, "a");
	EXPECT_EQ(field(0), "a,b,c");
	EXPECT_EQ(nf(), 3);
	EXPECT_EQ(all_fields(), (Strings{"a", "b", "c"}));
	// The views now live in the rebuilt text.
	EXPECT_EQ((*get_field(2, nullptr))->stptr, fields_arr[0]->stptr + 2);
	assign_field(2, "B");
	EXPECT_EQ(field(0), "a,B,c");
}

TEST_F(Fields, OfsIsTakenWhenRebuilding)
{
	record("a b c");
	assign_field(1, "x");
	OFS = "--";
	OFSlen = 2;
	EXPECT_EQ(field(0), "x--b--c");
}

TEST_F(Fields, AssigningRecordResplits)
{
	record("a b");
	EXPECT_EQ(field(1), "a");
	assign_field(0, "x y z");
	EXPECT_EQ(field(2), "y");
	EXPECT_EQ(nf(), 3);
}

TEST_F(Fields, AssignedRecordDoesNotTurnTheSourceIntoInput)
{
	Node *x = str("10");
	AssignHook hook = nullptr;
	Node **slot = get_field(0, &hook);
	unref(*slot);
	*slot = dupnode(x);  // shared, as an assignment from a variable shares it
	hook();
	EXPECT_FALSE(x->flags & FL_MAYBE_NUM);
	EXPECT_TRUE(fields_arr[0]->flags & FL_MAYBE_NUM);
	EXPECT_EQ(field(1), "10");
	unref(x);
}

TEST_F(Fields, RelocatedRecordKeepsItsFields)
{
	record("a:b c d");
	EXPECT_EQ(field(1), "a:b");
	std::vector<char> &input = buffers().back();
	relocate_record();
	std::fill(input.begin(), input.end() - 1, '#');  // the input buffer is reused
	EXPECT_EQ(field(2), "c");  // splitting goes on in the copy
	set_fs(":");
	EXPECT_EQ(all_fields(), (Strings{"a:b", "c", "d"}));
	EXPECT_EQ(field(0), "a:b c d");
	EXPECT_TRUE(fields_arr[0]->flags & FL_MAYBE_NUM);
}

// The blank splitter reads a whole window of bytes at once for more than
// one field and one field at a time byte by byte: every order of asking
// must give the fields a plain reading gives, across window boundaries
// and at the ends of the text.
TEST_F(Fields, BlankSplittingAgreesWithAPlainReadingInAnyOrderOfAsking)
{
	std::mt19937 rng(11);
	const char alphabet[] = {'a', 'b', ' ', ' ', '\t', '\n', '\v', '\r', 'c'};
	for (int round = 0; round < 3000; round++) {
		/* short texts, long ones, and whole windows ending inside a field */
		size_t len = round % 3 == 0 ? rng() % 8 : round % 3 == 1 ? rng() % 300 : 64 * (1 + rng() % 3);
		bool sparse = rng() % 2;  /* long fields */
		std::string rec;
		for (size_t k = 0; k < len; k++)
			rec += sparse && rng() % 8 != 0 ? 'x' : alphabet[rng() % sizeof alphabet];
		if (round % 3 == 2)
			rec.back() = 'z';
		Strings want;
		std::string piece;
		for (char c : rec + " ") {
			if (c == ' ' || c == '\t') {
				if (!piece.empty())
					want.push_back(piece);
				piece.clear();
			} else {
				piece += c;
			}
		}
		record(rec);
		long n = static_cast<long>(want.size());
		for (int ask = 0; ask < 6; ask++) {
			long i = 1 + static_cast<long>(rng() % static_cast<unsigned>(n + 3));
			ASSERT_EQ(field(i), i <= n ? want[static_cast<size_t>(i - 1)] : "") << rec << " field " << i;
		}
		ASSERT_EQ(all_fields(), want) << rec;
	}
}

TEST_F(Fields, LongRecord)
{
	std::string rec;
	for (int i = 0; i < 50000; i++)
		rec += i % 2 ? "b " : "a ";
	ASSERT_EQ(rec.size(), 100000u);
	record(rec);
	EXPECT_EQ(field(49999), "a");
	EXPECT_EQ(nf(), 50000);
	EXPECT_EQ(field(50000), "b");
	assign_NF(3);
	EXPECT_EQ(field(0), "a b a");

	set_fs(":");
	std::string one(100000, 'x');
	record(one);
	EXPECT_EQ(nf(), 1);
	EXPECT_EQ(field(1).size(), 100000u);
}

}  // namespace
