/*
 * Drives the registered effects through an engine start and close. OnGraphInit initialises them
 * and drops the failures, PrepareAll does the deferred work, and RetireFailed takes out those
 * found dirty since. The atomic stage_ carries this order between the engine thread and the UI
 * thread.
 */
#include "Effects/EffectLibrary.h"

#include <cstdlib>
#include <ctime>

#include "Graph/Base/GraphInitParams.h"

EffectLibrary::EffectLibrary()
{
    std::srand(seedOverride_ ? *seedOverride_ : static_cast<unsigned>(std::time(nullptr)));
}

EffectLibrary::~EffectLibrary() = default;

void EffectLibrary::GetAdjacentEffectNames(Effect* effect, const wchar_t*& previousName,
                                           const wchar_t*& nextName)
{
    AdjacentNames(effect, previousName, nextName, L"no effect");
}

bool EffectLibrary::OnGraphInit(GraphInitParams& params)
{
    // Without a renderer nothing could be initialised; the effects stay registered for a later start.
    if (!params.renderer)
        return true;
    // Reset before the effects are touched, so RetireFailed answers -1 until PrepareAll has run
    // again.
    stage_.store(Unprepared, std::memory_order_release);
    T_SimpleListIterator<Effect> it(effects_);
    for (it.Begin(); !it.IsDone(); it.Next())
    {
        Effect* effect = it.CurrentItem();
        if (!effect->OnInit(*params.renderer))
        {
            effects_.Remove(*effect);
            indexDirty_ = true;
        }
    }
    return true;
}

void EffectLibrary::PrepareAll()
{
    T_SimpleListIterator<Effect> it(effects_);
    for (it.Begin(); !it.IsDone(); it.Next())
        // What a failed one made is freed here, where its renderer is current.
        if (!it.CurrentItem()->OnPrepare())
            it.CurrentItem()->Close();
    // The release store comes last: a thread that reads Prepared with acquire also sees what the
    // loop wrote.
    stage_.store(Prepared, std::memory_order_release);
}

int EffectLibrary::RetireFailed()
{
    if (stage_.load(std::memory_order_acquire) != Prepared)
        return -1;
    T_SimpleListIterator<Effect> preparing(effects_);
    for (preparing.Begin(); !preparing.IsDone(); preparing.Next())
        if (preparing.CurrentItem()->IsPreparing())
            return -1;
    int prepared = Prepared;
    // Settles only if the stage is still Prepared; an OnGraphInit that reset it since the first
    // check makes this fail.
    if (!stage_.compare_exchange_strong(prepared, Settled, std::memory_order_acq_rel))
        return -1;
    // Collected first and unlinked afterwards, so the list does not change under the iterator.
    std::vector<Effect*> failed;
    T_SimpleListIterator<Effect> it(effects_);
    for (it.Begin(); !it.IsDone(); it.Next())
        if (it.CurrentItem()->IsDirty())
            failed.push_back(it.CurrentItem());
    for (Effect* effect : failed)
        if (effects_.Unlink(*effect))
            retired_.emplace_back(effect);
    if (!failed.empty())
        indexDirty_ = true;
    return static_cast<int>(failed.size());
}

void EffectLibrary::OnGraphClose()
{
    T_SimpleListIterator<Effect> it(effects_);
    for (it.Begin(); !it.IsDone(); it.Next())
        it.CurrentItem()->Close();
}
