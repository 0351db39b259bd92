#include "Application/Persistency/XmlFile.h"

#include "Application/Persistency/XmlText.h"
#include "Framework/Path.h"
#include "Framework/T_Installable.h"
#include "Framework/Trace.h"
#include "System/SysFileSystem.h"
#include "System/ZelFile.h"

#include <tinyxml.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace XmlFile
{
namespace
{
std::uintmax_t Utf16Bytes(const std::wstring& text)
{
    std::uintmax_t bytes = 0;
    for (wchar_t c : text)
        bytes += static_cast<std::uint32_t>(c) > 0xFFFF ? 4 : 2;
    return bytes;
}
} // namespace

std::wstring ToText(const TiXmlDocument& document)
{
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    document.Accept(&printer);
    return XmlText::FromUtf8(printer.Str());
}

bool Save(const TiXmlDocument& document, const std::wstring& path)
{
    SysFileSystem* files = T_Installable<SysFileSystem>::Instance();
    const std::wstring target = Path(path).GetPath();
    if (!files || target.empty())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not save %ls: no file system", path.c_str());
        return false;
    }
    const std::wstring temporary = target + L".saving~";
    const std::wstring text = ToText(document);
    std::unique_ptr<ZelFile> file(files->CreateZelFile(temporary.c_str(), L"wb"));
    if (!file)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not save %ls: the file cannot be created",
                       target.c_str());
        return false;
    }
    static const unsigned char mark[2] = {0xFF, 0xFE};
    bool written = file->Write(mark, 1, 2) == 2 && file->Puts(text.c_str()) == 1;
    file->Flush();
    file.reset(); // closes the stream before its size is checked

    // A full disk shows only when the buffered bytes reach it: compare what arrived.
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(XmlText::ToUtf8(temporary), error);
    if (!written || error || size != 2 + Utf16Bytes(text))
    {
        files->RemoveFile(temporary.c_str());
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not save %ls: writing failed", target.c_str());
        return false;
    }
    if (!files->Rename(temporary.c_str(), target.c_str()))
    {
        files->RemoveFile(temporary.c_str());
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not save %ls: the file cannot be replaced",
                       target.c_str());
        return false;
    }
    return true;
}

bool Load(TiXmlDocument& document, const std::wstring& path)
{
    SysFileSystem* files = T_Installable<SysFileSystem>::Instance();
    const std::wstring source = Path(path).GetPath();
    std::unique_ptr<ZelFile> file(files ? files->CreateZelFile(source.c_str(), L"rb") : nullptr);
    if (!file)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not open %ls", source.c_str());
        return false;
    }
    std::wstring text;
    if (!file->GetTextContent(text))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not read %ls", source.c_str());
        return false;
    }
    if (!text.empty() && text[0] == 0xFEFF)
        text.erase(0, 1);
    document.Clear();
    document.Parse(XmlText::ToUtf8(text).c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not read %ls: %ls (line %d)", source.c_str(),
                       XmlText::FromUtf8(document.ErrorDesc()).c_str(), document.ErrorRow());
        return false;
    }
    return true;
}
} // namespace XmlFile
