#include "Model/Control/ControlRoom.h"

#include "Model/Control/AssignableControlNode.h"

ControlRoom::ControlRoom() : root_(L"", nullptr) {}

ControlRoom::~ControlRoom()
{
    mappings_.Empty();
}

AssignableControlNode* ControlRoom::GetControlNode(const std::wstring& path)
{
    if (path.empty())
        return nullptr;
    if (ControlNode* found = root_.FindChild(path, false))
        return found->GetKind() == 1 ? static_cast<AssignableControlNode*>(found->GetAssignableChannel())
                                     : nullptr;
    // Every missing level is made, so the new leaf always hangs at its own path (never an orphan,
    // never one level too high).
    const std::size_t slash = path.find_last_of(L'/');
    const std::wstring parentPath = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return nullptr;
    ControlNode* parent =
        parentPath.empty() || parentPath == L"/" ? &root_ : root_.FindChild(parentPath, true);
    if (!parent || parent->GetKind() == 1)
        return nullptr;
    return new AssignableControlNode(name, parent);
}
