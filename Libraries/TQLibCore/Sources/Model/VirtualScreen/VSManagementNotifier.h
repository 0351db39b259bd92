#pragma once

#include "LibBase/Framework/Notifications/Observable.h"

#include <cstdint>
#include <vector>

namespace TQ
{

// An output group's notifier for its virtual screens: one record per change, with the ids of the
// output sides and of the sampling sides concerned (0xFFFFFFFF for an absent side).
class VSManagementNotifier : public Observable
{
public:
    enum Kind : int32_t
    {
        Kind_SamplingReshaped = 0,
        Kind_OutputReshaped = 1,
        Kind_SamplingCornerBox = 2,
        Kind_OutputCornerBox = 3,
        Kind_Added = 4,
        Kind_Removed = 5,
        Kind_Detached = 6,
        Kind_ZOrderMoved = 7,
        Kind_ZOrderResync = 8,
        Kind_GeometryKind = 9,
        Kind_Mask = 10,
        Kind_Name = 11,
        Kind_OutputVisibility = 12,
        Kind_SamplingVisibility = 13,
        Kind_OutputLock = 14,
        Kind_SamplingLock = 15,
    };

    class Data : public ObservableData
    {
    public:
        Data(int32_t k, uint32_t group) : kind(k), groupId(group) {}
        Data(int32_t k, uint32_t group, uint32_t output, uint32_t sampling) : kind(k), groupId(group)
        {
            outputIds.push_back(output);
            samplingIds.push_back(sampling);
        }
        int32_t kind;
        uint32_t groupId;
        std::vector<uint32_t> outputIds;
        std::vector<uint32_t> samplingIds;
    };

    void Send(int32_t kind, uint32_t group, uint32_t output, uint32_t sampling)
    {
        Data d(kind, group, output, sampling);
        NotifyObservers(&d);
    }
};

constexpr uint32_t kNoId = 0xFFFFFFFFu;

} // namespace TQ
