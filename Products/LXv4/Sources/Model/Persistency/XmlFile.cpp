/*
 * Moves XML documents between memory and disk through the installed file system. Saving prints the
 * document to wide text and writes it behind a byte-order mark; loading reads wide text, converts
 * it to UTF-8, lets XmlInput prepare it and then parses it. Both report failure through their
 * result, and a caller must look at it before using the document.
 */
#include "Model/Persistency/XmlFile.h"

#include "Model/Persistency/XmlText.h"
#include "Files/XmlInput.h"
#include "Framework/Path.h"
#include "Framework/T_Installable.h"
#include "Framework/Trace.h"
#include "System/SysFileSystem.h"
#include "System/ZelFile.h"

#include <tinyxml.h>

#include <memory>

namespace XmlFile
{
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
    const std::wstring text = ToText(document);
    return files->ReplaceFile(target,
                              [&text](ZelFile& file)
                              {
                                  // These two bytes are U+FEFF in little-endian order. A short
                                  // write makes the callback return false, which reports the
                                  // replacement as failed.
                                  static const unsigned char mark[2] = {0xFF, 0xFE};
                                  return file.Write(mark, 1, 2) == 2 && file.Puts(text.c_str()) == 1;
                              });
}

bool Load(TiXmlDocument& document, const std::wstring& path, bool quiet)
{
    SysFileSystem* files = T_Installable<SysFileSystem>::Instance();
    const std::wstring source = Path(path).GetPath();
    // A missing file system and a file that does not open both end as a null pointer and share one
    // failure path.
    std::unique_ptr<ZelFile> file(files ? files->CreateZelFile(source.c_str(), L"rb") : nullptr);
    if (!file)
    {
        if (!quiet)
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not open %ls", source.c_str());
        return false;
    }
    std::wstring text;
    if (!file->GetTextContent(text))
    {
        if (!quiet)
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not read %ls", source.c_str());
        return false;
    }
    // The mark is not part of the XML and would otherwise stand before the first tag.
    if (!text.empty() && text[0] == 0xFEFF)
        text.erase(0, 1);
    // Nodes from an earlier use are dropped only now, so a file that cannot be opened or read
    // leaves the document unchanged.
    document.Clear();
    std::string utf8 = XmlText::ToUtf8(text);
    std::string refused, repaired;
    if (!XmlInput::Prepare(utf8, &refused, &repaired))
    {
        if (!quiet)
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not read %ls: %ls", source.c_str(),
                           XmlText::FromUtf8(refused).c_str());
        return false;
    }
    // Logged even for a quiet load, because a repair is not a failure and loading goes on.
    if (!repaired.empty())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls: %ls", source.c_str(),
                       XmlText::FromUtf8(repaired).c_str());
    // The encoding is given explicitly because the text has been converted to UTF-8, whatever the
    // file itself used.
    document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error())
    {
        if (!quiet)
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not read %ls: %ls (line %d)", source.c_str(),
                           XmlText::FromUtf8(document.ErrorDesc()).c_str(), document.ErrorRow());
        return false;
    }
    return true;
}
} // namespace XmlFile
