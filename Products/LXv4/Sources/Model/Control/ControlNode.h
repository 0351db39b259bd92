#pragma once

#include <memory>
#include <string>
#include <vector>

class Channel;

// A named node of the control tree; a node owns its children. Paths are "/"-separated names.
class ControlNode
{
public:
    ControlNode(const std::wstring& name, ControlNode* parent, const wchar_t* title = nullptr);
    virtual ~ControlNode();
    ControlNode(const ControlNode&) = delete;
    ControlNode& operator=(const ControlNode&) = delete;

    const std::wstring& GetName() const { return name_; }
    const std::wstring& GetTitle() const { return title_; }
    ControlNode* GetParent() const { return parent_; }

    // Walks the path through the children by exact name (a leading "/" is skipped); with create,
    // missing steps become plain nodes. Null when a step is missing and create is false.
    ControlNode* FindChild(const std::wstring& path, bool create);
    // The channel an assignable node drives; null for plain nodes.
    virtual Channel* GetAssignableChannel() { return nullptr; }
    // 0 for a plain node, 1 for an assignable leaf.
    int GetKind() { return GetAssignableChannel() ? 1 : 0; }
    // The tick's walk: every child in insertion order; a leaf announces its own marked change.
    virtual void Trigger();
    // The node's full path from the root ("/layer/3/PLAYSTOP").
    std::wstring GetPath() const;

    int GetChildCount() const { return static_cast<int>(children_.size()); }
    ControlNode* GetChild(int index) const { return children_[index].get(); }

private:
    ControlNode* findDirectChild(const std::wstring& name) const;

    std::wstring name_;
    std::wstring title_;
    ControlNode* parent_;
    std::vector<std::unique_ptr<ControlNode>> children_;
};
