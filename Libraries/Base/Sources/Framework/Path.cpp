#include "Framework/Path.h"

#include "Framework/Dir.h"
#include "Framework/FileType.h"
#include "Framework/T_Installable.h"
#include "Framework/T_SimpleList.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"

#include <cwchar>
#include <vector>

namespace
{
// Set on the GUI thread at start-up, read afterwards; no lock.
T_SimpleList<Path::Alias>& Aliases()
{
    static T_SimpleList<Path::Alias> list(true, false);
    return list;
}

Path::Alias* FindAlias(const std::wstring& name)
{
    T_SimpleList<Path::Alias>& list = Aliases();
    I_Iterator<Path::Alias>* it = list.GetIterator();
    Path::Alias* found = nullptr;
    for (; !it->IsDone(); it->Next())
        if (name == it->CurrentItem()->GetAliasName())
        {
            found = it->CurrentItem();
            break;
        }
    delete it;
    return found;
}

SysFileSystem* FileSystem()
{
    return T_Installable<SysFileSystem>::Instance();
}

ZelResourcesService* Resources()
{
    return T_Installable<ZelResourcesService>::Instance();
}

bool IsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

void Slashes(std::wstring& text)
{
    for (wchar_t& c : text)
        if (c == L'\\')
            c = L'/';
}

// Alias chains are short; a cycle in a hand-edited alias value must not hang the program.
const int kMaxAliasDepth = 64;
} // namespace

Path::Alias::Alias(const wchar_t* name, const wchar_t* path)
    : path_(path != nullptr ? path : L""), name_(name != nullptr ? name : L"")
{
}

void Path::Alias::SetAliasName(const wchar_t* name)
{
    name_ = name != nullptr ? name : L"";
}

void Path::Alias::SetPath(const wchar_t* path)
{
    path_ = path != nullptr ? path : L"";
}

Path::Path() = default;

Path::Path(const wchar_t* text, bool checkResource) : text_(text != nullptr ? text : L"")
{
    if (checkResource)
        CheckResource();
}

Path::Path(const std::wstring& text, bool checkResource) : text_(text)
{
    if (checkResource)
        CheckResource();
}

Path::Path(const Path& other) : text_(other.text_), resource_(other.resource_) {}

Path& Path::operator=(const Path& other)
{
    if (this != &other)
    {
        text_ = other.text_;
        resource_ = other.resource_;
    }
    return *this;
}

void Path::CheckResource()
{
    ZelResourcesService* resources = Resources();
    if (resources == nullptr)
    {
        resource_ = false;
        return;
    }
    resource_ = true;
    if (resources->GetSysResourceType(*this) == TYPE_NONE)
        resource_ = false;
}

bool Path::operator==(const Path& other) const
{
    const std::wstring mine = GetPath();
    return mine == other.GetPath();
}

void Path::SetAlias(const wchar_t* name, const wchar_t* path)
{
    const std::wstring key = name != nullptr ? name : L"";
    if (Alias* alias = FindAlias(key))
        alias->SetPath(path);
    else
        Aliases().Insert(new Alias(key.c_str(), path));
}

const wchar_t* Path::resolveAlias(const wchar_t* name)
{
    Alias* alias = FindAlias(name != nullptr ? name : L"");
    return alias != nullptr ? alias->GetPath() : nullptr;
}

const wchar_t* Path::GetPath() const
{
    std::wstring current = text_;
    for (int depth = 0; depth < kMaxAliasDepth; ++depth)
    {
        const size_t colon = current.find(L':');
        if (colon == std::wstring::npos)
            break;
        const std::wstring prefix = current.substr(0, colon);
        const std::wstring rest = current.substr(colon + 1);
        if (resource_ && prefix == L"res")
        {
            current = rest;
            break;
        }
        Alias* alias = FindAlias(prefix);
        if (alias == nullptr)
            break;
        current = std::wstring(alias->GetPath()) + L"/" + rest;
    }
    expanded_ = current;
    return expanded_.c_str();
}

bool Path::IsFile() const
{
    if (resource_)
    {
        ZelResourcesService* resources = Resources();
        return resources != nullptr && resources->GetSysResourceType(*this) == TYPE_FILE;
    }
    SysFileSystem* fs = FileSystem();
    return fs != nullptr && fs->GetFileType(GetPath()) == TYPE_FILE;
}

bool Path::IsDirectory() const
{
    if (resource_)
    {
        ZelResourcesService* resources = Resources();
        return resources != nullptr && resources->GetSysResourceType(*this) == TYPE_DIRECTORY;
    }
    SysFileSystem* fs = FileSystem();
    return fs != nullptr && fs->GetFileType(GetPath()) == TYPE_DIRECTORY;
}

bool Path::Exists() const
{
    if (resource_)
    {
        ZelResourcesService* resources = Resources();
        return resources != nullptr && resources->GetSysResourceType(*this) != TYPE_NONE;
    }
    SysFileSystem* fs = FileSystem();
    return fs != nullptr && fs->GetFileType(GetPath()) != TYPE_NONE;
}

