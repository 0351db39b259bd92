/*
 * Turns Quartz Composer compositions into video effects whose inputs are read and pictures drawn
 * by a helper process. The loader registers an effect per composition and queues it for probing;
 * the probe turns the composition's inputs into at most four parameters. A processor copies these
 * mappings, starts its own helper in Start, and for each frame sends it the picture, then the
 * variables, asks for a render and returns the texture wrapped round the helper's output. The
 * loader needs Init before it loads anything, and Close joins the probing thread before letting go
 * of the library.
 */
#include "Effects/QuartzComposer/QuartzComposerEffect.h"

#include "Effects/EffectLibrary.h"
#include "Framework/Dir.h"
#include "Framework/T_Installable.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"
#include "Files/XmlInput.h"
#include "GPU/ColorConversionService.h"
#include "GPUService/OGL/RendererOGL.h"
#include "GPUService/OGL/TextureImplOGL.h"
#include "GPUService/Texture2DOGL.h"
#include "QuartzComposer/QuartzComposerClient.h"
#include "Services/VisualSources/QuartzComposer/CompositionInputs.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerService.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"

#include <tinyxml.h>

#include <cwctype>

namespace
{
const wchar_t* const kUserCategory = L"Quartz-Composer (User)";
const wchar_t* const kSystemCategory = L"Quartz-Composer (System)";

std::string Narrow(const std::wstring& text)
{
    std::string out;
    StringService::Native_to_MultiByte(text, out);
    return out;
}

// Gives null for a renderer that is not the OpenGL one.
PlatformGL::GLContext* MainContext(GPU::Renderer& renderer)
{
    auto* ogl = dynamic_cast<GPU::RendererOGL*>(&renderer);
    return ogl ? ogl->GetMainContext() : nullptr;
}
} // namespace

// The effect.

QuartzComposerEffect::QuartzComposerEffect(const Path& composition, const wchar_t* name,
                                           const EffectMappings& mappings)
    : QuartzComposerEffect(composition, name)
{
    // The given mappings count as a finished probe: ProbeParameters returns at once and starts no
    // helper.
    known_ = true;
    mappings_ = mappings;
}

QuartzComposerEffect::QuartzComposerEffect(const Path& composition, const wchar_t* name)
    : Effect(name), path_(composition), known_(false)
{
    requiredGPULevel_ = 3;
    takeIcon(L"bitmap:effects/Quartz Composer Effect.jpg", true);
}

void QuartzComposerEffect::ProbeParameters(void* client) const
{
    // Held for the whole probe, helper start included, so a second thread asking for the
    // parameters waits here and then finds known_ set instead of probing again.
    std::lock_guard<std::mutex> lock(mutex_);
    if (known_)
        return;
    EffectMappings mappings;
    const bool probed =
        client ? QuartzComposerEffectLoader::ReadEffectParameters(client, mappings)
               : QuartzComposerEffectLoader::Instance()->loadEffectParameters(path_.GetPath(), mappings);
    if (!probed)
    {
        // Why is in the log already when the helper could not load it.
        Trace::UserLog("QuartzComposerEffectLoader", __LINE__, L" -> Effect %ls failed to load", GetName());
        // A failed probe still falls through to known_: the mappings stay empty, the effect shows
        // no parameters, and the probe is not repeated.
        failed_ = true;
        dirty_ = true;
    }
    mappings_ = std::move(mappings);
    // Must come last: GetMappings hands out a reference that is read without the lock, which holds
    // only because mappings_ no longer changes once this is set.
    known_ = true;
}

const EffectMappings& QuartzComposerEffect::GetMappings() const
{
    ProbeParameters();
    return mappings_;
}

bool QuartzComposerEffect::Init(GPU::Renderer& renderer)
{
    renderer_ = &renderer;
    return true;
}

Processor* QuartzComposerEffect::CreateProcessor()
{
    if (!renderer_)
        return nullptr;
    // Asking for the mappings forces the probe, so failed_ is settled before the next line reads
    // it.
    const EffectMappings& mappings = GetMappings();
    return failed_ ? nullptr : new QuartzComposerEffectProcessor(*renderer_, path_, mappings);
}

