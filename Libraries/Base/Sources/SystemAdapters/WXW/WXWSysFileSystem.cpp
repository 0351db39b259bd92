/*
 * Implements the file-system service on POSIX calls and uses wxFileName to take paths apart. Wide
 * paths pass through ToUtf8 on their way to the system, with null treated as empty text. File
 * types come from the extension tables first and from a content probe for what those do not know.
 * GetDirPath, GetName and GetVolume return pointers into strings shared by the whole program, and
 * GetDirContent refills one list member, so a later call replaces the earlier result and callers
 * copy what they want to keep.
 */
#include "SystemAdapters/WXW/WXWSysFileSystem.h"

#include "Framework/Breakpad.h"
#include "Framework/FileType.h"
#include "Framework/T_Installable.h"
#include "Framework/Trace.h"
#include "SystemAdapters/WXW/WXZelFile.h"
#include "System/StringService.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Last results of GetDirPath, GetName and GetVolume; shared by every caller (one thread at a time).
std::wstring g_dirPath;
std::wstring g_name;
std::wstring g_volume;

const wchar_t* OrEmpty(const wchar_t* text)
{
    return text != nullptr ? text : L"";
}

// File names go to the operating system as UTF-8.
std::string ToUtf8(const wchar_t* text)
{
    std::string out;
    if (StringService::Native_to_MultiByte(OrEmpty(text), out))
        return out;
    // Reached when the string service reports that it could not convert the text; the toolkit's
    // conversion supplies the name instead.
    return std::string(wxString(OrEmpty(text)).utf8_str());
}

std::wstring FromUtf8(const char* text)
{
    return StringService::Convert(std::string(text));
}

// One table row: a lower-case extension without its dot, or a MIME type, and the file type it
// stands for.
struct ExtensionType
{
    const wchar_t* text;
    int type;
};

const ExtensionType kExtensions[] = {
    {L"jpg", FILETYPE_JPEG},         {L"jpeg", FILETYPE_JPEG},      {L"bmp", FILETYPE_BMP},
    {L"gif", FILETYPE_GIF},          {L"png", FILETYPE_PNG},        {L"avi", FILETYPE_AVI},
    {L"mov", FILETYPE_QUICKTIME},    {L"mpg", FILETYPE_MPEG},       {L"mpeg", FILETYPE_MPEG},
    {L"m2v", FILETYPE_MPEG},         {L"m4v", FILETYPE_MPEG},       {L"mkv", FILETYPE_MPEG},
    {L"mp4", FILETYPE_MPEG},         {L"vob", FILETYPE_MPEG},       {L"ts", FILETYPE_MPEG},
    {L"dv", FILETYPE_MPEG},          {L"mts", FILETYPE_MPEG},       {L"flv", FILETYPE_MPEG},
    {L"f4v", FILETYPE_MPEG},         {L"m2ts", FILETYPE_MPEG},      {L"asf", FILETYPE_WINDOWSMEDIA},
    {L"wmv", FILETYPE_WINDOWSMEDIA}, {L"swf", FILETYPE_FLASH},      {L"obj", FILETYPE_OBJ},
    {L"qtz", FILETYPE_COMPOSITION},  {L"fs", FILETYPE_COMPOSITION}, {L"isf", FILETYPE_COMPOSITION},
    {L"mp3", FILETYPE_MP3},          {L"flac", FILETYPE_FLAC},      {L"wav", FILETYPE_WAV},
    {L"aif", FILETYPE_AIFF},         {L"aiff", FILETYPE_AIFF},      {L"ape", FILETYPE_APE},
    {L"wma", FILETYPE_WMA},          {L"ogg", FILETYPE_OGG},
};

