/*
 * Fills the engine's registries in steps that can run one by one or together through Boot. The
 * path aliases come first, since later steps read descriptions through them, and the generators
 * come last. The loaders and libraries are singletons, so the steps share state without passing it
 * along.
 */
#include "Startup/EngineRegistries.h"

#include "Effects/BuiltInEffects.h"
#include "Effects/EffectLibrary.h"
#include "Effects/QuartzComposer/QuartzComposerEffect.h"
#include "Effects/ShaderFXLoader/ShaderFXLoader.h"
#include "Framework/Path.h"
#include "Generators/GeneratorLibrary.h"
#include "Services/VisualSources/MoviePlayers/FFMPEGMovieLoader.h"
#include "Services/VisualSources/MoviePlayers/OSXAVMoviePlayer.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "Transitions/ShaderFX/TransitionShaderFX.h"
#include "Transitions/TransitionLibrary.h"
#include "Transitions/Transparency/TransitionTransparency.h"

namespace EngineRegistries
{
void InstallAliases()
{
    Path::SetAlias(L"fx", L"res:FXFiles");
    Path::SetAlias(L"tx", L"res:TXFiles");
    Path::SetAlias(L"gen", L"res:GENFiles");
}

void BootSources()
{
    // Movies play through FFmpeg's player, then (or first, with "QTFIRST") through the second
    // movie reader, which takes every codec FFmpeg decodes; the factory makes both handlers from the
    // loaders registered here.
    FFMPEGMovieLoader::Register();
    OSXAVMovieLoader::Register();
    VisualSourceService* sources = VisualSourceService::Instance();
    // The handlers are booted only while the service has none, so a second call doesn't boot them
    // again. The loaders above must already be registered by then.
    if (sources->GetHandlers().empty())
        sources->Boot(true, true);
}

void BootEffects()
{
    EffectLibrary* effects = EffectLibrary::Instance();
    BuiltInEffects::Register(*effects);
    ShaderFXLoader::Instance()->Initialize(effects);
}

void BootCompositionEffects()
{
    QuartzComposerEffectLoader* compositions = QuartzComposerEffectLoader::Instance();
    compositions->Init(EffectLibrary::Instance());
    const Path userFolder(L"userres:Quartz Composer/Effects");
    // The default compositions are unpacked before the folder is read, so the load that follows
    // finds them there too.
    compositions->CopyDefaultEffectsInFolder(Path(L"res:QuartzComposerEffects.dat"), userFolder);
    compositions->LoadEffectsFromFolder(userFolder);
    compositions->LoadEffectsFromResources(Path(L"res:QuartzComposerEffectLibrary.xml", true));
}

void BootTransitions()
{
    TransitionLibrary* transitions = TransitionLibrary::Instance();
    // The curve values 0, 1 and 2 each give one fade. They are added before the described
    // transitions, so the first curve keeps the library's first place when the library starts
    // empty.
    for (int curve = 0; curve < 3; ++curve)
        transitions->Add(*new TransitionTransparency(static_cast<TransparencyCurve>(curve)), L"Fade");
    TransitionShaderFXLoader::Instance()->Initialize(transitions);
}

void BootGenerators()
{
    GeneratorLibrary::Instance()->Init();
}

void Boot()
{
    InstallAliases();
    BootSources();
    BootEffects();
    BootTransitions();
    BootGenerators();
}

void Release()
{
    // Only the two shader description loaders are released here; the libraries they filled are not
    // touched.
    ShaderFXLoader::Instance()->Release();
    TransitionShaderFXLoader::Instance()->Release();
}
} // namespace EngineRegistries
