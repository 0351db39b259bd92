/*
 * Wraps a C stream that the destructor closes unless Close has already closed it or Release has
 * handed it back. After either of those stream_ is null, and Read and Write give 0 while Seek and
 * Tell give -1.
 */
#include "System/ZelFile.h"

ZelFile::~ZelFile()
{
    if (stream_ != nullptr)
        fclose(stream_);
}

size_t ZelFile::Read(void* buffer, size_t size, size_t count)
{
    return stream_ != nullptr ? fread(buffer, size, count, stream_) : 0;
}

size_t ZelFile::Write(const void* data, size_t size, size_t count)
{
    return stream_ != nullptr ? fwrite(data, size, count, stream_) : 0;
}

int ZelFile::Puts(const wchar_t* text)
{
    return Printf(L"%ls", text != nullptr ? text : L"");
}

int ZelFile::Seek(long offset, int whence)
{
    return stream_ != nullptr ? fseek(stream_, offset, whence) : -1;
}

long ZelFile::Tell()
{
    return stream_ != nullptr ? ftell(stream_) : -1;
}

void ZelFile::Flush()
{
    if (stream_ != nullptr)
        fflush(stream_);
}

FILE* ZelFile::Release()
{
    FILE* stream = stream_;
    stream_ = nullptr;
    return stream;
}

bool ZelFile::Close()
{
    if (stream_ == nullptr)
        return false;
    // ferror also reports a write that failed earlier, even when this flush succeeds. fclose runs
    // in both cases.
    const bool flushed = fflush(stream_) == 0 && ferror(stream_) == 0;
    const bool closed = fclose(stream_) == 0;
    stream_ = nullptr;
    return flushed && closed;
}
