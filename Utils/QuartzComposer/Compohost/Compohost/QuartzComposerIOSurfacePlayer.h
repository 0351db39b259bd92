#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Compohost/CompositionPlayer.h"

namespace ISF
{
class Composition;
class Renderer;
} // namespace ISF
namespace PlatformGL
{
class GLContext;
}
namespace SharedSurface
{
class Surface;
}

// Draws one ISF composition into a ring of four global surfaces that Morvane finds by id. Its own
// offscreen EGL context stays current on the main thread for the player's life.
//
// Published inputs are the composition's, with two given the names the client knows: the image
// input "inputImage" is "_protocolInput_Image" and the first audioFFT input is
// "_protocolInput_AudioSpectrum".
class QuartzComposerIOSurfacePlayer : public I_CompositionPlayer
{
public:
    QuartzComposerIOSurfacePlayer(const std::string& path, uint64_t width, uint64_t height);
    ~QuartzComposerIOSurfacePlayer() override;

    void setInputImage(uint32_t surfaceId) override;
    void renderForTime(double time) override;
    uint32_t currentSurfaceID() override;
    int hasInput() override;
    int numInputs() override;
    void getInputNameAndType(int index, char* name, char* type, char* minimum, char* maximum,
                             int length) override;
    void setInput(const std::string& key, double value) override;
    void setInput(const std::string& key, const std::string* text) override;
    void setInputColor(const std::string& key, double red, double green, double blue, double alpha) override;
    void setInput(const std::string& key, const std::vector<double>& values) override;
    void setInputDictionary(const std::string& key, const std::string& name) override;

    bool HasRenderer() const { return renderer_ != nullptr; }
    // The words a published input's type goes by on the protocol ("FLOAT", …; empty for others).
    static const char* TypeWord(int isfType);

private:
    struct _QueueItem
    {
        std::unique_ptr<SharedSurface::Surface> ioSurfaceBuffer_;
    };
    struct Published
    {
        std::string name;
        size_t input; // index among the composition's inputs
    };

    void initFrames();
    void initQuartzComposer(const std::string& path);
    void refuseComposition(const std::string& path, const std::string& why);
    bool initOpenGL();
    void setupIOSurfaceTexture(_QueueItem& slot);
    const Published* isInput(const std::string& key) const;
    void refuse(const std::string& key, const char* value);

    std::array<_QueueItem, 4> frameQueue_;
    std::unique_ptr<SharedSurface::Surface> input_io_surface_;
    int32_t current_frame_ = 0;
    uint64_t width_;
    uint64_t height_;
    std::unique_ptr<ISF::Composition> composition_;
    std::unique_ptr<ISF::Renderer> renderer_;
    std::unique_ptr<PlatformGL::GLContext> gl_context_;
    std::vector<Published> published_;
};
