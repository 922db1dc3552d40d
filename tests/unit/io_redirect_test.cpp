// Redirections: the name index against the list, descriptors and children
// accounted for after thousands of targets, close_one under a small
// descriptor limit, and the input buffers of the special names.
#include "support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Counts the entries of /proc/self/fd, among them ".", ".." and the descriptor opendir itself
// uses, so the result is three above the true number. Only the difference between two calls is
// exact. Returns -1 when the directory cannot be opened.
int open_descriptors()
{
	int n = 0;
	DIR *d = opendir("/proc/self/fd");
	if (d == nullptr)
		return -1;
	while (readdir(d) != nullptr)
		n++;
	closedir(d);
	return n;
}

// Gives the bytes of a file, or "<missing>" when it cannot be opened, so that a comparison fails
// with readable text.
std::string file_text(const std::string &path)
{
	std::string text;
	FILE *f = fopen(path.c_str(), "rb");
	if (f == nullptr)
		return "<missing>";
	// An int, so that EOF stays distinct from a byte of value 255.
	int c;
	while ((c = getc(f)) != EOF)
		text += static_cast<char>(c);
	fclose(f);
	return text;
}

// Each test works inside its own temporary directory, so plain names such as "f1" are files there.
struct Redirections : ::testing::Test {
	char dir[32] = "/tmp/tern_rdr_XXXXXX";
	char old_dir[4096] = "";
	// The name values made by target(), released in TearDown once the redirections are closed.
	std::vector<Node *> made;
	Node rt_var{};

	void SetUp() override
	{
		do_lint = do_traditional = 0;
		support::ensure_null_string();
		rt_var.kind = NT_VAR;
		rt_var.value = Nnull_string;
		RT_node = &rt_var;
		ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
		ASSERT_NE(mkdtemp(dir), nullptr);
		ASSERT_EQ(chdir(dir), 0);
	}

	void TearDown() override
	{
		// The loop ends because close_redir takes its entry out of the list. It must run before
		// the names are released and the directory is removed.
		while (red_head != nullptr)
			close_redir(red_head, 0);
		for (Node *n : made)
			unref(n);
		unref(rt_var.value);
		RT_node = nullptr;
		// Leaves the directory before rm deletes it, so that the next test starts from a working
		// directory that exists.
		EXPECT_EQ(chdir(old_dir), 0);
		std::string cmd = std::string("rm -rf ") + dir;
		EXPECT_EQ(system(cmd.c_str()), 0);
	}

	// A redirection node of the given kind whose name is the constant text.
	Node *target(int kind, const std::string &name)
	{
		Node *t = getnode();
		t->kind = kind;
		t->flags = FL_HEAP;
		t->var_name = nullptr;
		t->left = support::str(name);
		t->right = nullptr;
		t->src_file = nullptr;
		t->src_line = 0;
		made.push_back(t->left);
		return t;
	}

	// Opens or reuses the target and puts text into its stream. The text may stay in the stdio
	// buffer until a flush or close.
	void write(int kind, const std::string &name, const std::string &text)
	{
		Redirection *rp = redirect(target(kind, name), nullptr);
		ASSERT_NE(rp, nullptr);
		ASSERT_NE(rp->stream, nullptr);
		fputs(text.c_str(), rp->stream);
	}

	// Every Redirection of the list is found by its name, and the list has
	// no others.
	void expect_index_matches_list(size_t count)
	{
		size_t n = 0;
		for (Redirection *rp = red_head; rp != nullptr; rp = rp->next, n++) {
			Redirection *found = getredirect(rp->name, rp->name_len);
			ASSERT_NE(found, nullptr) << rp->name;
			// Names are compared, not pointers, because two entries may share one name and the
			// lookup gives just one of them.
			EXPECT_EQ(std::string(found->name, found->name_len), std::string(rp->name, rp->name_len));
		}
		EXPECT_EQ(n, count);
	}
};

TEST_F(Redirections, TheIndexFindsWhatTheListHolds)
{
	for (int i = 0; i < 500; i++)
		write(NT_REDIRECT_OUTPUT, "f" + std::to_string(i), "x");
	expect_index_matches_list(500);
	// close every other one, from the middle of the list and its ends
	for (int i = 0; i < 500; i += 2) {
		std::string name = "f" + std::to_string(i);
		Redirection *rp = getredirect(name.data(), name.size());
		ASSERT_NE(rp, nullptr);
		EXPECT_EQ(close_redir(rp, 0), 0);
		EXPECT_EQ(getredirect(name.data(), name.size()), nullptr);
	}
	expect_index_matches_list(250);
	// "f1" is also the start of names such as "f11", so the length shows that the whole name was
	// compared.
	EXPECT_EQ(getredirect("f1", 2)->name_len, 2u);
	EXPECT_EQ(getredirect("f", 1), nullptr);
	EXPECT_EQ(getredirect("", 0), nullptr);
}

// The three bytes a, NUL, b must not be cut at the NUL, or looking up "a" would find them.
TEST_F(Redirections, ANameWithANulByteIsItsOwnTarget)
{
	write(NT_REDIRECT_OUTPUT, std::string("a\0b", 3), "1");
	Redirection *rp = getredirect("a\0b", 3);
	ASSERT_NE(rp, nullptr);
	EXPECT_EQ(getredirect("a", 1), nullptr);
}