// The containers of the FFmpeg the movie players link that carry video, beyond those above; the
// players' content probe tells the others.
const ExtensionType kMovieContainers[] = {
    {L"webm", FILETYPE_MPEG}, {L"ogv", FILETYPE_MPEG},
    {L"ogm", FILETYPE_MPEG},  {L"mxf", FILETYPE_MPEG},
    {L"3gp", FILETYPE_MPEG},  {L"3g2", FILETYPE_MPEG},
    {L"mj2", FILETYPE_MPEG},  {L"nut", FILETYPE_MPEG},
    {L"y4m", FILETYPE_MPEG},  {L"ivf", FILETYPE_MPEG},
    {L"mk3d", FILETYPE_MPEG}, {L"m2t", FILETYPE_MPEG},
    {L"mod", FILETYPE_MPEG},  {L"tod", FILETYPE_MPEG},
    {L"vro", FILETYPE_MPEG},  {L"wtv", FILETYPE_MPEG},
    {L"rm", FILETYPE_MPEG},   {L"rmvb", FILETYPE_MPEG},
    {L"gxf", FILETYPE_MPEG},  {L"nsv", FILETYPE_MPEG},
    {L"fli", FILETYPE_MPEG},  {L"flc", FILETYPE_MPEG},
    {L"bik", FILETYPE_MPEG},  {L"smk", FILETYPE_MPEG},
    {L"apng", FILETYPE_MPEG}, {L"qt", FILETYPE_QUICKTIME},
    {L"divx", FILETYPE_AVI},  {L"dvr-ms", FILETYPE_WINDOWSMEDIA},
};

const ExtensionType kMimeTypes[] = {
    {L"image/jpeg", FILETYPE_JPEG},
    {L"image/bmp", FILETYPE_BMP},
    {L"image/gif", FILETYPE_GIF},
    {L"image/png", FILETYPE_PNG},
    {L"video/avi", FILETYPE_AVI},
    {L"video/quicktime", FILETYPE_QUICKTIME},
    {L"video/mpeg", FILETYPE_MPEG},
    {L"video/x-dv", FILETYPE_MPEG},
    {L"video/x-ms-asf-plugin", FILETYPE_WINDOWSMEDIA},
    {L"video/x-ms-wmv", FILETYPE_WINDOWSMEDIA},
    {L"application/x-shockwave-flash", FILETYPE_FLASH},
};

// Output pointers may be null for parts the caller does not want. For /home/u/a.tar.gz the folder
// is /home/u, the name a.tar and the extension gz, without its dot.
void Split(const wchar_t* path, wxString* volume, wxString* dir, wxString* name, wxString* ext)
{
    wxFileName::SplitPath(wxString(OrEmpty(path)), volume, dir, name, ext, wxPATH_NATIVE);
}

// Copies from the current position of one descriptor to its end. False on the first real error,
// when part of the data may already be written.
bool CopyBytes(int from, int to)
{
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0)
        {
            // A signal arrived before any byte was read, which is no failure: the read is simply
            // repeated.
            if (errno == EINTR)
                continue;
            return false;
        }
        ssize_t done = 0;
        while (done < got)
        {
            // write may take less than it was offered: if 40000 of 65536 bytes go out, the next
            // round sends the remaining 25536 from buffer + 40000.
            const ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
            if (put < 0)
            {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += put;
        }
    }
}
} // namespace

WXWSysFileSystem::WXWSysFileSystem() : paths_(true, false) {}

WXWSysFileSystem::~WXWSysFileSystem()
{
    paths_.Empty();
}

// The comparison is exact, so the caller lowers the case first, as GetMimeType does: "mov" is
// found, "MOV" is unknown.
int WXWSysFileSystem::FileTypeOfExtension(const std::wstring& extension)
{
    for (const ExtensionType& e : kExtensions)
        if (extension == e.text)
            return e.type;
    for (const ExtensionType& e : kMovieContainers)
        if (extension == e.text)
            return e.type;
    return FILETYPE_UNKNOWN;
}

int WXWSysFileSystem::FileTypeOfMimeType(const std::wstring& mimeType)
{
    for (const ExtensionType& e : kMimeTypes)
        if (mimeType == e.text)
            return e.type;
    return FILETYPE_UNKNOWN;
}

// Gives 1 for a folder, 0 for anything else that exists and 2 when stat fails. Links are followed:
// a link to a folder gives 1, a dangling one 2.
int WXWSysFileSystem::GetFileType(const wchar_t* path)
{
    struct stat info;
    if (stat(ToUtf8(path).c_str(), &info) != 0)
        return 2;
    return S_ISDIR(info.st_mode) ? 1 : 0;
}

