/*
 * Keeps the ordered, owning list of cameras for one input family and hands out raw pointers into
 * it. A relisting moves cameras between three vectors: BeginListing shifts cameras_ to previous_,
 * TakeBack and Insert rebuild cameras_, and EndListing parks the leftovers in retired_ until
 * Release deletes them. FilteredCameraEnumerator adds a list of names guarded by the same mutex.
 * That mutex is recursive, so a method holding it can call another that locks it again.
 */
#include "Services/VisualSources/Cameras/CameraEnumerator.h"

#include <algorithm>

#include "Framework/Trace.h"
#include "Services/VisualSources/Cameras/Camera.h"
#include "Services/VisualSources/Cameras/CameraHandler.h"

// CameraHandler calls Release before it drops an enumerator, which leaves the list empty here.
// Letting the unique_ptrs delete cameras instead would leave dangling pointers with whoever still
// shows them.
CameraEnumerator::~CameraEnumerator()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!cameras_.empty())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Cameras not properly cleaned up.");
        // Cameras may still be in use (a layer, the previewer): they are left, not deleted.
        for (auto& camera : cameras_)
            (void)camera.release();
    }
}

void CameraEnumerator::Release()
{
    // The cameras are moved out under the lock and closed after it is dropped, so a Close that
    // waits for a thread needing this lock cannot deadlock. Other threads already see an empty
    // list by then.
    std::vector<std::unique_ptr<Camera>> taken;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        taken.swap(cameras_);
        for (auto& camera : retired_)
            taken.push_back(std::move(camera));
        retired_.clear();
    }
    for (auto& camera : taken)
    {
        camera->Close();
        camera.reset();
    }
}

void CameraEnumerator::BeginListing()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& camera : cameras_)
        previous_.push_back(std::move(camera));
    // The moves leave null pointers behind, and the lookups dereference entries unchecked, so the
    // list must be emptied.
    cameras_.clear();
}

// The new order is the order of the TakeBack and Insert calls. With A and B set aside, TakeBack of
// B followed by Insert of C lists B, C, and EndListing retires A. A match leaves a null in
// previous_, so one camera cannot be taken back twice.
Camera* CameraEnumerator::TakeBack(const std::wstring& name, const std::string& deviceId)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& old : previous_)
        if (old && old->GetName() == name && old->GetDeviceId() == deviceId)
        {
            cameras_.push_back(std::move(old));
            return cameras_.back().get();
        }
    return nullptr;
}

void CameraEnumerator::EndListing()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& old : previous_)
        if (old)
            retired_.push_back(std::move(old));
    previous_.clear();
}

std::vector<std::wstring> CameraEnumerator::GetCameraNames() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<std::wstring> names;
    names.reserve(cameras_.size());
    for (const auto& camera : cameras_)
        names.push_back(camera->GetName());
    return names;
}

std::vector<std::string> CameraEnumerator::GetDeviceIds() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<std::string> ids;
    for (const auto& camera : cameras_)
        ids.push_back(camera->GetDeviceId());
    return ids;
}

Camera* CameraEnumerator::FindByName(const wchar_t* name) const
{
    // Comparing a std::wstring with a null pointer is undefined, so null is answered first.
    if (!name)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (const auto& camera : cameras_)
        if (camera->GetName() == name)
            return camera.get();
    return nullptr;
}

Camera* CameraEnumerator::First() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return cameras_.empty() ? nullptr : cameras_.front().get();
}

Camera* CameraEnumerator::Last() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return cameras_.empty() ? nullptr : cameras_.back().get();
}

// The match is by address and current is not dereferenced, so null or a foreign source simply
// gives null. There is no wrap-around: for A, B the camera after B is null.
Camera* CameraEnumerator::Next(VisualSource* current) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (std::size_t i = 0; i < cameras_.size(); ++i)
        if (cameras_[i].get() == current)
            return i + 1 < cameras_.size() ? cameras_[i + 1].get() : nullptr;
    return nullptr;
}

Camera* CameraEnumerator::Previous(VisualSource* current) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (std::size_t i = 0; i < cameras_.size(); ++i)
        if (cameras_[i].get() == current)
            return i > 0 ? cameras_[i - 1].get() : nullptr;
    return nullptr;
}

bool CameraEnumerator::IsEmpty() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return cameras_.empty();
}

void CameraEnumerator::Insert(Camera* camera)
{
    if (!camera)
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    cameras_.emplace_back(camera);
}

bool FilteredCameraEnumerator::Initialize()
{
    CameraHandler* handler = CameraHandler::Instance();
    CameraEnumerator* cards = handler ? handler->GetCameraEnumerator(Camera::CaptureCard) : nullptr;
    // This relies on the card family being initialised first, which CameraHandler's type order
    // provides; otherwise the card list would still be empty and the makers would not be filtered.
    if (cards && !cards->IsEmpty())
        for (const wchar_t* maker : {L"BlackMagic", L"Blackmagic", L"Intensity", L"Decklink"})
            AddFilter(maker);
    AddFilter(L"Datapath");
    return true;
}

void FilteredCameraEnumerator::AddFilter(const std::wstring& filter)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    filters_.push_back(filter);
}

// Removes the first exact match. A name appended twice, for example by a second Initialize, needs
// two removals.
void FilteredCameraEnumerator::RemoveFilter(const std::wstring& filter)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto found = std::find(filters_.begin(), filters_.end(), filter);
    if (found != filters_.end())
        filters_.erase(found);
}

std::vector<std::wstring> FilteredCameraEnumerator::GetFilters() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return filters_;
}
