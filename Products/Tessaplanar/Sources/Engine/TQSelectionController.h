#pragma once

#include "LibBase/Framework/Notifications/Observable.h"

#include <cstdint>
#include <vector>

namespace TQ
{

// What the engine asks of the editors' selection: the selected output and sampling virtual screens,
// each as its group id and virtual-screen id. The editors implement it; the engine runs without one.
class TQSelectionController
{
public:
    struct Item
    {
        uint32_t groupId = 0xFFFFFFFFu;
        uint32_t virtualScreenId = 0xFFFFFFFFu;
    };
    class SelectionNotifier : public Observable
    {
    public:
        enum Type : int32_t
        {
            Type_OutputScreens = 0,
            Type_SamplingScreens = 1,
            Type_OtherItems = 2,
            Type_Nothing = 5,
        };
        class Data : public ObservableData
        {
        public:
            int32_t type = Type_Nothing;
            std::vector<Item> outputs;
            std::vector<Item> samplings;
        };
    };
    virtual ~TQSelectionController() = default;
    virtual std::vector<Item> GetSelectedVirtualScreenOutputs() const = 0;
    virtual std::vector<Item> GetSelectedVirtualScreenSampling() const = 0;

    SelectionNotifier selectionNotifier;
};

} // namespace TQ
