/*
 * Holds one enumerator per camera type in a map and forwards listing, lookup and release to them.
 * Paths with the camera prefix go through CreateSource to FindByName, which asks the enumerators
 * in ascending type order. An enumerator that is dropped or replaced has its cameras released
 * first, because its destructor abandons cameras still listed. A static flag, set by the
 * destructor and cleared by Reset, decides whether Instance may build another handler.
 */
#include "Services/VisualSources/Cameras/CameraHandler.h"

#include <string>

#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Services/VisualSources/Cameras/Camera.h"
#include "Services/VisualSources/Cameras/CameraEnumerator.h"
#include "Services/VisualSources/Cameras/DeckLinkCameraEnumerator.h"
#include "Services/VisualSources/Cameras/V4L2CameraEnumerator.h"

CameraHandler::CameraHandler()
{
    // The map iterates by ascending key, so cards come before capture devices whatever the
    // insertion order. FilteredCameraEnumerator::Initialize needs the card list filled by then.
    enumerators_[Camera::CaptureCard] = std::make_unique<DeckLinkCameraEnumerator>();
    enumerators_[Camera::CaptureDevice] = std::make_unique<V4L2CameraEnumerator>();
}

CameraHandler::~CameraHandler()
{
    // The flag is static and outlives the object, so a later Instance call can tell a destroyed
    // handler from one not yet created.
    released_ = true;
    Release();
    enumerators_.clear();
}

CameraHandler* CameraHandler::Instance()
{
    if (released_ && !T_Singleton<CameraHandler>::Exists())
        return nullptr;
    return T_Singleton<CameraHandler>::Instance();
}

void CameraHandler::Reset()
{
    T_Singleton<CameraHandler>::Reset(); // frees it
    // This must follow the singleton's reset, since the destructor run there sets the flag to
    // true.
    released_ = false;
}

bool CameraHandler::Initialize()
{
    initialised_ = true;
    Camera::ResetIndices();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Camera Enumerators: %d", static_cast<int>(enumerators_.size()));
    bool all = true;
    // A failing family does not stop the loop, so the remaining ones still get their cameras. Null
    // entries are skipped because SetEnumerators accepts any map.
    for (const auto& [type, enumerator] : enumerators_)
        if (enumerator && !enumerator->Initialize())
            all = false;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Done Initializing cameras");
    return all;
}

bool CameraHandler::Refresh()
{
    Camera::ResetIndices();
    bool all = true;
    for (const auto& [type, enumerator] : enumerators_)
        if (enumerator && !enumerator->Refresh())
            all = false;
    return all;
}

void CameraHandler::Release()
{
    for (const auto& [type, enumerator] : enumerators_)
        if (enumerator)
            enumerator->Release();
}

void CameraHandler::Add(int type)
{
    if (type != Camera::CaptureDevice)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Not adding camera type");
        return;
    }
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Adding camera type V4L2");
    // Indexing creates a null slot when the type was removed earlier, hence the test before
    // Release.
    if (auto& slot = enumerators_[type])
        slot->Release();
    enumerators_[type] = std::make_unique<V4L2CameraEnumerator>();
}

void CameraHandler::Remove(int type)
{
    static const wchar_t* const names[] = {L"DeckLink", L"DataPath", L"DirectShow", L"V4L2"};
    // The bounds match the four names; any other number is logged as it is and may still be a key
    // in the map.
    if (type >= 0 && type <= 3)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Removing camera type %ls", names[type]);
    else
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Removing camera type %d", type);
    const auto found = enumerators_.find(type);
    if (found == enumerators_.end())
        return;
    if (found->second)
        found->second->Release();
    enumerators_.erase(found);
}

CameraEnumerator* CameraHandler::GetCameraEnumerator(int type) const
{
    const auto found = enumerators_.find(type);
    return found == enumerators_.end() ? nullptr : found->second.get();
}

// The lowest type wins when two families list the same name: a card called "Cam" hides a capture
// device called "Cam".
Camera* CameraHandler::FindByName(const wchar_t* name) const
{
    for (const auto& [type, enumerator] : enumerators_)
        if (enumerator)
            if (Camera* camera = enumerator->FindByName(name))
                return camera;
    return nullptr;
}

std::vector<CameraEnumerator*> CameraHandler::GetEnumerators() const
{
    std::vector<CameraEnumerator*> list;
    for (const auto& [type, enumerator] : enumerators_)
        if (enumerator)
            list.push_back(enumerator.get());
    return list;
}

void CameraHandler::SetEnumerators(std::map<int, std::unique_ptr<CameraEnumerator>> enumerators)
{
    Release();
    enumerators_ = std::move(enumerators);
}

VisualSource* CameraHandler::CreateSource(const Path& path) const
{
    const wchar_t* text = path.GetPath();
    const std::wstring prefix = Camera::kPathPrefix;
    // A text shorter than the prefix compares unequal, so the offset below stays inside the
    // string. "#camera:Desk" looks up "Desk", and the bare prefix looks up an empty name.
    if (!text || std::wstring(text).compare(0, prefix.size(), prefix) != 0)
        return nullptr;
    return FindByName(text + prefix.size());
}

bool CameraHandler::HandleType(ZelFileType type) const
{
    return type == FILETYPE_CAMERA;
}

int32_t CameraHandler::GetFourCC() const
{
    // The first letter sits in the lowest byte, giving 0x484D4143, which reads C, A, M, H in
    // little-endian memory.
    return static_cast<int32_t>('C' | ('A' << 8) | ('M' << 16) | (static_cast<uint32_t>('H') << 24));
}
