#include "Model/Syphon/TQSyphonSource.h"

#include "LibBase/System/Debug/TQLog.h"
#include "Model/Syphon/TQSyphonSourceController.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace TQ
{

namespace
{
// One "%d" of the name at `at`: optional blanks and sign, then digits, within the range of int.
// Any other server on the machine may choose the name, so a number too long for int is no number.
bool readInt(const char*& at, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(at, &end, 10);
    if (end == at || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    at = end;
    return true;
}
} // namespace

void TQSyphonServerDesc::ParseZoneName()
{
    int p = 0, z = 0;
    const char* at = serverName.c_str();
    const bool read = *at == '_' && readInt(++at, p) && *at == '_' && readInt(++at, z);
    pid = read ? p : 0;
    // Morvane prints the unsigned zone id with "%d": its bits are the id.
    zoneId = read ? static_cast<uint32_t>(z) : 0;
}

TQSyphonSource::TQSyphonSource(const unsigned long& id, const std::wstring& uuid,
                               TQSourcePool::SourceManagementNotifier* notifier)
    : TQExternalSource(id, ESOURCE_TYPE_SYPHON, uuid), notifier_(notifier)
{
    listed_ = false;
    name_ = uuid;
}

bool TQSyphonSource::Init(const TQSyphonServerDesc& desc)
{
    desc_ = desc;
    return true;
}

void TQSyphonSource::Trigger()
{
    if (stateCounter_ == seenStateCounter_)
        return;
    if (state_ != announcedState_ || error_ != announcedError_)
    {
        announcedState_ = state_;
        announcedError_ = error_;
    }
    seenStateCounter_ = stateCounter_;
    if (!notifier_)
        return;
    TQSourcePool::SourceManagementNotifier::Data data;
    data.type = TQSourcePool::SourceManagementNotifier::Type_ConnectionState;
    data.sourceId = static_cast<uint32_t>(id_);
    data.state = state_;
    data.error = error_;
    notifier_->NotifyObservers(&data);
}

void TQSyphonSource::RecordState(int32_t state, int32_t error)
{
    if (state_ == ESyphonState_Failed)
        return;
    state_ = state;
    error_ = error;
    ++stateCounter_;
}

TQSourceController* TQSyphonSource::GetSourceController(SSourceControllerParams& params)
{
    if (controller_)
    {
        controller_->AddRef();
        return controller_;
    }
    auto* controller = new TQSyphonSourceController(*this);
    if (controller->Init(params) < 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"TQImageSource:: Failed to initialize image source!");
        controller->Release();
        return nullptr;
    }
    controller->AddRef(); // one for the cache, one for the caller
    controller_ = controller;
    return controller;
}

} // namespace TQ
