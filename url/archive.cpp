#include "url/archive.h"

#include <new>

CArchive::CArchive(std::string& buffer, Mode mode) : m_buffer(buffer), m_nMode(mode)
{
}

bool CArchive::WriteLittleEndian(std::uint64_t nValue, int nBytes)
{
    try
    {
        for (int i = 0; i < nBytes; ++i)
            m_buffer.push_back(static_cast<char>((nValue >> (8 * i)) & 0xFF));
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool CArchive::ReadLittleEndian(std::uint64_t& nValue, int nBytes)
{
    if (m_buffer.size() - m_nPosition < static_cast<std::size_t>(nBytes))
        return false;
    std::uint64_t n = 0;
    for (int i = 0; i < nBytes; ++i)
        n |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_buffer[m_nPosition + i])) << (8 * i);
    m_nPosition += nBytes;
    nValue = n;
    return true;
}

bool CArchive::WriteStringLength(std::uint64_t nLength)
{
    if (!IsStoring())
        return false;
    // On a memory failure part of the prefix may already be written; the caller
    // treats the whole store as failed.
    if (nLength < 0xFF)
        return WriteLittleEndian(nLength, 1);
    if (!WriteLittleEndian(0xFF, 1))
        return false;
    if (nLength < 0xFFFE)
        return WriteLittleEndian(nLength, 2);
    if (!WriteLittleEndian(0xFFFF, 2))
        return false;
    if (nLength < 0xFFFFFFFF)
        return WriteLittleEndian(nLength, 4);
    return WriteLittleEndian(0xFFFFFFFF, 4) && WriteLittleEndian(nLength, 8);
}

bool CArchive::WriteString(std::string_view str)
{
    if (!WriteStringLength(str.size()))
        return false;
    try
    {
        m_buffer.append(str);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool CArchive::ReadStringLength(std::uint64_t& nLength)
{
    if (!IsLoading())
        return false;
    // Each wider form is announced by the all-ones value of the narrower one; a
    // reader accepts any smaller value in any width, also ones a writer would have
    // put in a narrower form.
    const std::size_t nStart = m_nPosition;
    std::uint64_t n = 0;
    bool bOk = ReadLittleEndian(n, 1);
    if (bOk && n == 0xFF)
        bOk = ReadLittleEndian(n, 2);
    if (bOk && n == 0xFFFF)
        bOk = ReadLittleEndian(n, 4);
    if (bOk && n == 0xFFFFFFFF)
        bOk = ReadLittleEndian(n, 8);
    if (!bOk)
    {
        m_nPosition = nStart;
        return false;
    }
    nLength = n;
    return true;
}

bool CArchive::ReadString(std::string& str)
{
    const std::size_t nStart = m_nPosition;
    std::uint64_t nLength = 0;
    if (!ReadStringLength(nLength))
        return false;
    // The length is checked against the bytes present before anything is allocated,
    // so a corrupt prefix cannot ask for gigabytes.
    if (nLength > m_buffer.size() - m_nPosition)
    {
        m_nPosition = nStart;
        return false;
    }
    try
    {
        str.assign(m_buffer, m_nPosition, static_cast<std::size_t>(nLength));
    }
    catch (const std::bad_alloc&)
    {
        m_nPosition = nStart;
        return false;
    }
    m_nPosition += static_cast<std::size_t>(nLength);
    return true;
}
