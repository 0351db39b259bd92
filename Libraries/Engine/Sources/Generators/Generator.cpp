/*
 * Loads a generator from an XML description and draws its passes into render targets, of which the
 * main one supplies the texture handed out. Loading fills the lists of pictures, targets and
 * cameras before the passes, which are given those lists and keep plain pointers to their targets.
 * OnGraphInit must succeed before onStart, and onTrigger draws just while the generator is started
 * and not paused. Each trigger feeds the audio systems, prepares the targets, runs the passes in
 * the order of the description and finishes the targets.
 */
#include "Generators/Generator.h"

#include <exception>
#include <vector>
#include <tinyxml.h>

#include "Effects/ShaderFXLoader/FXText.h"
#include "Framework/Breakpad.h"
#include "Framework/T_Installable.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "Framework/ZelResourcesService.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/RenderTargetProperties.h"
#include "GPUService/Renderer.h"
#include "GPUService/Texture.h"
#include "Generators/GeneratorAudioSystem.h"
#include "Generators/GeneratorCamera.h"
#include "Generators/GeneratorTextures.h"
#include "Graph/Base/GraphInitParams.h"
#include "System/StringService.h"

namespace
{
const wchar_t* const kMainRenderTarget = L"mainRenderTarget";
const long kAnyBitmapType = 50; // the toolkit's "any type": the loader tells by the content
} // namespace

// Refuses a name with "Spout" anywhere in it, in exactly that case. A null name is accepted.
bool CanLoadModule(const wchar_t* name)
{
    return !name || std::wstring(name).find(L"Spout") == std::wstring::npos;
}

GeneratorPass::~GeneratorPass() = default;

bool GeneratorPass::LoadRessources(TiXmlElement& element, GeneratorPictureList& pictures,
                                   GeneratorRenderTargetList& renderTargets, GeneratorCameraList& cameras)
{
    std::wstring module;
    if (!GeneratorAttribute(element, "module", module))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"GENERATORS : no module attribute found");
        return false;
    }
    if (!CanLoadModule(module.c_str()))
        return false;
    module_ = GeneratorModuleLibrary::Instance()->FindByName(module);
    if (!module_)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"GENERATORS : the module %ls doesn't exist", module.c_str());
        return false;
    }
    // Preset so that a pass without a target attribute draws into the main render target.
    std::wstring target = kMainRenderTarget;
    GeneratorAttribute(element, "target", target);
    target_ = nullptr;
    // The first match wins. The generator puts its main target at the front of the list, so a
    // described target of the same name is never chosen.
    for (const auto& candidate : renderTargets)
        if (candidate->GetName() == target)
        {
            // A plain pointer is enough: the list owns the target through a unique pointer, so the
            // target does not move when the list grows.
            target_ = candidate.get();
            break;
        }
    if (!target_)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"GENERATORS : bad target");
        return false;
    }
    processor_.reset(module_->CreateProcessor());
    if (!processor_)
        return false;
    // Comes before LoadRessources so that the processor already has the lists while it reads its
    // own element.
    processor_->Init(pictures, renderTargets, cameras);
    if (!processor_->LoadRessources(element))
        return false;
    std::wstring clean;
    if (GeneratorAttribute(element, "clean", clean))
    {
        // The attribute holds either a colour or a word. A value that parses as a colour turns
        // clearing on with it; "true" clears with the colour as it stands, and other text leaves
        // clearing off.
        if (clearColor_.InitFromString(clean))
            clear_ = true;
        else
            clear_ = clean == L"true";
    }
    return true;
}

bool GeneratorPass::OnGraphInit(GraphInitParams& params)
{
    const bool result = processor_->OnGraphInit(params);
    renderer_ = params.renderer;
    return result;
}

bool GeneratorPass::Start(double time)
{
    return processor_->Start(time);
}

void GeneratorPass::Stop()
{
    processor_->Stop();
}

void GeneratorPass::OnGraphClose()
{
    processor_->OnGraphClose();
}

void GeneratorPass::Process(double time, const RenderTargetProperties& properties)
{
    GPU::RenderTarget2D* target = target_->GetRenderTarget();
    // Without a renderer or a target the pass is skipped for this frame, and the others still run.
    if (!renderer_ || !target)
        return;
    if (renderer_->BeginScene(*target) != 0)
    {
        // EndScene is called after a failed BeginScene too, so the two calls stay paired.
        renderer_->EndScene();
        return;
    }
    try
    {
        if (clear_)
            renderer_->ClearColorBuffer(clearColor_.GetValue());
        // Depth is cleared for every pass, colour just on request, so a pass can draw over the
        // picture an earlier pass left in the same target.
        renderer_->ClearDepthBuffer(1.0f);
        processor_->Process(time, target, properties);
    }
    catch (...)
    {
        // Catching here lets EndScene run below and the remaining passes still draw.
        Breakpad::ReportException(__FILE_NAME__, __LINE__);
    }
    renderer_->EndScene();
}