const wchar_t* QuartzComposerEffect::GetParameterName(int index) const
{
    const EffectMappings& mappings = GetMappings();
    // An index outside the probed parameters gives an empty string rather than null. The pointer
    // returned otherwise points into mappings_ and lasts as long as the effect.
    auto found = mappings.find(L"param" + std::to_wstring(index));
    return found == mappings.end() ? L"" : found->second.displayName.c_str();
}

// The processor.

QuartzComposerEffectProcessor::QuartzComposerEffectProcessor(GPU::Renderer& renderer, const Path& composition,
                                                             const EffectMappings& mappings)
    : Processor(renderer), context_(MainContext(renderer)), size_(renderer.GetSize()), mappings_(mappings),
      path_(composition), renderer_(&renderer)
{
}

QuartzComposerEffectProcessor::~QuartzComposerEffectProcessor()
{
    Stop();
}

// Maps the slider onto the hue circle at full saturation and brightness: 0.5 asks for hue 180.
// Greys and darker shades cannot be reached.
void QuartzComposerEffectProcessor::ColourValue(float v, double rgb[3])
{
    float r = 0, g = 0, b = 0;
    ConvertHSVtoRGB_float(&r, &g, &b, v * 360.0f, 1.0f, 1.0f);
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
}

const EffectMapping* QuartzComposerEffectProcessor::getParameterMapping(const wchar_t* key) const
{
    auto found = key ? mappings_.find(key) : mappings_.end();
    return found == mappings_.end() ? nullptr : &found->second;
}

void QuartzComposerEffectProcessor::refreshInputFlags()
{
    imageInput_ = QuartzProcessCheckInputVariable(client_, "image") != 0;
    protocolImageInput_ = QuartzProcessCheckInputVariable(client_, "_protocolInput_Image") != 0;
    spectrumInput_ = QuartzProcessCheckInputVariable(client_, "_protocolInput_AudioSpectrum") != 0;
    peakInput_ = QuartzProcessCheckInputVariable(client_, "_protocolInput_AudioPeak") != 0;
    // Rebuilt in the map's order, one entry per mapping, because sendVariables pairs flag, mapping
    // and value by position alone.
    parameterInputs_.clear();
    for (const auto& [key, mapping] : mappings_)
        parameterInputs_.push_back(
            QuartzProcessCheckInputVariable(client_, Narrow(mapping.inputName).c_str()) != 0);
}

void QuartzComposerEffectProcessor::loadComposition()
{
    client_ = CreateNewProcessQuartzComposerPlayer(path_.GetPath(), size_.x, size_.y, 1);
    if (!client_)
        return;
    time_ = 0.0;
    QuartzProcessHasInput(client_);
    QuartzProcessGetNumberOfInputVariables(client_);
    // A name of 0 leaves output_ empty, and ProcessFrame then returns null although the helper
    // runs.
    const unsigned name = ProcessQuartzComposerGetTextureName(client_, context_, 0);
    // With a stack of one the client binds slot 0 to every new frame: this texture always shows the
    // newest. Its rows come bottom first.
    if (name)
        output_.reset(GPU::Texture2DOGL::Create(*renderer_, name, size_, GPU::TCF_RGBA32, GPU::TF_BottomUp,
                                                L"RenderTarget2D"));
}

bool QuartzComposerEffectProcessor::Start(GPU::Renderer& renderer, double&)
{
    renderer_ = &renderer;
    // A second Start without a Stop keeps the running helper and only reads its input flags again.
    if (!client_ && ownOutput_)
        loadComposition();
    if (client_)
        refreshInputFlags();
    started_ = true;
    return true;
}

void QuartzComposerEffectProcessor::Stop()
{
    // The wrapper refers to a texture that came from the client, so it goes before the client
    // does.
    output_.reset();
    if (client_)
        DeleteProcessQuartzComposerPlayer(client_);
    client_ = nullptr;
    started_ = false;
}

