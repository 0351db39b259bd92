#pragma once

#include <string>
#include <vector>

#include "Framework/T_Singleton.h"
#include "Model/Mappings/MappingTemplate.h"
#include "Model/T_ObservableSimpleList.h"

class Path;
class TiXmlDocument;
class TiXmlElement;

// Every mapping template the program knows: the user's library file merged with the factory
// library (a user template hides the factory template of the same name), in insertion order.
// Observers hear of each insertion (kind 0) and removal (kind 1) before it happens. UI thread only.
class MappingTemplateLibrary : public T_Singleton<MappingTemplateLibrary>,
                               public T_ObservableSimpleList<MappingTemplate>
{
public:
    static constexpr const wchar_t* kUserFile = L"prefs:Morvane_MappingTemplateLib.xml";
    static constexpr const wchar_t* kBackupFile = L"prefs:Morvane_MappingTemplateLib_Backup.xml";
    static constexpr const wchar_t* kFactoryFile = L"res:FactoryMappingTemplateLib.xml";
    static constexpr int kVersion = 2;

    MappingTemplateLibrary();

    // Reads the user file, then the factory file; true when the factory library loaded. A user
    // file that cannot be used (not XML, another root, another version) is moved aside, never
    // overwritten by a later Save.
    bool Init();
    MappingTemplate* GetByName(const wchar_t* name);
    // The templates in library order.
    std::vector<MappingTemplate*> GetTemplates();
    // Writes every template into the user file, replacing it only once the new file is whole.
    bool Save();
    // Adds the templates of a library file (with or without a version on its root); a name
    // already known asks whether to replace it. False when the file cannot be loaded or is not a
    // template library.
    bool ImportMappingTemplateFile(const Path& path);
    // Writes one template into a library file of its own (replacing the file); false when no
    // template has that name or the file was not written.
    bool ExportMappingTemplateFile(const wchar_t* name, const Path& path);
    // Removes the user file, empties the library and runs Init again.
    bool ResetToFactorySettings();

    // A template replacing the one of the same name (whose description it keeps when it has
    // none); the library owns it afterwards.
    void Replace(MappingTemplate& replacement);

private:
    // Appends the templates of the document's library whose names are not taken yet.
    void addTemplates(TiXmlDocument& document);
    // An empty library document; the user file's root carries the version, an exported file's
    // root does not.
    static TiXmlDocument makeDocument(bool versioned);
};