// Until the description is loaded, the name is its path. The icon path is worked out from it here,
// because loadResources later replaces the name.
Generator::Generator(const Path& description)
    : name_(description.GetPath() ? description.GetPath() : L""), descriptionPath_(description)
{
    renderTargets_.push_back(std::make_unique<GeneratorRenderTarget>(kMainRenderTarget));
    // Stays valid as more targets are added, since the list holds pointers and not the targets
    // themselves.
    mainRenderTarget_ = renderTargets_.front().get();
    // The icon: the description's path with "jpg" in place of its last three characters.
    std::wstring icon = name_;
    // For example, "a/wave.xml" becomes "a/wave.jpg". A path shorter than three characters is left
    // alone, as the subtraction would wrap round.
    if (icon.size() >= 3)
        icon.replace(icon.size() - 3, 3, L"jpg");
    iconPath_ = Path(icon.c_str(), true);
}

Generator::~Generator()
{
    // The passes go first because they point at render targets and were given the other lists.
    passes_.clear();
    cameras_.clear();
    pictures_.clear();
    renderTargets_.clear();
}

void Generator::updatePath()
{
    // The path is built from the name, so this has to be called again whenever the name changes.
    SetPath(Path((std::wstring(kPathPrefix) + name_).c_str(), false));
}

bool Generator::LoadResources()
{
    if (loadResources())
        return true;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"GENERATORS : parsing failed, file: %ls",
                   descriptionPath_.GetPath());
    return false;
}

bool Generator::loadResources()
{
    const wchar_t* file = descriptionPath_.GetPath();
    ZelResourcesService* resources = T_Installable<ZelResourcesService>::Instance();
    // UTF-16 in either byte order, told by its mark (which is not text), else UTF-8.
    const std::wstring text = resources ? resources->CreateBuffer(descriptionPath_, false) : std::wstring();
    std::string utf8;
    // A failed conversion is treated like an empty file and ends in the parse error below.
    if (!text.empty() && !StringService::Native_to_MultiByte(text, utf8))
        utf8.clear();
    TiXmlDocument document;
    // The comma runs Parse first and then tests its error state; an empty text skips both and
    // counts as a failure.
    if (utf8.empty() || (document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8), document.Error()))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"GENERATORS : could not parse XML file %ls", file);
        return false;
    }
    TiXmlElement* root = document.FirstChildElement("Generator");
    if (!root)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"GENERATORS : Generator main node not found in file %ls",
                       file);
        return false;
    }
    std::wstring name;
    if (!GeneratorAttribute(*root, "name", name))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"GENERATORS : Generator name not defined in file %ls", file);
        return false;
    }
    // The name from the description replaces the file path, so the path must be rebuilt at once.
    name_ = name;
    updatePath();
    // Textures and Cameras are optional, but one faulty entry in either makes the whole load fail.
    if (TiXmlElement* textures = root->FirstChildElement("Textures"))
    {
        for (TiXmlElement* e = textures->FirstChildElement("picture"); e;
             e = e->NextSiblingElement("picture"))
        {
            auto picture = std::make_unique<GeneratorPicture2D>();
            if (!picture->LoadRessources(*e))
                return false;
            pictures_.push_back(std::move(picture));
        }
        for (TiXmlElement* e = textures->FirstChildElement("render_target"); e;
             e = e->NextSiblingElement("render_target"))
        {
            auto target = std::make_unique<GeneratorRenderTarget>();
            if (!target->LoadRessources(*e))
                return false;
            renderTargets_.push_back(std::move(target));
        }
    }
    if (TiXmlElement* cameras = root->FirstChildElement("Cameras"))
        for (TiXmlElement* e = cameras->FirstChildElement("camera"); e; e = e->NextSiblingElement("camera"))
        {
            auto camera = std::make_unique<GeneratorCamera>();
            if (!camera->LoadRessources(*e))
                return false;
            cameras_.push_back(std::move(camera));
        }
    TiXmlElement* passes = root->FirstChildElement("Passes");
    if (!passes)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"GENERATORS : Passes node not defined for generator %ls",
                       file);
        return false;
    }
    // An empty Passes node is an error of its own; the loop below would otherwise succeed with
    // nothing to draw.
    if (!passes->FirstChildElement("pass"))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"GENERATORS : no pass defined for generator %ls", file);
        return false;
    }
    for (TiXmlElement* e = passes->FirstChildElement("pass"); e; e = e->NextSiblingElement("pass"))
    {
        auto pass = std::make_unique<GeneratorPass>();
        // The passes are read last because they look up targets by name and get the finished
        // lists.
        if (!pass->LoadRessources(*e, pictures_, renderTargets_, cameras_))
            return false;
        // The generator needs the highest level among its modules: levels 1, 3 and 2 give 3.
        if (pass->GetModule()->GetGPULevel() > requiredGPULevel_)
            requiredGPULevel_ = pass->GetModule()->GetGPULevel();
        passes_.push_back(std::move(pass));
    }
    return true;
}

