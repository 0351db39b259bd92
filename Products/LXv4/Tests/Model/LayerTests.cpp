/*
 * Tests a single layer: its variables, how it starts from a cell, an effect or nothing, how it
 * stops, and how it is saved, restored and copied for the engine. A layer started from a cell
 * without locking follows that cell, so later edits reach it; a locked one just remembers where it
 * came from. Several tests switch the fake host between mode 0 and mode 1, since in mode 1 the
 * inactive property groups belong to the layer and not to the cell. The layers live in a singleton
 * and outlast a test's local cells, so tests that start from a local cell detach the layer before
 * they end.
 */
#include "ModelTestSupport.h"

#include "Model/Cell.h"
#include "Model/CellObserverData.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"

#include <tinyxml.h>

using namespace modeltest;

namespace
{
// Saves under a throwaway parent and prints just the child, so the expected strings need no
// wrapper. The layer must write an element, as the result is not checked for null.
std::string Saved(const Layer& layer, bool state)
{
    TiXmlElement parent("P");
    if (state)
        layer.SaveState(parent);
    else
        layer.Save(parent);
    return Print(*parent.FirstChildElement());
}

// The id must be one that the layer has; a missing variable is not checked for.
float Value(Layer& layer, int id)
{
    return layer.FindVariable(id)->GetFloat();
}
} // namespace

class LayerTest : public ModelTest
{
protected:
    Layer& layer(int i) { return T_Singleton<LayerList>::Instance()->GetLayer(i); }
};

TEST_F(LayerTest, BuildsTheLayerVocabulary)
{
    Layer& top = layer(0);
    PropertyList& list = top.GetPropertyList();
    // Counts and positions are pinned down together, so a variable that is added, removed or moved
    // shows up here.
    EXPECT_EQ(list.GetWatchedVariableCount(), 8);
    EXPECT_EQ(list.GetControlVariableCount(), 44);
    EXPECT_EQ(list.GetWatchedVariable(0).GetID(), VarID::TRANSITION);
    EXPECT_EQ(list.GetWatchedVariable(7).GetID(), VarID::RENDERLAYEROUTPUTENABLED);
    EXPECT_EQ(list.GetControlVariable(3).GetID(), VarID::MOVIELOOPPOSITION);
    EXPECT_EQ(list.GetControlVariable(19).GetID(), VarID::TRIGGERED);
    EXPECT_EQ(list.GetControlVariable(26).GetID(), VarID::FXPARAM1);
    EXPECT_STREQ(list.GetControlVariable(0).GetDisplayName(), L"Movie Speed");
    EXPECT_STREQ(list.FindControlVariable(VarID::RENDERLAYERIDX)->GetDisplayName(), L"RENDERLAYERIDX");
    // This one is in the watched list, at index 7, so the general search has to cover more than
    // the control variables.
    EXPECT_NE(list.FindVariable(VarID::RENDERLAYEROUTPUTENABLED), nullptr);
    // The numbering of paths runs against the index, as 8 minus the index: layer 0 is /layer/8 and
    // layer 7 is /layer/1.
    EXPECT_EQ(top.GetNodePath(), L"/layer/8");
    EXPECT_EQ(layer(7).GetNodePath(), L"/layer/1");
    EXPECT_EQ(top.GetDeck(), DeckSelector_Master);
}

TEST_F(LayerTest, MovieSpeedFollowsFreezeAndTimeCode)
{
    Layer& l = layer(0);
    EXPECT_FLOAT_EQ(l.GetMovieSpeed(), 1.0f);
    // The variable holds a position on a scale and not the speed itself: 0 stands for a speed of
    // -4.
    l.FindVariable(VarID::MOVIESPEED)->SetFloat(0.0f);
    EXPECT_FLOAT_EQ(l.GetMovieSpeed(), -4.0f);
    l.SetFrozen(true);
    EXPECT_FLOAT_EQ(l.GetMovieSpeed(), 0.0f);
    // This loop mode outranks the other two settings: the layer is still frozen and its speed
    // variable still at 0, yet the result is 1.
    l.FindVariable(VarID::MOVIELOOPMODE)->SetFloat(0.95f);
    EXPECT_FLOAT_EQ(l.GetMovieSpeed(), 1.0f);
    // Set as a whole number but kept in a float variable, so the conversion there and back must
    // give the same mode.
    l.SetMovieLoopMode(1);
    EXPECT_EQ(l.GetMovieLoopMode(), 1);
}

