// Fuzz target: the record reader and the field splitters.  The first byte
// chooses the kind of RS (newline, one byte, empty, a NUL byte, a
// pattern), case folding and traditional mode; the second the kind of FS
// (default, one byte, tab, a pattern); the third the read size (1 to 64
// bytes, so that records outgrow the buffer all the time).  RS and FS
// texts, when the kind needs one, follow up to a NUL byte each; the rest
// is the data, read through a pipe, every record split into all its
// fields.  Patterns tern compiles under a memory budget are skipped.
#include "harness.h"

namespace {

std::string take_text(std::string &rest)
{
	size_t nul = rest.find('\0');
	std::string text = rest.substr(0, nul);
	rest = nul == std::string::npos ? std::string() : rest.substr(nul + 1);
	return text;
}

std::string rs_text(uint8_t choice, std::string &rest)
{
	switch (choice & 7) {
	case 0:
		return "\n";
	case 1:
		return rest.empty() ? std::string(";") : take_text(rest).substr(0, 1);
	case 2:
		return "";
	case 3:
		return std::string(1, '\0');
	default:
		return take_text(rest);
	}
}

std::string fs_text(uint8_t choice, std::string &rest)
{
	switch (choice & 3) {
	case 0:
		return " ";
	case 1:
		return rest.empty() ? std::string(",") : take_text(rest).substr(0, 1);
	case 2:
		return "\t";
	default:
		return take_text(rest);
	}
}

void read_all(const std::string &data, unsigned read_size)
{
	int fds[2];
	if (pipe(fds) != 0)
		return;
	/* fuzz inputs are far smaller than a pipe's capacity */
	ssize_t w = write(fds[1], data.data(), data.size());
	close(fds[1]);
	if (w != static_cast<ssize_t>(data.size())) {
		close(fds[0]);
		return;
	}
	IoBuffer *iop = iop_alloc(fds[0], "fuzz");
	iop->read_size = read_size;
	struct Close {
		IoBuffer *iop;
		~Close() { iop_close(iop); }
	} closer{iop};
	char *rec;
	int len;
	int errcode = 0;
	while ((len = get_a_record(&rec, iop, rs_byte_of_RS(), RS_regexp, &errcode)) >= 0) {
		set_record(rec, len, 1);
		get_field(WHOLE_RECORD, nullptr);
	}
}

void run(const uint8_t *data, size_t size)
{
	std::string rest(reinterpret_cast<const char *>(data) + 3, size - 3);
	std::string rs = rs_text(data[0], rest);
	std::string fs = fs_text(data[1], rest);
	if (fuzz::budgeted(rs, false) || fuzz::budgeted(fs, false))
		return;
	do_traditional = (data[0] & 16) != 0;
	resetup();
	fuzz::assign(IGNORECASE_node, (data[0] & 8) ? "1" : "", set_IGNORECASE);
	fuzz::assign(RS_node, rs, set_RS);
	fuzz::assign(FS_node, fs, set_FS);
	read_all(rest, 1 + data[2] % 64);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start_up();
	if (size < 3)
		return 0;
	fuzz::guarded([&] { run(data, size); });
	/* A rejected FS or RS pattern stops its hook after the hook recorded
	 * the text, so that assigning the same text again would do nothing:
	 * other texts first make both hooks start over. */
	fuzz::guarded([] { fuzz::assign(FS_node, "\x01", set_FS); });
	fuzz::guarded([] { fuzz::assign(FS_node, " ", set_FS); });
	fuzz::guarded([] { fuzz::assign(RS_node, "\x01", set_RS); });
	fuzz::guarded([] { fuzz::assign(RS_node, "\n", set_RS); });
	fuzz::guarded([] {
		set_record(const_cast<char *>(""), 0, 1);
		fuzz::assign(IGNORECASE_node, "", set_IGNORECASE);
	});
	do_traditional = 0;
	resetup();
	return 0;
}
