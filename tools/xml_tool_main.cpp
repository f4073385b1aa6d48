// rizuda-xml: the command-line front end of rizuda's XML library.

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tools/xml_tool.h"
#include "xml/document.h"

namespace {

// The whole input, from a file or from standard input for "-".
bool ReadInput(const std::string& strFile, CByteArray& bytes, std::string& strReason) {
    // For "-", standard input is copied in full through stream-buffer iterators.
    if (strFile == "-") {
        std::cin >> std::noskipws;
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        // Reaching the end of input sets eofbit, so only badbit counts as a read error here.
        if (std::cin.bad()) {
            strReason = "can't read standard input";
            return false;
        }
        return true;
    }
    // The file is opened in binary mode, so the parser sees exactly the stored bytes without
    // newline translation.
    std::ifstream in(strFile, std::ios::binary);
    if (!in) {
        strReason = "can't open " + strFile + ": " + std::strerror(errno);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        strReason = "can't read " + strFile;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is dropped, since ParseXmlToolArguments expects the arguments alone.
    const std::vector<std::string> args(argv + 1, argv + argc);
    XmlToolOptions options;
    std::string reason;
    if (!ParseXmlToolArguments(args, options, reason)) {
        std::cerr << "rizuda-xml: " << reason << "\n(rizuda-xml --help shows the usage)\n";
        return kExitUsage;
    }
    // Help is checked before any input is read, so it works even with no FILE given.
    if (options.bHelp) {
        PrintXmlToolUsage(std::cout);
        return kExitOk;
    }

    CByteArray bytes;
    if (!ReadInput(options.strFile, bytes, reason)) {
        std::cerr << "rizuda-xml: " << reason << '\n';
        return kExitUsage;
    }
    CXmlDataSource source;
    // A zero from Attach is reported as an input that is too large, with the usage status 2.
    if (source.Attach(&bytes) == 0) {
        std::cerr << "rizuda-xml: " << options.strFile << " is too large\n";
        return kExitUsage;
    }

    auto document = std::make_unique<CXmlDocument>();
    // --strict is applied after --flags, so when both are given the strict preset is set last.
    if (options.parseFlags) document->SetParseFlags(*options.parseFlags);
    if (options.bStrict) document->SetStrictParseFlags();
    const bool parsed = document->Parse(&source);

    if (options.write.bWrite) {
        // Standard output carries only the written bytes; a failed parse writes nothing.
        if (!parsed) {
            PrintParseResult(*document, parsed, std::cerr, std::cerr);
            return kExitParseFailed;
        }
        if (!WriteXmlDocument(*document, options.write, std::cout)) {
            std::cerr << "rizuda-xml: can't write standard output\n";
            return kExitUsage;
        }
        return kExitOk;
    }

    // In report mode the result, the tree and the paths all go to standard output, and the paths
    // are printed even when the parse failed. The exit status is 1 in that case.
    PrintParseResult(*document, parsed, std::cout, std::cerr);
    if (options.bTree) PrintXmlTree(*document, std::cout);
    PrintXmlPaths(*document, options.paths, std::cout);
    return parsed ? kExitOk : kExitParseFailed;
}
