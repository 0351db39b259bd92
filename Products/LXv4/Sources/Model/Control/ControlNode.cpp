/*
 * Builds a tree of named nodes and finds them by path. A node made with a parent adds itself to
 * that parent, which then owns it, so such nodes must be created with new.
 */
#include "Model/Control/ControlNode.h"

ControlNode::ControlNode(const std::wstring& name, ControlNode* parent, const wchar_t* title)
    : name_(name), title_(title ? title : name.c_str()), parent_(parent)
{
    if (parent)
        parent->children_.emplace_back(this);
}

ControlNode::~ControlNode()
{
    // Children are owned here; they must not unlink themselves from a parent being destroyed.
    for (auto& child : children_)
        child->parent_ = nullptr;
    children_.clear();
}

ControlNode* ControlNode::findDirectChild(const std::wstring& name) const
{
    for (const auto& child : children_)
        if (child->name_ == name)
            return child.get();
    return nullptr;
}

ControlNode* ControlNode::FindChild(const std::wstring& path, bool create)
{
    ControlNode* node = this;
    std::size_t pos = 0;
    if (!path.empty() && path[0] == L'/')
        pos = 1;
    while (pos < path.size())
    {
        std::size_t end = path.find(L'/', pos);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring step = path.substr(pos, end - pos);
        pos = end + 1;
        // Empty steps are skipped, so "/layer//3" and "layer/3/" both lead to the same node as
        // "/layer/3". An empty path returns the node itself.
        if (step.empty())
            continue;
        ControlNode* next = node->findDirectChild(step);
        if (!next)
        {
            if (!create)
                return nullptr;
            // The constructor hands the new node to its parent, so no delete is needed here.
            next = new ControlNode(step, node);
        }
        node = next;
    }
    return node;
}

void ControlNode::Trigger()
{
    for (const auto& child : children_)
        child->Trigger();
}

std::wstring ControlNode::GetPath() const
{
    // The root adds nothing, not even its name, so paths start with "/" and can be given back to
    // the root's FindChild.
    if (!parent_)
        return std::wstring();
    return parent_->GetPath() + L"/" + name_;
}
