#include "Model/PresetManagers.h"

#include "Application/Persistency/XmlFile.h"
#include "Application/Persistency/XmlText.h"
#include "Files/XmlInput.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
// A present attribute that reads as a finite number; other text leaves the field as it was.
void ReadFloat(const TiXmlElement& element, const char* name, float& field)
{
    const char* text = element.Attribute(name);
    if (!text)
        return;
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end != text && std::isfinite(value))
        field = value;
}

void ReadInt(const TiXmlElement& element, const char* name, int& field)
{
    const char* text = element.Attribute(name);
    if (!text)
        return;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end != text && value >= -2147483647L && value <= 2147483647L)
        field = static_cast<int>(value);
}

// The first preset element of a list and every sibling element after it, whatever its name; false
// at the first one without a name.
template <class T, class Read>
bool AddList(T_SimpleList<T>& list, TiXmlElement& root, const char* listName, const char* itemName, Read read)
{
    TiXmlElement* presets = root.FirstChildElement(listName);
    TiXmlElement* element = presets ? presets->FirstChildElement(itemName) : nullptr;
    if (!element)
        return false;
    for (; element; element = element->NextSiblingElement())
    {
        auto preset = std::make_unique<T>();
        if (!XmlText::GetAttribute(*element, "name", preset->name))
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"A preset without a name ends the list \"%ls\"",
                           XmlText::FromUtf8(listName).c_str());
            return false;
        }
        read(*element, *preset);
        list.Insert(preset.release());
    }
    return true;
}

template <class T> std::vector<T*> Items(T_SimpleList<T>& list)
{
    std::vector<T*> all;
    std::unique_ptr<I_Iterator<T>> it(list.GetIterator());
    for (; !it->IsDone(); it->Next())
        all.push_back(it->CurrentItem());
    return all;
}
} // namespace

bool PositionPresetManager::Add(TiXmlElement& root)
{
    return AddList<PositionPreset>(*this, root, "PositionPresets", "PositionPreset",
                                   [](const TiXmlElement& e, PositionPreset& p)
                                   {
                                       ReadFloat(e, "posX", p.positionX);
                                       ReadFloat(e, "posY", p.positionY);
                                       ReadFloat(e, "posZ", p.positionZ);
                                       ReadFloat(e, "sizeX", p.sizeX);
                                       ReadFloat(e, "sizeY", p.sizeY);
                                   });
}

void PositionPresetManager::Save(TiXmlElement& root)
{
    TiXmlElement* list = XmlText::NewElement(L"PositionPresets");
    root.LinkEndChild(list);
    for (PositionPreset* p : GetPresets())
    {
        TiXmlElement* e = XmlText::NewElement(L"PositionPreset");
        XmlText::SetAttribute(*e, "name", p->name);
        XmlText::SetFloatAttribute(*e, "posX", p->positionX);
        XmlText::SetFloatAttribute(*e, "posY", p->positionY);
        XmlText::SetFloatAttribute(*e, "posZ", p->positionZ);
        XmlText::SetFloatAttribute(*e, "sizeX", p->sizeX);
        XmlText::SetFloatAttribute(*e, "sizeY", p->sizeY);
        list->LinkEndChild(e);
    }
}

std::vector<PositionPreset*> PositionPresetManager::GetPresets()
{
    return Items<PositionPreset>(*this);
}

bool MixingPresetManager::Add(TiXmlElement& root)
{
    return AddList<MixingPreset>(*this, root, "MixingPresets", "MixingPreset",
                                 [](const TiXmlElement& e, MixingPreset& p)
                                 {
                                     ReadInt(e, "copyMode", p.copyMode);
                                     ReadInt(e, "maskingMode", p.maskingMode);
                                     ReadFloat(e, "maskCenter", p.maskCenter);
                                     ReadFloat(e, "maskWidth", p.maskWidth);
                                     ReadFloat(e, "maskSmooth", p.maskSmooth);
                                     ReadFloat(e, "red", p.red);
                                     ReadFloat(e, "green", p.green);
                                     ReadFloat(e, "blue", p.blue);
                                 });
}

void MixingPresetManager::Save(TiXmlElement& root)
{
    TiXmlElement* list = XmlText::NewElement(L"MixingPresets");
    root.LinkEndChild(list);
    for (MixingPreset* p : GetPresets())
    {
        TiXmlElement* e = XmlText::NewElement(L"MixingPreset");
        XmlText::SetAttribute(*e, "name", p->name);
        XmlText::SetIntAttribute(*e, "copyMode", p->copyMode);
        XmlText::SetIntAttribute(*e, "maskingMode", p->maskingMode);
        XmlText::SetFloatAttribute(*e, "maskCenter", p->maskCenter);
        XmlText::SetFloatAttribute(*e, "maskWidth", p->maskWidth);
        XmlText::SetFloatAttribute(*e, "maskSmooth", p->maskSmooth);
        XmlText::SetFloatAttribute(*e, "red", p->red);
        XmlText::SetFloatAttribute(*e, "green", p->green);
        XmlText::SetFloatAttribute(*e, "blue", p->blue);
        list->LinkEndChild(e);
    }
}

std::vector<MixingPreset*> MixingPresetManager::GetPresets()
{
    return Items<MixingPreset>(*this);
}

namespace Presets
{
bool LoadFile(const wchar_t* file)
{
    ZelResourcesService* resources = ZelResourcesService::Instance();
    const std::wstring text = resources ? resources->CreateBuffer(Path(file, true), false) : std::wstring();
    if (text.empty())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Presets: %ls could not be read", file);
        return false;
    }
    std::string utf8 = XmlText::ToUtf8(text[0] == 0xFEFF ? text.substr(1) : text);
    std::string refused;
    TiXmlDocument document;
    if (XmlInput::Prepare(utf8, &refused))
        document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
    TiXmlElement* root =
        refused.empty() && !document.Error() ? document.FirstChildElement("Presets") : nullptr;
    if (!root)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Presets: %ls is not a presets file", file);
        return false;
    }
    // Each kind is read on its own: a fault in one list leaves the other whole.
    PositionPresetManager::Instance()->Add(*root);
    MixingPresetManager::Instance()->Add(*root);
    return true;
}

bool SaveFile(const std::wstring& path)
{
    TiXmlDocument document;
    TiXmlElement* root = XmlText::NewElement(L"Presets");
    document.LinkEndChild(root);
    PositionPresetManager::Instance()->Save(*root);
    MixingPresetManager::Instance()->Save(*root);
    return XmlFile::Save(document, path);
}
} // namespace Presets