TEST_F(LayerTest, LoopEndWrapsAndHandlesEmptyLoops)
{
    // The end is start + length - 0.0001, wrapped at 1: 0.8 + 0.5 = 1.3 wraps to 0.3 and gives
    // 0.2999, while 0.2 + 0.5 gives 0.6999. A length of 0, or one below 0.0001 such as 0.00005,
    // would put the end before the start, so the start is returned.
    struct Case
    {
        float start, length, end;
    } cases[] = {{0.8f, 0.5f, 0.2999f}, {0.8f, 0.0f, 0.8f}, {0.0f, 0.00005f, 0.0f}, {0.2f, 0.5f, 0.6999f}};
    for (const Case& c : cases)
    {
        layer(0).FindVariable(VarID::MOVIELOOPSTART)->SetFloat(c.start);
        layer(0).FindVariable(VarID::MOVIELOOPLENGTH)->SetFloat(c.length);
        // The tolerance is a tenth of the 0.0001 step, so 0.3 would not pass for 0.2999.
        EXPECT_NEAR(layer(0).GetMovieLoopEnd(), c.end, 1e-5) << c.start << " " << c.length;
    }
}

TEST_F(LayerTest, StartEmptyDropsTheFollowedCellAndLocks)
{
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    cell.FindVariable(VarID::SIZEX)->SetFloat(0.3f);
    Layer& l = layer(2);
    // With false as second argument the layer stays unlocked and follows the cell; with true it
    // would be locked.
    l.StartFromCell(cell, false);
    EXPECT_TRUE(cell.IsRunning());
    EXPECT_EQ(l.GetCell(), &cell);
    EXPECT_FALSE(l.IsLocked());
    EXPECT_TRUE(l.IsTriggered());
    EXPECT_FLOAT_EQ(Value(l, VarID::SIZEX), 0.3f);

    // Edits of the followed cell reach the layer at once.
    cell.FindVariable(VarID::SIZEX)->SetFloat(0.6f);
    EXPECT_FLOAT_EQ(Value(l, VarID::SIZEX), 0.6f);

    // Held is set so that the test can see it cleared: StartEmpty has to release the cell
    // completely, not just stop it.
    cell.SetHeld(true);
    l.StartEmpty();
    EXPECT_FALSE(cell.IsRunning());
    EXPECT_FALSE(cell.IsHeld());
    EXPECT_TRUE(l.IsLocked());
    EXPECT_TRUE(l.IsRunning());
    EXPECT_EQ(l.GetCell(), nullptr);
    EXPECT_EQ(l.GetSourceCell(), nullptr);
    // The size returns to its default of 1.0 and does not keep the 0.6 last taken from the cell.
    EXPECT_FLOAT_EQ(Value(l, VarID::SIZEX), 1.0f);
    cell.FindVariable(VarID::SIZEX)->SetFloat(0.2f);
    EXPECT_FLOAT_EQ(Value(l, VarID::SIZEX), 1.0f);
}

