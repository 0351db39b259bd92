#pragma once

#include "LibBase/Framework/Notifications/Observable.h"

#include <cstdint>

namespace TQ
{

// What the application tells the companion link: kind 0 when a mapping starts loading and when a
// new empty mapping is made. The application object holds one and notifies through it.
class TQApplicationNotifier : public Observable
{
public:
    enum Kind : int32_t
    {
        Kind_MappingLoading = 0,
    };
    class Data : public ObservableData
    {
    public:
        int32_t kind = 0;
    };
    void Notify(int32_t kind)
    {
        Data d;
        d.kind = kind;
        NotifyObservers(&d);
    }
};

} // namespace TQ
