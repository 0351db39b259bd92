#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Camera;
class VisualSource;

// One family of live inputs (capture cards, capture devices): finds them and owns one camera per
// device. Every operation on the list takes the enumerator's lock; Release closes and deletes the
// cameras outside it.
class CameraEnumerator
{
public:
    virtual ~CameraEnumerator();
    // Finds the devices again; the cameras found before are released. False when the family's
    // system service failed.
    virtual bool Initialize() = 0;
    // Brings the list up to date without releasing cameras that are still there.
    virtual bool Refresh() = 0;
    // Empties the list, then closes and deletes every camera that was on it (and those set aside
    // by an earlier listing).
    virtual void Release();

    // The device names, in the enumerator's order.
    std::vector<std::wstring> GetCameraNames() const;
    // The identifiers of the listed cameras' devices, in the same order.
    std::vector<std::string> GetDeviceIds() const;
    // The first camera of exactly that name (case matters), or null.
    Camera* FindByName(const wchar_t* name) const;
    Camera* First() const;
    Camera* Last() const;
    // The camera after (before) the given one; null at the end or for one that is not listed.
    Camera* Next(VisualSource* current) const;
    Camera* Previous(VisualSource* current) const;
    bool IsEmpty() const;
    // Appends and takes ownership; a null camera is ignored.
    void Insert(Camera* camera);

protected:
    // A listing again, under the lock: BeginListing sets the listed cameras aside, TakeBack lists
    // the one of that name and device again (the same object: cells and layers keep the cameras
    // they were given), EndListing keeps the cameras not listed again aside, unlisted but alive,
    // until Release.
    void BeginListing();
    Camera* TakeBack(const std::wstring& name, const std::string& deviceId);
    void EndListing();

    mutable std::recursive_mutex mutex_;
    std::vector<std::unique_ptr<Camera>> cameras_;

private:
    std::vector<std::unique_ptr<Camera>> previous_; // during a listing
    std::vector<std::unique_ptr<Camera>> retired_;  // gone from the list, maybe still in use
};

// An enumerator that keeps a list of device makers' or products' names whose devices belong to
// another family (capture cards that also show up as capture devices) and are left out of its list.
class FilteredCameraEnumerator : public CameraEnumerator
{
public:
    // Sets the filters up: the capture-card makers when the capture-card family lists cards, and
    // always "Datapath". Subclasses call it first; each call appends again.
    bool Initialize() override;
    void AddFilter(const std::wstring& filter);
    void RemoveFilter(const std::wstring& filter);
    std::vector<std::wstring> GetFilters() const;

private:
    std::vector<std::wstring> filters_;
};