TEST_F(LayerTest, KillKeepsTheLockAndClearsContent)
{
    FakeEffect effect{L"Glow", {0.3f}};
    Layer& l = layer(1);
    // Starting an effect locks the layer and takes over the effect's parameter defaults, here 0.3
    // for the first.
    l.StartEffect(AsEffect(effect));
    EXPECT_EQ(l.GetEffect(), AsEffect(effect));
    EXPECT_FLOAT_EQ(Value(l, VarID::FXPARAM1), 0.3f);
    l.SetFrozen(true);
    l.SetDeck(DeckSelector_B);
    l.FindVariable(VarID::FADE)->SetFloat(0.8f);
    // Kill drops the content and the fade but leaves lock, trigger, freeze and deck alone.
    // Clearing the lock and the trigger takes Reset(), as shown further down.
    l.Kill();
    EXPECT_TRUE(l.IsLocked());
    EXPECT_FALSE(l.IsRunning());
    EXPECT_TRUE(l.IsTriggered());
    EXPECT_TRUE(l.IsFrozen());
    EXPECT_EQ(l.GetDeck(), DeckSelector_B);
    EXPECT_EQ(l.GetEffect(), nullptr);
    EXPECT_FLOAT_EQ(Value(l, VarID::FADE), 0.0f);
    l.Reset();
    EXPECT_FALSE(l.IsLocked());
    EXPECT_FALSE(l.IsTriggered());
}

TEST_F(LayerTest, KillOfAFollowingLayerReleasesTheCell)
{
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    Layer& l = layer(0);
    l.StartFromCell(cell, false);
    // The fade is set on the cell and not on the layer, to show that killing the layer also brings
    // the followed cell's fade back to 0.
    cell.FindVariable(VarID::FADE)->SetFloat(0.9f);
    l.Kill();
    EXPECT_FALSE(cell.IsRunning());
    EXPECT_FLOAT_EQ(cell.FindVariable(VarID::FADE)->GetFloat(), 0.0f);
    EXPECT_EQ(T_Singleton<LayerList>::Instance()->FindRunningLayer(cell), nullptr);
}

TEST_F(LayerTest, LockedLayerIsFoundOnlyBySourceCell)
{
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    Layer& l = layer(3);
    // Started locked, the layer does not follow the cell. A search for the layer running this cell
    // therefore misses it, while a search by source still finds it.
    l.StartFromCell(cell, true);
    LayerList* list = T_Singleton<LayerList>::Instance();
    EXPECT_EQ(list->FindRunningLayer(cell), nullptr);
    EXPECT_EQ(list->FindRunningLayerBySourceCell(cell), &l);
    // The layer outlasts the local cell that it has as its source, so it is cleared while the cell
    // still exists.
    l.Reset();
}

TEST_F(LayerTest, MixerModeStartKeepsInactiveGroups)
{
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    cell.FindVariable(VarID::TRANSPARENCY)->SetFloat(0.4f);
    cell.FindVariable(VarID::COPYMODE)->SetFloat(PropertyList::CopyModeToFloat(3));
    host_->mode = 1;
    // In mode 1 an inactive group is not taken from the cell, so transparency and copy mode keep
    // the layer's own 1.0 and 0.
    host_->groupActive[PropertyGroup_Mixing] = false;
    layer(0).StartFromCell(cell, false);
    EXPECT_FLOAT_EQ(layer(0).GetTransparency(), 1.0f);
    EXPECT_EQ(layer(0).GetCopyMode(), 0);
    layer(0).Kill();
    // The mixing group is still switched off here, but mode 0 takes no notice of that and the
    // cell's 0.4 and 3 come through.
    host_->mode = 0;
    layer(1).StartFromCell(cell, false);
    EXPECT_FLOAT_EQ(layer(1).GetTransparency(), 0.4f);
    EXPECT_EQ(layer(1).GetCopyMode(), 3);
    layer(1).Kill();
}

