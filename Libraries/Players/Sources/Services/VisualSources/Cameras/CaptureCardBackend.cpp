/*
 * Chooses the capture-card backend from environment variables and implements the slot through
 * which a card's callback is shared between threads. For the pattern backend, CreateDefault turns
 * the listed inputs into connection bits and builds one card setup per listed model. The slot
 * holds one counted reference to its callback: Set swaps it, and Borrow takes a further reference
 * so that the callback outlives a swap made meanwhile.
 */
#include "Services/VisualSources/Cameras/CaptureCardBackend.h"

#include <cstdlib>

#include "Services/VisualSources/Cameras/CaptureBackend.h"
#include "Services/VisualSources/Cameras/PatternCaptureCard.h"
#include "Services/VisualSources/Cameras/V4L2CaptureCard.h"

std::unique_ptr<CaptureCardBackend> CaptureCardBackend::CreateDefault()
{
    const char* chosen = std::getenv("MRV_CARD_BACKEND");
    // A null pointer cannot initialise a std::string, so an unset variable becomes an empty one
    // and selects the V4L2 backend, as does any unknown word. Callers must expect null for "none".
    const std::string backend = chosen ? chosen : "";
    if (backend == "none")
        return nullptr;
    if (backend != "pattern")
        return std::make_unique<V4L2CardBackend>();
    const char* detection = std::getenv("MRV_CARD_PATTERN_DETECTION");
    // The cards' connections: "sdi", "hdmi", "optical", "component", "composite", "svideo".
    static const std::pair<const char*, std::int64_t> names[] = {{"sdi", CaptureCard::SDI},
                                                                 {"hdmi", CaptureCard::HDMI},
                                                                 {"optical", CaptureCard::OpticalSDI},
                                                                 {"component", CaptureCard::Component},
                                                                 {"composite", CaptureCard::Composite},
                                                                 {"svideo", CaptureCard::SVideo}};
    std::int64_t connections = 0;
    // Names must match exactly and unknown ones are ignored: "sdi,foo" gives SDI alone, while
    // "foo" gives no bits and leads to the SDI and HDMI default below.
    for (const std::string& input : CaptureBackend::NamesFrom("MRV_CARD_PATTERN_INPUTS", "sdi,hdmi"))
        for (const auto& [name, bit] : names)
            if (input == name)
                connections |= bit;
    if (!connections)
        connections = CaptureCard::SDI | CaptureCard::HDMI;
    std::vector<PatternCaptureCard::Setup> cards;
    for (const std::string& model : CaptureBackend::NamesFrom("MRV_CARD_PATTERN_DEVICES", "Pattern Card"))
    {
        PatternCaptureCard::Setup card;
        card.model = model;
        card.connections = connections;
        // The modes are derived from the final mask, so this has to come after the default has
        // been applied.
        card.modes = PatternCaptureCard::ModesFor(connections);
        card.detectsFormat = !detection || std::string(detection) != "0";
        cards.push_back(std::move(card));
    }
    return std::make_unique<PatternCardBackend>(std::move(cards));
}

void CaptureCardCallbackSlot::Set(CaptureCardCallback* callback)
{
    // The new reference is taken before the old one is dropped, so setting the same callback again
    // cannot bring its count to zero in between. Null clears the slot.
    if (callback)
        callback->AddRef();
    CaptureCardCallback* previous;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        previous = callback_;
        callback_ = callback;
    }
    // Released after the lock is gone: Release may run the callback's own code, and this mutex is
    // not recursive, so a call back into the slot would deadlock.
    if (previous)
        previous->Release();
}

CaptureCardCallbackSlot::Borrowed CaptureCardCallbackSlot::Borrow()
{
    // The pointer is read and counted under one lock; otherwise a Set on another thread could
    // release the callback between the two steps. An empty slot gives a Borrowed holding null.
    std::lock_guard<std::mutex> lock(mutex_);
    if (callback_)
        callback_->AddRef();
    return Borrowed(callback_);
}
