/*
 * Decodes the attached byte array for the parser and moves caller-owned cursors over it. Attach
 * and Reset set up the array and the mode fields, and DetectWhiteSpaceEncoding picks 8-, 16- or
 * 32-bit reading from the first four bytes. Every read then goes through GetCharWidth and, for
 * 32-bit input, Combine32. Find, ReadUntil and CollectText each have two paths. The 8-bit path
 * scans whole runs with memchr or string_view::find and then moves the cursor once with
 * AdvanceOverBytes, which gives the same offset, line and column as stepping byte by byte. The
 * wide path steps one character at a time through PeekChar, ReadChar and SkipChar.
 */
#include "xml/data_source.h"

#include <cstring>

namespace {

// Room kept below 2^32 so that offset + width + look-ahead arithmetic on 32-bit offsets
// cannot wrap around.
constexpr std::uint64_t kMaxLength = 0xFFFFFFFFull - 16;

// The four XML white-space characters, tested on a raw byte; the wide paths cast a decoded code to
// a byte only after ruling out codes above 0xFF.
bool IsBlank(unsigned char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// Moves the cursor over the bytes [begin, end) of 8-bit input exactly as Advance on each
// byte would: one column per byte, a new line after every line feed.
void AdvanceOverBytes(CXmlParseCursor& cursor, const unsigned char* begin, const unsigned char* end) {
    const std::size_t count = static_cast<std::size_t>(end - begin);
    if (count == 0) return;
    // Ends on the byte after the last line feed; it stays null only while lines stays 0, where it
    // is not used.
    const unsigned char* lineStart = nullptr;
    std::uint32_t lines = 0;
    for (const unsigned char* p = begin;;) {
        const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (hit == nullptr) break;
        ++lines;
        p = static_cast<const unsigned char*>(hit) + 1;
        lineStart = p;
    }
    cursor.m_nOffset += static_cast<std::uint32_t>(count);
    if (lines == 0) {
        // The sum is done on unsigned values, where wrapping is defined, and then converted back.
        cursor.m_nColumn = static_cast<std::int32_t>(static_cast<std::uint32_t>(cursor.m_nColumn) +
                                                     static_cast<std::uint32_t>(count));
    } else {
        cursor.m_nLine = static_cast<std::int32_t>(static_cast<std::uint32_t>(cursor.m_nLine) + lines);
        // Example: "ab\ncd" gives one line with lineStart at 'c', so the column is 1 + 2 = 3, as
        // Advance would give: 1 after the line feed, then 2 and 3.
        cursor.m_nColumn = static_cast<std::int32_t>(1 + (end - lineStart));
    }
}

// Text collected by the reads stops at its first zero byte, as a zero-terminated buffer would.
void AssignUpToZero(std::string& text, const unsigned char* begin, std::size_t count) {
    const void* zero = std::memchr(begin, 0, count);
    if (zero != nullptr) count = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - begin);
    text.assign(reinterpret_cast<const char*>(begin), count);
}

}  // namespace

int CXmlDataSource::Attach(const CByteArray* pArray) {
    Reset();
    // Reset runs first, so a failed attach leaves the source detached and in the default 8-bit
    // mode.
    m_bOwnsArray = 0;
    if (pArray == nullptr || pArray->size() > kMaxLength) return 0;
    m_pArray = pArray;
    m_pData = pArray->data();
    m_nLength = static_cast<std::uint32_t>(pArray->size());
    return 1;
}

int CXmlDataSource::Attach(std::unique_ptr<CByteArray> pArray) {
    Reset();
    m_bOwnsArray = 1;
    // On failure the array handed over is freed when pArray goes out of scope.
    if (pArray == nullptr || pArray->size() > kMaxLength) return 0;
    m_pOwnedArray = std::move(pArray);
    m_pArray = m_pOwnedArray.get();
    m_pData = m_pArray->data();
    m_nLength = static_cast<std::uint32_t>(m_pArray->size());
    return 1;
}

void CXmlDataSource::Reset() {
    m_pOwnedArray.reset();
    m_bOwnsArray = 0;
    m_pArray = nullptr;
    m_pData = nullptr;
    m_nLength = 0;
    m_bSingleByte = 1;
    m_bBigEndian = 0;
    m_bFourByte = 0;
    // Every attach passes through here, so the mode must be chosen again after it, by
    // DetectWhiteSpaceEncoding or by setting the fields directly.
    m_nByteOrder = 4321;
    m_chSubstitute = 0x71;
}

