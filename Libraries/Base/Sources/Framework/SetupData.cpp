#include "Framework/SetupData.h"

#include "Files/XmlInput.h"
#include "Framework/ApplicationBase.h"
#include "Framework/Path.h"
#include "Framework/T_Installable.h"
#include "Framework/Trace.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"
#include "System/ZelFile.h"

#include <tinyxml.h>

#include <cwchar>
#include <memory>

namespace
{
enum class Loaded
{
    Document,
    Missing,
    Broken
};

SysFileSystem* FileSystem()
{
    return T_Installable<SysFileSystem>::Instance();
}

// The XML parser works on UTF-8; the file itself is wide text as every XML document of ours.
Loaded LoadDocument(const std::wstring& path, TiXmlDocument& document)
{
    SysFileSystem* fs = FileSystem();
    if (fs == nullptr || fs->GetFileType(path.c_str()) == Path::TYPE_NONE)
        return Loaded::Missing;
    std::unique_ptr<ZelFile> file(fs->CreateZelFile(path.c_str(), L"rb"));
    if (!file)
        return Loaded::Broken;
    std::wstring text;
    if (!file->GetTextContent(text))
        return Loaded::Broken;
    std::string utf8;
    if (!StringService::Native_to_MultiByte(text, utf8))
        return Loaded::Broken;
    std::string refused, repaired;
    if (!XmlInput::Prepare(utf8, &refused, &repaired))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Settings file %ls refused: %ls", path.c_str(),
                       StringService::Convert(refused).c_str());
        return Loaded::Broken;
    }
    if (!repaired.empty())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Settings file %ls: %ls", path.c_str(),
                       StringService::Convert(repaired).c_str());
    document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return document.Error() ? Loaded::Broken : Loaded::Document;
}

// Writes beside the file and renames into place, so a failed write leaves the old file whole.
bool WriteDocument(const std::wstring& path, const TiXmlDocument& document)
{
    SysFileSystem* fs = FileSystem();
    if (fs == nullptr)
        return false;
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    document.Accept(&printer);
    const std::wstring text = StringService::Convert(std::string(printer.CStr()));

    return fs->ReplaceFile(path,
                           [&text](ZelFile& file)
                           {
                               static const unsigned char mark[2] = {0xFF, 0xFE};
                               return file.Write(mark, 2, 1) == 1 && file.Puts(text.c_str()) == 1;
                           });
}

// A settings file we cannot read is moved out of the way, never overwritten.
bool KeepAside(const std::wstring& path)
{
    SysFileSystem* fs = FileSystem();
    if (fs == nullptr)
        return false;
    for (int n = 0; n < 1000; ++n)
    {
        std::wstring aside = path + L".broken";
        if (n > 0)
            aside += std::to_wstring(n);
        if (fs->GetFileType(aside.c_str()) != Path::TYPE_NONE)
            continue;
        if (!fs->Rename(path.c_str(), aside.c_str()))
            return false;
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Settings file %ls could not be read; kept as %ls",
                       path.c_str(), aside.c_str());
        return true;
    }
    return false;
}

std::wstring FromUtf8(const char* text)
{
    return StringService::Convert(std::string(text != nullptr ? text : ""));
}

int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}
} // namespace

SetupData::SetupData()
{
    std::wstring name;
    if (ApplicationBase* application = T_Installable<ApplicationBase>::Instance())
        name = application->GetApplicationName(false);
    if (name.empty())
        name = L"Morvane";
    OverrideDefaultName(name.c_str());
}

void SetupData::OverrideDefaultName(const wchar_t* name)
{
    fileName_ = std::wstring(name != nullptr ? name : L"") + L"_settings.xml";
}

std::wstring SetupData::GetFilePath() const
{
    return Path(L"prefs:" + fileName_, false).GetPath();
}

bool SetupData::ReadString(const wchar_t* key, std::wstring& value)
{
    value.clear();
    std::string wantedKey;
    if (key == nullptr || !StringService::Native_to_MultiByte(key, wantedKey))
        return false;
    TiXmlDocument document;
    if (LoadDocument(GetFilePath(), document) != Loaded::Document)
        return false;
    const TiXmlElement* settings = document.FirstChildElement("Settings");
    if (settings == nullptr)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Could not find settings master node");
        return false;
    }
    for (const TiXmlElement* entry = settings->FirstChildElement("ENTRY"); entry != nullptr;
         entry = entry->NextSiblingElement("ENTRY"))
    {
        const char* entryKey = entry->Attribute("KEY");
        if (entryKey == nullptr || wantedKey != entryKey)
            continue;
        const char* data = entry->Attribute("DATA");
        if (data == nullptr)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: DATA attribute could not be read in %ls file",
                           fileName_.c_str());
            return false;
        }
        value = FromUtf8(data);
        return true;
    }
    return false;
}