TEST_F(Redirections, TheNewestOfOneNameIsFoundFirst)
{
	write(NT_REDIRECT_OUTPUT, "f", "w\n");
	// Moves the two bytes into the file before it is opened for reading.
	fflush(getredirect("f", 1)->stream);
	Redirection *in = redirect(target(NT_REDIRECT_INPUT, "f"), nullptr);
	ASSERT_NE(in, nullptr);
	EXPECT_EQ(getredirect("f", 1), in);
	// New entries go to the front of the list, so in->next is the older output entry. An append
	// request has to pass over the input entry of the same name to reach it.
	EXPECT_EQ(redirect(target(NT_REDIRECT_APPEND, "f"), nullptr), in->next);  // >> shares >
	close_redir(in, 0);
	ASSERT_NE(getredirect("f", 1), nullptr);
	EXPECT_NE(getredirect("f", 1)->stream, nullptr);
}

TEST_F(Redirections, ThousandsOfTargetsLeaveNoDescriptorOrChildBehind)
{
	int before = open_descriptors();
	ASSERT_GT(before, 0);
	// Names come round again at i = 700. f0 was closed at i = 0 and is opened anew, while f1 is
	// still open at i = 701 and is used again.
	for (int i = 0; i < 2000; i++) {
		write(NT_REDIRECT_OUTPUT, "f" + std::to_string(i % 700), "x\n");
		if (i % 3 == 0)
			close_redir(red_head, 0);
	}
	for (int i = 0; i < 100; i++) {
		Redirection *rp = redirect(target(NT_REDIRECT_PIPEIN, "echo " + std::to_string(i)), nullptr);
		ASSERT_NE(rp, nullptr);
		char *rec;
		ASSERT_GE(get_a_record(&rec, rp->input, '\n', nullptr, nullptr), 0);
		EXPECT_EQ(std::string(rec), std::to_string(i));
		write(NT_REDIRECT_PIPE, "cat > /dev/null", "y\n");
		// Odd rounds leave both children running: the next even round closes the shared cat, and
		// the loop at the end closes the remaining echo readers.
		if (i % 2 == 0) {
			EXPECT_EQ(close_redir(rp, 0), 0);
			EXPECT_EQ(close_redir(getredirect("cat > /dev/null", 15), 0), 0);
		}
	}
	while (red_head != nullptr)
		close_redir(red_head, 0);
	EXPECT_EQ(open_descriptors(), before);
	errno = 0;
	// With WNOHANG, 0 would mean a child still running and a positive result one that nobody had
	// waited for. Only -1 with ECHILD means no children are left.
	EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
	EXPECT_EQ(errno, ECHILD);
}

TEST_F(Redirections, CloseOneKeepsEveryLineUnderASmallLimit)
{
	rlimit saved;
	ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
	rlimit low = saved;
	// The count is three too high, so this leaves about eleven free descriptors for forty files.
	low.rlim_cur = static_cast<rlim_t>(open_descriptors() + 8);
	ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
	// Round 0 creates the files, round 1 appends and round 2 asks for plain output again. A stream
	// reopened after losing its descriptor must not truncate, or earlier digits would be missing.
	for (int round = 0; round < 3; round++)
		for (int i = 0; i < 40; i++)
			write(round == 1 ? NT_REDIRECT_APPEND : NT_REDIRECT_OUTPUT, "f" + std::to_string(i),
				std::to_string(round) + "\n");
	// Shows that the limit was really reached. The flags have to be counted while the entries
	// still exist.
	int reopened = 0;
	for (Redirection *rp = red_head; rp != nullptr; rp = rp->next)
		reopened += (rp->flags & RDR_REOPEN) != 0;
	while (red_head != nullptr)
		close_redir(red_head, 0);
	ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
	EXPECT_GT(reopened, 0);
	for (int i = 0; i < 40; i++)
		EXPECT_EQ(file_text("f" + std::to_string(i)), "0\n1\n2\n") << i;
}

TEST_F(Redirections, EachOpenOfADescriptorNameHasItsOwnBuffer)
{
	FILE *f = fopen("data", "w");
	fputs("a\nb\n", f);
	fclose(f);
	int fd = open("data", O_RDONLY);
	ASSERT_GE(fd, 3);
	std::string name = "/dev/fd/" + std::to_string(fd);
	IoBuffer *one = iop_open(name.c_str(), "r");
	IoBuffer *two = iop_open(name.c_str(), "r");
	ASSERT_NE(one, nullptr);
	ASSERT_NE(two, nullptr);
	EXPECT_NE(one, two);
	EXPECT_NE(one->fd, fd);  // a duplicate: closing it leaves fd open
	char *rec;
	ASSERT_EQ(get_a_record(&rec, one, '\n', nullptr, nullptr), 1);
	EXPECT_STREQ(rec, "a");
	EXPECT_EQ(iop_close(one), 0);
	EXPECT_EQ(iop_close(two), 0);
	// F_GETFD fails on a closed descriptor, so this shows that fd outlived both closes.
	EXPECT_GE(fcntl(fd, F_GETFD), 0);
	close(fd);
}

TEST_F(Redirections, ATextNameGivesTheSameTextAtEveryOpen)
{
	std::string pid = std::to_string(getpid());
	// Each round reads to the end before closing, so a position kept from the round before would
	// give -1 at the first read.
	for (int round = 0; round < 3; round++) {
		IoBuffer *iop = iop_open("/dev/pid", "r");
		ASSERT_NE(iop, nullptr);
		char *rec;
		ASSERT_EQ(get_a_record(&rec, iop, '\n', nullptr, nullptr), static_cast<int>(pid.size()));
		EXPECT_EQ(std::string(rec), pid);
		EXPECT_EQ(get_a_record(&rec, iop, '\n', nullptr, nullptr), -1);
		EXPECT_EQ(iop_close(iop), 0);
	}
}

}  // namespace
