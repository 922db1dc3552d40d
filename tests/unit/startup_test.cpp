// Start-up pieces with their own contracts: the -W word scanner, the
// message layout, the random generator, case-blind comparison, the read
// size of a descriptor and the fatal-signal handler.
#include "awk.h"

#include <csignal>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A row pairs one -W argument with the whole state it should leave. The flags are zeroed before
// each row, so a 0 here proves that the word did not switch that flag on.
struct WordCase {
	const char *arg;
	int lint, lint_old, posix, traditional, intervals;
	const char *source;   // the program text recorded, or null
	const char *err;      // standard error
};

TEST(Startup, WordOptions)
{
	// An unknown character is reported and scanning resumes at the next one, so "xlint" complains
	// about x and still finds lint. source= takes the rest of the argument, commas included, which
	// is why posix stays 0 in the row with "BEGIN {x}, posix".
	const WordCase cases[] = {
		{"lint,posix", 1, 0, 1, 1, 0, nullptr, ""},
		{" Lint-Old\t", 0, 1, 0, 0, 0, nullptr, ""},
		{"LINT", 1, 0, 0, 0, 0, nullptr, ""},
		{"compat", 0, 0, 0, 1, 0, nullptr, ""},
		{"traditional,re-interval", 0, 0, 0, 1, 1, nullptr, ""},
		{"xlint", 1, 0, 0, 0, 0, nullptr, "'x' -- unknown option, ignored\n"},
		{"lin", 0, 0, 0, 0, 0, nullptr,
			"'l' -- unknown option, ignored\n'i' -- unknown option, ignored\n"
			"'n' -- unknown option, ignored\n"},
		{"lint source=BEGIN {x}, posix", 1, 0, 0, 0, 0, "BEGIN {x}, posix", ""},
		{"source=", 0, 0, 0, 0, 0, nullptr, "tern: warning: empty argument to -Wsource ignored\n"},
		{" ,\t,", 0, 0, 0, 0, 0, nullptr, ""},
	};
	for (const WordCase &c : cases) {
		do_lint = do_lint_old = do_posix = do_traditional = do_intervals = 0;
		// numfiles is the index of the last recorded source: -1 for none, 0 for the first. The
		// "source=" row expects -1 right after a row that left 0, so each row relies on this call
		// to start afresh.
		alloc_srcfiles(2);
		// A writable copy of the literal, which lives past the check of entry_text below.
		std::string arg = c.arg;
		testing::internal::CaptureStderr();
		tern_option(arg.data());
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.arg;
		EXPECT_EQ(do_lint, c.lint) << c.arg;
		EXPECT_EQ(do_lint_old, c.lint_old) << c.arg;
		EXPECT_EQ(do_posix, c.posix) << c.arg;
		EXPECT_EQ(do_traditional, c.traditional) << c.arg;
		EXPECT_EQ(do_intervals, c.intervals) << c.arg;
		if (c.source == nullptr) {
			EXPECT_EQ(numfiles, -1) << c.arg;
		} else {
			// Asserted, since srcfiles[0] is read next and means nothing unless an entry was
			// recorded.
			ASSERT_EQ(numfiles, 0) << c.arg;
			EXPECT_EQ(srcfiles[0].entry_kind, SRC_CMDLINE);
			EXPECT_STREQ(srcfiles[0].entry_text, c.source);
		}
	}
	do_lint = do_lint_old = do_posix = do_traditional = do_intervals = 0;
	numfiles = -1;
}

struct LayoutCase {
	int line;
	const char *file;      // program file, null: command line
	long fnr;
	const char *filename;  // FILENAME's text, null: a number
	const char *expected;
};