bool SetupData::SaveString(const wchar_t* key, const std::wstring& value)
{
    const std::wstring path = GetFilePath();
    std::string keyText;
    std::string valueText;
    if (key == nullptr || !StringService::Native_to_MultiByte(key, keyText) ||
        !StringService::Native_to_MultiByte(value, valueText))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not save setting %ls: text cannot be stored",
                       key != nullptr ? key : L"");
        return false;
    }
    TiXmlDocument document;
    Loaded loaded = LoadDocument(path, document);
    TiXmlElement* settings = loaded == Loaded::Document ? document.FirstChildElement("Settings") : nullptr;
    if (loaded != Loaded::Missing && settings == nullptr)
    {
        if (!KeepAside(path))
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Could not save setting %ls: %ls is unreadable and could not be moved aside", key,
                           path.c_str());
            return false;
        }
        document.Clear();
    }
    if (settings == nullptr)
        settings = document.LinkEndChild(new TiXmlElement("Settings"))->ToElement();

    TiXmlElement* found = nullptr;
    for (TiXmlElement* entry = settings->FirstChildElement("ENTRY"); entry != nullptr;
         entry = entry->NextSiblingElement("ENTRY"))
    {
        const char* entryKey = entry->Attribute("KEY");
        if (entryKey != nullptr && keyText == entryKey)
        {
            found = entry;
            break;
        }
    }
    if (found != nullptr)
        found->SetAttribute("DATA", valueText.c_str());
    else
    {
        auto* entry = new TiXmlElement("ENTRY");
        entry->SetAttribute("KEY", keyText.c_str());
        entry->SetAttribute("DATA", valueText.c_str());
        settings->LinkEndChild(entry);
    }
    if (!WriteDocument(path, document))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not write settings file %ls", path.c_str());
        return false;
    }
    return true;
}

bool SetupData::Read(const wchar_t* key, unsigned char* buffer, unsigned int& size)
{
    std::wstring text;
    if (!ReadString(key, text))
        return false;
    const unsigned int stored = static_cast<unsigned int>(text.size() / 2);
    // A stored text that is not hexadecimal is damaged: read nothing rather than guess.
    for (unsigned int i = 0; i < stored * 2; ++i)
        if (HexValue(text[i]) < 0)
            return false;
    if (buffer != nullptr)
        for (unsigned int i = 0; i < stored && i < size; ++i)
            buffer[i] = static_cast<unsigned char>(HexValue(text[2 * i]) * 16 + HexValue(text[2 * i + 1]));
    size = stored;
    return true;
}

bool SetupData::Save(const wchar_t* key, unsigned char* data, unsigned int size)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(size * 2);
    for (unsigned int i = 0; i < size && data != nullptr; ++i)
    {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 0x0F];
    }
    return SaveString(key, text);
}

bool SetupData::ReadInt(const wchar_t* key, int& value)
{
    std::wstring text;
    int read = 0;
    if (!ReadString(key, text) || swscanf(text.c_str(), L"%d", &read) != 1)
        return false;
    value = read;
    return true;
}

bool SetupData::SaveInt(const wchar_t* key, int value)
{
    wchar_t text[32];
    swprintf(text, 32, L"%d", value);
    return SaveString(key, text);
}

bool SetupData::ReadFloat(const wchar_t* key, float& value)
{
    std::wstring text;
    float read = 0.0f;
    if (!ReadString(key, text) || swscanf(text.c_str(), L"%f", &read) != 1)
        return false;
    value = read;
    return true;
}

bool SetupData::SaveFloat(const wchar_t* key, float value)
{
    wchar_t text[512];
    swprintf(text, 512, L"%f", static_cast<double>(value));
    return SaveString(key, text);
}

bool SetupData::ReadBool(const wchar_t* key, bool& value)
{
    std::wstring text;
    if (!ReadString(key, text))
        return false;
    value = text == L"true";
    return true;
}

bool SetupData::SaveBool(const wchar_t* key, bool value)
{
    return SaveString(key, value ? L"true" : L"false");
}
