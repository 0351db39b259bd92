#pragma once

#include <atomic>
#include <memory>
#include <string>

class EffectCategory;
class Processor;
class wxBitmap;
namespace GPU
{
class Renderer;
}

enum EffectIconType
{
    EIT_Small = 0, // the small icon shared by all effects
    EIT_Own = 1    // the effect's own picture
};

// A named kind of video effect: display name, icon, category, a fixed parameter table and the GPU
// level it needs. It draws nothing itself; every place that applies it gets a Processor.
// Registered on the UI thread; Init, Close and the processors run on the engine thread.
class Effect
{
public:
    Effect();
    explicit Effect(const wchar_t* name);
    virtual ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    virtual bool Init(GPU::Renderer& renderer) = 0;
    // The part of the start that may wait until the effect is first used or the engine's first
    // frame is out (compiling shaders), after Init; false when the effect cannot be drawn. Called
    // again, it answers what it found the first time until the next Init.
    virtual bool Prepare() { return true; }
    virtual void Close() = 0;
    // A new processor owned by the caller.
    virtual Processor* CreateProcessor() = 0;
    virtual int GetParameterCount() const = 0;
    virtual const wchar_t* GetParameterName(int index) const = 0;
    virtual float GetPameterDefault(int index) const = 0;
    virtual std::shared_ptr<wxBitmap> GetIcon(EffectIconType type) const;
    virtual bool DoesGenerateAlpha() const { return false; }
    virtual bool HasHSVAdjustment() const { return false; }
    virtual bool HasRGBAdjustment() const { return false; }
    virtual bool loadEffectIcons();

    const wchar_t* GetName() const { return name_.c_str(); }
    void SetName(const wchar_t* name);
    void SetIconFilename(const wchar_t* file);
    // Init, remembering a failure in the dirty flag.
    bool OnInit(GPU::Renderer& renderer);
    // Prepare, for an effect whose Init went well, remembering a failure in the dirty flag.
    bool OnPrepare();
    bool IsDirty() const { return dirty_; }
    // Part of the preparation is still to be done away from the engine (a composition's probe, on
    // its loader's thread), which marks the effect dirty when it fails. Any thread.
    virtual bool IsPreparing() const { return false; }
    void SetCategory(EffectCategory& category) { category_ = &category; }
    EffectCategory* GetCategory() const { return category_; }
    // -1 when the effect states no requirement.
    int GetRequiredGPULevel() const { return requiredGPULevel_; }
    const std::wstring& GetIconFilename() const { return iconFilename_; }
    bool HasIcon() const { return static_cast<bool>(icon_); }
    // The picture the effect's own icon was read from (empty without one), which may name a
    // resource: the engine reads its pixels from there, never from the toolkit's bitmap.
    const std::wstring& GetIconPath() const { return iconPath_; }

protected:
    int requiredGPULevel_ = -1;
    std::shared_ptr<wxBitmap> icon_;
    std::wstring name_;
    std::wstring iconFilename_;
    // Written by Init and Prepare on the engine thread, and by a preparation done elsewhere (which
    // may run inside a query, as a composition's probe when its parameters are first asked for).
    mutable std::atomic<bool> dirty_{false};
    EffectCategory* category_ = nullptr;

    static std::shared_ptr<wxBitmap> smallIcon_;

    // The bitmap at a path when the path exists, else empty.
    static std::shared_ptr<wxBitmap> LoadIfExists(const std::wstring& path, bool mayBeResource);
    // Takes the picture at the path as the effect's own icon when it exists; whether it did.
    bool takeIcon(const std::wstring& path, bool mayBeResource);

    std::wstring iconPath_;
};
