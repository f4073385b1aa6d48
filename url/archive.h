#pragma once
// A byte archive that objects store themselves into and load themselves from.
// Strings are written as a length prefix and their bytes, without terminator; every
// number is little-endian. The length prefix grows with the length:
//   below 0xFF          one byte
//   below 0xFFFE        FF, then 16 bits
//   below 0xFFFFFFFF    FF FFFF, then 32 bits
//   otherwise           FF FFFF FFFFFFFF, then 64 bits
// so short strings cost one byte and the form is the same as the one other tools of
// this object model read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CArchive
{
public:
    enum Mode
    {
        store,
        load
    };

    // A storing archive appends to the buffer; a loading archive reads the buffer from
    // its start. The buffer must outlive the archive.
    CArchive(std::string& buffer, Mode mode);

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_nMode == store; }
    bool IsLoading() const { return m_nMode == load; }

    // Storing. False when memory ran out or the archive is a loading one.
    bool WriteStringLength(std::uint64_t nLength);
    bool WriteString(std::string_view str);

    // Loading. False, with the output untouched, when the data is truncated, a
    // length exceeds what is left, or the archive is a storing one.
    bool ReadStringLength(std::uint64_t& nLength);
    bool ReadString(std::string& str);

    // Bytes consumed so far by loading.
    std::size_t GetPosition() const { return m_nPosition; }

private:
    bool WriteLittleEndian(std::uint64_t nValue, int nBytes);
    bool ReadLittleEndian(std::uint64_t& nValue, int nBytes);

    std::string& m_buffer;
    Mode m_nMode;
    std::size_t m_nPosition = 0;
};
