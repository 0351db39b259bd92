/*
 * Fills an effect library with one new object of each built-in effect, paired with the name of the
 * group it is listed under.
 */
#include "Effects/BuiltInEffects.h"

#include "Effects/Comic/Comic.h"
#include "Effects/Contrast/Contrast.h"
#include "Effects/EarthQuake/EarthQuake.h"
#include "Effects/EffectLibrary.h"
#include "Effects/Invert/Invert.h"
#include "Effects/Irisation/Irisation.h"
#include "Effects/Kaleido/Kaleido.h"
#include "Effects/LarsenSimple/LarsenSimple.h"
#include "Effects/Mirror/Mirror.h"
#include "Effects/MotionBlur/MotionBlur.h"
#include "Effects/RGBCycle/RGBCycle.h"
#include "Effects/RotoZoom/RotoZoom.h"
#include "Effects/SplitScrolling/SplitScrolling.h"
#include "Effects/Stroboscope/Stroboscope.h"
#include "Effects/Strips/Strips.h"
#include "Effects/TwirlFeedback/TwirlFeedback.h"

namespace BuiltInEffects
{

void Register(EffectLibrary& library)
{
    // No pointer to the new object is kept here, so the library is left with the only reference to
    // it. Each call of Register creates a fresh set, so calling it twice on one library would hand
    // it every effect twice. A new built-in effect needs its own line here as well as its include
    // above.
    library.Add(*new MotionBlur(), L"Blur");
    library.Add(*new Invert(), L"Color");
    library.Add(*new Strips(), L"Artistic");
    library.Add(*new RGBCycle(), L"Color");
    library.Add(*new Stroboscope(), L"Artistic");
    library.Add(*new TwirlFeedback(), L"Artistic");
    library.Add(*new RotoZoom(), L"3D");
    library.Add(*new Kaleido(), L"Split");
    library.Add(*new SplitScrolling(), L"Split");
    library.Add(*new Irisation(), L"Artistic");
    library.Add(*new Mirror(), L"Split");
    library.Add(*new EarthQuake(), L"Artistic");
    library.Add(*new LarsenSimple(), L"Artistic");
    library.Add(*new Contrast(), L"Color");
    library.Add(*new Comic(), L"Artistic");
}

} // namespace BuiltInEffects