void QuartzComposerEffectProcessor::sendVariables(int count, const float* values)
{
    if (spectrumInput_)
    {
        std::vector<unsigned char> spectrum;
        CompositionInputs::GetInputSpectrum(spectrum);
        // The analysis is reduced to exactly 16 bands, the count passed with the array on the next
        // line.
        std::array<double, 16> bands = CompositionInputs::SpectrumBands(spectrum);
        QuartzProcessSetVariable(client_, "_protocolInput_AudioSpectrum", 16, bands.data());
        if (peakInput_)
            QuartzProcessSetVariable(client_, "_protocolInput_AudioPeak", CompositionInputs::GetInputPeak());
    }
    size_t i = 0;
    for (const auto& [key, mapping] : mappings_)
    {
        // Counted before the checks so that a skipped input still uses up its value. The map sorts
        // its keys as text, which matches their number only while they have one digit: "param10"
        // would come before "param2". The limit of four keeps values[2] with "param2".
        const size_t index = i++;
        if (index >= parameterInputs_.size() || !parameterInputs_[index] ||
            static_cast<int>(index) >= count || !values)
            continue;
        const float v = values[index];
        const std::string name = Narrow(mapping.inputName);
        switch (mapping.type)
        {
        case 1:
            QuartzProcessSetVariable(client_, name.c_str(), BooleanValue(v));
            break;
        case 2:
        case 3:
            // The slider is spread over the input's own range: minimum 2, maximum 10 and v 0.25
            // send 4.
            QuartzProcessSetVariable(client_, name.c_str(), NumberValue(mapping.minimum, mapping.maximum, v));
            break;
        case 5:
        {
            double rgb[3];
            ColourValue(v, rgb);
            QuartzProcessSetVariable(client_, name.c_str(), rgb[0], rgb[1], rgb[2]);
            break;
        }
        default:
            break;
        }
    }
}

GPU::Texture2D* QuartzComposerEffectProcessor::ProcessFrame(GPU::Renderer&, GPU::Texture2D* input,
                                                            const RenderTargetProperties&, int count,
                                                            float* values)
{
    // Without a usable picture nothing is sent or rendered, so the helper's state stays as the
    // last good frame left it.
    if (!input || input->GetStatus() != 0)
        return nullptr;
    if (client_)
    {
        if (auto* implementation = static_cast<GPU::TextureImplOGL*>(input->GetImplementation()))
            if (const unsigned name = implementation->GetTextureName())
            {
                const uint32_t flags = input->GetFlags();
                // Inversion is asked for only when the rows are bottom first and the flip flag is
                // not set; with both flags set the picture goes over as it is.
                const bool invert = (flags & GPU::TF_BottomUp) && !(flags & GPU::TF_FlipRectangle);
                ProcessQuartzComposerSetInputTexture(client_, context_, static_cast<int>(name),
                                                     input->GetSize().x, input->GetSize().y, invert ? 1 : 0);
            }
        sendVariables(count, values);
        // The picture and variables have to be sent by now to count for this frame, and the latest
        // texture is fetched after the render request. time_ is what BeforeFrame stored.
        RenderProcessQuartzComposerPlayer(client_, time_);
        ProcessQuartzComposerGetLatestTextureName(client_, context_);
    }
    // The texture stays owned by the processor and is gone after Stop. It is null when the helper
    // never started.
    return output_.get();
}

// The loader.

bool CopyDefaultEffects(const Path& archive, const Path& folder)
{
    return CopyDefaultVisuals(archive, folder);
}

QuartzComposerEffectLoader::~QuartzComposerEffectLoader()
{
    StopProbing();
}

bool QuartzComposerEffectLoader::Init(EffectLibrary* library)
{
    library_ = library;
    return true;
}

void QuartzComposerEffectLoader::Close()
{
    // Joined before the mutex is taken: probeAll locks the same mutex to fetch its list, so
    // joining while holding it could wait for ever.
    StopProbing();
    std::lock_guard<std::mutex> lock(mutex_);
    library_ = nullptr;
    // Only the pointers are dropped; the effects belong to the library.
    unprobed_.clear();
    probingStarted_ = false;
}

