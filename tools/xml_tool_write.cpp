// The --write mode of rizuda-xml: the parsed document written back out through the
// library's writer, with the output encoding, layout and name prefix chosen on the command
// line.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ostream>

#include "tools/xml_tool.h"
#include "xml/document.h"

namespace {

// Only a digit may come first. strtol would otherwise skip leading spaces and accept a sign, so "
// 4", "+4" and "-1" are refused. "0" is accepted as a step of zero.
bool ReadIndentStep(const std::string& text, int& step) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // ERANGE catches values beyond long. The INT_MAX test catches values that fit in long but not
    // in int.
    if (errno != 0 || *end != '\0' || value > INT_MAX) return false;
    step = static_cast<int>(value);
    return true;
}

// This covers every setting except --write itself. CheckXmlWriteOptions uses it to reject settings
// given without --write.
bool AnyWriteSetting(const XmlWriteOptions& write) {
    return write.bUtf16 || write.bBigEndian || write.nUcs4Order != 0 || write.bUtf8 || write.bNoDeclaration ||
           write.indentStep.has_value() || !write.strNamePrefix.empty();
}

}  // namespace

XmlOptionResult ParseXmlWriteOption(const std::vector<std::string>& args, std::size_t& i, XmlWriteOptions& write,
                                    std::string& strReason) {
    const std::string& arg = args[i];
    // The value lambda moves the caller's index onto the option's value. The caller's loop
    // increment then steps past it.
    auto value = [&](std::string& out) { return TakeOptionValue(args, i, out, strReason); };
    if (arg == "--write") {
        write.bWrite = true;
    } else if (arg == "--utf16") {
        write.bUtf16 = true;
    } else if (arg == "--big-endian") {
        write.bBigEndian = true;
    } else if (arg == "--utf8") {
        write.bUtf8 = true;
    } else if (arg == "--no-declaration") {
        write.bNoDeclaration = true;
    } else if (arg == "--ucs4") {
        std::string order;
        if (!value(order)) return XmlOptionResult::Bad;
        // Only these four exact strings pass, so atoi below always receives a valid order. "01234"
        // is refused.
        if (order != "1234" && order != "4321" && order != "2143" && order != "3412") {
            strReason = "--ucs4 needs one of the byte orders 1234, 4321, 2143, 3412, not \"" + order + "\"";
            return XmlOptionResult::Bad;
        }
        write.nUcs4Order = std::atoi(order.c_str());
    } else if (arg == "--indent") {
        std::string text;
        int step = 0;
        if (!value(text)) return XmlOptionResult::Bad;
        if (!ReadIndentStep(text, step)) {
            strReason = "--indent needs a number of spaces, not \"" + text + "\"";
            return XmlOptionResult::Bad;
        }
        write.indentStep = step;
    } else if (arg == "--prefix") {
        // An empty value is accepted and counts as if --prefix were never given.
        if (!value(write.strNamePrefix)) return XmlOptionResult::Bad;
    } else {
        return XmlOptionResult::NotMine;
    }
    return XmlOptionResult::Taken;
}

bool CheckXmlWriteOptions(const XmlToolOptions& options, std::string& strReason) {
    const XmlWriteOptions& write = options.write;
    if (!write.bWrite) {
        if (!AnyWriteSetting(write)) return true;
        strReason = "the output settings (--utf16, --ucs4, --indent, ...) need --write";
        return false;
    }
    if (options.bTree || !options.paths.empty()) {
        strReason = "--write can't be combined with --tree or --path";
        return false;
    }
    // Each chosen encoding adds one, and more than one is an error. This means XmlWriteFlags never
    // has to pick between encodings.
    if (int(write.bUtf16) + int(write.nUcs4Order != 0) + int(write.bUtf8) > 1) {
        strReason = "choose one output encoding: --utf16, --ucs4 or --utf8";
        return false;
    }
    // --big-endian is refused alone, and also alongside --ucs4 or --utf8.
    if (write.bBigEndian && !write.bUtf16) {
        strReason = "--big-endian goes with --utf16 (--ucs4 names its own byte order)";
        return false;
    }
    return true;
}

std::uint32_t XmlWriteFlags(const XmlWriteOptions& write) {
    // Every encoding replaces the whole value, and at most one encoding can be chosen.
    // writeNoDeclaration is ORed in last, so it combines with any encoding. For example, --ucs4
    // 2143 --no-declaration gives writeUcs4Order2143 | writeNoDeclaration.
    std::uint32_t flags = writeSingleByte;
    if (write.bUtf16) flags = writeUtf16 | (write.bBigEndian ? std::uint32_t{writeBigEndian} : 0u);
    switch (write.nUcs4Order) {
    // ORDER lists byte positions with 1 as the most significant byte. So 1234 is big-endian and
    // adds writeBigEndian, while 4321 is the plain writeUcs4 form.
    case 4321: flags = writeUcs4; break;
    case 1234: flags = writeUcs4 | writeBigEndian; break;
    case 2143: flags = writeUcs4Order2143; break;
    case 3412: flags = writeUcs4Order3412; break;
    default: break;
    }
    if (write.bUtf8) flags = writeUtf8;
    if (write.bNoDeclaration) flags |= writeNoDeclaration;
    return flags;
}

bool WriteXmlDocument(CXmlDocument& document, const XmlWriteOptions& write, std::ostream& out) {
    // The settings go onto the document before Write. The layout changes only when --indent is
    // given. The prefix is always set, and is empty when --prefix is absent.
    document.SetOutputEncoding(XmlWriteFlags(write));
    if (write.indentStep) document.SetWriteLayout(1, 0, *write.indentStep);
    document.SetNamePrefix(write.strNamePrefix.c_str());
    CByteArray bytes;
    document.Write(bytes);
    // The bytes are written raw and then flushed, so a failed write or flush shows in the stream
    // state checked below.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return static_cast<bool>(out);
}

void PrintXmlWriteUsage(std::ostream& out) {
    out << "  --write     write the parsed document to standard output instead, as\n"
           "              8-bit bytes unless one of these asks otherwise:\n"
           "    --utf16           UTF-16 with a byte order mark, little-endian\n"
           "    --big-endian      with --utf16: big-endian\n"
           "    --ucs4 ORDER      four bytes a character, byte order 1234, 4321, 2143 or 3412\n"
           "    --utf8            each stored byte as the UTF-8 form of its value\n"
           "    --no-declaration  only the top-level items: no declaration, no mark\n"
           "    --indent STEP     line breaks, and STEP more spaces for each level\n"
           "    --prefix P        P: before every element name\n";
}