// No platform MIME database here: the extension table decides, and the content probe where the
// table does not know the extension.
int WXWSysFileSystem::GetMimeType(const wchar_t* path)
{
    wxString ext;
    Split(path, nullptr, nullptr, nullptr, &ext);
    std::wstring lower = ext.ToStdWstring();
    StringService::ToLower(lower);
    const int type = lower.empty() ? FILETYPE_UNKNOWN : FileTypeOfExtension(lower);
    // The probe is left for paths whose extension is missing or not in the tables. clip.MOV is
    // lowered to mov and answered from the table, without the probe.
    if (type != FILETYPE_UNKNOWN || !path || !*path)
        return type;
    const ContentProbe probe = GetContentProbe();
    return probe ? probe(path) : FILETYPE_UNKNOWN;
}

const wchar_t* WXWSysFileSystem::GetDirPath(const wchar_t* path)
{
    wxString volume;
    wxString dir;
    Split(path, &volume, &dir, nullptr, nullptr);
    g_dirPath = (volume.empty() ? dir : volume + wxFileName::GetVolumeSeparator() + dir).ToStdWstring();
    return g_dirPath.c_str();
}

// The extension is left off: /home/u/clip.mov gives clip.
const wchar_t* WXWSysFileSystem::GetName(const wchar_t* path)
{
    wxString name;
    Split(path, nullptr, nullptr, &name, nullptr);
    g_name = name.ToStdWstring();
    return g_name.c_str();
}

const wchar_t* WXWSysFileSystem::GetVolume(const wchar_t* path)
{
    wxString volume;
    Split(path, &volume, nullptr, nullptr, nullptr);
    g_volume = volume.ToStdWstring();
    return g_volume.c_str();
}

wchar_t WXWSysFileSystem::GetPathSeparator()
{
    return L'/';
}

bool WXWSysFileSystem::CreateDir(const wchar_t* path)
{
    try
    {
        // The result of mkdir is not examined; whether the path exists afterwards decides, so a
        // folder that was already there counts as success. The umask reduces the 0777.
        mkdir(ToUtf8(path).c_str(), 0777);
        return Path(path).Exists();
    }
    catch (...)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Exception trapped in CreateDir");
        Breakpad::Dump();
        return false;
    }
}

// Builds the path up one part at a time and creates each folder that is missing. /a/b gives the
// prefixes "/", "/a/" and "/a/b/", of which the last two are checked. An empty path succeeds
// without doing anything; after a failure the folders already made stay.
bool WXWSysFileSystem::CreateDirRecursive(const wchar_t* path)
{
    Path p(path, false);
    const wchar_t* canonicalForm = p.GetCanonicalForm();
    const std::wstring canonical = canonicalForm != nullptr ? canonicalForm : L"";
    if (canonical.empty())
        return true;
    // Folders are created through the installed service, which may be a different object; this one
    // steps in when none is installed.
    SysFileSystem* fs = T_Installable<SysFileSystem>::Instance();
    if (fs == nullptr)
        fs = this;
    std::wstring prefix;
    size_t start = 0;
    for (;;)
    {
        const size_t slash = canonical.find(L'/', start);
        const std::wstring token =
            canonical.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
        // An empty part comes from the leading slash or from a trailing one, and names no folder
        // to create.
        if (token.empty())
            prefix += L"/";
        else
        {
            prefix += token;
            prefix += L"/";
            if (GetFileType(prefix.c_str()) != 1 && !fs->CreateDir(prefix.c_str()))
                return false;
        }
        if (slash == std::wstring::npos)
            break;
        start = slash + 1;
    }
    return true;
}

