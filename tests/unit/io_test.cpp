// Input buffers: record reading for one-character separators and paragraph
// mode, RT, buffer growth, read sizes and the end of data.
#include "support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

namespace {

using support::make_var;

// A record together with the value RT had after it was read.
struct Record {
	std::string text, rt;
	bool operator==(const Record &o) const { return text == o.text && rt == o.rt; }
};

// Used by the test library when a comparison fails. PrintToString escapes newlines and other
// control bytes, so separators can be seen in the message.
std::ostream &operator<<(std::ostream &os, const Record &r)
{
	return os << '{' << testing::PrintToString(r.text) << ", " << testing::PrintToString(r.rt) << '}';
}

// The record store with the default FS, for tests that look at $0.
void use_fields()
{
	support::ensure_fields();
	unref(FS_node->value);  // earlier tests may have left another FS
	FS_node->value = make_str_node(" ", 1, 0);
	// A new FS value has no effect until set_FS runs, so it follows the store.
	set_FS();
	// With paragraph mode left on by an earlier test, newlines would separate fields as well.
	RS_is_null = 0;
}

// Gives each test a temporary directory and its own RT variable, which the reader sets through
// RT_node.
struct InputBuffers : ::testing::Test {
	Node rt_var{};
	char dir[32] = "/tmp/tern_io_XXXXXX";
	// Numbers the files f0, f1 and so on, so that a test can hold several without overwriting one.
	int files = 0;

	void SetUp() override
	{
		do_lint = do_traditional = 0;
		IGNORECASE = 0;
		support::ensure_null_string();
		rt_var.kind = NT_VAR;
		rt_var.value = Nnull_string;
		RT_node = &rt_var;
		ASSERT_NE(mkdtemp(dir), nullptr);
	}

	void TearDown() override
	{
		unref(rt_var.value);
		// rt_var ends with the fixture, so the global must not keep pointing at it.
		RT_node = nullptr;
		// Resets the switches here too, since a failed ASSERT leaves a test before its own reset.
		IGNORECASE = 0;
		do_lint = do_traditional = 0;
		std::string cmd = std::string("rm -rf ") + dir;
		EXPECT_EQ(system(cmd.c_str()), 0);
	}

	std::string file_with(const std::string &data)
	{
		std::string path = std::string(dir) + "/f" + std::to_string(files++);
		FILE *f = fopen(path.c_str(), "wb");
		fwrite(data.data(), 1, data.size(), f);
		fclose(f);
		return path;
	}