TEST_F(LayerTest, SavedElementDependsOnTheMode)
{
    Layer& l = layer(0);
    l.FindVariable(VarID::PRIORITY)->SetInt(3);
    l.FindVariable(VarID::TRANSPARENCY)->SetFloat(0.5f);
    l.FindVariable(VarID::LAYERASSIGN)->SetInt(2);
    // Whole strings are compared, so they also show what is left out: in mode 0 the changed
    // transparency is missing, in mode 1 it appears, and LAYERASSIGN is written in neither.
    EXPECT_EQ(Saved(l, false), "<LAYER><PRIORITY ID=\"1498698320\" VALUE=\"3\" /></LAYER>");
    host_->mode = 1;
    EXPECT_EQ(Saved(l, false), "<LAYER><PRIORITY ID=\"1498698320\" VALUE=\"3\" />"
                               "<TRANSPARENCY ID=\"1347637844\" VALUE=\"0.500000\" /></LAYER>");
}

TEST_F(LayerTest, RestoreKeepsTheOutputSwitchAndNotifiesClearedContent)
{
    // Counts just the notifications that carry cell data, so changes of plain variables do not
    // disturb the number.
    struct Counter : Observer
    {
        int cleared = 0;
        void ObserverUpdate(Observable&, ObservableData* d) override
        {
            if (dynamic_cast<CellObserverData*>(d))
                ++cleared;
        }
    } counter;
    Layer& l = layer(0);
    l.EnableRenderLayerOutput(true);
    l.AddObserver(counter);
    TiXmlElement element = Parse("<LAYER><PRIORITY ID=\"1498698320\" VALUE=\"3\"/>"
                                 "<VISUAL ID=\"1431521622\" VALUE=\"bin:/a.mov\"/></LAYER>");
    ASSERT_TRUE(l.Restore(element));
    // The counter is local and the layer is not, so it has to be taken off before the test ends.
    l.RemoveObserver(counter);
    // The element does not mention the output switch, and Restore must not fall back to a default
    // for it.
    EXPECT_TRUE(l.IsRenderLayerOutputEnabled());
    EXPECT_EQ(l.FindVariable(VarID::PRIORITY)->GetInt(), 3);
    ASSERT_NE(l.GetSource(), nullptr);
    EXPECT_EQ(host_->GetVisualPath(l.GetSource()), L"bin:/a.mov");
    EXPECT_EQ(counter.cleared, 2); // effect and transition
}

TEST_F(LayerTest, MixerStateElementKeepsInactiveGroupsAndDeck)
{
    FakeEffect effect{L"Glow", {}};
    host_->effects.push_back(&effect);
    host_->mode = 1;
    host_->groupActive[PropertyGroup_Effect] = false;
    Layer& l = layer(0);
    l.StartEffect(AsEffect(effect)); // the effect group is the layer's own: not taken from defaults
    EXPECT_EQ(l.GetEffect(), nullptr);
    // Set directly on the variable, since starting the effect left this group untouched.
    l.FindVariable(VarID::EFFECT)->SetPointer(AsEffect(effect));
    l.SetDeck(DeckSelector_A);
    l.FindVariable(VarID::FXPARAM2)->SetFloat(0.25f);
    l.EnableRenderLayerOutput(true);
    std::string state = Saved(l, true);
    EXPECT_NE(state.find("<EFFECT ID=\"1413695045\" VALUE=\"Glow\" />"), std::string::npos);
    EXPECT_NE(state.find("<LAYERPROPS ID=\"1347571788\"><DECK VALUE=\"0\" /></LAYERPROPS>"),
              std::string::npos);
    EXPECT_NE(state.find("<RENDERLAYEROUTPUTENABLED ID=\"1313164370\" VALUE=\"1\" />"), std::string::npos);
    // FXPARAM1 was not set by the test and still appears with 0.5: the mixer state includes values
    // that were not changed.
    EXPECT_NE(state.find("<FXPARAM1 ID=\"827349062\" VALUE=\"0.500000\" />"), std::string::npos);
    // Just the effect group was made inactive, so the transparency is not the layer's own and
    // stays out of the state.
    EXPECT_EQ(state.find("TRANSPARENCY"), std::string::npos);
    EXPECT_NE(state.find("<LAYEROUTPUT><CROSSTRANSSEL ID=\"1280529487\" VALUE=\"0.000000\" />"),
              std::string::npos);

    Layer& other = layer(5);
    // The target starts with a visual that the saved state does not have, to show that restoring
    // removes what is not in the element.
    other.StartVisualSource(host_->GetVisual(L"/x.mov"));
    TiXmlElement element = Parse(state);
    EXPECT_TRUE(other.RestoreState(element));
    EXPECT_EQ(other.GetDeck(), DeckSelector_A);
    EXPECT_EQ(other.GetEffect(), AsEffect(effect));
    EXPECT_FLOAT_EQ(Value(other, VarID::FXPARAM2), 0.25f);
    EXPECT_EQ(other.GetSource(), nullptr);

    // This element lacks LAYEROUTPUT and names a deck that does not exist. The result is false,
    // and the layer keeps deck A from the restore before.
    TiXmlElement noOutput =
        Parse("<LAYER><LAYERPROPS ID=\"1347571788\"><DECK VALUE=\"7\"/></LAYERPROPS></LAYER>");
    EXPECT_FALSE(other.RestoreState(noOutput));
    EXPECT_EQ(other.GetDeck(), DeckSelector_A); // deck 7 refused
    EXPECT_TRUE(trace_->Contains(L"deck 7 refused"));
}

