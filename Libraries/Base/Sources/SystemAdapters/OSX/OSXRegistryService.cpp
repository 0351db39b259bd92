/*
 * Keeps settings as key and value texts in one file per domain. Nothing is cached: GetData reads
 * the whole file and looks up one key, and SetData reads it, changes one entry and writes
 * everything back. Escape and Unescape must stay exact opposites, because tabs and newlines
 * separate the fields and lines of the file. Init has to set the domain before SetData can store
 * anything, since an empty domain is refused.
 */
#include "SystemAdapters/OSX/OSXRegistryService.h"

#include "Framework/Path.h"
#include "Framework/T_Installable.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"
#include "System/ZelFile.h"

#include <map>
#include <memory>
#include <vector>

namespace
{
using Values = std::map<std::string, std::string>;

// Longest value handed back, in UTF-8 bytes, as the platform store allowed.
const size_t kMaxValueBytes = 8191;

SysFileSystem* FileSystem()
{
    return T_Installable<SysFileSystem>::Instance();
}

// Domains are reverse-DNS identifiers; anything that could leave the prefs folder is refused.
bool DomainFile(const std::wstring& domain, std::wstring& path)
{
    if (domain.empty() || domain[0] == L'.' || domain.find_first_of(L"/\\:") != std::wstring::npos)
        return false;
    path = Path(L"prefs:" + domain + L".prefs", false).GetPath();
    return true;
}

// Leaves no raw tab or newline in the text, so the first tab in a line always ends the key. The
// backslash is doubled too, or a text holding a backslash followed by t would come back as a tab.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text)
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size())
        {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        // A character with no special meaning stands for itself, which is also how a doubled
        // backslash becomes a single one.
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

// Adds to values without clearing it. Lines without a tab are skipped, a repeated key takes its
// last value, and a final line without a newline still counts.
bool ReadValues(const std::wstring& path, Values& values)
{
    SysFileSystem* fs = FileSystem();
    if (fs == nullptr)
        return false;
    std::unique_ptr<ZelFile> file(fs->CreateZelFile(path.c_str(), L"rb"));
    if (!file)
        return false;
    std::string content;
    char chunk[4096];
    size_t got;
    while ((got = file->Read(chunk, 1, sizeof chunk)) > 0)
        content.append(chunk, got);
    size_t start = 0;
    while (start < content.size())
    {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        const std::string line = content.substr(start, end - start);
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            values[Unescape(line.substr(0, tab))] = Unescape(line.substr(tab + 1));
        start = end + 1;
    }
    return true;
}

bool WriteValues(const std::wstring& path, const Values& values)
{
    SysFileSystem* fs = FileSystem();
    if (fs == nullptr)
        return false;
    std::string content;
    for (const auto& [key, value] : values)
        content += Escape(key) + "\t" + Escape(value) + "\n";
    // An empty map gives empty content, for which writing nothing counts as success. Otherwise the
    // content is written as one item, so the expected result is 1.
    return fs->ReplaceFile(path, [&content](ZelFile& file)
                           { return content.empty() || file.Write(content.data(), content.size(), 1) == 1; });
}

// Cuts UTF-8 text to at most limit bytes without splitting a character.
std::string CutAtCharacter(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to where one starts.
    // For the bytes 61 C3 A9 and a limit of 2, it steps from A9 to C3 and keeps only 61.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}
} // namespace

void OSXRegistryService::Init(const std::wstring& domain)
{
    domain_ = domain;
}

bool OSXRegistryService::SetData(const std::wstring& key, const std::wstring& value)
{
    std::string keyText;
    std::wstring path;
    if (key.empty() || !DomainFile(domain_, path) || !StringService::Native_to_MultiByte(key, keyText))
        return false;
    std::string valueText;
    // An empty value returns before the file is touched, so a value stored earlier under the key
    // stays.
    if (value.empty() || !StringService::Native_to_MultiByte(value, valueText))
        return true;
    Values values;
    ReadValues(path, values);
    values[keyText] = valueText;
    WriteValues(path, values);
    return true;
}

// An empty domain argument means the one given to Init. A missing file, a missing key and an empty
// stored value all return false with value unchanged.
bool OSXRegistryService::GetData(const std::wstring& key, std::wstring& value, const std::wstring& domain)
{
    std::string keyText;
    std::wstring path;
    if (key.empty() || !DomainFile(domain.empty() ? domain_ : domain, path) ||
        !StringService::Native_to_MultiByte(key, keyText))
        return false;
    Values values;
    if (!ReadValues(path, values))
        return false;
    const auto found = values.find(keyText);
    if (found == values.end() || found->second.empty())
        return false;
    value = StringService::Convert(CutAtCharacter(found->second, kMaxValueBytes));
    return true;
}

bool OSXRegistryService::DeleteData(const std::wstring& key)
{
    // The key stays in the file with a single space as its value; an empty text would not do,
    // because SetData returns without writing it.
    return SetData(key, L" ");
}
