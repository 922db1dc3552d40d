// CSV mode: rows read from files at any read size split as the same text
// split as a whole; lazy splitting; fields that outlive their buffer.
#include "support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

namespace {

using support::make_var;
using Strings = std::vector<std::string>;

// One row as the program sees it: $0, its fields and RT.
struct Row {
	std::string text;
	Strings fields;
	std::string rt;
	bool open_quote;
	bool operator==(const Row &o) const
	{
		return text == o.text && fields == o.fields && rt == o.rt && open_quote == o.open_quote;
	}
};

std::ostream &operator<<(std::ostream &os, const Row &r)
{
	os << '{' << testing::PrintToString(r.text) << ", " << testing::PrintToString(r.fields) << ", "
	   << testing::PrintToString(r.rt) << (r.open_quote ? ", open" : "") << '}';
	return os;
}

std::string field(long i)
{
	Node *f = *get_field(i, nullptr);
	return std::string(f->stptr, f->str_len);
}

long nf()
{
	if (NF == -1)
		(void) get_field(WHOLE_RECORD, nullptr);
	return NF;
}

Strings all_fields()
{
	Strings out;
	for (long i = 1, n = nf(); i <= n; i++)
		out.push_back(field(i));
	return out;
}

struct Csv : ::testing::Test {
	Node rt_var{};
	char dir[32] = "/tmp/tern_csv_XXXXXX";
	int files = 0;
	std::vector<std::vector<char>> texts;  // records installed from memory

	void SetUp() override
	{
		support::ensure_null_string();
		support::clear_location();
		do_lint = do_traditional = 0;
		IGNORECASE = 0;
		rt_var.kind = NT_VAR;
		rt_var.value = Nnull_string;
		RT_node = &rt_var;
		if (RS_node == nullptr)
			RS_node = make_var(NT_RS, make_str_node("\n", 1, 0));
		support::ensure_fields();
		do_csv = 1;
		set_csv_mode(1);
		ASSERT_NE(mkdtemp(dir), nullptr);
	}

	void TearDown() override
	{
		set_record(const_cast<char *>(""), 0, 1);
		set_csv_mode(0);
		do_csv = 0;
		unref(rt_var.value);
		RT_node = nullptr;
		std::string cmd = std::string("rm -rf ") + dir;
		EXPECT_EQ(system(cmd.c_str()), 0);
	}

	IoBuffer *open_with(const std::string &data, unsigned read_size)
	{
		std::string path = std::string(dir) + "/f" + std::to_string(files++);
		FILE *f = fopen(path.c_str(), "wb");
		fwrite(data.data(), 1, data.size(), f);
		fclose(f);
		IoBuffer *iop = iop_alloc(open(path.c_str(), O_RDONLY), "data");
		if (read_size != 0)
			iop->read_size = read_size;
		return iop;
	}

	// Every row of data read read_size bytes at a time (0: the size the
	// buffer chooses), installed as $0 the way the main input does.
	std::vector<Row> rows(const std::string &data, unsigned read_size)
	{
		IoBuffer *iop = open_with(data, read_size);
		std::vector<Row> out;
		char *rec;
		int len;
		while ((len = get_a_record(&rec, iop, '\n', nullptr, nullptr)) >= 0) {
			set_record(rec, len, 1);
			Node *rt = RT_node->value;
			out.push_back({std::string(rec, static_cast<size_t>(len)), all_fields(),
				std::string(rt->stptr, rt->str_len), (iop->flags & IOB_OPEN_QUOTE) != 0});
		}
		EXPECT_EQ(iop_close(iop), 0);
		return out;
	}

	// Install text from memory as $0; its fields are found by scanning it
	// as a whole, as for an assigned $0.
	void install(const std::string &text)
	{
		std::vector<char> &b = texts.emplace_back(text.begin(), text.end());
		b.push_back('\0');
		set_record(b.data(), static_cast<int>(text.size()), 1);
	}

