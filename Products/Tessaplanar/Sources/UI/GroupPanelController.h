#pragma once

namespace Ui
{
class TQMainWindow;
}
namespace TQ
{
class TQOutputManager;
}

// A panel that shows one output group, the one the selection makes current.
class GroupPanelController
{
public:
    void Init(Ui::TQMainWindow* form, TQ::TQOutputManager* manager) { form_ = form, manager_ = manager; }
    void ObserveOutputGroup(unsigned int group) { group_ = group; }
    unsigned int GetObservedOutputGroup() const { return group_; }

protected:
    Ui::TQMainWindow* form_ = nullptr;
    TQ::TQOutputManager* manager_ = nullptr;
    unsigned int group_ = 0;
};
