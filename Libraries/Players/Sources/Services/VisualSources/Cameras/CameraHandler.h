#pragma once

#include <map>
#include <memory>
#include <vector>

#include "Framework/T_Singleton.h"
#include "Services/VisualSources/VisualHandler.h"

class Camera;
class CameraEnumerator;

// The live inputs of the machine, one enumerator per camera type, kept in type order: capture
// cards (type 0, V4L2 digital-video receivers) and capture devices (type 3, V4L2 cameras). Camera paths
// ("#camera:<name>", file kind 9) resolve here: CreateSource answers the enumerator's own camera, which
// callers never delete. The handler is not one of the source service's handlers; the visual library and the
// source browser use it directly. UI thread only.
class CameraHandler : public T_Singleton<CameraHandler>, public VisualHandler
{
public:
    CameraHandler();
    ~CameraHandler() override;

    // Creates the handler on first use; null once the handler has been destroyed (at the end of
    // the run), so that late callers do not build a new one. Reset() makes a new one possible.
    static CameraHandler* Instance();
    static void Reset();

    // Numbers the cameras afresh and initialises every enumerator in type order; true when all
    // succeeded. Logs "Camera Enumerators: %d" and "Done Initializing cameras".
    bool Initialize();
    // Whether Initialize has run since the handler was made.
    bool IsInitialised() const { return initialised_; }
    // Numbers the cameras afresh and refreshes every enumerator in type order.
    bool Refresh();
    // Releases every enumerator's cameras.
    void Release();
    // Installs a new capture-device enumerator under type 3 (not yet initialised); other types
    // are not added.
    void Add(int type);
    // Releases and removes the enumerator of that type.
    void Remove(int type);
    CameraEnumerator* GetCameraEnumerator(int type) const;
    // The camera of that device name across all enumerators, in type order, or null.
    Camera* FindByName(const wchar_t* name) const;
    // The enumerators in type order.
    std::vector<CameraEnumerator*> GetEnumerators() const;
    // Replaces the enumerators, by type (tests give their own).
    void SetEnumerators(std::map<int, std::unique_ptr<CameraEnumerator>> enumerators);
    void Close() {}

    VisualSource* CreateSource(const Path& path) const override;
    bool HandleType(ZelFileType type) const override;
    int32_t GetFourCC() const override;
    const wchar_t* GetName() const override { return L"Camera handler"; }

private:
    static inline bool released_ = false;
    bool initialised_ = false;
    std::map<int, std::unique_ptr<CameraEnumerator>> enumerators_;
};
