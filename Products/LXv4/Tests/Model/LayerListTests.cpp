/*
 * Checks the lock that the UI thread and the engine thread share around the layers, and then how
 * the layer list is saved and restored. In the lock tests the test thread plays the UI by calling
 * SetMainThread(), and a std::thread plays the engine; ClearMainThread() undoes this at the end.
 * Lock(true) runs idle processing while it waits, Lock(false) just waits. The persistency tests
 * reset the list singleton between saving and restoring, so that what they read back can come from
 * the saved data alone.
 */
#include "ModelTestSupport.h"

#include "Model/Persistency/ProjectFile.h"
#include "Model/Persistency/XmlFile.h"
#include "Model/FourCC.h"

#include <tinyxml.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace modeltest;

class LayerListTest : public ModelTest
{
protected:
    // Fetches the singleton anew on each call, because some tests reset it; a reference kept
    // across the reset would point to the old list.
    LayerList& layers() { return *T_Singleton<LayerList>::Instance(); }
};

TEST_F(LayerListTest, RecursiveUiLockBlocksTheEngineUntilFullyReleased)
{
    LayerList::SetMainThread();
    // Two holds by the same thread, which need two calls of Unlock() before another thread gets
    // in.
    LayerList::Lock(true);
    LayerList::Lock(true);
    std::atomic<bool> engineHasLock{false};
    std::thread engine(
        [&]
        {
            LayerList::Lock(false);
            engineHasLock = true;
            LayerList::Unlock();
        });
    // Gives the engine thread time to get through if the lock failed to hold it back.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(engineHasLock);
    LayerList::Unlock();
    // One hold is still left after the first Unlock(), so the engine must go on waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(engineHasLock);
    LayerList::Unlock();
    // The engine thread can end only after it has had the lock, so the flag is certain once join
    // returns.
    engine.join();
    EXPECT_TRUE(engineHasLock);
    LayerList::ClearMainThread();
}

TEST_F(LayerListTest, AThrowInsideAModelLockScopeLetsTheOtherThreadIn)
{
    LayerList::SetMainThread();
    // The attempt has to come from another thread, because the lock is recursive and its holder
    // would get it again. A plain bool is enough for the result, as join() orders the write before
    // the read.
    const auto otherThreadGetsIt = []
    {
        bool taken = false;
        std::thread other(
            [&]
            {
                taken = LayerList::TryLock();
                if (taken)
                    LayerList::Unlock();
            });
        other.join();
        return taken;
    };
    for (const bool pumpIdle : {true, false})
    {
        try
        {
            ModelLock outer(pumpIdle);
            ModelLock inner(pumpIdle);
            EXPECT_FALSE(otherThreadGetsIt()) << pumpIdle;
            // The throw leaves the scope with two holds open, and unwinding destroys inner and
            // then outer. If either kept its hold, the check after the catch would fail.
            throw std::runtime_error("a step failed");
        }
        catch (const std::runtime_error&)
        {
        }
        EXPECT_TRUE(otherThreadGetsIt()) << "both holds went with the throw; pumpIdle " << pumpIdle;
    }
    LayerList::ClearMainThread();
}

TEST_F(LayerListTest, UiThreadRunsIdleProcessingWhileTheEngineHoldsTheLock)
{
    LayerList::SetMainThread();
    std::atomic<bool> engineHolds{false};
    std::atomic<bool> release{false};
    std::thread engine(
        [&]
        {
            LayerList::Lock(false);
            engineHolds = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            LayerList::Unlock();
        });
    // Waits until the engine really has the lock. Otherwise Lock(true) might succeed at once and
    // there would be no idle processing to count.
    while (!engineHolds)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A third thread has to end the engine's hold, since the test thread is itself stuck in
    // Lock(true) until then.
    std::thread releaser(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            release = true;
        });
    LayerList::Lock(true);
    // The engine lets go only after release is set, so returning from Lock(true) with release
    // still false would mean that two threads held the lock.
    EXPECT_TRUE(release);
    // The wait lasts about 60 ms and the number of idle rounds in it depends on timing, hence a
    // lower bound.
    EXPECT_GE(host_->idleCalls, 2);
    LayerList::Unlock();
    releaser.join();
    engine.join();
    LayerList::ClearMainThread();
}

TEST_F(LayerListTest, PumpingLockFromAnotherThreadIsLoggedAndBlocks)
{
    LayerList::SetMainThread();
    std::thread other(
        []
        {
            // The request is logged but still honoured: the thread gets the lock and must give it
            // back, without any idle processing on the way.
            LayerList::Lock(true);
            LayerList::Unlock();
        });
    other.join();
    EXPECT_TRUE(trace_->Contains(L"Pumping idle messages from non-Main thread requested.This is bad!"));
    EXPECT_EQ(host_->idleCalls, 0);
    LayerList::ClearMainThread();
}

