#pragma once

#include <map>
#include <string>

#include "Framework/Observer.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"

// The control-tree leaves a helper observes, each with the member the helper runs when the leaf is
// announced: the bindings observe the leaves and hand the announced leaf with its handler to the
// owner's `announce` member. A leaf bound again keeps its last handler and is observed once; a path
// the tree does not have binds nothing. Thread of the owning helper (the UI thread, inside the
// tick's hold of the model lock).
template <class Owner, class Handler> class T_ControlLeafBindings : public Observer
{
public:
    using Announce = void (Owner::*)(AssignableControlNode& leaf, Handler handler);

    T_ControlLeafBindings(Owner& owner, Announce announce) : owner_(owner), announce_(announce) {}
    ~T_ControlLeafBindings() override { Clear(); }
    T_ControlLeafBindings(const T_ControlLeafBindings&) = delete;
    T_ControlLeafBindings& operator=(const T_ControlLeafBindings&) = delete;

    void Add(const std::wstring& path, Handler handler)
    {
        AssignableControlNode* leaf = ControlRoom::Instance()->GetControlNode(path);
        if (!leaf)
            return;
        auto [it, added] = bindings_.emplace(leaf, handler);
        if (added)
            leaf->AddObserver(*this);
        else
            it->second = handler;
    }

    // Stops observing every leaf.
    void Clear()
    {
        for (auto& [leaf, handler] : bindings_)
            leaf->RemoveObserver(*this);
        bindings_.clear();
    }

    void ObserverUpdate(Observable& observable, ObservableData*) override
    {
        auto* leaf = dynamic_cast<AssignableControlNode*>(&observable);
        const auto binding = leaf ? bindings_.find(leaf) : bindings_.end();
        if (binding != bindings_.end())
            (owner_.*announce_)(*leaf, binding->second);
    }

private:
    Owner& owner_;
    Announce announce_;
    std::map<AssignableControlNode*, Handler> bindings_;
};
