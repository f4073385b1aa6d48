// ParseXmlDeclaration: the pseudo-attributes version, encoding and standalone, in that
// fixed order. Each value goes into the document as soon as it has passed its checks, so a
// later failure leaves the earlier values stored.

#include <string>
#include <string_view>

#include "xml/document.h"
#include "xml/element.h"
#include "xml/parse_support.h"

using namespace xml_parse;

namespace {

// The characters allowed in VersionNum. Unlike the EncName set below, it also allows ':'.
constexpr std::string_view kVersionChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.:-";
// The characters allowed after the first character of an EncName. The first character is checked
// separately, by IsAsciiLetter.
constexpr std::string_view kEncodingChars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-";

// Tests only the ASCII ranges, so a byte at or above 0x80 is never taken as a letter.
bool IsAsciiLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

// The messages of one pseudo-attribute, from its "=" to its closing delimiter.
struct ValueMessages {
    // Each field is the message that ReadValue reports for one failure. The fields come in the
    // same order as its checks: input gone, no "=", nothing after "=", not a quote, no closing
    // quote, empty value.
    const char* pszTruncated;
    const char* pszMissingEquals;
    const char* pszMissingValue;
    const char* pszBadDelimiter;
    const char* pszUnmatched;
    const char* pszEmpty;
};

// Reads `= "value"` after a keyword; rest is left after the closing delimiter, skipped.
bool ReadValue(CXmlElement& node, std::string_view& rest, const ValueMessages& messages, std::string_view& value) {
    // For example, a rest of ` = "1.0" encoding="x"` yields the value "1.0" and leaves rest as
    // `encoding="x"`.
    rest = TrimLeft(rest);
    if (rest.empty()) {
        node.ReportError(messages.pszTruncated);
        return false;
    }
    if (rest[0] != '=') {
        node.ReportError(messages.pszMissingEquals);
        return false;
    }
    rest = TrimLeft(rest.substr(1));
    if (rest.empty()) {
        node.ReportError(messages.pszMissingValue);
        return false;
    }
    const char delimiter = rest[0];
    if (!IsQuote(delimiter)) {
        node.ReportError(messages.pszBadDelimiter);
        return false;
    }
    rest.remove_prefix(1);
    // Only the same quote closes the value, so the other quote may appear inside it, as in "a'b".
    const std::size_t close = rest.find(delimiter);
    if (close == std::string_view::npos) {
        node.ReportError(messages.pszUnmatched);
        return false;
    }
    // value views the caller's text, so it stays valid only while that string lives.
    value = rest.substr(0, close);
    if (value.empty()) {
        node.ReportError(messages.pszEmpty);
        return false;
    }
    rest = TrimLeft(rest.substr(close + 1));
    return true;
}

}  // namespace

