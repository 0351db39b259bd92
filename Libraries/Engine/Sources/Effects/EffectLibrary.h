#pragma once

#include <optional>

#include "Effects/Effect.h"
#include "Effects/EffectRegistry.h"
#include "Framework/T_Singleton.h"

struct GraphInitParams;

// The registry of every video effect, in registration order (see EffectRegistry for the rules).
// Its construction seeds the process-wide rand() sequence that the effects draw from.
class EffectLibrary : public T_Singleton<EffectLibrary>, public EffectRegistry<Effect>
{
public:
    EffectLibrary();
    ~EffectLibrary() override;

    T_SimpleListIterator<Effect>* GetEffectIterator(bool backward) { return GetIterator(backward); }
    // "no effect" for a missing neighbour; "-" for both when there is neither.
    void GetAdjacentEffectNames(Effect* effect, const wchar_t*& previousName, const wchar_t*& nextName);
    // Every effect gets OnInit; those that fail are removed and deleted. Always true.
    bool OnGraphInit(GraphInitParams& params);
    void OnGraphClose();
    void Close() {}

    // The seed the next construction uses in place of the current time (tests set one); empty
    // restores the clock.
    static void SetRandomSeed(std::optional<unsigned> seed) { seedOverride_ = seed; }

private:
    static inline std::optional<unsigned> seedOverride_;
};
