#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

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
    // Engine thread, once the engine's first frame is out: every effect gets OnPrepare (the shader
    // effects compile what no use has compiled yet); one that fails is logged, marked dirty and
    // closed, and gives no processor. RetireFailed then takes the failed ones out.
    void PrepareAll();
    // UI thread: once PrepareAll has run and no effect is still being prepared elsewhere, the
    // effects found dirty leave the list, so that they are offered no more and a project opened
    // later finds no such effect; they are kept until the library goes, for a cell may still point
    // at one (it draws nothing). How many left; -1 when PrepareAll has not run since the last call
    // (or since the engine started), or an effect is still being prepared.
    int RetireFailed();
    // UI thread: the effects this engine start keeps are known (RetireFailed has taken the others
    // out). Until then a browser would offer, and a project would take, effects that may fail.
    bool IsSettled() const { return stage_.load(std::memory_order_acquire) == Settled; }
    void OnGraphClose();
    void Close() {}

    // The seed the next construction uses in place of the current time (tests set one); empty
    // restores the clock.
    static void SetRandomSeed(std::optional<unsigned> seed) { seedOverride_ = seed; }

private:
    static inline std::optional<unsigned> seedOverride_;
    enum Stage
    {
        Unprepared, // since the engine's start (OnGraphInit)
        Prepared,   // by PrepareAll (engine thread)
        Settled     // by RetireFailed (UI thread)
    };
    std::atomic<int> stage_{Unprepared};           // both threads
    std::vector<std::unique_ptr<Effect>> retired_; // UI thread
};