	// Every record of data with separator byte rs, read read_size bytes at a
	// time (0: the size the buffer chooses).
	std::vector<Record> records(const std::string &data, int rs, unsigned read_size = 0, Regexp *rsre = nullptr)
	{
		std::string path = file_with(data);
		IoBuffer *iop = iop_alloc(open(path.c_str(), O_RDONLY), "data");
		// A size of 1 puts a read boundary between any two bytes, and so inside each separator
		// longer than one byte.
		if (read_size != 0)
			iop->read_size = read_size;
		std::vector<Record> out;
		char *rec;
		ssize_t len;
		// The text and RT are copied before the next call, because rec points into storage that
		// the reader uses again and RT is replaced with each record.
		while ((len = get_a_record(&rec, iop, rs, rsre, nullptr)) >= 0) {
			EXPECT_EQ(rec[len], '\0');
			Node *rt = RT_node->value;
			out.push_back({std::string(rec, static_cast<size_t>(len)), std::string(rt->stptr, rt->str_len)});
		}
		EXPECT_EQ(rec, nullptr);
		// Traditional mode does not touch RT, so only otherwise must the end of data have emptied
		// it.
		if (!do_traditional) {
			EXPECT_EQ(RT_node->value->str_len, 0u);
		}
		EXPECT_EQ(get_a_record(&rec, iop, rs, rsre, nullptr), -1);  // stays at the end
		EXPECT_EQ(iop_close(iop), 0);
		return out;
	}
};

struct Case {
	const char *title;
	std::string data;
	// The separator byte, where 0 selects paragraph mode.
	int rs;
	std::vector<Record> expect;
};

// An empty RT marks a last record that no separator ended. In paragraph mode two or more leading
// newlines are skipped but a single one stays in the record, and a single newline at the end of
// data is dropped: "c\n" gives "c" with an empty RT.
const Case cases[] = {
	{"last line without newline", "a\nb", '\n', {{"a", "\n"}, {"b", ""}}},
	{"empty record between", "a\n\nb\n", '\n', {{"a", "\n"}, {"", "\n"}, {"b", "\n"}}},
	{"no data", "", '\n', {}},
	{"one empty line", "\n", '\n', {{"", "\n"}}},
	{"other separator, newline is data", "x;y\n;", ';', {{"x", ";"}, {"y\n", ";"}}},
	{"paragraphs, leading and trailing newlines", "\n\na\nb\n\n\nc\n", 0,
		{{"a\nb", "\n\n\n"}, {"c", ""}}},
	{"paragraph: one leading newline is kept", "\na\n\nb", 0, {{"\na", "\n\n"}, {"b", ""}}},
	{"paragraph: separator at the end", "a\n\n\n\n", 0, {{"a", "\n\n\n\n"}}},
	{"paragraph: only newlines", "\n\n\n", 0, {}},
	{"paragraph: one newline", "\n", 0, {}},
	{"paragraph: empty", "", 0, {}},
};

TEST_F(InputBuffers, RecordsAtEveryReadSize)
{
	for (const Case &c : cases)
		for (unsigned size : {1u, 2u, 3u, 7u, 0u})
			EXPECT_EQ(records(c.data, c.rs, size), c.expect) << c.title << ", read size " << size;
}

TEST_F(InputBuffers, PatternSeparatorsAtEveryReadSize)
{
	resetup();
	// Data that is only the separator "xy" gives no record here, while a lone "\n" with the
	// one-byte separator gives one empty record. For "a12b3c" read two bytes at a time, the first
	// read ends after "a1": a match that touches the end of the data has to wait for more, or RT
	// would be "1" instead of "12".
	struct {
		const char *title;
		std::string data;
		std::string rs;
		std::vector<Record> expect;
	} pattern_cases[] = {
		{"two characters", "1xy2xy", "xy", {{"1", "xy"}, {"2", "xy"}}},
		{"separator alone", "xy", "xy", {}},
		{"empty record between", "1xyxy2", "xy", {{"1", "xy"}, {"", "xy"}, {"2", ""}}},
		{"longest match, also across reads", "a12b3c", "[0-9]+", {{"a", "12"}, {"b", "3"}, {"c", ""}}},
		{"an empty match ends no record", "abc", "x*", {{"abc", ""}}},
	};
	for (auto &c : pattern_cases) {
		Regexp *rp = make_regexp(c.rs.c_str(), c.rs.size(), 0, 1);
		for (unsigned size : {1u, 2u, 3u, 0u})
			EXPECT_EQ(records(c.data, c.rs[0], size, rp), c.expect) << c.title << ", read size " << size;
		refree(rp);
	}
	// The compiled pattern is passed but must be ignored: "1x2y3" is split at the x alone. RT
	// stays empty even after the first record, because this mode leaves it as it was.
	do_traditional = 1;  // the first character only
	Regexp *rp = make_regexp("xy", 2, 0, 1);
	EXPECT_EQ(records("1x2y3", 'x', 0, rp), (std::vector<Record>{{"1", ""}, {"2y3", ""}}));
	refree(rp);
	do_traditional = 0;
	resetup();
}

TEST_F(InputBuffers, ReadBoundariesNeverChangeTheRecords)
{
	resetup();
	Regexp *rp = make_regexp("b\n+", 3, 0, 1);
	// The fixed seed makes a failure repeatable.
	std::mt19937 gen(12345);
	for (int i = 0; i < 60; i++) {
		std::string data;
		for (size_t n = gen() % 30; n > 0; n--)
			data += "ab\n\n"[gen() % 4];
		// The value 'b' stands for the pattern "b\n+"; the other three are read without a pattern.
		for (int rs : {int('\n'), int('a'), 0, int('b')}) {
			Regexp *re = rs == 'b' ? rp : nullptr;
			// The read size the buffer chooses serves as the reference. The runs are checked only
			// against each other, not against a written expectation.
			auto whole = records(data, rs, 0, re);
			for (unsigned size : {1u, 2u, 5u})
				EXPECT_EQ(records(data, rs, size, re), whole)
					<< testing::PrintToString(data) << " rs " << rs << " size " << size;
		}
	}
	refree(rp);
}

TEST_F(InputBuffers, SetRSChoosesTheMode)
{
	use_fields();
	resetup();
	// RS_node is a global that may already exist from another test, so it is made only once.
	if (RS_node == nullptr)
		RS_node = make_var(NT_RS, make_str_node("\n", 1, 0));
	// Stores a value the way an assignment does: release the old one, store the new one, then let
	// set_RS take it up.
	auto assign = [](const char *text) {
		unref(RS_node->value);
		RS_node->value = make_str_node(text, strlen(text), 0);
		set_RS();
	};
	assign("");
	EXPECT_TRUE(RS_is_null);
	EXPECT_EQ(RS_regexp, nullptr);
	assign("ab");
	EXPECT_FALSE(RS_is_null);
	// Kept so that the next assignment can show, by pointer, that the pattern was not compiled
	// again.
	Regexp *compiled = RS_regexp;
	EXPECT_NE(compiled, nullptr);
	assign("ab");  // the same value again: nothing is redone
	EXPECT_EQ(RS_regexp, compiled);
	assign("\n");
	EXPECT_EQ(RS_regexp, nullptr);
	EXPECT_STREQ(RS->stptr, "\n");
}

TEST_F(InputBuffers, IgnorecaseFoldsALetterSeparator)
{
	IGNORECASE = 1;
	std::vector<Record> expect{{"1", "A"}, {"2", "a"}, {"3", ""}};
	for (unsigned size : {1u, 2u, 0u})
		EXPECT_EQ(records("1A2a3", 'a', size), expect) << size;
	EXPECT_EQ(records("xAy", 'A', 0), (std::vector<Record>{{"x", "A"}, {"y", ""}}));
	// The literals are split because a hex escape takes in every hex digit after it: "\xc92" would
	// be one escape, not a byte and a 2.
	EXPECT_EQ(records("1\xc9" "2\xe9" "3", 0xe9, 0),  // Latin-1 letters fold too
		(std::vector<Record>{{"1", "\xc9"}, {"2", "\xe9"}, {"3", ""}}));
	// 0xd7 and 0xf7 differ by 0x20 just as a capital and its small letter do, but they are the
	// multiplication and division signs. Folding by that bit alone would wrongly split at 0xd7.
	EXPECT_EQ(records("1\xd7" "2\xf7" "3", 0xf7, 0),  // the division sign has no other case
		(std::vector<Record>{{"1\xd7" "2", "\xf7"}, {"3", ""}}));
	IGNORECASE = 0;
	EXPECT_EQ(records("1A2a3", 'a', 0), (std::vector<Record>{{"1A2", "a"}, {"3", ""}}));
}

TEST_F(InputBuffers, LongRecordIsDeliveredWhole)
{
	// The marked first and last bytes make a lost or shifted end visible. At 1000 bytes a read,
	// the record is gathered from about a hundred reads.
	std::string big(100000, 'x');
	big[0] = 'B';
	big[99999] = 'E';
	for (unsigned size : {1000u, 0u}) {
		auto got = records("s\n" + big + "\nt", '\n', size);
		ASSERT_EQ(got.size(), 3u);
		EXPECT_EQ(got[0].text, "s");
		EXPECT_EQ(got[1].text, big);
		EXPECT_EQ(got[2].text, "t");
	}
}

// Reads 602000 bytes, 100 at a time, so each record spans at least three reads. The storage must
// follow the 300 bytes of a record, not the amount read.
TEST_F(InputBuffers, StorageGrowsOnlyWithTheLongestRecord)
{
	std::string data;
	for (int i = 0; i < 2000; i++)
		data += std::string(300, static_cast<char>('a' + i % 26)) + "\n";
	std::string path = file_with(data);
	IoBuffer *iop = iop_alloc(open(path.c_str(), O_RDONLY), "data");
	iop->read_size = 100;
	char *rec;
	int n = 0;
	ssize_t len;
	while ((len = get_a_record(&rec, iop, '\n', nullptr, nullptr)) >= 0) {
		EXPECT_EQ(len, 300);
		// The letter changes with each record, so a skipped or repeated one is noticed.
		EXPECT_EQ(rec[0], 'a' + n % 26);
		n++;
	}
	EXPECT_EQ(n, 2000);
	EXPECT_LE(iop->carry_size, 512);  // at most 256 doubled once: no front is longer than 300 bytes
	iop_close(iop);
}

// The write end stays open during the first three records. A reader that asked for more data than
// it needs would block, and the test would hang.
TEST_F(InputBuffers, RecordsArriveAsSoonAsTheirSeparatorIsRead)
{
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	IoBuffer *iop = iop_alloc(fds[0], "pipe");
	char *rec;
	ASSERT_EQ(write(fds[1], "one\ntw", 6), 6);
	ASSERT_EQ(get_a_record(&rec, iop, '\n', nullptr, nullptr), 3);
	EXPECT_STREQ(rec, "one");
	// After "two" and its newline, two newlines are left over, which paragraph mode then skips as
	// leading ones. The x behind "three\n\n" shows that the run of newlines is over, so the reader
	// need not wait for another.
	ASSERT_EQ(write(fds[1], "o\n\n\nthree\n\nx", 12), 12);
	ASSERT_EQ(get_a_record(&rec, iop, '\n', nullptr, nullptr), 3);
	EXPECT_STREQ(rec, "two");
	// A separator change between records takes effect at once.
	ASSERT_EQ(get_a_record(&rec, iop, 0, nullptr, nullptr), 5);
	EXPECT_STREQ(rec, "three");
	EXPECT_STREQ(RT_node->value->stptr, "\n\n");
	// Closing the write end gives the end of data, which is what completes "x".
	close(fds[1]);
	EXPECT_EQ(get_a_record(&rec, iop, 0, nullptr, nullptr), 1);
	EXPECT_STREQ(rec, "x");
	EXPECT_EQ(get_a_record(&rec, iop, 0, nullptr, nullptr), -1);
	iop_close(iop);
}

TEST_F(InputBuffers, TraditionalModeLeavesRT)
{
	do_traditional = 1;
	// A value the reader would not produce itself, so finding it after both records shows that RT
	// was not written.
	unref(rt_var.value);
	rt_var.value = make_str_node("old", 3, 0);
	EXPECT_EQ(records("a;b;", ';'), (std::vector<Record>{{"a", "old"}, {"b", "old"}}));
	do_traditional = 0;
}

TEST_F(InputBuffers, ClosingKeepsTheRecordItHolds)
{
	use_fields();
	auto field = [](long i) {
		Node *f = *get_field(i, nullptr);
		return std::string(f->stptr, f->str_len);
	};
	char *rec = nullptr;
	IoBuffer *iop = iop_alloc(open(file_with("a b c\n").c_str(), O_RDONLY), "f");
	ssize_t len = get_a_record(&rec, iop, '\n', nullptr, nullptr);
	set_record(rec, static_cast<size_t>(len), 1);
	// Asking for field 2 leaves the third unsplit. It is split only after the close, so the text
	// itself has to outlive the buffer, not just the fields already found.
	EXPECT_EQ(field(2), "b");
	EXPECT_EQ(iop_close(iop), 0);
	EXPECT_EQ(field(0), "a b c");
	EXPECT_EQ(field(3), "c");

	// A changed field is not lost: $0 is rebuilt before the buffer goes.
	iop = iop_alloc(open(file_with("d e f\n").c_str(), O_RDONLY), "g");
	len = get_a_record(&rec, iop, '\n', nullptr, nullptr);
	set_record(rec, static_cast<size_t>(len), 1);
	AssignHook hook = nullptr;
	Node **lhs = get_field(1, &hook);
	unref(*lhs);
	*lhs = make_str_node("z", 1, 0);
	if (hook != nullptr)
		hook();
	// At this point $0 still has the old text "d e f" while field 1 is "z". The close has to join
	// the fields into "z e f" before the text they point into goes away.
	EXPECT_EQ(iop_close(iop), 0);
	EXPECT_EQ(field(0), "z e f");
	EXPECT_EQ(field(2), "e");
	// Leaves the record store on a constant empty string, so nothing of this test's record stays
	// behind.
	set_record(const_cast<char *>(""), 0, 1);
}

TEST_F(InputBuffers, InternalBufferIsRewoundOnClose)
{
	// Built by hand, because an internal buffer has no descriptor and its text is there from the
	// start.
	IoBuffer *iop = static_cast<IoBuffer *>(malloc(sizeof(IoBuffer)));
	const char text[] = "12\n34\n";
	size_t len = sizeof text - 1;
	*iop = IoBuffer{"/dev/test", -1, static_cast<char *>(malloc(len + 2)), nullptr, nullptr,
		len, 0, 0, IOB_INTERNAL};
	// Copies the NUL as well, which the strlen at the end of the test relies on.
	memcpy(iop->buf, text, len + 1);
	iop->pos = iop->buf;
	iop->data_end = iop->buf + len;
	char *rec;
	EXPECT_EQ(get_a_record(&rec, iop, '\n', nullptr, nullptr), 2);
	EXPECT_STREQ(rec, "12");
	EXPECT_EQ(get_a_record(&rec, iop, '\n', nullptr, nullptr), 2);
	EXPECT_STREQ(rec, "34");
	EXPECT_EQ(get_a_record(&rec, iop, '\n', nullptr, nullptr), -1);
	// Closing an internal buffer rewinds it and frees nothing, so it can still be examined here
	// and the test frees both allocations itself.
	EXPECT_EQ(iop_close(iop), 0);
	EXPECT_EQ(iop->pos, iop->buf);
	EXPECT_EQ(iop->last_read, 0);
	EXPECT_EQ(iop->data_end, iop->buf + strlen(iop->buf));
	free(iop->buf);
	free(iop);
}

// A directory can be opened for reading, but read then fails with EISDIR. Given an error slot, the
// reader stores the code there and returns -1; without one the same failure ends the program, as
// FatalErrors shows.
TEST_F(InputBuffers, ReadErrorGoesToTheErrorSlot)
{
	IoBuffer *iop = iop_alloc(open(dir, O_RDONLY), "dir");
	char *rec;
	int error = 0;
	EXPECT_EQ(get_a_record(&rec, iop, '\n', nullptr, &error), -1);
	EXPECT_EQ(error, EISDIR);
	EXPECT_EQ(get_a_record(&rec, iop, '\n', nullptr, &error), -1);
	iop_close(iop);
}

TEST_F(InputBuffers, ReadSizeFollowsTheSource)
{
	struct stat st;
	int fd = open(file_with("0123456789").c_str(), O_RDONLY);
	// st is only scratch space here. The read moves the offset to 3, so the size must come out as
	// 10, not as the 7 bytes left.
	ASSERT_EQ(read(fd, &st, 3), 3);
	EXPECT_EQ(optimal_bufsize(fd, &st), 10u);  // the whole small file
	EXPECT_EQ(st.st_size, 10);
	EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 3);      // the offset is left alone
	close(fd);
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	// A pipe has no length to go by, so only a usable, nonzero size is required.
	EXPECT_GT(optimal_bufsize(fds[0], &st), 0u);
	EXPECT_EQ(iop_alloc(-1, "none"), nullptr);
	close(fds[0]);
	close(fds[1]);
}

