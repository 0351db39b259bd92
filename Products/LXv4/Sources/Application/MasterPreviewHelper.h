#pragma once

#include "Application/T_ControlLeafBindings.h"
#include "Framework/T_Singleton.h"

// Binds "/control/PREVIEWDECKA" and "/control/PREVIEWDECKB" to what the master preview shows
// (deck A, deck B or the master output), in mixer mode only. A note, key or click toggles the
// deck on and off; a continuous controller shows the deck while it is above the middle.
// UI thread only, inside the tick's hold of the model lock.
class MasterPreviewHelper : public T_Singleton<MasterPreviewHelper>
{
public:
    using Handler = void (MasterPreviewHelper::*)(float);

    ~MasterPreviewHelper() override;
    bool Init();
    void Close();

    // The master preview panel's buttons.
    void DoPreviewDeckA();
    void DoPreviewDeckB();

private:
    void onPreviewDeckA(float value) { onPreviewDeck(value, 0); }
    void onPreviewDeckB(float value) { onPreviewDeck(value, 1); }
    void onPreviewDeck(float value, int deck);
    void onLeaf(AssignableControlNode& leaf, Handler handler);

    T_ControlLeafBindings<MasterPreviewHelper, Handler> bindings_{*this, &MasterPreviewHelper::onLeaf};
    // The trigger source of the leaf at the previous notification: a handler decides by it, so a
    // direct button call (which resets it to 0) acts as a click.
    int triggerSource_ = 0;
};