TEST_F(LayerTest, EngineCopyKeepsItsOwnRunState)
{
    FakeEffect effect{L"Glow", {0.9f}};
    Layer& ui = layer(4);
    ui.StartEffect(AsEffect(effect));
    ui.SetPaused(true);
    int fxInfo = 0;
    Layer copy(4, true);
    // Gives the copy a value that the UI layer lacks, to show that CopyFrom overwrites it with
    // null and does not keep it.
    copy.SetFXInfo(&fxInfo);
    // CopyFrom is called under the lock, as the engine does it, because the UI may change the
    // source at any time.
    LayerList::Lock(false);
    copy.CopyFrom(ui);
    LayerList::Unlock();
    EXPECT_EQ(copy.GetEffect(), AsEffect(effect));
    EXPECT_FLOAT_EQ(Value(copy, VarID::FXPARAM1), 0.9f);
    EXPECT_TRUE(copy.IsPaused());
    EXPECT_TRUE(copy.IsLocked());
    EXPECT_EQ(copy.GetFXInfo(), nullptr); // the UI layer's value, which the engine keeps in both
    copy.SetPaused(false);
    EXPECT_TRUE(ui.IsPaused()); // the copy's state is its own
    // The variable holds a pointer, so copying the plain value would make both layers share one
    // run state. CopyFrom has to carry over the contents and leave the copy its own object.
    EXPECT_NE(copy.FindVariable(VarID::LAYERPROPS)->GetPointer(),
              ui.FindVariable(VarID::LAYERPROPS)->GetPointer());
}

// The engine refreshes its copy of every layer each frame: a layer that did not change tells the
// copy's observers nothing, and one that did is followed.
TEST_F(LayerTest, EngineCopyOfAnUnchangedLayerTellsNothing)
{
    ChangeRecorder recorder;
    Layer& ui = layer(3);
    ui.FindVariable(VarID::TRANSPARENCY)->SetFloat(0.4f);
    Layer copy(3, true);
    LayerList::Lock(false);
    // The first copy comes before the observer is added, as it does change values and would be
    // recorded.
    copy.CopyFrom(ui);
    copy.GetPropertyList().AddObserver(recorder);
    copy.CopyFrom(ui);
    copy.CopyFrom(ui);
    EXPECT_EQ(recorder.ids, std::vector<int>{});
    ui.FindVariable(VarID::TRANSPARENCY)->SetFloat(0.6f);
    ui.SetPaused(true);
    copy.CopyFrom(ui);
    copy.GetPropertyList().RemoveObserver(recorder);
    LayerList::Unlock();
    // One id, once: the pause came across too, as checked below, but it is part of the run state
    // and is not reported as a changed variable.
    EXPECT_EQ(recorder.ids, std::vector<int>{VarID::TRANSPARENCY});
    EXPECT_FLOAT_EQ(Value(copy, VarID::TRANSPARENCY), 0.6f);
    EXPECT_TRUE(copy.IsPaused());
    EXPECT_NE(copy.FindVariable(VarID::LAYERPROPS)->GetPointer(),
              ui.FindVariable(VarID::LAYERPROPS)->GetPointer());
}

