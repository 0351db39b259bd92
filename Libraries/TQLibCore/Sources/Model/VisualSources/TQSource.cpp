/*
 * Implements the reference counting shared by sources and their controllers. A source caches a
 * controller, and the controller holds a reference back, so the two would keep each other alive
 * without the special case in the controller's Release. Pointers are cleared before they are
 * released, because a release can lead back into the same object.
 */
#include "Model/VisualSources/TQSource.h"

#include "LibBase/System/Debug/TQLog.h"

#include <QImage>

namespace TQ
{

int TQSourceObject::Release()
{
    // The count is kept in a local because the object may be deleted before the return.
    const int count = --refCount_;
    if (count == 0)
    {
        Destroy();
        delete this;
    }
    return count;
}

TQSource::TQSource(unsigned long id, ESOURCE_TYPE kind, const std::wstring& path)
    : path_(path), name_(Path::getName(path)), kind_(kind), id_(id)
{
}

TQSource::~TQSource() = default;

void TQSource::Destroy()
{
    ReleaseController();
    thumbnail_.reset();
}

void TQSource::Print()
{
    TQLog::UserLog(__FILE__, __LINE__, L"Info: TQSource: %d", static_cast<int>(id_));
}

void TQSource::ReleaseController()
{
    TQSourceController* c = controller_;
    // Cleared first, since the controller's Release can call this method again.
    controller_ = nullptr;
    if (c)
        c->Release();
}

TQSourceController::TQSourceController(ESOURCE_TYPE kind, TQSource& source)
    : source_(&source), sourceId_(source.GetId()), kind_(kind)
{
    source.AddRef();
}

int TQSourceController::Release()
{
    // At a count of 2 only the caller and the source's cache are left. Dropping the cache
    // re-enters this method with released_ set and takes the count to 1; the call below then takes
    // it to 0 and destroys the controller.
    if (!released_ && refCount_ == 2 && source_)
    {
        released_ = true;
        source_->ReleaseController();
    }
    return TQSourceObject::Release();
}

void TQSourceController::Destroy()
{
    TQSource* s = source_;
    source_ = nullptr;
    if (s)
        s->Release();
}

} // namespace TQ
