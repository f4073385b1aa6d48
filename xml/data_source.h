// The parser's view of its input: a read-only byte array decoded as 8-, 16- or 32-bit
// characters (CXmlDataSource), and a position in it (CXmlParseCursor).
//
// The source holds no position of its own: every read takes a cursor, so any number of
// cursors can move over the same bytes and a node can hand a copy of its cursor to a child.
// Columns count as the reads count them: ReadChar advances one column per byte consumed,
// SkipChar one per character; a line is counted whenever the unit consumed (byte for
// ReadChar, the named character for SkipChar) has 0x0A as its low 8 bits.
//
// Speed: nothing here is virtual and nothing allocates per character. 8-bit input (the
// common case, UTF-8 passed through byte by byte) takes dedicated paths in ReadUntil, Find
// and CollectText that scan with memchr and count lines over whole runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The growable byte array of the library: input of the data source, output of the writer.
using CByteArray = std::vector<unsigned char>;

// A position in the input: byte offset, 1-based column, 1-based line.
struct CXmlParseCursor {
    std::uint32_t m_nOffset = 0;
    std::int32_t m_nColumn = 1;
    std::int32_t m_nLine = 1;

    void Reset() {
        m_nOffset = 0;
        m_nColumn = 1;
        m_nLine = 1;
    }

    // Counts one consumed unit; a unit whose low byte is a line feed starts a new line.
    void Advance(std::uint32_t ch) {
        ++m_nOffset;
        ++m_nColumn;
        if ((ch & 0xFF) == 0x0A) {
            ++m_nLine;
            m_nColumn = 1;
        }
    }

    bool operator==(const CXmlParseCursor&) const = default;
};

class CXmlDataSource {
public:
    CXmlDataSource() = default;
    ~CXmlDataSource() = default;
    CXmlDataSource(const CXmlDataSource&) = delete;
    CXmlDataSource& operator=(const CXmlDataSource&) = delete;

    // Attaches to an array the caller keeps alive and unchanged while attached. Returns 0
    // for a null array (or one larger than 4 GiB - 1, which 32-bit offsets cannot address).
    int Attach(const CByteArray* pArray);
    // Attaches to an array the source then owns (m_bOwnsArray), freed by Reset.
    int Attach(std::unique_ptr<CByteArray> pArray);

    // Back to the default state: detached, 8-bit, substitute 'q'; an owned array is freed.
    void Reset();

    // The byte at an offset, 0 past the data.
    unsigned char GetByte(std::uint32_t nOffset) const {
        return (m_pData != nullptr && nOffset < m_nLength) ? m_pData[nOffset] : 0;
    }

    bool IsSingleByte() const { return m_bSingleByte != 0 && m_bFourByte != 1; }
    // Bytes per character of the current mode: 1, 2 or 4.
    std::uint32_t GetCharWidth() const { return IsSingleByte() ? 1 : (m_bFourByte == 1 ? 4 : 2); }
    std::uint32_t GetLength() const { return m_nLength; }
    const unsigned char* GetData() const { return m_pData; }

    // Sets the mode when the first four bytes show a white-space character in 8-bit,
    // 16-bit or 32-bit form; otherwise changes nothing and returns false.
    bool DetectWhiteSpaceEncoding();

    // Decodes the character at the cursor and moves past it (one column per byte); a code
    // above 0xFF comes back as m_chSubstitute. False at the end of the data or on a
    // truncated character (the cursor has then moved over the bytes that were there).
    bool ReadChar(CXmlParseCursor& cursor, std::uint32_t& code) const;

    // The n-th character after the cursor (0 = at the cursor), not substituted; the cursor
    // does not move.
    bool PeekChar(const CXmlParseCursor& cursor, std::uint32_t& code, std::uint32_t n) const {
        if (IsSingleByte()) {
            // The parser peeks at every node boundary: keep 8-bit input free of a call.
            if (m_pData == nullptr || cursor.m_nOffset >= m_nLength ||
                std::uint64_t{cursor.m_nOffset} + n >= m_nLength)
                return false;
            code = m_pData[cursor.m_nOffset + n];
            return true;
        }
        return PeekWide(cursor, code, n);
    }
    // The same, giving 0 when the first form fails.
    std::uint32_t PeekChar(const CXmlParseCursor& cursor, std::uint32_t n) const {
        std::uint32_t code = 0;
        return PeekChar(cursor, code, n) ? code : 0;
    }

    // Moves past one character: one column, a line when ch (or, for ch 0, the character
    // itself) is a line feed. On the last character of the data only the offset moves.
    void SkipChar(CXmlParseCursor& cursor, std::uint32_t ch) const;

    // Searches from start for an ASCII pattern; found is left on its first character. On
    // failure found is reset to (0, 1, 1), except when a character cannot be decoded at
    // found itself, where it stays.
    bool Find(const CXmlParseCursor& start, std::string_view pattern, CXmlParseCursor& found) const;

    // Reads characters (as ReadChar) up to and including the first occurrence of the
    // terminator; text receives them as bytes, cut at the first zero byte. On failure text
    // is empty and the cursor stands where reading stopped (normally the end of the data).
    bool ReadUntil(CXmlParseCursor& cursor, std::string_view terminator, std::string& text) const;

    // The parser's text run: collects characters up to (not including) the next '<' or the
    // end of the data, moving the cursor exactly as the loop "PeekChar(cursor, 0); stop at
    // '<'; SkipChar(cursor, that character); append it (above 0xFF as m_chSubstitute)"
    // would, and clears bWhitespaceOnly at the first character that is not a space, tab,
    // CR or LF (it never sets it). Appends to text. True when it stopped at a '<', false
    // at the end of the data. 8-bit input is scanned with memchr.
    bool CollectText(CXmlParseCursor& cursor, std::string& text, bool& bWhitespaceOnly) const;

    // Fields, in their documented order. The parse entry sets the four mode fields directly.
    std::uint32_t m_bOwnsArray = 0;
    const CByteArray* m_pArray = nullptr;
    const unsigned char* m_pData = nullptr;
    std::uint32_t m_nLength = 0;
    std::uint32_t m_bSingleByte = 1;
    std::uint32_t m_bBigEndian = 0;
    std::uint32_t m_bFourByte = 0;
    std::uint32_t m_nByteOrder = 4321;
    unsigned char m_chSubstitute = 0x71;  // 'q'

private:
    // PeekChar for 16- and 32-bit input.
    bool PeekWide(const CXmlParseCursor& cursor, std::uint32_t& code, std::uint32_t n) const;
    // Combines the four bytes of a 32-bit character by m_nByteOrder; false for an unknown order.
    bool Combine32(const unsigned char* p, std::uint32_t& code) const;

    std::unique_ptr<CByteArray> m_pOwnedArray;  // set when m_bOwnsArray
};