bool Generator::OnGraphInit(GraphInitParams& params)
{
    renderer_ = params.renderer;
    // Kept as the size to request when onTrigger is called without properties.
    if (renderer_)
        size_ = renderer_->GetSize();
    for (const auto& picture : pictures_)
        if (!picture->OnGraphInit(params))
            return false;
    for (const auto& target : renderTargets_)
        if (!target->OnGraphInit(params))
            return false;
    for (const auto& pass : passes_)
        if (!pass->OnGraphInit(params))
            return false;
    for (const auto& camera : cameras_)
        if (!camera->OnGraphInit(params))
            return false;
    // Reached just when every picture, target, pass and camera has succeeded; onStart refuses to
    // run without it.
    graphInitialised_ = true;
    return true;
}

void Generator::OnGraphClose()
{
    for (const auto& picture : pictures_)
        picture->OnGraphClose();
    for (const auto& target : renderTargets_)
        target->OnGraphClose();
    for (const auto& pass : passes_)
        pass->OnGraphClose();
    for (const auto& camera : cameras_)
        camera->OnGraphClose();
    renderer_ = nullptr;
    graphInitialised_ = false;
}

bool Generator::onStart()
{
    if (!graphInitialised_)
        return false;
    // Read once, so that all passes start from the same time.
    const double t = TimeService::Instance()->GetTime();
    bool ok = true;
    // The test of ok in each loop ends the whole sequence at the first failure, so nothing after
    // the failed item is started.
    for (auto it = renderTargets_.begin(); ok && it != renderTargets_.end(); ++it)
        ok = (*it)->Start();
    for (auto it = pictures_.begin(); ok && it != pictures_.end(); ++it)
        ok = (*it)->Start();
    for (auto it = passes_.begin(); ok && it != passes_.end(); ++it)
        ok = (*it)->Start(t);
    for (auto it = cameras_.begin(); ok && it != cameras_.end(); ++it)
        ok = (*it)->Start();
    if (!ok)
    {
        // Stops everything, including items that were never started, so each Stop has to cope with
        // that.
        onStop();
        return false;
    }
    started_ = true;
    paused_ = false;
    return true;
}

void Generator::onStop()
{
    for (const auto& target : renderTargets_)
        target->Stop();
    for (const auto& picture : pictures_)
        picture->Stop();
    for (const auto& pass : passes_)
        pass->Stop();
    for (const auto& camera : cameras_)
        camera->Stop();
    started_ = false;
}

void Generator::onTrigger(double& time, const RenderTargetProperties* properties)
{
    if (!started_ || paused_)
        return;
    ++frameCount_;
    // The audio is processed ahead of the passes so that they draw with this frame's data.
    GeneratorSpectrumSystem::Instance()->ProcessAudio();
    GeneratorWaveformSystem::Instance()->ProcessAudio();
    // All targets are prepared before the first pass, since several passes may draw into the same
    // one.
    for (const auto& target : renderTargets_)
        target->PreProcess(properties);
    // The caller's properties win; without them the request uses the renderer size stored by
    // OnGraphInit.
    const RenderTargetProperties request = properties ? *properties : RenderTargetProperties(size_, false);
    try
    {
        for (const auto& pass : passes_)
            pass->Process(time, request);
    }
    catch (...)
    {
        // An exception that gets this far ends the remaining passes of the frame. The targets are
        // still finished below, so PreProcess and PostProcess stay paired.
        Trace::UserLogCurrentException(__FILE_NAME__, __LINE__, L"generator", name_.c_str());
        Breakpad::Dump();
    }
    for (const auto& target : renderTargets_)
        target->PostProcess();
    updated_ = true;
}

bool Generator::Updated()
{
    // Reading the flag also clears it: after one trigger the first call gives true and the next
    // gives false.
    const bool was = updated_;
    updated_ = false;
    return was;
}

GPU::Texture2D* Generator::GetTexture(GPU::Renderer&)
{
    return mainRenderTarget_->GetGPUTexture();
}

ZelBitmap* Generator::GetBitmap()
{
    // The snapshot is made once and stays owned by the generator, so a caller must not delete it
    // or use it after onClose. While there is none, each call looks for the icon again.
    if (snapshot_)
        return snapshot_.get();
    // The icon beside the description; a description without one has no snapshot.
    if (ZelResourcesService* resources = T_Installable<ZelResourcesService>::Instance())
        if (iconPath_.Exists())
            snapshot_.reset(resources->CreateZelBitmap(iconPath_, kAnyBitmapType));
    return snapshot_.get();
}

void Generator::onClose()
{
    snapshot_.reset();
}
