#pragma once

#include "Framework/T_Singleton.h"
#include "Model/Control/ControlNode.h"
#include "Model/Mappings/NodeMappingList.h"

// The root of the control tree and the owner of the project's node mappings. The application
// core hangs its "control", "layer", "layeroutput", … nodes under the root.
class AssignableControlNode;

class ControlRoom : public T_Singleton<ControlRoom>
{
public:
    ControlRoom();
    ~ControlRoom() override;

    ControlNode& GetRoot() { return root_; }
    bool Init() { return true; }
    // The assignable leaf of the path, made (with every missing level above it) when the path does
    // not exist yet; null when the path names a plain node.
    AssignableControlNode* GetControlNode(const std::wstring& path);
    NodeMappingList& GetNodeMappingList() { return mappings_; }
    void ClearMappings() { mappings_.Empty(); }
    NodeMapping* FindMIDIMapping(const wchar_t* path) { return mappings_.FindMIDIMapping(path); }
    void Close() { ClearMappings(); }

private:
    // Declared first so that the mappings, which refer to nodes, go before the nodes.
    ControlNode root_;
    NodeMappingList mappings_;
};
