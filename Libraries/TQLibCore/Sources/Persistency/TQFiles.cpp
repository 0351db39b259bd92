/*
 * Checks stored numbers against their limits and carries text between files and XML documents.
 * Reading and parsing are separate steps, so a caller first fetches text of bounded size and then
 * parses it, while saving prints a document and passes the text to the atomic write. The number
 * checks log their refusals; the file functions hand the reason back in error.
 */
#include "Persistency/TQFiles.h"

#include "Files/RegularFile.h"
#include "Files/SafeSave.h"
#include "Files/XmlInput.h"
#include "LibBase/System/Debug/TQLog.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TQ
{

bool TQFiles::AcceptsStoredCoordinate(const wchar_t* element, const char* attribute, double value)
{
    // The limits themselves pass: 1000 and -1000 are accepted, while 1000.5, NaN and infinity are
    // not.
    if (std::isfinite(value) && std::fabs(value) <= kMaxStoredCoordinate)
        return true;
    TQLog::UserLog(__FILE__, __LINE__, L"%ls: '%s' is %g, not a finite number from -%g to %g", element,
                   attribute, value, kMaxStoredCoordinate, kMaxStoredCoordinate);
    return false;
}

bool TQFiles::AcceptsStoredSize(const wchar_t* element, const char* attribute, unsigned long value,
                                unsigned long limit)
{
    // Only the upper bound is checked, so 0 passes.
    if (value <= limit)
        return true;
    TQLog::UserLog(__FILE__, __LINE__, L"%ls: '%s' is %lu, more than %lu", element, attribute, value, limit);
    return false;
}

bool TQFiles::ParseDocument(tinyxml2::XMLDocument& doc, const std::string& text, std::string& error,
                            std::string* repaired)
{
    // Prepare may change the text, so it works on a copy.
    std::string prepared = text;
    if (!XmlInput::Prepare(prepared, &error, repaired))
        return false;
    if (doc.Parse(prepared.data(), prepared.size()) != tinyxml2::XML_SUCCESS)
    {
        error = doc.ErrorStr() ? doc.ErrorStr() : "XML error";
        return false;
    }
    return true;
}

bool TQFiles::ReadRegularFile(const std::string& path, size_t maxBytes, std::string& content,
                              std::string& error)
{
    return RegularFile::Read(path, maxBytes, content, &error);
}

bool TQFiles::WriteFileAtomically(const std::string& path, const std::string& text, std::string& error)
{
    // The one save routine of the tree: a fresh exclusive temporary beside the target, synced,
    // renamed over it; links followed to the file they name, anything but a regular file refused.
    std::string why;
    if (SafeSave::Save(path, text, &why))
        return true;
    // The path is put in front here, so callers add only their own context.
    error = path + ": " + why;
    return false;
}

bool TQFiles::SaveDocumentAtomically(const tinyxml2::XMLDocument& doc, const std::string& path,
                                     std::string& error)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating null, which must not reach the file: 120 characters of XML
    // give 121.
    return WriteFileAtomically(path, std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1)),
                               error);
}

} // namespace TQ
