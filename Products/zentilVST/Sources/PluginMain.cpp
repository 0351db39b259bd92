#include <cstdio>

#include "EmptyVST.h"
#include "zentilVST.h"

// Shows the alert of the plug-in; on this platform a line on the error stream, since a host may
// run without a display and must not be held by a dialog.
int MessageBox(const char* title, const char* message)
{
    std::fprintf(stderr, "%s: %s\n", title, message);
    return 1;
}

AudioEffectX* createEffectInstance(audioMasterCallback audioMaster)
{
    if (zentilVST::LiveCount() != 0)
    {
        MessageBox("Zentil Connect", "Cannot open several plugin instances");
        return new EmptyVST(audioMaster);
    }
    return new zentilVST(audioMaster);
}

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    if (!audioMaster || !audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0))
        return nullptr;
    AudioEffectX* effect = createEffectInstance(audioMaster);
    return effect ? effect->getAeffect() : nullptr;
}
