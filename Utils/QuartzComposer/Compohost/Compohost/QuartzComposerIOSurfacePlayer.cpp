/*
 * Runs a composition for the command loop: it loads the ISF source, renders each requested time
 * and copies the pixels into shared surfaces that the client opens by id. The constructor does all
 * the setup, in the order surfaces ring, GL context, composition, renderer, published names, and a
 * failure leaves renderer_ null instead of throwing. The methods that draw or set inputs test
 * renderer_, so a player whose composition was refused still answers calls. renderForTime and
 * currentSurfaceID share current_frame_, so the id must be asked for after the render it belongs
 * to. Setters find an input by its published name, then pass the composition's own name to the
 * renderer.
 */
#include "Compohost/QuartzComposerIOSurfacePlayer.h"

#include "Compohost/CompohostLog.h"
#include "FrameSharing/SharedSurface.h"
#include "GL/GLContext.h"
#include "ISF/ISFComposition.h"

#include <cstdio>
#include <cstring>
#include <fstream>

QuartzComposerIOSurfacePlayer::QuartzComposerIOSurfacePlayer(const std::string& path, uint64_t width,
                                                             uint64_t height)
    : width_(width), height_(height)
{
    // The ring is emptied first because initQuartzComposer, through initOpenGL, fills its slots.
    initFrames();
    initQuartzComposer(path);
}

QuartzComposerIOSurfacePlayer::~QuartzComposerIOSurfacePlayer()
{
    // The GL objects go while their context is current; the surfaces are unlinked with their slots.
    if (gl_context_)
        gl_context_->MakeCurrent();
    // The explicit order matters: members are destroyed in reverse order of declaration, which
    // would take gl_context_ before renderer_, and the renderer's GL objects would outlive their
    // context.
    renderer_.reset();
    gl_context_.reset();
}

// Assigning a fresh item frees the surface a slot held. With current_frame_ at 0, the first render
// goes to slot 1, since renderForTime counts up before it draws.
void QuartzComposerIOSurfacePlayer::initFrames()
{
    input_io_surface_.reset();
    for (_QueueItem& slot : frameQueue_)
        slot = _QueueItem{};
    current_frame_ = 0;
}

// Makes the context current and fills the ring. True means only that the context works: a slot
// whose surface could not be created stays empty, and currentSurfaceID answers 0 for it.
bool QuartzComposerIOSurfacePlayer::initOpenGL()
{
    std::string error;
    // The clamp keeps the cast to int in range, and the minimum of 1 below lets a width of 0 still
    // get a context. The surfaces are checked against the unclamped size, so a width of 0 or 20000
    // gives a context but no surfaces.
    const int w = static_cast<int>(width_ > 16384 ? 16384 : width_);
    const int h = static_cast<int>(height_ > 16384 ? 16384 : height_);
    gl_context_ = PlatformGL::GLContext::Create(w > 0 ? w : 1, h > 0 ? h : 1, nullptr, 0, &error);
    if (!gl_context_ || !gl_context_->MakeCurrent())
    {
        CompohostLog("Error creating the OpenGL context: %s", error.c_str());
        gl_context_.reset();
        return false;
    }
    for (_QueueItem& slot : frameQueue_)
        setupIOSurfaceTexture(slot);
    return true;
}

void QuartzComposerIOSurfacePlayer::setupIOSurfaceTexture(_QueueItem& slot)
{
    // The size test comes before the assignment inside the condition, so the casts to int see only
    // 1 to 16384, and a bad size leaves the slot as it was.
    if (width_ < 1 || height_ < 1 || width_ > 16384 || height_ > 16384 ||
        !(slot.ioSurfaceBuffer_ =
              SharedSurface::Surface::Create(static_cast<int>(width_), static_cast<int>(height_))))
        CompohostLog("Error creating IO surface...");
}

void QuartzComposerIOSurfacePlayer::refuseComposition(const std::string& path, const std::string& why)
{
    // One line: Morvane's client reads it back from this log to say why the composition shows
    // nothing ("cannot load the composition PATH: WHY").
    std::string reason;
    // Each run of line breaks becomes a single "; ", and breaks at the start vanish: "a\r\n\nb"
    // gives "a; b", because after the first break the text already ends in a space.
    for (char c : why)
        if (c == '\n' || c == '\r')
        {
            if (!reason.empty() && reason.back() != ' ')
                reason += "; ";
        }
        else
            reason += c;
    // A message ending in a line break would otherwise leave a dangling "; " behind.
    while (!reason.empty() && (reason.back() == ' ' || reason.back() == ';'))
        reason.pop_back();
    CompohostLog("cannot load the composition %s: %s", path.c_str(), reason.c_str());
}

