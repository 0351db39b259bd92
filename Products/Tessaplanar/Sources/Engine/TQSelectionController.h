#pragma once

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
    virtual ~TQSelectionController() = default;
    virtual std::vector<Item> GetSelectedVirtualScreenOutputs() const = 0;
    virtual std::vector<Item> GetSelectedVirtualScreenSampling() const = 0;
};

} // namespace TQ