bool WXWSysFileSystem::Rename(const wchar_t* from, const wchar_t* to)
{
    wxLogNull quiet;
    const std::string source = ToUtf8(from);
    const std::string target = ToUtf8(to);
    if (rename(source.c_str(), target.c_str()) == 0)
        return true;
    // rename cannot cross file systems and reports EXDEV when asked to; any other error is final.
    // The copy overwrites, as rename itself would, and since CopyFile refuses folders, only files
    // can move this way.
    if (errno != EXDEV)
        return false;
    // Another file system: copy, then remove the original.
    return CopyFile(from, to, true) && unlink(source.c_str()) == 0;
}

// unlink refuses folders, and for a link it removes the link, not the file it points to.
bool WXWSysFileSystem::RemoveFile(const wchar_t* path)
{
    wxLogNull quiet;
    return unlink(ToUtf8(path).c_str()) == 0;
}

bool WXWSysFileSystem::CopyFile(const wchar_t* from, const wchar_t* to, bool overwrite)
{
    wxLogNull quiet;
    const int in = open(ToUtf8(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat info;
    // A folder can be opened for reading, so it is turned away here, before the target is created
    // or emptied.
    if (fstat(in, &info) != 0 || S_ISDIR(info.st_mode))
    {
        close(in);
        return false;
    }
    // Without overwrite, O_EXCL makes the open itself fail when the target exists, so no separate
    // check is needed that another program could slip past.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
    // The source's permission bits apply only to a newly created file and lose what the umask
    // masks: 0664 under umask 022 becomes 0644. An existing target keeps its own.
    const int out = open(ToUtf8(to).c_str(), flags, info.st_mode & 0777);
    if (out < 0)
    {
        close(in);
        return false;
    }
    const bool copied = CopyBytes(in, out);
    close(in);
    // close can report a write error that was held back, so its result counts too. It stands first
    // in the condition so that the descriptor is closed even after a failed copy.
    return close(out) == 0 && copied;
}

ZelFile* WXWSysFileSystem::CreateZelFile(const wchar_t* path, const wchar_t* mode)
{
    wxLogNull quiet;
    std::string narrowMode = StringService::Convert(std::wstring(OrEmpty(mode)));
    const std::string target = ToUtf8(path);
    // None of these is ever a file of ours: a folder opens for reading but reads as garbage, and
    // opening a pipe waits until another program opens its other end.
    struct stat info;
    // A path for which stat fails goes on to fopen, so that a writing mode can still create a new
    // file.
    if (stat(target.c_str(), &info) == 0 &&
        (S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
        return nullptr;
    FILE* stream = fopen(target.c_str(), narrowMode.c_str());
    if (stream == nullptr)
        return nullptr;
    return new WXZelFile(stream);
}

ZelFile* WXWSysFileSystem::WrapStream(FILE* stream)
{
    return stream != nullptr ? new WXZelFile(stream) : nullptr;
}

// Lists a folder's direct entries, in the order the system returns them, as paths below dir. The
// caller gets a new iterator even when the folder cannot be opened; the list is then empty.
T_SimpleListIterator<Path>* WXWSysFileSystem::GetDirContent(const wchar_t* dir, const wchar_t* filter)
{
    wxLogNull quiet;
    const std::wstring folder = OrEmpty(dir);
    DIR* handle = opendir(ToUtf8(folder.c_str()).c_str());
    paths_.Empty();
    if (handle != nullptr)
    {
        const std::wstring wideFilter = OrEmpty(filter);
        const std::string pattern = wideFilter.empty() ? std::string() : ToUtf8(wideFilter.c_str());
        while (dirent* entry = readdir(handle))
        {
            const char* name = entry->d_name;
            if (std::string(name) == "." || std::string(name) == "..")
                continue;
            // The pattern is matched against the bare name and is case-sensitive: *.png accepts
            // a.png but not a.PNG. With no flags set, * also matches names that begin with a dot.
            // An empty filter lets every name through.
            if (!pattern.empty() && fnmatch(pattern.c_str(), name, 0) != 0)
                continue;
            const std::wstring text = folder + L"/" + FromUtf8(name);
            paths_.Insert(new Path(text.c_str(), false));
        }
        closedir(handle);
    }
    auto* it = new T_SimpleListIterator<Path>(paths_);
    it->Begin();
    return it;
}