TEST_F(LayerTest, FinishedVisualKillsOnTheNextTickAndFullQueueDrops)
{
    Layer& l = layer(6);
    l.StartEmpty();
    // The queue takes 16 requests, so 4 of the 20 are dropped. Twenty ticks are enough to empty it
    // even at one request per tick.
    for (int i = 0; i < 20; ++i)
        l.OnFinishedVisual();
    for (int i = 0; i < 20; ++i)
        l.OnTimerFrame();
    EXPECT_EQ(host_->kills, 16);
    EXPECT_FALSE(l.IsRunning());
}

TEST_F(LayerTest, SwappingListsMovesTheRunState)
{
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    Layer& a = layer(0);
    Layer& b = layer(1);
    a.StartFromCell(cell, false);
    // Both pointers are fetched before the swap; after the first SetPropertyList call, layer a
    // would already return b's list.
    PropertyList* listA = &a.GetPropertyList();
    PropertyList* listB = &b.GetPropertyList();
    a.SetPropertyList(listB);
    b.SetPropertyList(listA);
    EXPECT_EQ(b.GetCell(), &cell);
    EXPECT_EQ(a.GetCell(), nullptr);
    // Following has moved along with the list, so an edit of the cell now arrives in b.
    cell.FindVariable(VarID::SIZEY)->SetFloat(0.4f);
    EXPECT_FLOAT_EQ(Value(b, VarID::SIZEY), 0.4f);
    // The cell now belongs to b, so it is b that must let go of it before the cell is destroyed.
    b.Kill();
}

TEST_F(LayerTest, LayerForgetsACellRemovedByAMatrixShrink)
{
    Project& project = *T_Singleton<Project>::Instance();
    project.Init();
    LXv4::Cell& cell = project.GetBankSet(BankSetType_Matrix)->GetBank(0)->GetCell(10);
    cell.FindVariable(VarID::SIZEX)->SetFloat(0.3f);
    // The two layers cover both links to a cell: layer 0 follows it, layer 1 is locked and just
    // has it as its source.
    layer(0).StartFromCell(cell, false);
    layer(1).StartFromCell(cell, true);
    // A 2 by 2 matrix has room for four cells, so cell 10 is removed and the reference above must
    // not be used any more. The layer goes on running with the 0.3 it had copied.
    project.SetMatrixSize(2, 2);
    EXPECT_EQ(layer(0).GetCell(), nullptr);
    EXPECT_EQ(layer(1).GetSourceCell(), nullptr);
    EXPECT_TRUE(layer(0).IsRunning());
    EXPECT_FLOAT_EQ(Value(layer(0), VarID::SIZEX), 0.3f);
    layer(0).Kill();
}

TEST_F(LayerTest, UnlockingAFollowingLayerStopsFollowing)
{
    LXv4::Cell cell(BankSetType_Matrix, 0, 0);
    Layer& l = layer(0);
    l.StartFromCell(cell, false);
    // The layer was not locked to begin with, but the call still cuts the link, so the 0.4 set
    // below stays in the cell and the layer keeps its 1.0.
    l.SetLock(false);
    EXPECT_EQ(l.GetCell(), nullptr);
    cell.FindVariable(VarID::SIZEY)->SetFloat(0.4f);
    EXPECT_FLOAT_EQ(Value(l, VarID::SIZEY), 1.0f);
}
