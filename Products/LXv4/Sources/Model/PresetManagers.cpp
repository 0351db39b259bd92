/*
 * Reads two kinds of named presets from an XML file into their singleton managers and writes them
 * back. Loading fetches the text through the resources service, checks and parses it, then hands
 * the root element to each manager in turn; saving builds a document from the managers and writes
 * it to a path. Both directions share one set of templates, driven by a table per preset kind that
 * ties attribute names to fields. Loading adds to what the managers hold and clears nothing first.
 */
#include "Model/PresetManagers.h"

#include "Model/Persistency/XmlFile.h"
#include "Model/Persistency/XmlText.h"
#include "Files/XmlInput.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <memory>

namespace
{
// Counted in wchar_t units: a name of 1023 is kept, one of 1024 is refused.
constexpr std::size_t kMaxNameLength = 1023;

// A present attribute that reads as a finite number; other text leaves the field as it was.
void ReadFloat(const TiXmlElement& element, const char* name, float& field)
{
    const char* text = element.Attribute(name);
    if (!text)
        return;
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    // Only the start of the text has to be a number: "1.5x" gives 1.5, while "x" leaves end at
    // text and is ignored. "inf" and "nan" parse but fail the finite test.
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
    // The range is symmetric, so -2147483648 is refused along with anything beyond int.
    if (end != text && value >= -2147483647L && value <= 2147483647L)
        field = static_cast<int>(value);
}

// The attributes of a preset kind: its numbers, each stored in one field.
template <class T> struct Fields
{
    // Reading and writing walk the same table, so a row added here is both loaded and saved. The
    // names are part of the file format: after a rename, the attribute in existing files is no
    // longer found and the field keeps its initial value.
    std::vector<std::pair<const char*, int T::*>> ints;
    std::vector<std::pair<const char*, float T::*>> floats;
};

const Fields<PositionPreset> kPositionFields{{},
                                             {{"posX", &PositionPreset::positionX},
                                              {"posY", &PositionPreset::positionY},
                                              {"posZ", &PositionPreset::positionZ},
                                              {"sizeX", &PositionPreset::sizeX},
                                              {"sizeY", &PositionPreset::sizeY}}};
const Fields<MixingPreset> kMixingFields{
    {{"copyMode", &MixingPreset::copyMode}, {"maskingMode", &MixingPreset::maskingMode}},
    {{"maskCenter", &MixingPreset::maskCenter},
     {"maskWidth", &MixingPreset::maskWidth},
     {"maskSmooth", &MixingPreset::maskSmooth},
     {"red", &MixingPreset::red},
     {"green", &MixingPreset::green},
     {"blue", &MixingPreset::blue}}};

// The first preset element of a list and every sibling element after it, whatever its name; false
// at the first one without a name. A name longer than any list shows is refused with its preset.
template <class T>
bool AddList(T_SimpleList<T>& list, TiXmlElement& root, const char* listName, const char* itemName,
             const Fields<T>& fields)
{
    TiXmlElement* presets = root.FirstChildElement(listName);
    // Only this first lookup uses itemName. A missing list and an empty one both give null here
    // and so return false.
    TiXmlElement* element = presets ? presets->FirstChildElement(itemName) : nullptr;
    if (!element)
        return false;
    for (; element; element = element->NextSiblingElement())
    {
        // Fields whose attribute is absent or unreadable keep the values the new preset starts
        // with.
        auto preset = std::make_unique<T>();
        if (!XmlText::GetAttribute(*element, "name", preset->name))
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"A preset without a name ends the list \"%ls\"",
                           XmlText::FromUtf8(listName).c_str());
            // Presets inserted before this one stay in the list; false does not undo them.
            return false;
        }
        if (preset->name.size() > kMaxNameLength)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"A preset of \"%ls\" is refused: its name is longer than %d characters",
                           XmlText::FromUtf8(listName).c_str(), static_cast<int>(kMaxNameLength));
            // Unlike a missing name, this drops one preset and goes on with its siblings.
            continue;
        }
        for (const auto& [name, field] : fields.ints)
            ReadInt(*element, name, (*preset).*field);
        for (const auto& [name, field] : fields.floats)
            ReadFloat(*element, name, (*preset).*field);
        // Released only once every field is set; on the earlier exits the unique_ptr frees the
        // unfinished preset.
        list.Insert(preset.release());
    }
    return true;
}

// The vector is a snapshot of pointers to the presets in the list, not copies of them, so changes
// made through it reach the list's own presets.
template <class T> std::vector<T*> Items(T_SimpleList<T>& list)
{
    std::vector<T*> all;
    std::unique_ptr<I_Iterator<T>> it(list.GetIterator());
    for (; !it->IsDone(); it->Next())
        all.push_back(it->CurrentItem());
    return all;
}

template <class T>
void SaveList(T_SimpleList<T>& list, TiXmlElement& root, const wchar_t* listName, const wchar_t* itemName,
              const Fields<T>& fields)
{
    TiXmlElement* presets = XmlText::NewElement(listName);
    // Linked even when there are no presets, so an empty manager writes an empty list element. The
    // TinyXML parent owns its linked children, hence no delete here.
    root.LinkEndChild(presets);
    for (T* preset : Items(list))
    {
        TiXmlElement* e = XmlText::NewElement(itemName);
        XmlText::SetAttribute(*e, "name", preset->name);
        for (const auto& [name, field] : fields.ints)
            XmlText::SetIntAttribute(*e, name, (*preset).*field);
        for (const auto& [name, field] : fields.floats)
            XmlText::SetFloatAttribute(*e, name, (*preset).*field);
        presets->LinkEndChild(e);
    }
}
} // namespace

bool PositionPresetManager::Add(TiXmlElement& root)
{
    return AddList<PositionPreset>(*this, root, "PositionPresets", "PositionPreset", kPositionFields);
}

void PositionPresetManager::Save(TiXmlElement& root)
{
    SaveList<PositionPreset>(*this, root, L"PositionPresets", L"PositionPreset", kPositionFields);
}

std::vector<PositionPreset*> PositionPresetManager::GetPresets()
{
    return Items<PositionPreset>(*this);
}

bool MixingPresetManager::Add(TiXmlElement& root)
{
    return AddList<MixingPreset>(*this, root, "MixingPresets", "MixingPreset", kMixingFields);
}

void MixingPresetManager::Save(TiXmlElement& root)
{
    SaveList<MixingPreset>(*this, root, L"MixingPresets", L"MixingPreset", kMixingFields);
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
    // Covers a missing service as well as an empty buffer, and guarantees that text[0] below
    // exists.
    if (text.empty())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Presets: %ls could not be read", file);
        return false;
    }
    // A leading byte order mark is dropped before the conversion to UTF-8.
    std::string utf8 = XmlText::ToUtf8(text[0] == 0xFEFF ? text.substr(1) : text);
    std::string refused;
    TiXmlDocument document;
    if (XmlInput::Prepare(utf8, &refused))
        document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
    // If Prepare returns false, nothing is parsed and the document has no child, so root is null
    // even when refused stays empty.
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
    // The results of both Add calls are ignored: a Presets root with neither list in it still
    // counts as loaded.
    return true;
}

bool SaveFile(const std::wstring& path)
{
    TiXmlDocument document;
    TiXmlElement* root = XmlText::NewElement(L"Presets");
    // The document owns root from here and frees the whole tree on return. The element name must
    // match the one LoadFile looks for.
    document.LinkEndChild(root);
    PositionPresetManager::Instance()->Save(*root);
    MixingPresetManager::Instance()->Save(*root);
    return XmlFile::Save(document, path);
}
} // namespace Presets
