/*
 * Converts variables to and from their XML elements and checks controller addresses before they
 * are used. Reading takes two steps: Read extracts the id and text, and Assign later puts the text
 * into the variable the caller has found.
 */
#include "Model/Persistency/VariableElement.h"

#include "Model/Persistency/XmlText.h"
#include "Framework/Trace.h"
#include "Framework/Variable.h"

#include <tinyxml.h>

#include <cmath>
#include <cwchar>

namespace VariableElement
{
void Write(TiXmlElement& parent, const Variable& variable, const std::wstring& value)
{
    TiXmlElement child(XmlText::ToUtf8(variable.GetName()));
    XmlText::SetIntAttribute(child, "ID", variable.GetID());
    XmlText::SetAttribute(child, "VALUE", value);
    parent.InsertEndChild(child);
}

bool Read(const TiXmlElement& element, Entry& entry)
{
    // The id may already be filled in when "VALUE" turns out to be missing, so entry is not to be
    // used after false.
    if (!XmlText::GetIntAttribute(element, "ID", entry.id))
        return false;
    return XmlText::GetAttribute(element, "VALUE", entry.value);
}

void Assign(Variable& variable, const std::wstring& text)
{
    // "nan", "inf" and "1e50", which overflows a float, are refused; text without a number parses
    // as 0 and passes this test.
    if (variable.GetType() == Variable::TYPE_FLOAT && !std::isfinite(std::wcstof(text.c_str(), nullptr)))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls: value %ls refused", variable.GetName(), text.c_str());
        return;
    }
    variable.SetString(text.c_str());
}
} // namespace VariableElement

namespace ChannelAddress
{
bool IsAcceptable(const std::wstring& address, const char* file, unsigned line)
{
    std::size_t start = 0;
    // For "a:bc" the pieces span 0 to 1 and 2 to 4; start then becomes 5, past the size of 4, and
    // the loop ends.
    while (start <= address.size())
    {
        std::size_t end = address.find(L':', start);
        if (end == std::wstring::npos)
            end = address.size();
        if (end - start > kMaxPieceLength)
        {
            Trace::UserLog(file, line,
                           L"Controller address refused: a part is longer than %d characters (%d)",
                           static_cast<int>(kMaxPieceLength), static_cast<int>(end - start));
            return false;
        }
        start = end + 1;
    }
    return true;
}
} // namespace ChannelAddress