// Each step needs the one before it, and the first failure ends the setup with renderer_ still
// null. A failed context is logged by initOpenGL alone, while later failures go through
// refuseComposition with their reason.
void QuartzComposerIOSurfacePlayer::initQuartzComposer(const std::string& path)
{
    if (!initOpenGL())
        return;
    // Opening the file here separates a missing or unreadable file from one that the loader
    // rejects, so the log gives a plain reason.
    if (!std::ifstream(path, std::ios::binary))
    {
        CompohostLog("!! Error loading %s", path.c_str());
        return refuseComposition(path, "the file cannot be opened");
    }
    std::string error;
    composition_ = ISF::Composition::Load(path, error);
    if (!composition_)
        return refuseComposition(path, error);
    renderer_ =
        ISF::Renderer::Create(*composition_, static_cast<int>(width_), static_cast<int>(height_), error);
    if (!renderer_)
        return refuseComposition(path, "its shader does not compile: " + error);
    // Only the first audioFFT input takes the protocol name. Inputs "inputImage", "fft" and
    // "fft2", the last two audioFFT, are published as "_protocolInput_Image",
    // "_protocolInput_AudioSpectrum" and "fft2". After that, isInput no longer finds "inputImage"
    // or "fft".
    bool spectrumNamed = false;
    const std::vector<ISF::Input>& inputs = composition_->GetInputs();
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        std::string name = inputs[i].name;
        if (inputs[i].type == ISF::InputType::Image && name == "inputImage")
            name = "_protocolInput_Image";
        else if (inputs[i].type == ISF::InputType::AudioFFT && !spectrumNamed)
        {
            name = "_protocolInput_AudioSpectrum";
            spectrumNamed = true;
        }
        // The index is kept beside the name because the renderer knows the input only by its
        // original name, which the setters read back through GetInputs().
        published_.push_back({name, i});
    }
}

// Returns a pointer into published_, which is filled only during construction, so it stays valid
// for the player's life. Null means no such input, or no renderer.
const QuartzComposerIOSurfacePlayer::Published*
QuartzComposerIOSurfacePlayer::isInput(const std::string& key) const
{
    if (!renderer_)
        return nullptr;
    for (const Published& input : published_)
        if (input.name == key)
            return &input;
    return nullptr;
}

void QuartzComposerIOSurfacePlayer::setInputImage(uint32_t surfaceId)
{
    // The client keeps one input surface for its life: its mapping is kept while the id stays.
    if (!input_io_surface_ || input_io_surface_->GetID() != surfaceId)
        input_io_surface_ = SharedSurface::Surface::Lookup(surfaceId);
    // A failed lookup leaves the member null, so the next call with the same id tries again.
    if (!input_io_surface_ || !renderer_)
        return;
    // The image goes to both names when both are published; "image" is there only if the
    // composition itself uses that name.
    for (const char* key : {"image", "_protocolInput_Image"})
        if (const Published* input = isInput(key))
            renderer_->SetImage(composition_->GetInputs()[input->input].name,
                                input_io_surface_->GetBaseAddress(), input_io_surface_->GetWidth(),
                                input_io_surface_->GetHeight(), input_io_surface_->GetBytesPerRow(), true);
}

// Advances the ring even when nothing is drawn, so the slot and its id change with each call. A
// surface is written again four calls later: calls 1 to 5 use slots 1, 2, 3, 0 and 1.
void QuartzComposerIOSurfacePlayer::renderForTime(double time)
{
    ++current_frame_;
    _QueueItem& slot = frameQueue_[static_cast<size_t>(current_frame_ % 4)];
    // The pixels are read back only after a successful render; otherwise the slot keeps what it
    // held.
    if (renderer_ && slot.ioSurfaceBuffer_ && renderer_->Render(time))
        renderer_->ReadPixels(slot.ioSurfaceBuffer_->GetBaseAddress(),
                              slot.ioSurfaceBuffer_->GetBytesPerRow());
}

uint32_t QuartzComposerIOSurfacePlayer::currentSurfaceID()
{
    // The slot's surface also when nothing was drawn into it (a composition that did not load):
    // Morvane waits for an answer each frame, and only a slot without a surface answers 0.
    const _QueueItem& slot = frameQueue_[static_cast<size_t>(current_frame_ % 4)];
    return slot.ioSurfaceBuffer_ ? slot.ioSurfaceBuffer_->GetID() : 0;
}

