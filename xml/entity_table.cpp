/*
 * Stores entities and checks and resolves references. Names are kept as full "&name;" strings in a
 * sorted vector, with each value at the same index of a parallel vector, so FindName, Add and
 * LookUp share one binary-search order. Add validates a name and turns the character references in
 * its value into single bytes before storing it. CheckReference reports which XML production a
 * reference breaks, and LookUp resolves either a named reference from the table or a numeric one
 * computed on the spot.
 */
#include "xml/entity_table.h"

#include <algorithm>

#include "xml/char_classes.h"

namespace {

// Bytes of names are handed to the classes widened as signed values, so bytes 0x80-0xFF
// (codes 0xFFFFFF80 and up) are never letters or name characters in entity names.
std::uint32_t WidenSigned(char ch) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(ch)));
}

bool IsAsciiDigit(char ch) { return ch >= '0' && ch <= '9'; }

bool IsAsciiHexDigit(char ch) {
    return IsAsciiDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// Called only on characters already checked as decimal or hex digits; any other character would
// give a meaningless value.
int HexValue(char ch) {
    if (IsAsciiDigit(ch)) return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return ch - 'A' + 10;
}

// Second character a Letter, '_' or ':', the rest up to the ';' NameChars. The caller has
// checked the length and the '&' ... ';' frame.
bool HasValidNameCharacters(std::string_view ref) {
    // ref[1] is the first character after '&', and the loop stops before the closing ';': in
    // "&a-b;", 'a' is checked as a start character and '-' and 'b' as NameChars.
    const char first = ref[1];
    if (!(IsLetter(WidenSigned(first)) || first == '_' || first == ':')) return false;
    for (std::size_t i = 2; i + 1 < ref.size(); ++i)
        if (!IsNameChar(WidenSigned(ref[i]))) return false;
    return true;
}

bool HasReferenceFrame(std::string_view ref) {
    return ref.size() >= 3 && ref.front() == '&' && ref.back() == ';';
}

// Digits to an unsigned 32-bit number, saturating at 0xFFFFFFFF; no digits give 0.
std::uint32_t ToUnsigned32(std::string_view digits, int base) {
    std::uint64_t value = 0;
    for (char ch : digits) {
        // Before the check returns, the 64-bit value can exceed 32 bits by at most one digit step,
        // so it never overflows.
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(HexValue(ch));
        if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}

// Digits to a signed 32-bit number, saturating at 0x7FFFFFFF; no digits give 0.
std::int32_t ToSigned32(std::string_view digits, int base) {
    std::int64_t value = 0;
    for (char ch : digits) {
        value = value * base + HexValue(ch);
        // The same bound as the unsigned version: one digit step past 0x7FFFFFFF still fits in 64
        // bits.
        if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
    }
    return static_cast<std::int32_t>(value);
}

// Replaces the character references "&#n;" and "&#xh;" of a value by the low byte of their
// number. False for a reference without ';' or whose number is no Char.
bool ReplaceCharacterReferences(std::string_view value, std::string& result) {
    result.clear();
    std::string_view rest = value;
    for (;;) {
        const std::size_t start = rest.find("&#");
        if (start == std::string_view::npos) {
            result.append(rest);
            return true;
        }
        result.append(rest.substr(0, start));
        rest.remove_prefix(start + 2);
        int base = 10;
        // Only a lower-case 'x' marks hex; "&#X41;" finds no decimal digits, meets 'X' where ';'
        // should be, and fails.
        if (!rest.empty() && rest.front() == 'x') {
            base = 16;
            rest.remove_prefix(1);
        }
        std::size_t count = 0;
        while (count < rest.size() && (base == 16 ? IsAsciiHexDigit(rest[count]) : IsAsciiDigit(rest[count])))
            ++count;
        const std::string_view digits = rest.substr(0, count);
        rest.remove_prefix(count);
        if (rest.empty() || rest.front() != ';') return false;
        rest.remove_prefix(1);
        // "&#;" and "&#x;" reach this point with no digits, which gives the number 0.
        const std::uint32_t number = ToUnsigned32(digits, base);
        if (!IsChar(number)) return false;
        // Only the low eight bits are kept, so "&#x141;" yields the byte 0x41, provided IsChar
        // accepts 0x141.
        result.push_back(static_cast<char>(number & 0xFF));
    }
}

}  // namespace

int CXmlEntityTable::FindName(std::string_view strName) const {
    // The byte-wise comparison of std::string with string_view matches the order that Add keeps
    // m_names in.
    const auto it = std::lower_bound(m_names.begin(), m_names.end(), strName,
                                     [](const std::string& a, std::string_view b) { return a < b; });
    if (it == m_names.end() || *it != strName) return -1;
    return static_cast<int>(it - m_names.begin());
}

bool CXmlEntityTable::Add(std::string_view strName, std::string_view strValue) {
    if (!HasReferenceFrame(strName) || !HasValidNameCharacters(strName)) return false;
    // A '%' anywhere in the value rejects the entity before any other processing.
    if (strValue.find('%') != std::string_view::npos) return false;
    std::string value;
    // Values without "&#" are stored as given; named references inside a value stay there as
    // literal text.
    if (strValue.find("&#") != std::string_view::npos) {
        if (!ReplaceCharacterReferences(strValue, value)) return false;
    } else {
        value.assign(strValue);
    }
    const auto it = std::lower_bound(m_names.begin(), m_names.end(), strName,
                                     [](const std::string& a, std::string_view b) { return a < b; });
    const auto index = it - m_names.begin();
    // An existing name keeps its slot and only its value changes, so the count stays the same.
    if (it != m_names.end() && *it == strName) {
        m_values[static_cast<std::size_t>(index)] = std::move(value);
        return true;
    }
    // Insert the value first: if the name's insertion then fails, both arrays still match.
    m_values.insert(m_values.begin() + index, std::move(value));
    try {
        m_names.insert(m_names.begin() + index, std::string(strName));
    } catch (...) {
        m_values.erase(m_values.begin() + index);
        return false;
    }
    return true;
}

void CXmlEntityTable::CopyFrom(const CXmlEntityTable& other) {
    // Copying a table onto itself returns at once.
    if (&other == this) return;
    m_names = other.m_names;
    m_values = other.m_values;
}

void CXmlEntityTable::RemoveAll() {
    m_names.clear();
    m_values.clear();
}

bool CXmlEntityTable::GetFirstPosition(int& nPosition) const {
    nPosition = 0;
    // Positions are plain indices into the sorted arrays, starting at 0, so GetNext walks the
    // entities in byte-wise name order.
    return !m_names.empty();
}

bool CXmlEntityTable::GetNext(int& nPosition, std::string& strName, std::string& strValue) const {
    // Returns false once the position passes the last entity, which ends the walk; negative
    // positions are refused as well.
    if (nPosition < 0 || static_cast<std::size_t>(nPosition) >= m_names.size()) return false;
    strName = m_names[static_cast<std::size_t>(nPosition)];
    strValue = m_values[static_cast<std::size_t>(nPosition)];
    ++nPosition;
    return true;
}

bool CXmlEntityTable::CheckReference(std::string_view strReference, std::uint32_t& nRule) const {
    nRule = 0;
    if (!HasReferenceFrame(strReference)) {
        nRule = 68;
        return false;
    }
    if (strReference[1] == '#') {
        // "&#;" has no digits, and an upper-case 'X' is not accepted as the hex marker; both break
        // CharRef.
        if (strReference.size() == 3 || strReference[2] == 'X') {
            nRule = 66;
            return false;
        }
        const bool hex = strReference[2] == 'x';
        // The digits sit between "&#" or "&#x" and the ';': "&#x4F;" has length 6 and gives "4F".
        const std::string_view digits = strReference.substr(hex ? 3 : 2, strReference.size() - (hex ? 4 : 3));
        if (digits.empty()) {
            nRule = 66;
            return false;
        }
        for (char ch : digits) {
            if (!(hex ? IsAsciiHexDigit(ch) : IsAsciiDigit(ch))) {
                nRule = 66;
                return false;
            }
        }
        return true;
    }
    // Any reference whose second character is not '#' is treated as a named one.
    if (!HasValidNameCharacters(strReference)) {
        nRule = 5;
        return false;
    }
    // A well-formed name that is not in the table fails with nRule still 0.
    return FindName(strReference) >= 0;
}

bool CXmlEntityTable::LookUp(std::string_view strReference, std::string& strValue) const {
    if (strReference.size() < 3) {
        strValue.clear();
        return false;
    }
    // A wrong frame returns false before strValue is written, so strValue keeps its previous
    // contents.
    if (strReference.front() != '&' || strReference.back() != ';') return false;
    if (strReference[1] == '#') {
        if (strReference.size() == 3 || strReference[2] == 'X') {
            strValue.clear();
            return false;
        }
        const bool hex = strReference[2] == 'x';
        std::string_view digits = strReference.substr(hex ? 3 : 2, strReference.size() - (hex ? 4 : 3));
        bool valid = !digits.empty();
        for (char ch : digits)
            valid = valid && (hex ? IsAsciiHexDigit(ch) : IsAsciiDigit(ch));
        if (!valid) {
            strValue.clear();
            return false;
        }
        // At most eleven digits after the leading zeros count; the rest are ignored.
        while (!digits.empty() && digits.front() == '0')
            digits.remove_prefix(1);
        // Stripping the zeros first keeps "&#0000000065;" at 65. Eleven decimal digits such as
        // 99999999999 still exceed 0x7FFFFFFF, and then ToSigned32 saturates, so the byte becomes
        // 0xFF.
        digits = digits.substr(0, 11);
        const std::int32_t number = ToSigned32(digits, hex ? 16 : 10);
        // "&#65;" and "&#x41;" both give a one-byte string holding 65.
        strValue.assign(1, static_cast<char>(number & 0xFF));
        return true;
    }
    const int index = FindName(strReference);
    if (index < 0) {
        strValue.clear();
        return false;
    }
    // A named reference returns the stored value, whose character references Add has already
    // replaced.
    strValue = m_values[static_cast<std::size_t>(index)];
    return true;
}

CXmlEntityTable& CXmlEntityTable::operator=(const CXmlEntityTable& other) {
    // Assignment goes through CopyFrom, so assigning a table to itself changes nothing.
    CopyFrom(other);
    return *this;
}