bool CXmlDataSource::Combine32(const unsigned char* p, std::uint32_t& code) const {
    const std::uint32_t b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
    // The order names which input byte is most significant: 1234 is big-endian, 4321
    // little-endian, and 2143 and 3412 swap within or between the 16-bit halves. Example: bytes 00
    // 00 00 3C give 0x3C under 1234 and 0x3C000000 under 4321.
    switch (m_nByteOrder) {
    case 1234: code = b0 << 24 | b1 << 16 | b2 << 8 | b3; return true;
    case 2143: code = b1 << 24 | b0 << 16 | b3 << 8 | b2; return true;
    case 3412: code = b2 << 24 | b3 << 16 | b0 << 8 | b1; return true;
    case 4321: code = b3 << 24 | b2 << 16 | b1 << 8 | b0; return true;
    default: code = 0; return false;
    }
}

bool CXmlDataSource::DetectWhiteSpaceEncoding() {
    // GetByte gives 0 past the data, so input shorter than four bytes is tested as if padded with
    // zeros; a one-byte input holding a blank therefore selects 32-bit order 4321.
    const unsigned char b0 = GetByte(0), b1 = GetByte(1), b2 = GetByte(2), b3 = GetByte(3);
    auto set32 = [this](std::uint32_t order) {
        m_bFourByte = 1;
        m_bSingleByte = 0;
        m_nByteOrder = order;
        return true;
    };
    auto set16 = [this](std::uint32_t bigEndian) {
        m_bSingleByte = 0;
        m_bFourByte = 0;
        m_bBigEndian = bigEndian;
        return true;
    };
    // 8-bit wins whenever a blank is followed by a non-zero byte; the byte-order fields are left
    // as they were.
    if (IsBlank(b0) && b1 != 0) {
        m_bSingleByte = 1;
        m_bFourByte = 0;
        return true;
    }
    // The position of the one blank among three zero bytes gives the 32-bit order, e.g. 00 00 00
    // 20 selects 1234.
    if (IsBlank(b0) && b1 == 0 && b2 == 0 && b3 == 0) return set32(4321);
    if (b0 == 0 && IsBlank(b1) && b2 == 0 && b3 == 0) return set32(3412);
    if (b0 == 0 && b1 == 0 && IsBlank(b2) && b3 == 0) return set32(2143);
    if (b0 == 0 && b1 == 0 && b2 == 0 && IsBlank(b3)) return set32(1234);
    // 16-bit needs a blank paired with a zero byte and a non-zero character after it: 20 00 3C 00
    // gives little-endian, 00 20 00 3C big-endian.
    if (IsBlank(b0) && b1 == 0 && b2 != 0 && b3 == 0) return set16(0);
    if (b0 == 0 && IsBlank(b1) && b2 == 0 && b3 != 0) return set16(1);
    return false;
}

bool CXmlDataSource::ReadChar(CXmlParseCursor& cursor, std::uint32_t& code) const {
    if (m_pData == nullptr || cursor.m_nOffset >= m_nLength) return false;
    const unsigned char b0 = m_pData[cursor.m_nOffset];
    // Each byte is counted by Advance as it is taken, so a wide character spans as many columns as
    // bytes and any byte 0x0A starts a line: little-endian 16-bit 0A 00 ends at column 2.
    cursor.Advance(b0);
    if (IsSingleByte()) {
        code = b0;
        return true;
    }
    if (m_bFourByte == 1) {
        unsigned char bytes[4] = {b0, 0, 0, 0};
        for (int i = 1; i < 4; ++i) {
            if (cursor.m_nOffset >= m_nLength) return false;
            bytes[i] = m_pData[cursor.m_nOffset];
            cursor.Advance(bytes[i]);
        }
        if (!Combine32(bytes, code)) return false;
    } else {
        if (cursor.m_nOffset >= m_nLength) return false;
        const unsigned char b1 = m_pData[cursor.m_nOffset];
        cursor.Advance(b1);
        code = m_bBigEndian ? (std::uint32_t{b0} << 8 | b1) : (std::uint32_t{b1} << 8 | b0);
    }
    // After this every returned code fits one byte, which ReadUntil relies on when it pushes codes
    // into a char buffer.
    if (code > 0xFF) code = m_chSubstitute;
    return true;
}