TEST(Messages, Layout)
{
	const LayoutCase cases[] = {
		{0, nullptr, 0, "", "tern: warning: text 7\n"},
		{3, nullptr, 0, "", "tern: cmd. line:3: warning: text 7\n"},
		{12, "prog.awk", 0, "", "tern: prog.awk:12: warning: text 7\n"},
		{12, "prog.awk", 3, "data", "tern: prog.awk:12: (FILENAME=data FNR=3) warning: text 7\n"},
		{0, nullptr, 5, "", "tern: (FILENAME= FNR=5) warning: text 7\n"},
		{0, nullptr, 1, nullptr, "tern: (FNR=1) warning: text 7\n"},
	};
	// The variable lives on the stack, so the global pointer must be put back before the test
	// ends. Each row gives it a fresh value and releases that value after the check.
	Node filename{};
	filename.kind = NT_VAR;
	Node *saved = FILENAME_node;
	FILENAME_node = &filename;
	for (const LayoutCase &c : cases) {
		sourceline = c.line;
		source = c.file;
		FNR = c.fnr;
		filename.value = c.filename != nullptr
			? make_str_node(c.filename, strlen(c.filename), 0)
			: mk_number(4, FL_HEAP | FL_NUMCUR | FL_NUMBER);
		testing::internal::CaptureStderr();
		warning("text %d", 7);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
		unref(filename.value);
	}
	// Cleared before the checks below, whose expected texts carry no location.
	sourceline = 0;
	source = nullptr;
	FNR = 0;
	FILENAME_node = saved;

	testing::internal::CaptureStderr();
	error("e");
	msg("m");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "tern: error: e\ntern: m\n");
	EXPECT_EXIT(fatal("no %s", "way"), testing::ExitedWithCode(2), "^tern: fatal: no way\n$");
}

// The generator's sequences, derived by hand from its definition: seeding
// fills the table by x * 1103515245 + 12345 (mod 2^32) and draws 10 * degree
// numbers; each draw adds the rear word to the front word and yields the sum
// shifted right by one.
alignas(uint32_t) char table_a[512];
// The generator goes on using the table it was last given, so the tables have static storage and
// outlive each test. The alignment suits the 32-bit words kept in them.
alignas(uint32_t) char table_b[512];

uint32_t info_word(const char *table)
{
	uint32_t w;
	memcpy(&w, table, sizeof w);
	return w;
}

TEST(Random, SequenceOfEachType)
{
	struct {
		// A size is rounded down to the largest type that fits: 8 and 31 bytes give the same
		// sequence, as do 256 and 512.
		int size;
		long first[5];
		uint32_t info;  // 5 * rear index + type; 10 * degree draws leave rear at 0
	} cases[] = {
		{8, {1103527590, 377401575, 662824084, 1147902781, 2035015474}, 0},
		{31, {1103527590, 377401575, 662824084, 1147902781, 2035015474}, 0},
		{32, {1639503630, 2105960446, 808803035, 605230486, 796044519}, 1},
		{64, {519779105, 2052116433, 79243970, 1054256783, 1331382573}, 2},
		{128, {2078917053, 143302914, 1027100827, 1953210302, 755253631}, 3},
		{256, {1046848476, 153675469, 8489329, 1788666074, 1643366126}, 4},
		{512, {1046848476, 153675469, 8489329, 1788666074, 1643366126}, 4},
	};
	for (auto &c : cases) {
		// initstate returns the table used before, which for the first row depends on what ran
		// earlier, so only null, the sign of refusal, is ruled out.
		ASSERT_NE(tern_rand::initstate(1, table_a, c.size), nullptr);
		EXPECT_EQ(info_word(table_a), c.info) << c.size;
		for (long want : c.first)
			EXPECT_EQ(tern_rand::random(), want) << c.size;
	}
}

TEST(Random, ReseedAndLongRun)
{
	tern_rand::initstate(1, table_a, 512);
	tern_rand::srandom(4294967295u);  // srand(-1)
	EXPECT_EQ(tern_rand::random(), 1986627240);
	EXPECT_EQ(tern_rand::random(), 1897552461);
	// Reseeding works on the current table. Its 512 bytes hold at most 128 words, so 1000 draws
	// take both indices round it several times.
	tern_rand::srandom(1);
	for (int i = 0; i < 1000; i++)
		(void) tern_rand::random();
	EXPECT_EQ(tern_rand::random(), 1447558970);
	EXPECT_EQ(tern_rand::random(), 1747449840);
}

TEST(Random, SetstateResumesATable)
{
	tern_rand::initstate(1, table_a, 512);
	EXPECT_EQ(tern_rand::random(), 1046848476);
	EXPECT_EQ(tern_rand::random(), 153675469);
	// The switch stores the rear index in the table being left, which is what lets setstate resume
	// it later: table_a goes on with 8489329, the third number for seed 1.
	EXPECT_EQ(tern_rand::initstate(5, table_b, 512), table_a);
	EXPECT_EQ(info_word(table_a), 5u * 2 + 4);  // two draws moved the rear index
	EXPECT_EQ(tern_rand::random(), 1314774596);
	EXPECT_EQ(tern_rand::setstate(table_a), table_b);
	EXPECT_EQ(tern_rand::random(), 8489329);
	EXPECT_EQ(tern_rand::setstate(table_b), table_a);
	EXPECT_EQ(tern_rand::random(), 960888781);
}

