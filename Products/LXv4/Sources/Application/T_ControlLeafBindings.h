#pragma once

#include <map>
#include <string>

#include "Framework/Observer.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"

// The control-tree leaves a helper observes, each with the member the helper runs when the leaf is
// announced. A leaf bound again keeps its last handler and is observed once; a path the tree does
// not have binds nothing. Thread of the owning helper (the UI thread, inside the tick's hold of the
// model lock).
template <class Handler> class T_ControlLeafBindings
{
public:
    explicit T_ControlLeafBindings(Observer& observer) : observer_(observer) {}
    T_ControlLeafBindings(const T_ControlLeafBindings&) = delete;
    T_ControlLeafBindings& operator=(const T_ControlLeafBindings&) = delete;

    void Add(const std::wstring& path, Handler handler)
    {
        AssignableControlNode* leaf = ControlRoom::Instance()->GetControlNode(path);
        if (!leaf)
            return;
        auto [it, added] = bindings_.emplace(leaf, handler);
        if (added)
            leaf->AddObserver(observer_);
        else
            it->second = handler;
    }

    // Stops observing every leaf.
    void Clear()
    {
        for (auto& [leaf, handler] : bindings_)
            leaf->RemoveObserver(observer_);
        bindings_.clear();
    }

    // The announced leaf and its handler; nullptr for an observable that is not a bound leaf.
    AssignableControlNode* Find(Observable& observable, Handler& handler) const
    {
        auto* leaf = dynamic_cast<AssignableControlNode*>(&observable);
        const auto binding = leaf ? bindings_.find(leaf) : bindings_.end();
        if (binding == bindings_.end())
            return nullptr;
        handler = binding->second;
        return leaf;
    }

private:
    Observer& observer_;
    std::map<AssignableControlNode*, Handler> bindings_;
};