TEST_F(InputBuffers, LintWarnsAboutAnEmptyFile)
{
	do_lint = 1;
	testing::internal::CaptureStderr();
	IoBuffer *iop = iop_alloc(open(file_with("").c_str(), O_RDONLY), "empty");
	// The capture ends before any record is read, so the warning has to come from iop_alloc.
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("warning: data file `empty' is empty"), std::string::npos) << err;
	iop_close(iop);
}

using InputBuffersDeath = InputBuffers;

// Each statement runs in a child process, so its exit with status 2 does not end the test program.
// The first case fails on reading, the second already on opening.
TEST_F(InputBuffersDeath, FatalErrors)
{
	EXPECT_EXIT(
		{
			IoBuffer *iop = iop_alloc(open(dir, O_RDONLY), "somedir");
			char *rec;
			get_a_record(&rec, iop, '\n', nullptr, nullptr);
		},
		testing::ExitedWithCode(2), "fatal: error reading input file `somedir': Is a directory");
	EXPECT_EXIT(iop_open(dir, "r"), testing::ExitedWithCode(2),
		std::string("fatal: file `") + dir + "' is a directory");
}

// Output held in the buffer of standard output is written at the end; a
// failure then still counts (the run ends with status 1).
TEST(StandardStreams, FailureWhenClosingIsCounted)
{
	// /dev/full fails each write with ENOSPC, but fputs only fills the stdio buffer, so the error
	// first appears in close_io. Status 3 means the device could not be opened and 4 that close_io
	// gave a wrong count. _exit keeps the usual flush at exit out of the result.
	EXPECT_EXIT(
		{
			if (freopen("/dev/full", "w", stdout) == nullptr)
				_exit(3);
			fputs("lost", stdout);
			_exit(close_io() == 1 ? 0 : 4);
		},
		testing::ExitedWithCode(0), "warning: error writing standard output \\(No space left on device\\)");
}

}  // namespace