TEST(Random, RefusedTablesChangeNothing)
{
	tern_rand::initstate(1, table_a, 512);
	EXPECT_EQ(tern_rand::random(), 1046848476);

	// Four bytes is below the smallest size accepted, 8. The draw after the refusal must be the
	// second number for seed 1, showing that the running state was not reseeded.
	alignas(uint32_t) char small[4];
	testing::internal::CaptureStderr();
	EXPECT_EQ(tern_rand::initstate(1, small, 4), nullptr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		"initstate: not enough state (4 bytes) with which to do jack; ignored.\n");
	EXPECT_EQ(tern_rand::random(), 153675469);

	// Read as 5 * rear + type, these give rear 858993459 with type 0, rear 63 with type 4 and rear
	// 7 with type 1, all past the end of their tables. setstate returns the current table even
	// when it refuses, so the message and the next draw tell the outcome.
	for (uint32_t bad : {uint32_t(0xffffffff), uint32_t(5 * 63 + 4), uint32_t(5 * 7 + 1)}) {
		memcpy(table_b, &bad, sizeof bad);
		testing::internal::CaptureStderr();
		EXPECT_EQ(tern_rand::setstate(table_b), table_a);
		EXPECT_EQ(testing::internal::GetCapturedStderr(),
			"setstate: state info has been munged; not changed.\n");
	}
	EXPECT_EQ(tern_rand::random(), 8489329);
}

TEST(Strncasecmp, Table)
{
	// Only the sign of the result is compared, as its size is no part of the contract. '[' and '{'
	// differ by 0x20 just as letter pairs do, yet must not fold.
	struct {
		const char *s1, *s2;
		size_t n;
		int sign;
	} cases[] = {
		{"Lint", "lINT", 4, 0},
		{"lint", "lint-old", 4, 0},
		{"lint-old", "lint", 8, 1},
		{"abc", "abd", 2, 0},
		{"abc", "abd", 3, -1},
		{"ab", "ab", 10, 0},        // stops at the shared NUL
		{"x", "y", 0, 0},
		{"\xC0\xDE", "\xE0\xFE", 2, 0},  // Latin-1 capitals fold
		{"\xD7", "\xF7", 1, -1},    // the multiplication sign does not
		{"[", "{", 1, -1},
	};
	for (auto &c : cases) {
		int r = tern_strncasecmp(c.s1, c.s2, c.n);
		EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.s1 << " " << c.s2 << " " << c.n;
	}
}

TEST(Ternmisc, BufsizeKeepsTheOffset)
{
	char path[] = "/tmp/tern-bufsize-XXXXXX";
	int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	// The open descriptor keeps the file alive, so a failed assertion further down leaves nothing
	// in /tmp.
	unlink(path);
	ASSERT_EQ(write(fd, "0123456789", 10), 10);
	// An offset that is neither the start nor the end shows up any seek that is not undone.
	ASSERT_EQ(lseek(fd, 3, SEEK_SET), 3);
	struct stat sb;
	EXPECT_EQ(optimal_bufsize(fd, &sb), 10u);  // smaller than a block
	EXPECT_EQ(sb.st_size, 10);
	EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 3);
	close(fd);

	int p[2];
	ASSERT_EQ(pipe(p), 0);
	// A pipe has no file size to go by, and a result of 0 would leave a reader with no buffer.
	EXPECT_GT(optimal_bufsize(p[0], &sb), 0u);
	close(p[0]);
	close(p[1]);

	EXPECT_STREQ(tern_name("/usr/local/bin/tern"), "tern");
	EXPECT_STREQ(tern_name("tern"), "tern");
}

TEST(Signals, FatalSignals)
{
	EXPECT_EXIT(catchsig(SIGFPE), testing::ExitedWithCode(2),
		"^tern: fatal: floating point exception\n$");
	// EXPECT_DEATH takes any signal or nonzero status, so these two lines check the message alone.
	EXPECT_DEATH(catchsig(SIGSEGV), "^tern: fatal error: internal error\n$");
	EXPECT_DEATH(catchsig(SIGBUS), "^tern: fatal error: internal error\n$");
	// A signal without a case of its own takes the fallback. The pattern accepts any line number,
	// so edits to main.cpp do not break it.
	EXPECT_EXIT(catchsig(SIGUSR1), testing::ExitedWithCode(2),
		"^tern: fatal: internal error line [0-9]+, file: main.cpp\n$");
}

}  // namespace
