#include "Application/Persistency/ProjectFile.h"

#include "Application/Persistency/XmlFile.h"
#include "Application/Persistency/XmlText.h"
#include "Framework/Path.h"
#include "Model/FourCC.h"
#include "Model/LayerList.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"

#include <tinyxml.h>

namespace ProjectFile
{
bool Save(Project& project, const std::wstring& path)
{
    project.SetProjectPath(Path(path).GetCanonicalForm());
    TiXmlDocument document;
    TiXmlElement root(kRootName);
    root.SetAttribute("version", kProgramVersion);
    project.Save(root);
    document.InsertEndChild(root);
    return XmlFile::Save(document, path);
}

LoadResult Load(Project& project, const std::wstring& path)
{
    TiXmlDocument document;
    LoadResult result = Loaded;
    project.Close(); // the element is restored into a project without bank sets
    if (!XmlFile::Load(document, path))
    {
        result = OpenFailed;
    }
    else
    {
        TiXmlElement* root = document.RootElement();
        TiXmlElement* element = root ? root->FirstChildElement() : nullptr;
        if (!element || !project.Restore(*element))
            result = project.GetPatchVersion() > Project::GetSoftwarePatchVersion() ? IncompatibleVersion
                                                                                    : NotAProject;
    }
    if (result != Loaded)
    {
        project.Close();
        project.Init();
    }
    return result;
}
} // namespace ProjectFile

namespace MixerStateFile
{
bool Save(const std::wstring& path)
{
    TiXmlDocument document;
    TiXmlElement root("MIXERSTATE");
    T_Singleton<LayerList>::Instance()->SaveMixerState(root);
    ModelHost::Get().SaveCrossFaderTransitionStates(root);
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
    host.RestoreCrossFaderTransitionStates(*root);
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