int QuartzComposerIOSurfacePlayer::hasInput()
{
    return isInput("image") || isInput("_protocolInput_Image") ? 1 : 0;
}

int QuartzComposerIOSurfacePlayer::numInputs()
{
    return renderer_ ? static_cast<int>(published_.size()) : 0;
}

// Takes a plain int because the header only forward-declares the ISF classes and does not see the
// InputType enum.
const char* QuartzComposerIOSurfacePlayer::TypeWord(int isfType)
{
    switch (static_cast<ISF::InputType>(isfType))
    {
    case ISF::InputType::Bool:
    case ISF::InputType::Event:
        return "BOOLEAN";
    case ISF::InputType::Long:
        return "INDEX";
    case ISF::InputType::Float:
        return "FLOAT";
    case ISF::InputType::Color:
        return "COLOR";
    case ISF::InputType::Image:
        return "IMAGE";
    case ISF::InputType::Point2D:
    case ISF::InputType::Audio:
    case ISF::InputType::AudioFFT:
        return "STRUCT";
    default:
        return "";
    }
}

// A bad index or length returns with the buffers untouched, so the caller must clear them
// beforehand. Null buffers are skipped, and snprintf cuts and terminates the text within length
// bytes.
void QuartzComposerIOSurfacePlayer::getInputNameAndType(int index, char* name, char* type, char* minimum,
                                                        char* maximum, int length)
{
    if (!renderer_ || index < 0 || static_cast<size_t>(index) >= published_.size() || length < 1)
        return;
    const Published& published = published_[static_cast<size_t>(index)];
    const ISF::Input& input = composition_->GetInputs()[published.input];
    const size_t limit = static_cast<size_t>(length);
    // A name that is empty or over 255 bytes is not written, so the caller's buffer keeps its
    // contents.
    if (name && !published.name.empty() && published.name.size() <= 255)
        std::snprintf(name, limit, "%s", published.name.c_str());
    if (type)
        std::snprintf(type, limit, "%s", TypeWord(static_cast<int>(input.type)));
    // Without a declared limit, the range is reported as 0 to 1.
    if (minimum)
        std::snprintf(minimum, limit, "%g", input.hasMinimum ? input.minimum : 0.0);
    if (maximum)
        std::snprintf(maximum, limit, "%g", input.hasMaximum ? input.maximum : 1.0);
}

void QuartzComposerIOSurfacePlayer::refuse(const std::string& key, const char* value)
{
    CompohostLog("error setting variable : %s to value %s", key.c_str(), value);
}

// An unknown key and a value the renderer turns down are logged alike; neither stops the player.
void QuartzComposerIOSurfacePlayer::setInput(const std::string& key, double value)
{
    if (!renderer_)
        return;
    const Published* input = isInput(key);
    if (!input || !renderer_->SetValue(composition_->GetInputs()[input->input].name, &value, 1))
        CompohostLog("error setting variable : %s to value %f", key.c_str(), value);
}

void QuartzComposerIOSurfacePlayer::setInput(const std::string& key, const std::string* text)
{
    // ISF has no text inputs: every text is refused.
    if (renderer_)
        refuse(key, text ? text->c_str() : "(no text)");
}

void QuartzComposerIOSurfacePlayer::setInputColor(const std::string& key, double red, double green,
                                                  double blue, double alpha)
{
    if (!renderer_)
        return;
    const double rgba[4] = {red, green, blue, alpha};
    const Published* input = isInput(key);
    if (!input || !renderer_->SetValue(composition_->GetInputs()[input->input].name, rgba, 4))
    {
        char text[96];
        std::snprintf(text, sizeof text, "(%f, %f, %f, %f)", red, green, blue, alpha);
        refuse(key, text);
    }
}

// The list's length is passed as the component count, so the renderer decides whether it suits the
// input. The log gives only that length, not the numbers.
void QuartzComposerIOSurfacePlayer::setInput(const std::string& key, const std::vector<double>& values)
{
    if (!renderer_)
        return;
    const Published* input = isInput(key);
    if (!input || !renderer_->SetValue(composition_->GetInputs()[input->input].name, values.data(),
                                       static_cast<int>(values.size())))
        refuse(key, ("a list of " + std::to_string(values.size()) + " numbers").c_str());
}

// Dictionaries are refused like text; the name is put in braces only for the log line.
void QuartzComposerIOSurfacePlayer::setInputDictionary(const std::string& key, const std::string& name)
{
    if (renderer_)
        refuse(key, ("{name = " + name + "}").c_str());
}