void QuartzComposerEffectLoader::ProbeInBackground()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (probingStarted_ || unprobed_.empty())
        return;
    // Stays set after the thread ends, and only Close clears it, after joining. This keeps the
    // assignment below from replacing a thread that is still joinable, which would terminate the
    // program.
    probingStarted_ = true;
    stopProbing_ = false;
    prober_ = std::thread([this] { probeAll(); });
}

void QuartzComposerEffectLoader::StopProbing()
{
    stopProbing_ = true;
    WaitForProbing();
}

void QuartzComposerEffectLoader::WaitForProbing()
{
    if (prober_.joinable())
        prober_.join();
}

void QuartzComposerEffectLoader::probeAll()
{
    std::vector<QuartzComposerEffect*> effects;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the whole list at once lets load_Composition register effects without waiting for
        // the probes. An effect added after this point is not part of this run.
        effects.swap(unprobed_);
    }
    void* client = nullptr;
    for (QuartzComposerEffect* effect : effects)
    {
        // Checked between effects only, so StopProbing waits for at most the probe in progress.
        if (stopProbing_)
            break;
        // The effect may have been probed on demand since it was queued.
        if (effect->AreParametersKnown())
            continue;
        const wchar_t* path = effect->GetCompositionPath().GetPath();
        // One helper for them all: the next composition replaces the one before in it.
        if (client && !ProcessQuartzComposerLoadComposition(client, path, 320, 240))
        {
            // A helper that refused the new composition is thrown away, and a fresh one tries the
            // same composition below.
            DeleteProcessQuartzComposerPlayer(client);
            client = nullptr;
        }
        if (!client)
            client = CreateNewProcessQuartzComposerPlayer(path, 320, 240, 1);
        // If no helper could be started, client is null here and the effect tries once more with
        // one of its own.
        effect->ProbeParameters(client);
    }
    if (client)
        DeleteProcessQuartzComposerPlayer(client);
    Trace::UserLog("QuartzComposerEffectLoader", __LINE__, L"%ls", L"Quartz-Composer effects probed");
}

bool QuartzComposerEffectLoader::CopyDefaultEffectsInFolder(const Path& archive, const Path& folder)
{
    if (!folder.IsDirectory())
        if (SysFileSystem* fs = T_Installable<SysFileSystem>::Instance())
            fs->CreateDirRecursive(folder.GetPath());
    return CopyDefaultEffects(archive, folder);
}

std::wstring QuartzComposerEffectLoader::buildDisplayName(const std::wstring& inputName)
{
    std::wstring name = inputName;
    // The prefix has 14 characters and one separator follows it, hence 15: "_protocolInput_Image"
    // becomes "Image", and the bare prefix becomes an empty name. Other names only get a capital,
    // "speed" to "Speed".
    if (name.compare(0, 14, L"_protocolInput") == 0)
        name = name.size() > 15 ? name.substr(15) : std::wstring();
    if (!name.empty() && std::iswlower(static_cast<wint_t>(name[0])))
        name[0] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(name[0])));
    return name;
}

bool QuartzComposerEffectLoader::loadEffectParameters(const wchar_t* path, EffectMappings& mappings)
{
    void* client = CreateNewProcessQuartzComposerPlayer(path, 320, 240, 1);
    const bool read = ReadEffectParameters(client, mappings);
    DeleteProcessQuartzComposerPlayer(client);
    return read;
}

bool QuartzComposerEffectLoader::ReadEffectParameters(void* client, EffectMappings& mappings)
{
    if (!client)
        return false;
    QuartzProcessHasInput(client);
    if (QuartzProcessCouldNotLoad(client))
        return false;
    const int count = QuartzProcessGetNumberOfInputVariables(client);
    for (int index = 0; index < count; ++index)
    {
        const char* name = QuartzProcessGetVariableName(client, index);
        if (!name || std::string(name) == "_protocolInput_AudioPeak")
            continue;
        const int type = QuartzProcessGetVariableType(client, name);
        const std::wstring inputName = StringService::Convert(std::string(name));
        // Inputs of other types and those past the fourth are passed over without ending the loop.
        if (mappings.size() >= 4 || (type != 1 && type != 2 && type != 3 && type != 5))
            continue;
        EffectMapping mapping;
        // Numbered by what has been accepted, not by the input's index, so there are no gaps: if
        // input 0 is skipped, input 1 becomes "param0". The caller passes an empty map for this to
        // start at 0.
        mapping.key = L"param" + std::to_wstring(mappings.size());
        mapping.inputName = inputName;
        mapping.displayName = buildDisplayName(inputName);
        mapping.type = type;
        if (type == 2 || type == 3)
        {
            // Only index and number inputs have their range read; the other types keep the default
            // 0 to 1.
            mapping.minimum = static_cast<float>(QuartzProcessGetMinimumValue(client, name));
            mapping.maximum = static_cast<float>(QuartzProcessGetMaximumValue(client, name));
        }
        mappings[mapping.key] = mapping;
    }
    return true;
}