TEST_F(LayerListTest, EngineCopiesStayConsistentWhileTheUiStartsLayers)
{
    // The engine copies all eight layers under the lock while the UI keeps starting and killing
    // them; a copy must never see a half-started layer (running without content).
    FakeEffect effect{L"Glow", {0.9f}};
    LayerList::SetMainThread();
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0}, frames{0};
    std::thread engine(
        [&]
        {
            // These copies belong to the engine thread alone, so they can be examined after the
            // lock is released; just the copying needs it.
            std::vector<std::unique_ptr<Layer>> copies;
            for (int i = 0; i < LayerList::kLayerCount; ++i)
                copies.push_back(std::make_unique<Layer>(i, true));
            while (!stop)
            {
                LayerList::Lock(false);
                for (int i = 0; i < LayerList::kLayerCount; ++i)
                    copies[i]->CopyFrom(layers().GetLayer(i));
                LayerList::Unlock();
                // A whole copy either runs with an effect or does neither. A mismatch means that
                // it was taken in the middle of a start or a kill.
                for (auto& copy : copies)
                    if (copy->IsRunning() != (copy->GetEffect() != nullptr))
                        ++torn;
                ++frames;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    // No lock is taken here: the test relies on StartEffect and Kill guarding themselves. Even
    // rounds start all layers and odd ones kill them, so round 39, the last, leaves them stopped.
    for (int round = 0; round < 40; ++round)
        for (int i = 0; i < LayerList::kLayerCount; ++i)
        {
            if (round % 2 == 0)
                layers().GetLayer(i).StartEffect(AsEffect(effect));
            else
                layers().GetLayer(i).Kill();
        }
    // Without a minimum number of frames the UI loop could finish before the engine copied
    // anything, and zero torn copies would prove nothing.
    while (frames < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    engine.join();
    EXPECT_EQ(torn, 0);
    LayerList::ClearMainThread();
}

TEST_F(LayerListTest, RestoreMixerStatePairsElementsWithLayersInOrder)
{
    // Master is neither of the decks in the XML, so a layer that was passed over can be told from
    // one that was restored.
    for (int i = 0; i < 8; ++i)
        layers().GetLayer(i).SetDeck(DeckSelector_Master);
    // The position among all children counts, not among the LAYER elements: the first goes to
    // layer 0, OTHER uses up layer 1 without being read, and the next LAYER goes to layer 2.
    // Layers 3 to 7 have no element and stay as they are.
    TiXmlElement root =
        Parse("<MIXERSTATE><LAYERS>"
              "<LAYER><LAYERPROPS ID=\"1347571788\"><DECK VALUE=\"0\"/></LAYERPROPS><LAYEROUTPUT/></LAYER>"
              "<OTHER><LAYERPROPS ID=\"1347571788\"><DECK VALUE=\"0\"/></LAYERPROPS></OTHER>"
              "<LAYER><LAYERPROPS ID=\"1347571788\"><DECK VALUE=\"1\"/></LAYERPROPS><LAYEROUTPUT/></LAYER>"
              "</LAYERS></MIXERSTATE>");
    EXPECT_TRUE(layers().RestoreMixerState(root));
    EXPECT_EQ(layers().GetLayer(0).GetDeck(), DeckSelector_A);
    EXPECT_EQ(layers().GetLayer(1).GetDeck(), DeckSelector_Master);
    EXPECT_EQ(layers().GetLayer(2).GetDeck(), DeckSelector_B);
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(layers().GetLayer(i).GetDeck(), DeckSelector_Master);

    // A missing LAYERS element is no error and changes nothing.
    TiXmlElement empty = Parse("<MIXERSTATE/>");
    EXPECT_TRUE(layers().RestoreMixerState(empty));
    EXPECT_EQ(layers().GetLayer(0).GetDeck(), DeckSelector_A);
}

TEST_F(LayerListTest, MixerStateFileRoundTripsAndRestartsEffects)
{
    FakeEffect effect{L"Glow", {}};
    // The file holds the effect by name, so the host must know the effect for Restore to find it
    // again.
    host_->effects.push_back(&effect);
    host_->mode = 1;
    host_->groupActive[PropertyGroup_Effect] = false;
    host_->groupActive[PropertyGroup_Position] = false;
    // With the effect group inactive the layer keeps an effect of its own.
    layers().GetLayer(2).FindVariable(VarID::EFFECT)->SetPointer(AsEffect(effect));
    layers().GetLayer(2).FindVariable(VarID::POSITIONX)->SetFloat(0.1f);
    layers().GetLayer(3).SetDeck(DeckSelector_B);
    const std::wstring path = L"prefs:Morvane_mixer_state.xml";
    ASSERT_TRUE(MixerStateFile::Save(path));
    std::string bytes = ReadFile(home_ + "/.config/Morvane/Morvane_mixer_state.xml");
    ASSERT_GE(bytes.size(), 2u);
    // FF FE is the byte order mark of little-endian UTF-16. The cast is needed because a signed
    // char would hold 0xFF as -1.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);

    T_Singleton<LayerList>::Reset();
    ASSERT_TRUE(MixerStateFile::Restore(path));
    Layer& restored = layers().GetLayer(2);
    EXPECT_EQ(restored.GetEffect(), AsEffect(effect));
    EXPECT_TRUE(restored.IsRunning()); // started again with its effect
    EXPECT_FLOAT_EQ(restored.FindVariable(VarID::POSITIONX)->GetFloat(), 0.1f);
    EXPECT_EQ(layers().GetLayer(3).GetDeck(), DeckSelector_B);
    // Layer 3 was saved with a deck but no content, so it gets its deck back and is not started.
    EXPECT_FALSE(layers().GetLayer(3).IsRunning());

    EXPECT_FALSE(MixerStateFile::Restore(L"prefs:missing.xml"));
}

TEST_F(LayerListTest, LayersElementRestoresByPosition)
{
    layers().GetLayer(1).FindVariable(VarID::PRIORITY)->SetInt(5);
    TiXmlElement parent("P");
    layers().SaveContent(parent);
    T_Singleton<LayerList>::Reset();
    EXPECT_TRUE(layers().RestoreContent(parent));
    EXPECT_EQ(layers().GetLayer(1).FindVariable(VarID::PRIORITY)->GetInt(), 5);
    // The neighbour still has 0, so the value went to the layer at the saved position and not to
    // the first one.
    EXPECT_EQ(layers().GetLayer(0).FindVariable(VarID::PRIORITY)->GetInt(), 0);
}