int Path::GetFileType() const
{
    if (text_.rfind(L"#camera:", 0) == 0)
        return FILETYPE_CAMERA;
    if (text_.rfind(L"#networkstream:", 0) == 0)
        return FILETYPE_NETWORKSTREAM;
    if (IsDirectory())
        return FILETYPE_DIRECTORY;
    if (!IsFile())
        return FILETYPE_UNKNOWN;
    SysFileSystem* fs = FileSystem();
    return fs != nullptr ? fs->GetMimeType(GetPath()) : FILETYPE_UNKNOWN;
}

const wchar_t* Path::GetVolume() const
{
    SysFileSystem* fs = FileSystem();
    return fs != nullptr ? fs->GetVolume(GetPath()) : L"";
}

wchar_t Path::GetPathSeparator()
{
    SysFileSystem* fs = FileSystem();
    return fs != nullptr ? fs->GetPathSeparator() : L'/';
}

Dir* Path::GetDir() const
{
    SysFileSystem* fs = FileSystem();
    const wchar_t* folder = fs != nullptr ? fs->GetDirPath(GetPath()) : L"";
    return new Dir(Path(folder, false));
}

const wchar_t* Path::GetName() const
{
    const wchar_t* canonical = GetCanonicalForm();
    const wchar_t* slash = wcsrchr(canonical, L'/');
    return slash != nullptr ? slash + 1 : canonical;
}

const wchar_t* Path::GetCanonicalForm() const
{
    const std::wstring expanded = GetPath();
    std::vector<std::wstring> kept;
    size_t i = 0;
    while (i < expanded.size())
    {
        while (i < expanded.size() && IsSeparator(expanded[i]))
            ++i;
        size_t end = i;
        while (end < expanded.size() && !IsSeparator(expanded[end]))
            ++end;
        if (end > i)
        {
            std::wstring component = expanded.substr(i, end - i);
            if (component == L"..")
            {
                if (!kept.empty())
                    kept.pop_back();
            }
            else
                kept.push_back(std::move(component));
        }
        i = end;
    }
    std::wstring result;
    if (!kept.empty())
    {
        if (expanded.rfind(L"\\\\", 0) == 0)
            result = L"\\\\";
        else if (!expanded.empty() && expanded[0] == L'/')
            result = L"/";
        for (size_t k = 0; k < kept.size(); ++k)
        {
            if (k > 0)
                result += L'/';
            result += kept[k];
        }
    }
    expanded_ = result;
    return expanded_.c_str();
}

const wchar_t* Path::GetRelativePath(const Path& base, wchar_t separator) const
{
    std::wstring myVolume = GetVolume();
    std::wstring baseVolume = base.GetVolume();
    StringService::ToLower(myVolume);
    StringService::ToLower(baseVolume);
    if (myVolume != baseVolume)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Incompatible volumes, returning 0");
        return nullptr;
    }
    std::wstring mine = GetCanonicalForm();
    SysFileSystem* fs = FileSystem();
    Path folderPath(fs != nullptr ? fs->GetDirPath(base.GetPath()) : L"", false);
    std::wstring folder = folderPath.GetCanonicalForm();
    StringService::ToLower(mine);
    StringService::ToLower(folder);

    size_t k = 0;
    while (k < mine.size() && k < folder.size() && mine[k] == folder[k])
        ++k;

    // The common part only counts up to a whole folder name: /a/bc is not inside /a/b.
    const bool folderIsPrefix =
        k == folder.size() && (k == 0 || k == mine.size() || mine[k] == L'/' || folder[k - 1] == L'/');
    std::wstring result;
    if (folderIsPrefix)
    {
        std::wstring rest = mine.substr(k);
        if (!rest.empty() && rest[0] == L'/')
            rest.erase(0, 1);
        result = rest;
    }
    else
    {
        while (k > 0 && folder[k - 1] != L'/')
            --k;
        result = L"../";
        for (size_t i = k; i < folder.size(); ++i)
            if (folder[i] == separator)
                result += L"../";
        result += mine.substr(k);
    }
    StringService::ToLower(result);
    relative_ = result;
    return relative_.c_str();
}

std::wstring Path::GetPathDisplayString(unsigned maxLength) const
{
    std::wstring text = GetPath();
    const size_t n = text.size();
    if (n <= maxLength)
    {
        Slashes(text);
        return text;
    }
    const std::wstring lastPart = text.substr(n - maxLength);
    size_t last = n - 1;
    while (last > 0 && !IsSeparator(text[last]))
        --last;
    if (last == 0)
        return lastPart;
    const std::wstring tail = text.substr(last);
    for (size_t p = last - 1; p >= 1; --p)
    {
        if (IsSeparator(text[p]))
        {
            std::wstring candidate = text.substr(0, p + 1) + L"..." + tail;
            if (candidate.size() <= static_cast<size_t>(maxLength) + 1)
            {
                Slashes(candidate);
                return candidate;
            }
        }
    }
    return lastPart;
}

bool Path::DirectoryToFile(const wchar_t* name)
{
    if (text_.empty() || name == nullptr || name[0] == L'/' || !IsDirectory())
        return false;
    if (text_.back() != L'/')
        text_ += L'/';
    text_ += name;
    if (resource_)
        CheckResource();
    return IsFile();
}
