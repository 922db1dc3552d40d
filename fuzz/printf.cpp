// Fuzz target: the printf engine.  The first byte chooses lint and POSIX
// mode and whether the format is also tried as CONVFMT; the format runs
// up to the first NUL byte, and each later NUL-separated piece is one
// argument, a text that may look like a number.  Inputs with a run of
// more than six digits, or an argument of a million or more, are skipped:
// a width or precision that large asks for gigabytes, which is the
// formatter's cost, not a fault.
#include "harness.h"

#include <vector>

namespace {

bool huge_number(const uint8_t *data, size_t size)
{
	size_t run = 0;
	for (size_t i = 0; i < size; i++) {
		run = data[i] >= '0' && data[i] <= '9' ? run + 1 : 0;
		if (run > 6)
			return true;
	}
	return false;
}

void format(const std::string &fmt, const std::vector<std::string> &args, bool as_convfmt)
{
	std::vector<Node *> cells;
	Node *list = nullptr;
	for (size_t i = args.size(); i > 0; i--) {
		Node *cell = getnode();
		cell->kind = NT_EXPRESSION_LIST;
		cell->flags = 0;
		cell->left = fuzz::input_value(args[i - 1]);
		cell->right = list;
		list = cell;
		cells.push_back(cell);
	}
	struct Release {
		std::vector<Node *> &cells;
		~Release()
		{
			for (Node *c : cells) {
				unref(c->left);
				freenode(c);
			}
		}
	} release{cells};
	Node *r = format_tree(fmt.data(), fmt.size(), list);
	unref(r);
	if (as_convfmt) {
		fuzz::assign(CONVFMT_node, fmt, set_CONVFMT);
		Node *n = mk_number(1.0 / 3, FL_HEAP | FL_NUMCUR | FL_NUMBER);
		force_string(n);
		unref(n);
	}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start_up();
	if (size == 0 || huge_number(data, size))
		return 0;
	std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
	std::vector<std::string> pieces;
	size_t from = 0;
	for (;;) {
		size_t nul = rest.find('\0', from);
		pieces.push_back(rest.substr(from, nul - from));
		if (nul == std::string::npos)
			break;
		from = nul + 1;
	}
	std::string fmt = pieces[0];
	pieces.erase(pieces.begin());
	for (const std::string &a : pieces) {
		double d = strtod(a.c_str(), nullptr);
		if (!(d > -1e6 && d < 1e6))
			return 0;
	}
	do_lint = (data[0] & 1) != 0;
	do_posix = (data[0] & 2) != 0;
	fuzz::guarded([&] { format(fmt, pieces, (data[0] & 4) != 0); });
	fuzz::guarded([&] { fuzz::assign(CONVFMT_node, "%.6g", set_CONVFMT); });
	do_lint = do_posix = 0;
	return 0;
}
