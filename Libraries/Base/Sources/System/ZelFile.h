#pragma once

#include <cstdio>
#include <string>

// An open file; deleting it closes the stream. Used by one thread at a time.
class ZelFile
{
public:
    explicit ZelFile(FILE* stream) : stream_(stream) {}
    virtual ~ZelFile();
    ZelFile(const ZelFile&) = delete;
    ZelFile& operator=(const ZelFile&) = delete;

    // Prints formatted wide text in the file's text encoding; 1 on success, 0 on failure.
    virtual int Printf(const wchar_t* format, ...) = 0;
    virtual size_t Read(void* buffer, size_t size, size_t count);
    virtual size_t Write(const void* data, size_t size, size_t count);
    // Writes the text as it stands: no format interpretation.
    virtual int Puts(const wchar_t* text);
    virtual int Seek(long offset, int whence);
    virtual long Tell();
    // The whole file as text, its encoding told by its byte-order mark.
    virtual bool GetTextContent(std::wstring& text) = 0;
    void Flush();
    // Flushes and closes the stream now; false when buffered data could not be written.
    bool Close();
    // Hands the stream back to its owner: the file no longer closes it.
    FILE* Release();

protected:
    FILE* stream_;
};