bool CXmlElement::ParseXmlDeclaration(const std::string& strText) {
    CXmlDocument* document = m_pDocument;
    // With no document, the flags are 0, so the lower-case check always applies and no value is
    // stored.
    const std::uint32_t flags = document != nullptr ? document->GetParseFlags() : 0;
    const std::string_view text(strText);
    if ((flags & XMLF_DECL_ANY_CASE) == 0 && !text.starts_with("xml")) {
        ReportError("The xml declaration must be lower case (Rule 23).");
        return false;
    }
    // This check comes after the case check, so text that is not lower case reports the case error
    // even when the node has a parent.
    if (!IsParentless()) {
        ReportError("There can be only one prolog (Rule 1).");
        return false;
    }
    // Drops the three characters of "xml". Text that short leaves rest empty, which then fails the
    // version length check.
    std::string_view rest = TrimLeft(text.size() > 3 ? text.substr(3) : std::string_view());

    // version
    if (rest.size() < 7) {
        ReportError("Missing VersionInfo data (Rule 23).");
        return false;
    }
    // The comparison is case-sensitive, so any other leading word also gets this message.
    if (!rest.starts_with("version")) {
        ReportError("The VersionInfo must be lower case (Rule 23).");
        return false;
    }
    rest.remove_prefix(7);
    std::string_view value;
    static constexpr ValueMessages kVersion = {
        "Truncated VersionInfo (Rule 24).",
        "Ill-formed VersionInfo missing = character (Rule 24).",
        "Ill-formed VersionInfo, missing VersionNum (Rule 24).",
        "Illegal VersionNum delimiter, must be a single or double quote (Rule 24).",
        "VersionNum missing matching delimiter (Rule 24).",
        "Empty VersionNum not allowed (Rule 26).",
    };
    if (!ReadValue(*this, rest, kVersion, value)) return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (kVersionChars.find(value[i]) == std::string_view::npos) {
            // The index in this message counts from zero. The cast to signed char shows a byte at
            // or above 0x80 as a negative number.
            ReportError(Format("Character %d (decimal %d) of the \"version\" attribute is illegal (Rule 26).",
                               static_cast<int>(i), static_cast<int>(static_cast<signed char>(value[i])))
                            .c_str());
            return false;
        }
    }
    // The version is stored before the encoding and standalone parts are checked, so a later
    // failure leaves it set.
    if (document != nullptr) document->SetVersion(std::string(value).c_str());
    if (rest.empty()) return true;
    // 8 is the length of "encoding". Any non-empty remainder must be at least that long, whichever
    // pseudo-attribute follows.
    if (rest.size() < 8) {
        ReportError("Not enough room left to parse (Rule 23).");
        return false;
    }

    // encoding
    if (rest.starts_with("encoding")) {
        // The encoding part is optional. When rest does not start with "encoding", control falls
        // through to the standalone part.
        rest.remove_prefix(8);
        static constexpr ValueMessages kEncoding = {
            "Truncated EncodingDecl (Rule 80).",
            "Ill-formed EncodingDecl missing = character (Rule 80).",
            "Ill-formed EncodingDecl, missing EncName (Rule 80).",
            "Illegal EncName delimiter, must be a single or double quote (Rule 80).",
            "EncName missing matching delimiter (Rule 80).",
            "Empty EncName not allowed (Rule 81).",
        };
        if (!ReadValue(*this, rest, kEncoding, value)) return false;
        // ReadValue has rejected an empty value, so value[0] exists.
        if (!IsAsciiLetter(value[0])) {
            ReportError("Illegal first character in EncName (Rule 81).");
            return false;
        }
        if (value.size() > 1) {
            const std::string name(value);
            for (std::size_t i = 1; i < name.size(); ++i) {
                if (kEncodingChars.find(name[i]) == std::string_view::npos) {
                    // This position counts from one. For example, "UTF 8" fails at index 3 and is
                    // reported as character 4.
                    ReportError(Format("Character %d is illegal in EncName of \"%s\" (Rule 81).", static_cast<int>(i + 1),
                                       name.c_str())
                                    .c_str());
                    return false;
                }
            }
            if (document != nullptr) document->SetEncoding(name.c_str());
        }
    }

    // standalone
    if (rest.empty()) return true;
    // 10 is the length of "standalone".
    if (rest.size() < 10) {
        ReportError("Not enough room left to parse SDDecl (Rule 32).");
        return false;
    }
    // This also catches a repeated or misplaced encoding, since only one encoding pass is made.
    if (!rest.starts_with("standalone")) {
        ReportError("Extra characters after SDDecl (Rule 23).");
        return false;
    }
    rest.remove_prefix(10);
    static constexpr ValueMessages kStandalone = {
        "Truncated SDDecl (Rule 32).",
        "Ill-formed SDDecl missing = character (Rule 32).",
        "Ill-formed SDDecl, missing data (Rule 32).",
        "Illegal SDDecl delimiter, must be a single or double quote (Rule 32).",
        "SDDecl missing matching delimiter (Rule 32).",
        "Empty SDDecl not allowed (Rule 32).",
    };
    if (!ReadValue(*this, rest, kStandalone, value)) return false;
    // The comparison is exact and case-sensitive, so "Yes" fails.
    if (value != "yes" && value != "no") {
        ReportError("Illegal value for SDDecl, it must me lower case \"yes\" or \"no\" (Rule 32).");
        return false;
    }
    // The standalone value is stored before the trailing-text check, so an error from that check
    // leaves it set.
    if (document != nullptr) document->SetStandalone(value == "yes");
    // ReadValue has already skipped the white space after the closing quote, so only non-blank
    // leftovers fail here.
    if (!rest.empty()) {
        ReportError("Extra characters after SDDecl (Rule 23).");
        return false;
    }
    return true;
}