bool CXmlDataSource::PeekWide(const CXmlParseCursor& cursor, std::uint32_t& code, std::uint32_t n) const {
    if (m_pData == nullptr || cursor.m_nOffset >= m_nLength) return false;
    const std::uint32_t width = GetCharWidth();
    // Computed in 64 bits so that width * n cannot wrap past the length check. Example: offset 4,
    // width 2, n 3 gives byte 10, which fails with 10 bytes of data.
    const std::uint64_t pos = std::uint64_t{cursor.m_nOffset} + std::uint64_t{width} * n;
    if (pos >= m_nLength) return false;
    const unsigned char* p = m_pData + pos;
    if (width == 1) {
        code = p[0];
        return true;
    }
    if (width == 2) {
        // Both bytes of the character must be present; a trailing odd byte counts as no character.
        if (pos + 1 >= m_nLength) return false;
        code = m_bBigEndian ? (std::uint32_t{p[0]} << 8 | p[1]) : (std::uint32_t{p[1]} << 8 | p[0]);
        return true;
    }
    if (pos + 3 >= m_nLength) return false;
    return Combine32(p, code);
}

void CXmlDataSource::SkipChar(CXmlParseCursor& cursor, std::uint32_t ch) const {
    if (m_pData == nullptr || cursor.m_nOffset >= m_nLength) return;
    const std::uint32_t width = GetCharWidth();
    // With >=, the final complete character also takes this branch: with 4 bytes of 16-bit data
    // and offset 2, 2 + 2 >= 4, so line and column stay as they are.
    if (std::uint64_t{cursor.m_nOffset} + width >= m_nLength) {
        // The last character of the data, or a truncated one: only the offset moves.
        cursor.m_nOffset += width;
        return;
    }
    const unsigned char* p = m_pData + cursor.m_nOffset;
    if (width == 1) {
        // A non-zero ch names the character for line counting; 0 lets the byte at the cursor
        // decide.
        cursor.Advance(ch != 0 ? ch : p[0]);
        return;
    }
    std::uint32_t code = 0;
    if (width == 2) {
        code = m_bBigEndian ? (std::uint32_t{p[0]} << 8 | p[1]) : (std::uint32_t{p[1]} << 8 | p[0]);
        cursor.Advance(ch != 0 ? ch : code);
        // Advance already added one byte; the character's other bytes move only the offset, which
        // keeps one column per character.
        cursor.m_nOffset += 1;
        return;
    }
    // With an unknown 32-bit order the cursor does not move at all.
    if (!Combine32(p, code)) return;
    cursor.Advance(ch != 0 ? ch : code);
    cursor.m_nOffset += 3;
}

bool CXmlDataSource::Find(const CXmlParseCursor& start, std::string_view pattern, CXmlParseCursor& found) const {
    found = start;
    if (m_pData == nullptr || found.m_nOffset >= m_nLength || pattern.empty()) {
        found.Reset();
        return false;
    }
    // Pattern bytes are compared as signed values with non-negative codes: a byte above
    // 0x7F can never match, so such a pattern is never found.
    for (char p : pattern) {
        if (static_cast<unsigned char>(p) > 0x7F) {
            found.Reset();
            return false;
        }
    }
    if (IsSingleByte()) {
        const std::string_view data(reinterpret_cast<const char*>(m_pData), m_nLength);
        // found still holds the start offset here; AdvanceOverBytes then walks the skipped bytes
        // to count lines and columns.
        const std::size_t pos = data.find(pattern, found.m_nOffset);
        if (pos == std::string_view::npos) {
            found.Reset();
            return false;
        }
        AdvanceOverBytes(found, m_pData + found.m_nOffset, m_pData + pos);
        return true;
    }
    // Compares the pattern's length in characters with the remaining bytes; the PeekChar calls
    // make the exact end test for wide characters.
    while (std::uint64_t{found.m_nOffset} + pattern.size() <= m_nLength) {
        std::uint32_t code = 0;
        if (!PeekChar(found, code, 0)) return false;
        // Codes are peeked without substitution, so a wide character above 0xFF never equals a
        // pattern byte.
        if (code == static_cast<unsigned char>(pattern[0])) {
            bool match = true;
            for (std::size_t k = 1; k < pattern.size(); ++k) {
                std::uint32_t next = 0;
                if (!PeekChar(found, next, static_cast<std::uint32_t>(k))) {
                    found.Reset();
                    return false;
                }
                if (next != static_cast<unsigned char>(pattern[k])) {
                    match = false;
                    break;
                }
            }
            if (match) return true;
        }
        // No match here: step over one whole character, counting columns per byte as ReadChar
        // does.
        ReadChar(found, code);
    }
    found.Reset();
    return false;
}

