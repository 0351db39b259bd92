#pragma once

#include <memory>
#include <string>
#include <vector>

class Camera;

// One family of live inputs (capture cards, capture devices): finds them and holds them.
// UI thread only.
class CameraEnumerator
{
public:
    virtual ~CameraEnumerator() = default;
    // Finds the devices again; the cameras found before are released. False when the family's
    // system service failed.
    virtual bool Initialize() = 0;
    // The device names, in the enumerator's order.
    std::vector<std::wstring> GetCameraNames() const;
    Camera* FindByName(const wchar_t* name) const;

protected:
    std::vector<std::unique_ptr<Camera>> cameras_;
};
