// rizuda-xml: parses an XML file with the library and reports what it made of it.
// The command line is read into XmlToolOptions; each mode is one function over the parsed
// document, so a new mode is a field, an option in ParseXmlToolArguments and a function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class CXmlDocument;

// Settings of the --write mode (tools/xml_tool_write.cpp).
struct XmlWriteOptions {
    bool bWrite = false;             // --write
    bool bUtf16 = false;             // --utf16
    bool bBigEndian = false;         // --big-endian, with --utf16
    int nUcs4Order = 0;              // --ucs4 ORDER: 1234, 4321, 2143 or 3412; 0 without it
    bool bUtf8 = false;              // --utf8
    bool bNoDeclaration = false;     // --no-declaration
    std::optional<int> indentStep;   // --indent STEP: layout on
    std::string strNamePrefix;       // --prefix P
};

struct XmlToolOptions {
    std::optional<std::uint32_t> parseFlags;  // --flags N; the document's defaults without it
    bool bStrict = false;                     // --strict: SetStrictParseFlags
    std::vector<std::string> paths;           // --path P, in the order given
    bool bTree = false;                       // --tree
    bool bHelp = false;                       // --help
    std::string strFile;                      // FILE, or "-" for standard input
    XmlWriteOptions write;                    // --write and its settings
};

// Exit statuses of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitParseFailed = 1;
inline constexpr int kExitUsage = 2;  // bad arguments, or an input that can't be read

// Fills the options from the arguments (without the program name); on a mistake returns
// false with a one-line reason.
bool ParseXmlToolArguments(const std::vector<std::string>& args, XmlToolOptions& options, std::string& strReason);
// Takes the value that follows the option at args[i] into out and steps i past it;
// false, with the reason, when the option is the last argument.
bool TakeOptionValue(const std::vector<std::string>& args, std::size_t& i, std::string& out, std::string& strReason);
void PrintXmlToolUsage(std::ostream& out);

// The --write options: Taken when args[i] was one (i then stands on its last argument),
// NotMine when it is none of them, Bad with a reason when its value is wrong.
enum class XmlOptionResult { NotMine, Taken, Bad };
XmlOptionResult ParseXmlWriteOption(const std::vector<std::string>& args, std::size_t& i, XmlWriteOptions& write,
                                    std::string& strReason);
// Checks the --write settings against each other and the other modes once all are read.
bool CheckXmlWriteOptions(const XmlToolOptions& options, std::string& strReason);
void PrintXmlWriteUsage(std::ostream& out);
// The write flags the settings choose.
std::uint32_t XmlWriteFlags(const XmlWriteOptions& write);
// Writes the document's bytes to out with the settings; false when out fails.
bool WriteXmlDocument(CXmlDocument& document, const XmlWriteOptions& write, std::ostream& out);

// The modes. Each prints to out and leaves the exit status to the caller.
// The parse result: "ok N", or the error with its positions.
void PrintParseResult(const CXmlDocument& document, bool bParsed, std::ostream& out, std::ostream& err);
// One line per node, indented by depth: kind, name, text, attributes, positions.
void PrintXmlTree(const CXmlDocument& document, std::ostream& out);
// The text found at each path, or "(none)".
void PrintXmlPaths(const CXmlDocument& document, const std::vector<std::string>& paths, std::ostream& out);
