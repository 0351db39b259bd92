/*
 * Saves and loads whole projects, and separately the mixer state, as XML documents through
 * XmlFile. Check and Load share one reading step that validates the file and finds the project
 * element, so a file fails the same tests in both. Load closes the open project only after those
 * tests pass. The mixer functions move data between a document and the LayerList and MasterControl
 * singletons, then start the restored layers' effects.
 */
#include "Model/Persistency/ProjectFile.h"

#include "Model/Persistency/XmlFile.h"
#include "Model/Persistency/XmlText.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Model/FourCC.h"
#include "Model/LayerList.h"
#include "Model/MasterControl.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"
#include "Model/VisualLibrary.h"

#include <tinyxml.h>

namespace ProjectFile
{
bool Save(Project& project, const std::wstring& path)
{
    // The path is set first, so the project is already at its new location while it writes its
    // content.
    project.SetProjectPath(Path(path).GetCanonicalForm());
    TiXmlDocument document;
    TiXmlElement root(kRootName);
    root.SetAttribute("version", kFormatVersion);
    project.Save(root);
    document.InsertEndChild(root);
    return XmlFile::Save(document, path);
}

namespace
{
// Reads the file and finds its "PROJECT" element; Loaded when the project can be restored from it.
LoadResult read(TiXmlDocument& document, const std::wstring& path, TiXmlElement*& element)
{
    element = nullptr;
    if (!XmlFile::Load(document, path))
        return OpenFailed;
    // The root is the first node named "Morvane", and it must be an element.
    TiXmlNode* root = document.FirstChild(kRootName);
    if (!root || !root->ToElement())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls is not a Morvane project", Path(path).GetPath());
        return NotAProject;
    }
    element = root->FirstChildElement();
    if (!element || !XmlText::HasName(*element, "PROJECT"))
        return NotAProject;
    // A missing "VERSION" passes. If this build's patch version is 5, a file with 5 or less loads
    // and one with 6 is refused.
    int version = 0;
    if (XmlText::GetIntAttribute(*element, "VERSION", version) &&
        version > Project::GetSoftwarePatchVersion())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls was written by a newer version (%d)",
                       Path(path).GetPath(), version);
        return IncompatibleVersion;
    }
    return Loaded;
}
} // namespace

LoadResult Check(const std::wstring& path)
{
    TiXmlDocument document;
    TiXmlElement* element = nullptr;
    return read(document, path, element);
}

LoadResult Load(Project& project, const std::wstring& path)
{
    // The element found by read points into this document, which must therefore live until Restore
    // is done.
    TiXmlDocument document;
    TiXmlElement* element = nullptr;
    const LoadResult checked = read(document, path, element);
    if (checked != Loaded)
        return checked;
    project.Close(); // the element is restored into a project without bank sets
    // Missing media are searched for beside the file being opened.
    VisualLibrary& library = *T_Singleton<VisualLibrary>::Instance();
    // The folder hint is set just for the restore and cleared right after it, also when the
    // restore fails, so later lookups do not search beside this file.
    library.SetDocument(Path(path).GetCanonicalForm());
    const bool restored = project.Restore(*element);
    library.SetDocument(std::wstring());
    if (restored)
        return Loaded;
    // The failed restore may have filled part of the project, so it is emptied again before Init.
    project.Close();
    project.Init();
    return NotAProject;
}
} // namespace ProjectFile

namespace MixerStateFile
{
bool Save(const std::wstring& path)
{
    TiXmlDocument document;
    TiXmlElement root("MIXERSTATE");
    T_Singleton<LayerList>::Instance()->SaveMixerState(root);
    T_Singleton<MasterControl>::Instance()->SaveCrossFaderTransitionStates(root);
    document.InsertEndChild(root);
    return XmlFile::Save(document, path);
}

bool Restore(const std::wstring& path)
{
    TiXmlDocument document;
    if (!Path(path).Exists() || !XmlFile::Load(document, path))
        return false;
    TiXmlElement* root = nullptr;
    for (TiXmlElement* e = document.FirstChildElement(); e; e = e->NextSiblingElement())
        if (XmlText::HasName(*e, "MIXERSTATE"))
        {
            root = e;
            break;
        }
    if (!root)
        return false;
    LayerList* layers = T_Singleton<LayerList>::Instance();
    layers->RestoreMixerState(*root);
    ModelHost& host = ModelHost::Get();
    T_Singleton<MasterControl>::Instance()->RestoreCrossFaderTransitionStates(*root);
    // Effects are started last, once both the mixer settings and the crossfader transitions are in
    // place. Layers without an effect are skipped, and the host hears only of those that were
    // started.
    for (int i = 0; i < LayerList::kLayerCount; ++i)
    {
        Layer& layer = layers->GetLayer(i);
        if (Effect* effect = layer.GetEffect())
        {
            layer.StartEffect(effect);
            host.OnLayerRestored(layer);
        }
    }
    return true;
}
} // namespace MixerStateFile
