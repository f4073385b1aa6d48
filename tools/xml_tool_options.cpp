/*
 * Reads the command line into XmlToolOptions in one pass. ParseXmlToolArguments walks the
 * arguments by index, and each option that takes a value moves that index forward through
 * TakeOptionValue. An argument the general options don't match is offered to ParseXmlWriteOption,
 * and only then rejected as unknown or taken as the FILE. After the pass it requires a FILE unless
 * help was asked for, and leaves the checks between write settings to CheckXmlWriteOptions.
 */
#include <cerrno>
#include <cstdlib>
#include <ostream>

#include "tools/xml_tool.h"

namespace {

// Parse flags are given in decimal, or in hexadecimal with a 0x prefix.
bool ReadFlags(const std::string& text, std::uint32_t& flags) {
    // A leading '-' is refused because strtoul would accept it and negate the value, turning "-1"
    // into the largest unsigned long. Base 0 takes decimal and 0x hexadecimal, and also reads a
    // leading 0 as octal, so "010" gives 8.
    if (text.empty() || text[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    // Each of these is refused: an out-of-range conversion, no digits at all, trailing characters
    // such as "12abc", and values above 32 bits such as "0x100000000" where unsigned long is
    // wider.
    if (errno != 0 || end == text.c_str() || *end != '\0' || value > 0xFFFFFFFFul) return false;
    flags = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

bool TakeOptionValue(const std::vector<std::string>& args, std::size_t& i, std::string& out, std::string& strReason) {
    // The option is the last argument, so there is no value to take. The index is left unchanged.
    if (i + 1 >= args.size()) {
        strReason = args[i] + " needs a value";
        return false;
    }
    // The pre-increment leaves i on the value. The caller's loop increment then steps past it.
    out = args[++i];
    return true;
}

bool ParseXmlToolArguments(const std::vector<std::string>& args, XmlToolOptions& options, std::string& strReason) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The lambda captures i by reference, so TakeOptionValue advances this loop's own index.
        auto value = [&](std::string& out) { return TakeOptionValue(args, i, out, strReason); };
        if (arg == "--help" || arg == "-h") {
            options.bHelp = true;
        } else if (arg == "--flags") {
            std::string text;
            std::uint32_t flags = 0;
            if (!value(text)) return false;
            if (!ReadFlags(text, flags)) {
                strReason = "--flags needs a number, not \"" + text + "\"";
                return false;
            }
            options.parseFlags = flags;
        } else if (arg == "--strict") {
            options.bStrict = true;
        } else if (arg == "--path") {
            std::string path;
            if (!value(path)) return false;
            options.paths.push_back(path);
        } else if (arg == "--tree") {
            options.bTree = true;
        } else if (const XmlOptionResult write = ParseXmlWriteOption(args, i, options.write, strReason);
                   write != XmlOptionResult::NotMine) {
            // ParseXmlWriteOption has already moved i past any value it took. A Bad result already
            // carries its reason in strReason.
            if (write == XmlOptionResult::Bad) return false;
        } else if (arg.size() > 1 && arg[0] == '-') {
            strReason = "unknown option " + arg;
            return false;
        } else if (!options.strFile.empty()) {
            strReason = "only one FILE can be given";
            return false;
        } else {
            options.strFile = arg;
        }
    }
    // --help alone is accepted without a FILE.
    if (options.strFile.empty() && !options.bHelp) {
        strReason = "no FILE given";
        return false;
    }
    // The write settings are checked only after every argument is read, so their order doesn't
    // matter: --big-endian may come before --utf16.
    return CheckXmlWriteOptions(options, strReason);
}

void PrintXmlToolUsage(std::ostream& out) {
    out << "Usage: rizuda-xml [--flags N] [--strict] [--path P]... [--tree] FILE\n"
           "       rizuda-xml [--flags N] [--strict] --write [--utf16] [--big-endian] [--ucs4 ORDER]\n"
           "                  [--utf8] [--no-declaration] [--indent STEP] [--prefix P] FILE\n"
           "Parses FILE (\"-\" for standard input) with rizuda's XML library.\n"
           "\n"
           "  --flags N   parse flags, decimal or 0x hexadecimal (default: the document's)\n"
           "  --strict    the strict preset of parse flags\n"
           "  --path P    print the text of the node at the dotted path P, or (none);\n"
           "              may be repeated\n"
           "  --tree      print the tree, one node a line\n"
           "  --help      print this help\n";
    PrintXmlWriteUsage(out);
    out << "\n"
           "Prints \"ok\" and the number of nodes below the document node, or the error with\n"
           "its positions. Exit status: 0 parsed, 1 not parsed, 2 bad arguments or unreadable FILE.\n";
}
