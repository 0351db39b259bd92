#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Effects/Effect.h"
#include "Effects/Processor.h"
#include "Framework/Path.h"
#include "Framework/T_Singleton.h"
#include "GPU/Common/Vector2DI.h"

class EffectLibrary;
namespace GPU
{
class Texture2DOGL;
}
namespace PlatformGL
{
class GLContext;
}

// One effect parameter of a composition: the input it drives, its shown name and range.
struct EffectMapping
{
    std::wstring key; // "param0" to "param3"
    std::wstring inputName;
    std::wstring displayName;
    float minimum = 0.0f;
    float maximum = 1.0f;
    int type = 0; // 1 boolean, 2 index, 3 number, 5 colour
};
using EffectMappings = std::map<std::wstring, EffectMapping>;

// A composition that takes an image, as a video effect of the library. Its parameters come from
// probing the composition's inputs through Compohost: given at construction, or probed when first
// asked for (or earlier by the loader's probing in the background), once; they never change after.
// The probe is the effect's preparation: a composition that cannot be probed, or that Compohost
// cannot load (a shader that does not compile), makes the effect dirty, so that it leaves the
// library, and it gives no processor.
//
// Threads: the parameters are asked for on the GUI thread (names) and the engine thread
// (processors), and probed on either or on the loader's probing thread, under the effect's mutex.
class QuartzComposerEffect : public Effect
{
public:
    QuartzComposerEffect(const Path& composition, const wchar_t* name, const EffectMappings& mappings);
    // The parameters are probed when first needed.
    QuartzComposerEffect(const Path& composition, const wchar_t* name);

    bool InitResources() { return true; }
    bool Init(GPU::Renderer& renderer) override;
    // What the probe found, true until it is made.
    bool Prepare() override { return !failed_; }
    bool IsPreparing() const override { return !known_; }
    void Close() override {}
    Processor* CreateProcessor() override;
    int GetParameterCount() const override { return static_cast<int>(GetMappings().size()); }
    const wchar_t* GetParameterName(int index) const override;
    float GetPameterDefault(int) const override { return 0.5f; }

    const Path& GetCompositionPath() const { return path_; }
    const EffectMappings& GetMappings() const;
    // Probes the parameters unless they are known, through `client` (a helper running with this
    // composition loaded) or a helper of its own; a composition that cannot be probed or loaded
    // has none, and the effect is dirty.
    void ProbeParameters(void* client = nullptr) const;
    bool AreParametersKnown() const { return known_; }

private:
    Path path_;
    mutable std::mutex mutex_;
    mutable std::atomic<bool> known_;         // set under mutex_; mappings_ is fixed once it is set
    mutable EffectMappings mappings_;         // guarded by mutex_ until known_
    mutable std::atomic<bool> failed_{false}; // set by the probe, before known_
    GPU::Renderer* renderer_ = nullptr;
};

// One use of a composition effect: its own Compohost process at the renderer's size, fed the
// layer's picture, the parameters and the audio analysis every frame. Engine thread only.
class QuartzComposerEffectProcessor : public Processor
{
public:
    QuartzComposerEffectProcessor(GPU::Renderer& renderer, const Path& composition,
                                  const EffectMappings& mappings);
    ~QuartzComposerEffectProcessor() override;

    bool ProvidesOwnOutput() override { return ownOutput_; }
    bool Start(GPU::Renderer& renderer, double& time) override;
    void Stop() override;
    void BeforeFrame(double& time) override { time_ = time; }
    using Processor::ProcessFrame;
    GPU::Texture2D* ProcessFrame(GPU::Renderer& renderer, GPU::Texture2D* input,
                                 const RenderTargetProperties& properties, int count, float* values) override;
    void AfterFrame() override {}
    const EffectMapping* getParameterMapping(const wchar_t* key) const;

    // What a parameter value v (0..1) sends to an input of `type`.
    static int BooleanValue(float v) { return v >= 0.5f ? 1 : 0; }
    static double NumberValue(float minimum, float maximum, float v)
    {
        return minimum + (static_cast<double>(maximum) - minimum) * v;
    }
    static void ColourValue(float v, double rgb[3]);
    void* GetClient() const { return client_; }

private:
    void loadComposition();
    void refreshInputFlags();
    void sendVariables(int count, const float* values);

    PlatformGL::GLContext* context_;
    void* client_ = nullptr;
    std::unique_ptr<GPU::Texture2DOGL> output_;
    GPU::Vector2DI size_;
    bool ownOutput_ = true;
    bool imageInput_ = false, protocolImageInput_ = false, spectrumInput_ = false, peakInput_ = false;
    std::vector<bool> parameterInputs_;
    double time_ = 0.0;
    bool started_ = false;
    EffectMappings mappings_;
    Path path_;
    GPU::Renderer* renderer_;
};

// Finds the compositions that can serve as effects and registers them at start-up (GUI thread);
// their inputs are probed later, all through one Compohost on a thread of the loader's
// (ProbeInBackground, once the first frame is out), or each when first asked for. Starting a
// helper per composition on the way to the first frame held the start-up for a tenth of a second
// each.
class QuartzComposerEffectLoader : public T_Singleton<QuartzComposerEffectLoader>
{
public:
    ~QuartzComposerEffectLoader() override;
    bool Init(EffectLibrary* library);
    void Close();
    // Probes the registered effects not probed yet, in turn, through one helper, on a thread of
    // its own; at most once. Any thread.
    void ProbeInBackground();
    // Ends the probing (after the effect being probed) and waits for its thread.
    void StopProbing();
    // Waits until the probing has gone through every effect.
    void WaitForProbing();
    // Reads the probed inputs of the composition `client` has loaded; false without a client or
    // when the helper could not load the composition.
    static bool ReadEffectParameters(void* client, EffectMappings& mappings);
    bool CopyDefaultEffectsInFolder(const Path& archive, const Path& folder);
    bool LoadEffectsFromFolder(const Path& folder);
    bool LoadEffectsFromResources(const Path& list);
    void load_Composition(EffectLibrary* library, const wchar_t* category, const Path& path,
                          const wchar_t* name);
    static std::wstring buildDisplayName(const std::wstring& inputName);
    // False when the composition cannot be probed or loaded.
    bool loadEffectParameters(const wchar_t* path, EffectMappings& mappings);

private:
    void probeAll();

    EffectLibrary* library_ = nullptr;
    std::mutex mutex_;
    std::vector<QuartzComposerEffect*> unprobed_; // guarded by mutex_; owned by the library
    std::thread prober_;                          // started and joined on the GUI thread
    std::atomic<bool> stopProbing_{false};
    bool probingStarted_ = false; // guarded by mutex_
};

bool CopyDefaultEffects(const Path& archive, const Path& folder);
