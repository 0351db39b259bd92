#include "Application/MasterPreviewHelper.h"
#include "Model/ApplicationModes.h"

#include "Application/ApplicationHost.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/MasterControl.h"

MasterPreviewHelper::~MasterPreviewHelper()
{
    Close();
}

bool MasterPreviewHelper::Init()
{
    const struct
    {
        const wchar_t* path;
        Handler handler;
    } rows[] = {
        {L"/control/PREVIEWDECKA", &MasterPreviewHelper::onPreviewDeckA},
        {L"/control/PREVIEWDECKB", &MasterPreviewHelper::onPreviewDeckB},
    };
    for (const auto& row : rows)
        bindings_.Add(row.path, row.handler);
    return true;
}

void MasterPreviewHelper::Close()
{
    bindings_.Clear();
}

void MasterPreviewHelper::onLeaf(AssignableControlNode& leaf, Handler handler)
{
    (this->*handler)(leaf.GetValue());
    triggerSource_ = leaf.GetTriggerSource();
}

void MasterPreviewHelper::DoPreviewDeckA()
{
    triggerSource_ = 0;
    onPreviewDeck(1.0f, 0);
}

void MasterPreviewHelper::DoPreviewDeckB()
{
    triggerSource_ = 0;
    onPreviewDeck(1.0f, 1);
}

void MasterPreviewHelper::onPreviewDeck(float value, int deck)
{
    if (ApplicationHost::Get().GetMode() == ApplicationMode_Live)
        return;
    MasterControl& master = *MasterControl::Instance();
    const DeckSelector current = master.GetPreviewDeck();
    const DeckSelector given = static_cast<DeckSelector>(deck);
    if (triggerSource_ != 0)
    {
        const DeckSelector wanted = value < 0.5f ? DeckSelector_Master : given;
        if (wanted != current)
            master.SetPreviewDeck(wanted);
        return;
    }
    if (value >= 0.5f)
        master.SetPreviewDeck(current == given ? DeckSelector_Master : given);
}
