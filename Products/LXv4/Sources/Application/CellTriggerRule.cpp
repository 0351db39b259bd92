/*
 * Turns controller values and presses into layer starts and fade requests. OnValue reduces a
 * stream of values to threshold crossings, and Toggle chooses the direction from whether the cell
 * runs and from its TRIGGERED variable, where 1 asks for a fade-out and 0 for playing. FadeIn and
 * FadeOut record the action and set that variable, but only FadeIn starts a layer; a faded-out
 * layer stays until EndFinishedFadeOut kills it.
 */
#include "Application/CellTriggerRule.h"
#include "Model/ApplicationModes.h"

#include "Application/ApplicationHost.h"
#include "Application/CellActionTargets.h"
#include "Framework/Trace.h"
#include "Framework/WatchedVariable.h"
#include "Model/Cell.h"
#include "Model/ControlVariable.h"
#include "Model/FourCC.h"
#include "Model/MasterControl.h"
#include "Model/PropertyList.h"
#include "Model/Vocabulary.h"

namespace
{

// An untouched cell plays nothing: its variables are not made for a request.
void setTrigger(LXv4::Cell& cell, float value)
{
    if (!cell.GetPropertyList().HasVariables())
        return;
    if (WatchedVariable* trig = cell.FindVariable(VarID::TRIGGERED))
        trig->SetFloat(value);
}

// A missing variable reads as 0, so a cell without variables never looks like one with a finished
// fade-out.
float variable(LXv4::Cell& cell, int id)
{
    WatchedVariable* v = cell.GetPropertyList().FindVariable(id);
    return v ? v->GetFloat() : 0.0f;
}
} // namespace

CellTriggerRule::Outcome CellTriggerRule::OnValue(LXv4::Cell* cell, float value)
{
    // A value equal to the threshold counts as released. From 0, the values 0.2, 0.7, 0.9, 0.5
    // give nothing, a rise, nothing and a fall.
    const bool rise = value > kThreshold && last_ <= kThreshold;
    const bool fall = value <= kThreshold && last_ > kThreshold;
    if (!rise && !fall)
        return Outcome::Ignored;
    // Stored before the learn mode and null tests, so a press swallowed there is used up and does
    // not act later.
    last_ = value;
    ApplicationHost& host = ApplicationHost::Get();
    if (host.GetMappingEditionMode() != 0 || !cell)
        return Outcome::Ignored;
    const bool held = cell->IsHeld();
    if (fall)
    {
        if (held)
            return Outcome::Held;
        FadeOut(*cell);
        return Outcome::FadeOut;
    }
    if (held)
    {
        FadeOut(*cell);
        return Outcome::FadeOut;
    }
    ControlVariable* latch = MasterControl::Instance()->FindVariable(MakeFourCC("LATC"));
    // Set on each press of a cell that is not held, because the release reads this flag to choose
    // between playing on and fading out.
    cell->SetHeld(latch && latch->GetFloat() > 0.5f && host.GetMode() != ApplicationMode_Mixer);
    return Toggle(*cell, true, 0);
}

CellTriggerRule::Outcome CellTriggerRule::Toggle(LXv4::Cell& cell, bool activateBank,
                                                 LayerAssignment assignment)
{
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    if (!dispatcher)
        return Outcome::Ignored;
    if (!dispatcher->FindRunningLayer(cell))
    {
        FadeIn(cell, activateBank, assignment);
        return Outcome::FadeIn;
    }
    WatchedVariable* trig = cell.FindVariable(VarID::TRIGGERED);
    // The cell still runs but its fade-out was requested, so resetting the variable lets it play
    // on in the same layer. No action is recorded for this.
    if (trig && trig->GetFloat() == 1.0f)
    {
        trig->SetFloat(0.0f);
        return Outcome::CancelFadeOut;
    }
    FadeOut(cell);
    return Outcome::FadeOut;
}

bool CellTriggerRule::FadeIn(LXv4::Cell& cell, bool activateBank, LayerAssignment assignment)
{
    CellActionTargets::RecordTrigger(cell, false);
    // Reset before the dispatch: a 1 left from the last fade-out would ask for the new start to be
    // faded out at once.
    setTrigger(cell, 0.0f);
    if (!cell.GetVisual() && !cell.GetEffect())
        return false;
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    if (!dispatcher)
        return false;
    // In the log for support (and for the window tests, which watch it).
    if (cell.GetBankSetType() == BankSetType_Keyboard)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Key %d of keyboard bank %d triggered", cell.GetCellIndex(),
                       cell.GetBankIndex() + 1);
    else
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Cell %d of bank %d triggered", cell.GetCellIndex() + 1,
                       cell.GetBankIndex() + 1);
    dispatcher->Dispatch(cell, activateBank, assignment);
    return true;
}

void CellTriggerRule::FadeOut(LXv4::Cell& cell)
{
    CellActionTargets::RecordTrigger(cell, true);
    setTrigger(cell, 1.0f);
}

bool CellTriggerRule::EndFinishedFadeOut(LXv4::Cell& cell)
{
    // FADE at 0 is not enough, since the layer may go only if a fade-out was also requested.
    if (!cell.IsRunning() || variable(cell, VarID::FADE) != 0.0f || variable(cell, VarID::TRIGGERED) != 1.0f)
        return false;
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    if (!dispatcher)
        return false;
    dispatcher->Kill(cell);
    return true;
}
