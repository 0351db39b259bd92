#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Path.h"

// The entries a camera may offer in its setup menu.
enum CameraSetupMenuEntry
{
    CSME_Setup = 5,
    CSME_HighQuality = 6
};

// A live input the machine has: a capture card (type 0) or a capture device (type 3). Its path is
// "#camera:" followed by its device name, by which cells and the visual library name it.
// UI thread only.
class Camera
{
public:
    enum Kind
    {
        CaptureCard = 0,
        CaptureDevice = 3
    };

    explicit Camera(const std::wstring& name);
    virtual ~Camera() = default;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    const std::wstring& GetName() const { return name_; }
    // "#camera:" and the name.
    const Path& GetPath() const { return path_; }
    virtual int Type() const = 0;
    virtual bool SupportMenuEntry(int) const { return false; }
    virtual void Setup(CameraSetupMenuEntry) {}
    bool GetDeInterlacing() const { return deInterlacing_; }
    virtual void SetDeInterlacing(bool on) { deInterlacing_ = on; }

    static constexpr const wchar_t* kPathPrefix = L"#camera:";

private:
    std::wstring name_;
    Path path_;
    bool deInterlacing_ = false;
};

// A capture card: its video input connections as a bit mask, and the display modes it captures in.
class DeckLinkCamera : public Camera
{
public:
    struct DisplayMode
    {
        std::uint32_t id;
        std::wstring name;
    };
    // 'iunk', the capture API's "unknown mode".
    static constexpr std::uint32_t kUnknownMode = 0x69756E6B;

    using Camera::Camera;
    int Type() const override { return CaptureCard; }

    virtual std::uint32_t GetAvailableConnections() const = 0;
    // The card finds its input's format by itself: no modes are offered.
    virtual bool DetectsInputFormat() const = 0;
    virtual const std::vector<DisplayMode>& GetDisplayModes() const = 0;
    virtual unsigned GetConnection() const = 0;
    virtual void SetConnection(unsigned connection) = 0;
    virtual std::uint32_t GetMode() const = 0;
    // Stores the mode in the setting "cam:<name>:decklinkmode".
    virtual void SetMode(std::uint32_t mode) = 0;

    // "SDI In", "HDMI In", "Optical SDI In", "Component In", "Composite In", "S-Video In" for the
    // connection bits 0 to 5, "Unknown" for any other value.
    static std::wstring GetInputType(unsigned connection);
};
