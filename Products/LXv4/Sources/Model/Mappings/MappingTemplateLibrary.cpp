#include "Model/Mappings/MappingTemplateLibrary.h"

#include "Model/Persistency/XmlFile.h"
#include "Model/Persistency/XmlText.h"
#include "Files/XmlInput.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"
#include "Model/ModelHost.h"
#include "System/SysFileSystem.h"

#include <tinyxml.h>

#include <memory>

namespace
{
constexpr const char* kRoot = "MAPPINGTEMPLATELIBRARY";

// A user library we cannot take templates from is kept for the user to look at: a later save
// would otherwise replace it.
void KeepUserFileAside(const std::wstring& file, const wchar_t* why)
{
    SysFileSystem* files = T_Installable<SysFileSystem>::Instance();
    const std::wstring aside =
        files ? files->KeepAside(file, Path(MappingTemplateLibrary::kBackupFile).GetPath()) : std::wstring();
    if (aside.empty())
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed deleting file: %ls", file.c_str());
    else
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Mapping template user library %ls (%ls): kept as %ls",
                       file.c_str(), why, aside.c_str());
}
} // namespace

MappingTemplateLibrary::MappingTemplateLibrary() : T_ObservableSimpleList<MappingTemplate>(true) {}

TiXmlDocument MappingTemplateLibrary::makeDocument(bool versioned)
{
    TiXmlDocument document;
    TiXmlElement* root = XmlText::NewElement(L"MAPPINGTEMPLATELIBRARY");
    if (versioned)
        XmlText::SetIntAttribute(*root, "VERSION", kVersion);
    document.LinkEndChild(root);
    return document;
}

bool MappingTemplateLibrary::Init()
{
    const std::wstring user = Path(kUserFile).GetPath();
    if (Path(user).Exists())
    {
        TiXmlDocument document;
        if (!XmlFile::Load(document, user))
            KeepUserFileAside(user, L"not readable");
        else
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Loading mapping template user library");
            const TiXmlElement* root = document.FirstChildElement(kRoot);
            int version = 0;
            if (!root)
                KeepUserFileAside(user, L"not a template library");
            else if (!XmlText::GetIntAttribute(*root, "VERSION", version) || version != kVersion)
                KeepUserFileAside(user, L"another version");
            else
                addTemplates(document);
        }
    }

    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Loading mapping template factory library");
    const Path factory(kFactoryFile, true);
    ZelResourcesService* resources = ZelResourcesService::Instance();
    const std::wstring text = resources ? resources->CreateBuffer(factory, false) : std::wstring();
    if (text.empty())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Factory library not found: \"%ls\"", factory.GetPath());
        return false;
    }
    std::string utf8 = XmlText::ToUtf8(text);
    std::string refused;
    TiXmlDocument document;
    if (XmlInput::Prepare(utf8, &refused))
        document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (!refused.empty() || document.Error())
    {
        const std::string why = refused.empty() ? std::string(document.ErrorDesc()) : refused;
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Factory library error: \"%ls\"",
                       XmlText::FromUtf8(why).c_str());
        return false;
    }
    addTemplates(document);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Mapping template library loaded");
    return true;
}

void MappingTemplateLibrary::addTemplates(TiXmlDocument& document)
{
    TiXmlElement* root = document.FirstChildElement(kRoot);
    if (!root)
        return;
    for (TiXmlElement* child = root->FirstChildElement("MAPPINGTEMPLATE"); child;
         child = child->NextSiblingElement("MAPPINGTEMPLATE"))
    {
        auto read = std::make_unique<MappingTemplate>();
        if (read->Restore(*child) && !GetByName(read->GetName().c_str()))
            Insert(read.release());
    }
}

MappingTemplate* MappingTemplateLibrary::GetByName(const wchar_t* name)
{
    if (!name)
        return nullptr;
    for (MappingTemplate* t : GetTemplates())
        if (t->GetName() == name)
            return t;
    return nullptr;
}

std::vector<MappingTemplate*> MappingTemplateLibrary::GetTemplates()
{
    std::vector<MappingTemplate*> all;
    std::unique_ptr<I_Iterator<MappingTemplate>> it(GetIterator());
    for (; !it->IsDone(); it->Next())
        all.push_back(it->CurrentItem());
    return all;
}

bool MappingTemplateLibrary::Save()
{
    TiXmlDocument document = makeDocument(true);
    for (MappingTemplate* t : GetTemplates())
        t->Save(*document.RootElement());
    return XmlFile::Save(document, Path(kUserFile).GetPath());
}

bool MappingTemplateLibrary::ImportMappingTemplateFile(const Path& path)
{
    TiXmlDocument document;
    if (!XmlFile::Load(document, path.GetPath()))
        return false;
    TiXmlElement* root = document.FirstChildElement(kRoot);
    if (!root)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls is not a mapping template library", path.GetPath());
        return false;
    }
    for (TiXmlElement* child = root->FirstChildElement("MAPPINGTEMPLATE"); child;
         child = child->NextSiblingElement("MAPPINGTEMPLATE"))
    {
        auto read = std::make_unique<MappingTemplate>();
        if (!read->Restore(*child))
            continue;
        if (MappingTemplate* existing = GetByName(read->GetName().c_str()))
        {
            if (!ModelHost::Get().AskYesNo(
                    L"A mapping template with the same name already exists. Overwrite existing one ?",
                    L"Zentil Morvane"))
                continue;
            Remove(*existing);
        }
        Insert(read.release());
    }
    return true;
}

bool MappingTemplateLibrary::ExportMappingTemplateFile(const wchar_t* name, const Path& path)
{
    MappingTemplate* found = GetByName(name);
    if (!found)
        return false;
    TiXmlDocument document = makeDocument(false);
    found->Save(*document.RootElement());
    return XmlFile::Save(document, path.GetPath());
}

bool MappingTemplateLibrary::ResetToFactorySettings()
{
    const std::wstring user = Path(kUserFile).GetPath();
    SysFileSystem* files = T_Installable<SysFileSystem>::Instance();
    if (Path(user).Exists() && (!files || !files->RemoveFile(user.c_str())))
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed deleting file: %ls", user.c_str());
    Empty();
    return Init();
}

void MappingTemplateLibrary::Replace(MappingTemplate& replacement)
{
    if (MappingTemplate* old = GetByName(replacement.GetName().c_str()))
    {
        if (old == &replacement)
            return;
        replacement.SetDescription(old->GetDescription());
        Remove(*old);
    }
    Insert(replacement);
}
