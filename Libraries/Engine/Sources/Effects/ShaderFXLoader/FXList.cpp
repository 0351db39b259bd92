/*
 * Reads effect descriptions from XML files and keeps the accepted ones in load order.
 * FXList::initialize lists the given folder and then the user's, hands each path to LoadFile and
 * adds the result unless an earlier description already has its ID, so the given folder wins over
 * the user's. A file that fails is logged and skipped without stopping the rest. Categories are
 * gathered along the way, in the order they first appear.
 */
#include "Effects/ShaderFXLoader/FXList.h"

#include <algorithm>

#include <tinyxml.h>

#include "Effects/ShaderFXLoader/FXCore.h"
#include "Effects/ShaderFXLoader/FXText.h"
#include "Effects/ShaderFXLoader/FXTexture.h"
#include "Files/XmlInput.h"
#include "Framework/Dir.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"
#include "System/StringService.h"

namespace
{
void Log(const wchar_t* text)
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", text);
}

// The "*.xml" files of a folder, in name order so that every machine reads them alike.
std::vector<std::wstring> List(const Path& folder)
{
    std::vector<std::wstring> paths;
    // The folder itself (Path::GetDir would list the folder that holds it).
    Dir dir(folder);
    dir.GetContent(L"*.xml");
    T_SimpleListIterator<Path> it(dir);
    for (it.Begin(); !it.IsDone(); it.Next())
        paths.emplace_back(it.CurrentItem()->GetPath());
    // Whole paths are compared character by character, so "fx10.xml" comes before "fx2.xml". Each
    // folder is sorted on its own, which keeps the user's files after the others once the lists
    // are joined.
    std::sort(paths.begin(), paths.end());
    return paths;
}
} // namespace

int FXList::initialize(const Path& folder)
{
    // A run that accepted no file leaves the list empty, so the next call reads the folders again.
    if (!descriptions_.empty())
        return 0;
    Log(L"------------------------------------");
    Log(L"             ShaderFX log           ");
    Log(L"------------------------------------");
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Browsing FX folder: %ls", folder.GetPath());
    std::vector<std::wstring> paths = List(folder);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Found: %d XML files", static_cast<int>(paths.size()));
    // The user's folder of the same name below "userres:" (~/.local/share/Zentil/Morvane/FXFiles).
    const Path user(std::wstring(L"userres:") + folder.GetName(), false);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Browsing User FX folder: %ls", user.GetPath());
    std::vector<std::wstring> userPaths = List(user);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Found: %d XML files", static_cast<int>(userPaths.size()));
    paths.insert(paths.end(), userPaths.begin(), userPaths.end());
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Total count: %d XML files", static_cast<int>(paths.size()));
    for (const std::wstring& path : paths)
    {
        std::shared_ptr<FXCore> description = LoadFile(path);
        if (!description)
            continue;
        // The ID must be checked here because add_new_fx does not look for duplicates.
        if (std::shared_ptr<FXCore> earlier = get_shader_fx_from_fx_id(description->GetID()))
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L" -> ERROR: Effect %ls has the same ID than effect %ls. It will not be loaded.",
                           description->GetName().c_str(), earlier->GetName().c_str());
            continue;
        }
        Trace::UserLog(__FILE_NAME__, __LINE__, L" -> Effect %ls loaded successfully",
                       description->GetName().c_str());
        add_new_fx(description);
    }
    return 0;
}

std::shared_ptr<FXCore> FXList::LoadFile(const std::wstring& path)
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Parsing file: %ls", path.c_str());
    // This is static: it changes with each file and keeps the last path after the call, even when
    // loading fails. Two loads at the same time would overwrite each other's value.
    FXTexture_FromFile::current_file_path_ = path;
    ZelResourcesService* resources = T_Installable<ZelResourcesService>::Instance();
    // A missing service, an empty file and a failed conversion all reach XmlInput::Prepare as an
    // empty string.
    const std::wstring text = resources ? resources->CreateBuffer(Path(path, true), false) : std::wstring();
    std::string utf8;
    if (!text.empty() && !StringService::Native_to_MultiByte(text, utf8))
        utf8.clear();
    std::string refused, repaired;
    if (!XmlInput::Prepare(utf8, &refused, &repaired))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L" -> FAILED to load the XML file: %ls",
                       FXText::FromUtf8(refused.c_str()).c_str());
        return nullptr;
    }
    // A repair is only reported and loading goes on with the prepared text, whereas a refusal
    // above ends it.
    if (!repaired.empty())
        Trace::UserLog(__FILE_NAME__, __LINE__, L" -> %ls", FXText::FromUtf8(repaired.c_str()).c_str());
    TiXmlDocument document;
    document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L" -> FAILED to load the XML file: %ls",
                       FXText::FromUtf8(document.ErrorDesc()).c_str());
        return nullptr;
    }
    const TiXmlElement* root = document.FirstChildElement("shader_fx");
    if (!root)
    {
        Log(L" -> ERROR: no <shader_fx> node in file !");
        Log(L" -> FAILED to load the file !");
        return nullptr;
    }
    auto description = std::make_shared<FXCore>();
    if (!description->FXLoad(root))
    {
        Log(L" -> FAILED to load the effect.");
        return nullptr;
    }
    return description;
}

std::shared_ptr<FXCore> FXList::get_shader_fx(int index) const
{
    // An index outside the list, such as -1 or the count itself, gives an empty pointer.
    return index >= 0 && index < get_shader_fx_count() ? descriptions_[static_cast<size_t>(index)] : nullptr;
}

std::shared_ptr<FXCore> FXList::get_shader_fx_from_fx_id(int id) const
{
    for (const auto& description : descriptions_)
        if (description->GetID() == id)
            return description;
    return nullptr;
}

int FXList::add_new_fx(const std::shared_ptr<FXCore>& description)
{
    if (!description)
        return -1;
    descriptions_.push_back(description);
    // Names are compared exactly, so "Blur" and "blur" would become two categories.
    if (std::find(categories_.begin(), categories_.end(), description->GetCategory()) == categories_.end())
        categories_.push_back(description->GetCategory());
    return 0;
}

void FXList::release()
{
    // Both lists are emptied together so that no category is left without its effects.
    // Descriptions still held elsewhere live on through their shared pointers, and initialize can
    // fill the list again.
    descriptions_.clear();
    categories_.clear();
}
