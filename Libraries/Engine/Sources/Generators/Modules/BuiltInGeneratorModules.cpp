/*
 * Fills a generator module library with one new instance of each built-in module kind, passed by
 * reference under the name it is registered with. Nothing here keeps a pointer to the instances,
 * and the append order is the order of the statements.
 */
#include "Generators/Modules/BuiltInGeneratorModules.h"

#include "Generators/Modules/AnimatedParticles.h"
#include "Generators/Modules/AnimatedPlane.h"
#include "Generators/Modules/AudioShapes.h"
#include "Generators/Modules/BeatStrob.h"
#include "Generators/Modules/Copier.h"
#include "Generators/Modules/Deformator.h"
#include "Generators/Modules/EffectModule.h"
#include "Generators/Modules/InputSyphon.h"
#include "Generators/Modules/Volumes.h"

namespace BuiltInGeneratorModules
{
void Register(GeneratorModuleLibrary& library)
{
    library.append(*new ParticleAudio(L"ParticleAudio"));
    // The registered name need not match the class: Copier goes in as "Fade" and Deformator as
    // "Deformation".
    library.append(*new Copier(L"Fade"));
    library.append(*new Deformator(L"Deformation"));
    library.append(*new ShapeAudio(L"ShapeAudio"));
    library.append(*new Spectrum3D(L"Spectrum3D"));
    library.append(*new Volume(L"Volume"));
    library.append(*new DistortedShape(L"DistortedShape"));
    library.append(*new AnimatedPlane(L"AnimatedPlane"));
    library.append(*new EffectModule(L"Effect"));
    library.append(*new BeatStrob(L"BeatStrob"));
    library.append(*new AnimatedParticles(L"AnimatedParticles"));
    // The four differ only in name; their processor takes its slot from a render target's name,
    // not from this one.
    for (const wchar_t* name : {L"InputSyphon1", L"InputSyphon2", L"InputSyphon3", L"InputSyphon4"})
        library.append(*new InputSyphon(name));
}
} // namespace BuiltInGeneratorModules
