#include "Persistency/TQFiles.h"

#include "Files/SafeSave.h"
#include "Files/XmlDepth.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TQ
{

bool TQFiles::ParseDocument(tinyxml2::XMLDocument& doc, const std::string& text, std::string& error)
{
    if (!XmlDepth::Within(text, XmlDepth::kLimit, &error))
        return false;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
    {
        error = doc.ErrorStr() ? doc.ErrorStr() : "XML error";
        return false;
    }
    return true;
}

bool TQFiles::ReadRegularFile(const std::string& path, size_t maxBytes, std::string& content,
                              std::string& error)
{
    content.clear();
    // O_NONBLOCK so that opening a FIFO cannot hang; the type is checked on the open descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
    {
        error = std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok)
        error = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
    {
        error = "not a regular file";
        ok = false;
    }
    else if (static_cast<unsigned long long>(st.st_size) > maxBytes)
    {
        error = "file larger than " + std::to_string(maxBytes) + " bytes";
        ok = false;
    }
    if (ok)
    {
        content.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < content.size())
        {
            const ssize_t n = ::read(fd, &content[done], content.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                if (n < 0)
                {
                    error = std::strerror(errno);
                    ok = false;
                }
                break;
            }
            done += static_cast<size_t>(n);
        }
        content.resize(done);
    }
    ::close(fd);
    if (!ok)
        content.clear();
    return ok;
}

bool TQFiles::WriteFileAtomically(const std::string& path, const std::string& text, std::string& error)
{
    // The one save routine of the tree: a fresh exclusive temporary beside the target, synced,
    // renamed over it; links followed to the file they name, anything but a regular file refused.
    std::string why;
    if (SafeSave::Save(path, text, &why))
        return true;
    error = path + ": " + why;
    return false;
}

bool TQFiles::SaveDocumentAtomically(const tinyxml2::XMLDocument& doc, const std::string& path,
                                     std::string& error)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return WriteFileAtomically(path, std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1)),
                               error);
}

} // namespace TQ
