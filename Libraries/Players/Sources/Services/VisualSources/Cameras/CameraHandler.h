#pragma once

#include <memory>
#include <vector>

#include "Framework/T_Singleton.h"

class Camera;
class CameraEnumerator;

// The live inputs of the machine, one enumerator per family: the capture-card slot first (empty in
// this build: no capture-card driver), then the capture devices of the video-capture layer
// (V4L2). UI thread only.
class CameraHandler : public T_Singleton<CameraHandler>
{
public:
    CameraHandler();
    ~CameraHandler() override;

    // Initialises every enumerator again; true when all succeeded. Logs "Camera Enumerators: %d"
    // and "Done Initializing cameras".
    bool Initialize();
    // The camera of that device name across all enumerators, or null.
    Camera* FindByName(const wchar_t* name) const;
    // The slots in order; a slot may be empty.
    const std::vector<std::unique_ptr<CameraEnumerator>>& GetEnumerators() const { return enumerators_; }
    // Replaces the enumerators (tests give their own).
    void SetEnumerators(std::vector<std::unique_ptr<CameraEnumerator>> enumerators);
    void Close() {}

private:
    std::vector<std::unique_ptr<CameraEnumerator>> enumerators_;
};
