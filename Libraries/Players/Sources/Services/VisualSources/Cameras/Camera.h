#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Path.h"
#include "Services/VisualSources/VisualSource.h"

// The entries a camera may offer in its setup menu.
enum CameraSetupMenuEntry
{
    CSME_Setup = 5,
    CSME_HighQuality = 6
};

// A live input the machine has: a capture card (type 0) or a capture device (type 3), a visual
// source of kind 2 whose path is "#camera:" followed by its device name, by which cells and the
// visual library name it. Its enumerator owns it; nothing else deletes it. Listing, naming and the
// menu settings are UI-thread calls; the source operations follow the source's threads.
class Camera : public VisualSource
{
public:
    enum Kind
    {
        CaptureCard = 0,
        DataPath = 1,
        DirectShow = 2,
        CaptureDevice = 3
    };

    explicit Camera(const std::wstring& name);
    ~Camera() override;

    const std::wstring& GetName() const { return name_; }
    // What opens the device (a device node); empty for a camera without one.
    virtual std::string GetDeviceId() const { return std::string(); }
    // The camera's number: cameras are numbered in the order they are made, across all
    // enumerators, from the last ResetIndices on.
    int GetIndex() const { return index_; }
    static void ResetIndices();

    // A camera that shows nothing until a concrete kind says otherwise.
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    ZelBitmap* GetBitmap() override { return nullptr; }
    bool CanUnload() override { return false; }
    VisualSourceType GetType() override { return VST_Live; }
    // The camera's icon "bitmap:cameras/camera<index + 1>.jpg" at the snapshot size; null with a
    // log line when the picture is missing.
    ZelBitmap* GetSnapshot(float position) override;

    virtual int Type() const = 0;
    virtual bool SupportMenuEntry(int) const { return false; }
    virtual void Setup(CameraSetupMenuEntry) {}
    bool GetDeInterlacing() const { return deInterlacing_; }
    virtual void SetDeInterlacing(bool on) { deInterlacing_ = on; }
    // A camera's own settings as bytes (for the project); cameras without settings store nothing.
    virtual bool LoadSetup(const unsigned char*, unsigned) { return true; }
    virtual bool SaveSetup(unsigned char*, unsigned& size)
    {
        size = 0;
        return true;
    }

    static constexpr const wchar_t* kPathPrefix = L"#camera:";

protected:
    void onTrigger(double&, const RenderTargetProperties*) override {}
    bool onInit() override { return true; }
    void onClose() override {}
    bool onStart() override { return false; }
    void onStop() override {}

private:
    std::wstring name_;
    bool deInterlacing_ = false;
    int index_ = 0;
    std::unique_ptr<ZelBitmap> snapshot_;
};
