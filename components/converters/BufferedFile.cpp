/*
 * Reads and writes a file through two buffers that share one position, m_iPos. Seeking only moves
 * that number; the next read or write decides whether its buffer still fits. At most one buffer
 * holds data at a time: Write() drops the read buffer, and Fill() flushes pending writes before
 * reading, so a read sees what was written before it. An error stays in m_iError until the next
 * Open().
 */
#include "components/converters/BufferedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
constexpr size_t kBufferSize = 64 * 1024;
}

// The result of the last flush is lost here; a caller who needs it calls Close() first.
CBufferedFile::~CBufferedFile() { Close(); }

bool CBufferedFile::Open(const std::string& path, platform::ShareMode mode)
{
    Close();
    m_iPos = 0;
    m_iError = 0;
    if (!m_File.Open(path, mode)) {
        m_iError = m_File.LastError();
        return false;
    }
    return true;
}

bool CBufferedFile::Close()
{
    bool ok = true;
    if (m_File.IsOpen()) {
        ok = Flush();
        m_File.Close();
    }
    m_ReadLength = 0;
    m_WriteLength = 0;
    return ok;
}

int64_t CBufferedFile::Length()
{
    int64_t size = m_File.Size();
    if (size < 0) {
        m_iError = errno ? errno : EIO;
        return -1;
    }
    // Pending writes may reach past the end: a file of 100 bytes with 20 pending from 95 has
    // length 115.
    if (m_WriteLength) size = std::max<int64_t>(size, m_iWriteStart + int64_t(m_WriteLength));
    return size;
}

bool CBufferedFile::SeekToEnd()
{
    int64_t size = Length();
    if (size < 0) return false;
    m_iPos = size;
    return true;
}

bool CBufferedFile::ContinueAfterLastLine(std::string_view lineEnd)
{
    const int64_t size = Length();
    if (size < 0) return false;
    if (size == 0) return SeekToEnd();
    char last = 0;
    m_iPos = size - 1;
    // Reading the last byte flushes pending writes first. For "a\nb" it finds "b", so lineEnd is
    // written at position 3.
    return Read(&last, 1) == 1 && SeekToEnd() && (last == '\n' || Write(lineEnd));
}

// Loads the buffer from m_iPos. False means end of file or an error; Failed() tells which.
bool CBufferedFile::Fill()
{
    if (!Flush()) return false;
    // Allocated once and never cleared: a read fills what is used of it.
    if (!m_Read) m_Read.reset(new char[kBufferSize]);
    ssize_t n = m_File.ReadAt(m_Read.get(), kBufferSize, m_iPos);
    if (n < 0) {
        m_iError = m_File.LastError() ? m_File.LastError() : EIO;
        m_ReadLength = 0;
        return false;
    }
    m_ReadLength = size_t(n);
    m_iReadStart = m_iPos;
    return n > 0;
}

size_t CBufferedFile::Read(void* buffer, size_t size)
{
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        int64_t offset = m_iPos - m_iReadStart;
        // With a buffer starting at 65536 and the position at 70000 the offset is 4464; it is
        // served from memory if that many bytes and more were read.
        if (m_ReadLength == 0 || offset < 0 || offset >= int64_t(m_ReadLength)) {
            if (!Fill()) break;
            offset = 0;
        }
        size_t take = std::min(size - done, m_ReadLength - size_t(offset));
        std::memcpy(out + done, m_Read.get() + offset, take);
        done += take;
        m_iPos += int64_t(take);
    }
    return done;
}

bool CBufferedFile::ReadLine(std::string& line)
{
    line.clear();
    bool any = false;
    for (;;) {
        int64_t offset = m_iPos - m_iReadStart;
        if (m_ReadLength == 0 || offset < 0 || offset >= int64_t(m_ReadLength)) {
            if (!Fill()) break;
            offset = 0;
        }
        any = true;
        const char* begin = m_Read.get() + offset;
        size_t left = m_ReadLength - size_t(offset);
        const void* lf = std::memchr(begin, '\n', left);
        if (lf) {
            size_t n = size_t(static_cast<const char*>(lf) - begin);
            line.append(begin, n);
            m_iPos += int64_t(n + 1);
            // Tested on the assembled line, because CR and LF may fall into different buffer
            // loads.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        line.append(begin, left);
        m_iPos += int64_t(left);
    }
    if (Failed()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A last line without LF still counts; false means nothing was left to read.
    return any;
}

bool CBufferedFile::Write(const void* data, size_t size)
{
    if (size == 0) return true;
    m_ReadLength = 0; // whatever it held may be stale now
    // The buffer holds one unbroken stretch of the file, so a write elsewhere sends the pending
    // bytes out first.
    if (m_WriteLength && m_iWriteStart + int64_t(m_WriteLength) != m_iPos && !Flush()) return false;
    if (m_WriteLength == 0) m_iWriteStart = m_iPos;
    if (!m_Write) m_Write.reset(new char[kBufferSize]);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        size_t take = std::min(size, kBufferSize - m_WriteLength);
        std::memcpy(m_Write.get() + m_WriteLength, p, take);
        m_WriteLength += take;
        m_iPos += int64_t(take);
        p += take;
        size -= take;
        if (m_WriteLength == kBufferSize) {
            if (!Flush()) return false;
            // The loop goes on without passing the assignment above. Writing 100000 bytes from 0
            // flushes 65536 and leaves 34464 pending from 65536.
            m_iWriteStart = m_iPos;
        }
    }
    return true;
}

bool CBufferedFile::Flush()
{
    if (m_WriteLength == 0) return true;
    ssize_t n = m_File.WriteAt(m_Write.get(), m_WriteLength, m_iWriteStart);
    bool ok = n == ssize_t(m_WriteLength);
    // A short write may leave no system error, so EIO stands in and Failed() still reports it.
    if (!ok) m_iError = m_File.LastError() ? m_File.LastError() : EIO;
    m_WriteLength = 0;
    return ok;
}