	Strings fields_of(const std::string &text)
	{
		install(text);
		return all_fields();
	}
};

TEST_F(Csv, RowsAtEveryReadSizeSplitAsTheirTextDoes)
{
	const char *pieces[] = {"a", "bc", ",", "\"", "\"\"", "\n", "\r\n", "\r", " "};
	std::mt19937 gen(2026);
	for (int i = 0; i < 300; i++) {
		std::string data;
		for (size_t n = gen() % 24; n > 0; n--)
			data += pieces[gen() % std::size(pieces)];
		std::vector<Row> whole = rows(data, 0);
		for (unsigned size : {1u, 2u, 3u, 7u})
			EXPECT_EQ(rows(data, size), whole) << testing::PrintToString(data) << " size " << size;
		for (size_t r = 0; r < whole.size(); r++) {
			const Row &row = whole[r];
			EXPECT_EQ(fields_of(row.text), row.fields) << testing::PrintToString(data) << " row " << r;
			// Only the last row can end without a newline, or in an open quote.
			if (r + 1 < whole.size()) {
				EXPECT_TRUE(row.rt == "\n" || row.rt == "\r\n") << testing::PrintToString(data);
				EXPECT_FALSE(row.open_quote) << testing::PrintToString(data);
			}
		}
	}
}

TEST_F(Csv, RowsAndTheirFields)
{
	struct {
		std::string data;
		std::vector<Row> want;
	} cases[] = {
		{"a,\"b,\"\"c\"\"\nd\",\r\n", {{"a,\"b,\"\"c\"\"\nd\",", {"a", "b,\"c\"\nd", ""}, "\r\n", false}}},
		{"\n\r\nx", {{"", {}, "\n", false}, {"", {}, "\r\n", false}, {"x", {"x"}, "", false}}},
		{"\"ab\"c\"d,e", {{"\"ab\"c\"d,e", {"abc\"d", "e"}, "", false}}},
		{"x,\"y\n", {{"x,\"y\n", {"x", "y\n"}, "", true}}},
		{"x,\"y\"", {{"x,\"y\"", {"x", "y"}, "", false}}},
		{"a\"b,\"\"\r", {{"a\"b,\"\"\r", {"a\"b", "\r"}, "", false}}},
	};
	for (auto &c : cases)
		for (unsigned size : {1u, 0u})
			EXPECT_EQ(rows(c.data, size), c.want) << testing::PrintToString(c.data) << " size " << size;
}

TEST_F(Csv, LazySplittingFindsTheSameFields)
{
	for (const char *text : {"a,\"b\"\"\",c,", "\"x,y\",,\"\"\"\"", "p,q"}) {
		Strings whole = fields_of(text);
		install(text);
		// Field by field, from the last to the first, then the count.
		EXPECT_EQ(field(static_cast<long>(whole.size())), whole.back()) << text;
		EXPECT_EQ(field(2), whole[1]) << text;
		EXPECT_EQ(field(1), whole[0]) << text;
		EXPECT_EQ(nf(), static_cast<long>(whole.size())) << text;
		// A field at a time: the empty field after a last comma is counted.
		install(text);
		for (size_t i = 1; i < whole.size(); i++)
			EXPECT_EQ(field(static_cast<long>(i)), whole[i - 1]) << text;
		EXPECT_EQ(nf(), static_cast<long>(whole.size())) << text;
	}
}

TEST_F(Csv, FieldsOutliveTheBufferTheyWereReadInto)
{
	IoBuffer *iop = open_with("\"a\"\"b\",\"c,d\",e\nnext\n", 0);
	char *rec;
	int len = get_a_record(&rec, iop, '\n', nullptr, nullptr);
	set_record(rec, len, 1);
	EXPECT_EQ(field(1), "a\"b");  // unquoted into storage of its own
	EXPECT_EQ(field(2), "c,d");   // a view of the record
	EXPECT_EQ(iop_close(iop), 0);
	EXPECT_EQ(field(1), "a\"b");
	EXPECT_EQ(field(2), "c,d");
	EXPECT_EQ(field(3), "e");     // split after the record moved
	EXPECT_EQ(nf(), 3);
	EXPECT_EQ(field(0), "\"a\"\"b\",\"c,d\",e");
}

TEST_F(Csv, TheModeIgnoresFSAndRS)
{
	unref(FS_node->value);
	FS_node->value = make_str_node(":", 1, 0);
	set_FS();
	unref(RS_node->value);
	RS_node->value = make_str_node("x", 1, 0);
	set_RS();
	EXPECT_EQ(fields_of("a:b,x"), (Strings{"a:b", "x"}));
	EXPECT_TRUE(using_csv());
	set_csv_mode(0);
	EXPECT_FALSE(using_csv());
	EXPECT_EQ(fields_of("a:b,x"), (Strings{"a", "b,x"}));  // FS was kept
	set_csv_mode(1);
	unref(FS_node->value);
	FS_node->value = make_str_node(" ", 1, 0);
	unref(RS_node->value);
	RS_node->value = make_str_node("\n", 1, 0);
}

}  // namespace
