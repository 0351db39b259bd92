#pragma once

#include "LibBase/Framework/Notifications/Observable.h"

#include <cstdint>

namespace TQ
{

// An output group's notifier for changes of its grid virtual screens' control points.
class VirtScreenGridNotifier : public Observable
{
public:
    enum UpdateKind : int32_t
    {
        UpdateKind_ControlPoints = 0, // control points or their selection changed
        UpdateKind_GhostPoint = 1,    // the ghost control point of the output editor changed
    };

    class Data : public ObservableData
    {
    public:
        Data(int32_t kind, uint32_t group, uint32_t virtualScreen)
            : updateKind(kind), groupId(group), virtualScreenId(virtualScreen)
        {
        }
        int32_t updateKind;
        uint32_t groupId;
        uint32_t virtualScreenId;
        int32_t value0 = -1;
        int32_t value1 = -1;
    };
};

} // namespace TQ