bool CXmlDataSource::ReadUntil(CXmlParseCursor& cursor, std::string_view terminator, std::string& text) const {
    text.clear();
    if (m_pData == nullptr || cursor.m_nOffset >= m_nLength) return false;
    if (IsSingleByte()) {
        const unsigned char* begin = m_pData + cursor.m_nOffset;
        const unsigned char* dataEnd = m_pData + m_nLength;
        std::size_t end = 0;
        if (terminator.empty()) {
            end = cursor.m_nOffset + 1;  // the first character read already ends with it
        } else {
            const std::string_view data(reinterpret_cast<const char*>(m_pData), m_nLength);
            const std::size_t pos = terminator.size() == 1
                                        ? data.find(terminator[0], cursor.m_nOffset)
                                        : data.find(terminator, cursor.m_nOffset);
            // Not found: the cursor is moved over the rest of the data and text stays empty.
            if (pos == std::string_view::npos) {
                AdvanceOverBytes(cursor, begin, dataEnd);
                return false;
            }
            end = pos + terminator.size();
        }
        // The length is taken before AdvanceOverBytes moves cursor.m_nOffset. Example: "ab-->c"
        // from offset 0 with terminator "-->" gives pos 2, end 5 and text "ab-->", and leaves the
        // cursor at offset 5, column 6.
        AssignUpToZero(text, begin, end - cursor.m_nOffset);
        AdvanceOverBytes(cursor, begin, m_pData + end);
        return true;
    }
    std::string buffer;
    for (;;) {
        std::uint32_t code = 0;
        if (!ReadChar(cursor, code)) return false;
        // ReadChar has already substituted codes above 0xFF, so the cast keeps each code whole.
        buffer.push_back(static_cast<char>(code));
        // Matches when the buffer's tail equals the terminator; testing the last byte first skips
        // memcmp for most characters. An empty terminator ends after the first character, as on
        // the 8-bit path.
        if (buffer.size() >= terminator.size() &&
            (terminator.empty() ||
             (buffer.back() == terminator.back() &&
              std::memcmp(buffer.data() + buffer.size() - terminator.size(), terminator.data(),
                          terminator.size()) == 0))) {
            AssignUpToZero(text, reinterpret_cast<const unsigned char*>(buffer.data()), buffer.size());
            return true;
        }
    }
}

bool CXmlDataSource::CollectText(CXmlParseCursor& cursor, std::string& text, bool& bWhitespaceOnly) const {
    if (m_pData == nullptr || cursor.m_nOffset >= m_nLength) return false;
    if (IsSingleByte()) {
        const unsigned char* begin = m_pData + cursor.m_nOffset;
        const unsigned char* dataEnd = m_pData + m_nLength;
        const void* hit = std::memchr(begin, '<', static_cast<std::size_t>(dataEnd - begin));
        const unsigned char* end = hit ? static_cast<const unsigned char*>(hit) : dataEnd;
        // Scanned only while the flag is still true, since nothing here ever sets it again.
        if (bWhitespaceOnly) {
            for (const unsigned char* p = begin; p != end; ++p) {
                if (!IsBlank(*p)) {
                    bWhitespaceOnly = false;
                    break;
                }
            }
        }
        text.append(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
        if (hit != nullptr) {
            // The cursor stops on the '<' itself and leaves it for the caller.
            AdvanceOverBytes(cursor, begin, end);
            return true;
        }
        // Skipping the last character of the data moves only the offset.
        AdvanceOverBytes(cursor, begin, end - 1);
        cursor.m_nOffset += 1;
        return false;
    }
    while (cursor.m_nOffset < m_nLength) {
        // The raw code goes to SkipChar, so line counting sees the real character's low byte while
        // text receives the substitute.
        const std::uint32_t code = PeekChar(cursor, 0);
        if (code == '<') return true;
        if (code > 0xFF || !IsBlank(static_cast<unsigned char>(code))) bWhitespaceOnly = false;
        SkipChar(cursor, code);
        text.push_back(static_cast<char>(code > 0xFF ? m_chSubstitute : code));
    }
    return false;
}
