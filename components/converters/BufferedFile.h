// A locked file with a read and a write buffer over positioned I/O, so that
// line-by-line and field-by-field conversion costs few system calls.
#pragma once

#include "platform/SharedFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CBufferedFile {
public:
    CBufferedFile() = default;
    ~CBufferedFile();
    CBufferedFile(const CBufferedFile&) = delete;
    CBufferedFile& operator=(const CBufferedFile&) = delete;

    bool Open(const std::string& path, platform::ShareMode mode);
    // Flushes pending writes; false when that failed.
    bool Close();
    bool IsOpen() const { return m_File.IsOpen(); }

    // Length including writes not yet flushed; -1 on error.
    int64_t Length();
    int64_t Position() const { return m_iPos; }
    void Seek(int64_t position) { m_iPos = position; }
    bool SeekToEnd();
    // Moves to the end, first ending an unfinished last line with lineEnd, so
    // that what is written next starts a line of its own.
    bool ContinueAfterLastLine(std::string_view lineEnd);

    // Fewer bytes than asked: end of file, or an error (Failed()).
    size_t Read(void* buffer, size_t size);
    // A line ends at LF; a CR before it is dropped. False at the end of the
    // file (nothing left to read) or on an error.
    bool ReadLine(std::string& line);
    bool Write(const void* data, size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    bool Flush();

    // An I/O error (not the end of the file) happened since opening.
    bool Failed() const { return m_iError != 0; }
    int LastError() const { return m_iError; }
    platform::SharedFile& Raw() { return m_File; }

private:
    bool Fill();

    platform::SharedFile m_File;
    int64_t m_iPos = 0;
    // Read buffer: m_ReadLength bytes of the file from m_iReadStart.
    std::unique_ptr<char[]> m_Read;
    size_t m_ReadLength = 0;
    int64_t m_iReadStart = 0;
    // Write buffer: m_WriteLength bytes to go to the file at m_iWriteStart.
    std::unique_ptr<char[]> m_Write;
    size_t m_WriteLength = 0;
    int64_t m_iWriteStart = 0;
    int m_iError = 0;
};