void QuartzComposerEffectLoader::load_Composition(EffectLibrary* library, const wchar_t* category,
                                                  const Path& path, const wchar_t* name)
{
    Trace::UserLog("QuartzComposerEffectLoader", __LINE__, L"Loading Quartz-Composer effect: %ls", name);
    // No helper, no composition effect: its inputs could never be probed nor its pictures drawn.
    if (!library || !QuartzProcessCanStart())
    {
        Trace::UserLog("QuartzComposerEffectLoader", __LINE__, L" -> Effect %ls failed to load", name);
        return;
    }
    auto* effect = new QuartzComposerEffect(path, name);
    if (effect->InitResources())
    {
        // From here the library owns the effect and unprobed_ merely points to it. The mutex is
        // taken after Add, so the library's code does not run under it.
        library->Add(*effect, category);
        std::lock_guard<std::mutex> lock(mutex_);
        unprobed_.push_back(effect);
        Trace::UserLog("QuartzComposerEffectLoader", __LINE__, L" -> Effect %ls loaded successfully", name);
    }
    else
        delete effect;
}

bool QuartzComposerEffectLoader::LoadEffectsFromFolder(const Path& folder)
{
    if (!folder.IsDirectory())
        return false;
    Trace::UserLog("QuartzComposerEffectLoader", __LINE__,
                   L"Browsing Quartz Composer Effects User folder: %ls", folder.GetPath());
    std::unique_ptr<Dir> dir(new Dir(folder));
    dir->GetContent(L"*");
    std::vector<std::wstring> files;
    // Paths are copied out first and loaded after the listing is finished. The short-circuit means
    // only entries with a composition's name are tested for being files.
    for (std::unique_ptr<I_Iterator<Path>> it(dir->GetIterator()); !it->IsDone(); it->Next())
        if (QuartzComposerService::IsCompositionName(it->CurrentItem()->GetPath()) &&
            it->CurrentItem()->IsFile())
            files.push_back(it->CurrentItem()->GetPath());
    for (const std::wstring& file : files)
    {
        const Path path(file);
        load_Composition(library_, kUserCategory, path, path.GetName());
    }
    return true;
}

// Expects an "Effects" root with "Effect" children, each naming its composition in "path";
// children without it are skipped. True means the list could be read, not that every effect
// loaded.
bool QuartzComposerEffectLoader::LoadEffectsFromResources(const Path& list)
{
    ZelResourcesService* resources = T_Installable<ZelResourcesService>::Instance();
    if (!library_ || !resources)
        return false;
    std::string utf8 = Narrow(resources->CreateBuffer(list, false));
    if (utf8.empty() || !XmlInput::Prepare(utf8))
        return false;
    TiXmlDocument document;
    document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = document.Error() ? nullptr : document.FirstChildElement("Effects");
    if (!root)
        return false;
    Trace::UserLog("QuartzComposerEffectLoader", __LINE__, L"%ls",
                   L"Loading System Quartz Composer Effects:");
    for (const TiXmlElement* element = root->FirstChildElement("Effect"); element;
         element = element->NextSiblingElement("Effect"))
        if (const char* text = element->Attribute("path"))
        {
            const Path path(StringService::Convert(std::string(text)));
            load_Composition(library_, kSystemCategory, path, path.GetName());
        }
    return true;
}
