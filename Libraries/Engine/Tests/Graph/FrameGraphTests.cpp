#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

#include "Framework/ZelBitmap.h"
#include "Graph/Base/Graph.h"
#include "Graph/Base/SubGraphElement.h"
#include "GraphTestSupport.h"
#include "Testing/CapturingTrace.h"

namespace
{
// A graph that the test fills with journal elements.
class TestGraph : public Graph
{
public:
    explicit TestGraph(std::vector<std::wstring>& journal) : journal_(journal) {}
    JournalElement& Add(const std::wstring& name, bool terminal = false)
    {
        auto* element = new JournalElement(name, journal_, terminal);
        AddElement(element);
        return *element;
    }
    // Takes ownership of an element of another kind.
    void Own(GraphElement* element) { AddElement(element); }

private:
    std::vector<std::wstring>& journal_;
};

class TestSubGraph : public SubGraphElement
{
public:
    TestSubGraph(const std::wstring& name, std::vector<std::wstring>& journal)
        : SubGraphElement(name), journal_(journal)
    {
    }
    JournalElement& Add(const std::wstring& name, bool terminal = false)
    {
        auto* element = new JournalElement(name, journal_, terminal);
        AddChild(element);
        return *element;
    }
    BitmapPin& AddOutput()
    {
        auto* pin = new BitmapPin(*this, PD_Output);
        Insert(pin);
        return *pin;
    }

private:
    std::vector<std::wstring>& journal_;
};

class FrameGraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        trace_ = new CapturingTrace();
        Trace::Install(trace_);
    }
    void TearDown() override { Trace::Uninstall(); }

    int Count(const std::wstring& entry) const
    {
        return static_cast<int>(std::count(journal_.begin(), journal_.end(), entry));
    }
    size_t Position(const std::wstring& entry) const
    {
        return static_cast<size_t>(std::find(journal_.begin(), journal_.end(), entry) - journal_.begin());
    }
    std::vector<std::wstring> Only(const std::wstring& call) const
    {
        std::vector<std::wstring> picked;
        for (const std::wstring& entry : journal_)
            if (entry.size() > call.size() &&
                entry.compare(entry.size() - call.size(), call.size(), call) == 0)
                picked.push_back(entry);
        return picked;
    }

    std::vector<std::wstring> journal_;
    CapturingTrace* trace_ = nullptr;
    GraphInitParams params_;
};

// source feeds left and right, both feed the terminal mix.
struct Diamond
{
    explicit Diamond(TestGraph& graph)
        : source(graph.Add(L"source")), left(graph.Add(L"left")), right(graph.Add(L"right")),
          mix(graph.Add(L"mix", true))
    {
        BitmapPin& out = source.AddOutput();
        graph.Connect(left.AddInput(), out);
        graph.Connect(right.AddInput(), out);
        BitmapPin& leftOut = left.AddOutput();
        BitmapPin& rightOut = right.AddOutput();
        graph.Connect(mix.AddInput(), leftOut);
        graph.Connect(mix.AddInput(), rightOut);
    }
    JournalElement& source;
    JournalElement& left;
    JournalElement& right;
    JournalElement& mix;
};

TEST_F(FrameGraphTest, EmptyGraphInitialisesStartsAndRunsFrames)
{
    TestGraph graph(journal_);
    EXPECT_TRUE(graph.Init(params_));
    EXPECT_TRUE(graph.Start());
    graph.ProcessFrame();
    graph.Stop();
    graph.Close();
    EXPECT_TRUE(journal_.empty());
}

TEST_F(FrameGraphTest, DiamondRunsEachElementOncePerFrameUpstreamFirst)
{
    TestGraph graph(journal_);
    Diamond d(graph);
    ASSERT_TRUE(graph.Init(params_));
    ASSERT_TRUE(graph.Start());
    for (int frame = 1; frame <= 3; ++frame)
    {
        journal_.clear();
        graph.ProcessFrame();
        EXPECT_EQ(Only(L".ProcessFrame"),
                  (std::vector<std::wstring>{L"source.ProcessFrame", L"left.ProcessFrame",
                                             L"right.ProcessFrame", L"mix.ProcessFrame"}));
        EXPECT_EQ(d.source.frames, frame);
        EXPECT_EQ(d.source.GetState(), GraphElement::Processed);
        // Every element is cleared and prepared before any is processed, and finished after.
        EXPECT_LT(Position(L"mix.BeforeFrame"), Position(L"source.ProcessFrame"));
        EXPECT_GT(Position(L"source.AfterFrame"), Position(L"mix.ProcessFrame"));
        EXPECT_EQ(Only(L".AfterFrame").size(), 4u);
    }
}

TEST_F(FrameGraphTest, ElementReachedFromTwoTerminalsRunsOnceBeforeBoth)
{
    TestGraph graph(journal_);
    JournalElement& shared = graph.Add(L"shared");
    JournalElement& first = graph.Add(L"first", true);
    JournalElement& second = graph.Add(L"second", true);
    BitmapPin& out = shared.AddOutput();
    graph.Connect(first.AddInput(), out);
    graph.Connect(second.AddInput(), out);
    EXPECT_EQ(out.GetConnections().size(), 2u);
    graph.ProcessFrame();
    EXPECT_EQ(
        Only(L".ProcessFrame"),
        (std::vector<std::wstring>{L"shared.ProcessFrame", L"first.ProcessFrame", L"second.ProcessFrame"}));
}

TEST_F(FrameGraphTest, ElementNobodyPullsIsPreparedButNeverProcessed)
{
    TestGraph graph(journal_);
    JournalElement& idle = graph.Add(L"idle");
    graph.Add(L"out", true);
    graph.ProcessFrame();
    EXPECT_EQ(Count(L"idle.ClearState"), 1);
    EXPECT_EQ(Count(L"idle.BeforeFrame"), 1);
    EXPECT_EQ(Count(L"idle.AfterFrame"), 1);
    EXPECT_EQ(idle.frames, 0);
}

TEST_F(FrameGraphTest, UnconnectedInputIsSkippedAndTheElementStillRuns)
{
    TestGraph graph(journal_);
    JournalElement& out = graph.Add(L"out", true);
    out.AddInput();
    graph.ProcessFrame();
    EXPECT_EQ(out.frames, 1);
}

namespace
{
// A consumer that counts how often a pull asks it which of its inputs to pull.
class AskedConsumer : public JournalElement
{
public:
    using JournalElement::JournalElement;
    bool PullsInput(const Pin&) override
    {
        ++asked;
        return true;
    }
    int asked = 0;
};
} // namespace

TEST_F(FrameGraphTest, APullWorksOutItsInputsOnceAndAgainAfterEveryConnectionChange)
{
    TestGraph graph(journal_);
    JournalElement& first = graph.Add(L"first");
    auto* consumer = new AskedConsumer(L"out", journal_, true);
    graph.Own(consumer);
    graph.Connect(consumer->AddInput(), first.AddOutput());
    BitmapPin& spare = consumer->AddInput();
    for (int frame = 0; frame < 5; ++frame)
        graph.ProcessFrame();
    EXPECT_EQ(consumer->asked, 2) << "both inputs asked about in the first frame only";
    EXPECT_EQ(first.frames, 5);

    // Edits between frames reach the next frame's pull, each in pin order.
    struct Edit
    {
        const wchar_t* name;
        std::function<void(JournalElement& feeder)> apply;
        std::vector<std::wstring> order;
    };
    JournalElement& second = graph.Add(L"second");
    JournalElement& third = graph.Add(L"third");
    const std::vector<Edit> edits = {
        {L"an unconnected input connected",
         [&](JournalElement& f) { graph.Connect(spare, f.AddOutput()); },
         {L"first.ProcessFrame", L"second.ProcessFrame", L"out.ProcessFrame"}},
        {L"a pin added and connected",
         [&](JournalElement& f) { graph.Connect(consumer->AddInput(), f.AddOutput()); },
         {L"first.ProcessFrame", L"second.ProcessFrame", L"third.ProcessFrame", L"out.ProcessFrame"}},
    };
    JournalElement* feeders[] = {&second, &third};
    for (size_t n = 0; n < edits.size(); ++n)
    {
        const int before = consumer->asked;
        edits[n].apply(*feeders[n]);
        journal_.clear();
        graph.ProcessFrame();
        EXPECT_EQ(Only(L".ProcessFrame"), edits[n].order) << edits[n].name;
        EXPECT_GT(consumer->asked, before) << edits[n].name;
        const int asked = consumer->asked;
        graph.ProcessFrame();
        EXPECT_EQ(consumer->asked, asked) << edits[n].name << ": asked again without a change";
    }
}

TEST_F(FrameGraphTest, ExceptionUpstreamIsLoggedOnceAndTheTerminalStillRuns)
{
    TestGraph graph(journal_);
    JournalElement& player = graph.Add(L"player");
    JournalElement& output = graph.Add(L"output", true);
    graph.Connect(output.AddInput(), player.AddOutput());
    player.onProcess = [] { throw std::runtime_error("decoder lost"); };
    graph.ProcessFrame();
    EXPECT_EQ(trace_->lines, (std::vector<std::wstring>{L"Exception [decoder lost]"}));
    EXPECT_EQ(output.frames, 1);
    EXPECT_EQ(Count(L"player.AfterFrame"), 1);
    player.onProcess = nullptr;
    graph.ProcessFrame();
    EXPECT_EQ(trace_->lines.size(), 1u) << "the next frame runs normally";
    EXPECT_EQ(player.GetState(), GraphElement::Processed);
}

TEST_F(FrameGraphTest, FailedElementIsPulledAgainByItsSecondConsumer)
{
    struct Case
    {
        std::function<void()> thrower;
        std::wstring entry;
    } cases[] = {{[] { throw std::runtime_error("broken frame"); }, L"Exception [broken frame]"},
                 {[] { throw 42; }, L"Unknown exception"}};
    for (const Case& c : cases)
    {
        journal_.clear();
        trace_->lines.clear();
        TestGraph graph(journal_);
        Diamond d(graph);
        d.source.onProcess = c.thrower;
        graph.ProcessFrame();
        // left pulled source and caught its exception; right pulled it again because the failed
        // element stays in the processing state.
        EXPECT_EQ(trace_->lines.size(), 2u);
        EXPECT_EQ(trace_->lines.front(), c.entry);
        EXPECT_EQ(d.mix.frames, 1) << "the terminal still runs";
        EXPECT_EQ(d.left.frames, 1);
        EXPECT_EQ(d.source.GetState(), GraphElement::Processing);
    }
}

TEST_F(FrameGraphTest, ExceptionInATerminalIsLoggedOnceAndOtherTerminalsRun)
{
    TestGraph graph(journal_);
    JournalElement& failing = graph.Add(L"failing", true);
    JournalElement& healthy = graph.Add(L"healthy", true);
    failing.onProcess = [] { throw std::logic_error("terminal failed"); };
    graph.ProcessFrame();
    ASSERT_EQ(trace_->lines.size(), 1u);
    EXPECT_EQ(trace_->lines[0], L"Exception [terminal failed]");
    EXPECT_EQ(healthy.frames, 1);
    EXPECT_EQ(Count(L"failing.AfterFrame"), 1);
}

TEST_F(FrameGraphTest, InitAndStartCallEveryElementAndReportAnyFailure)
{
    TestGraph graph(journal_);
    graph.Add(L"a");
    JournalElement& b = graph.Add(L"b");
    JournalElement& c = graph.Add(L"c");
    b.initResult = false;
    EXPECT_FALSE(graph.Init(params_));
    EXPECT_EQ(Only(L".Init"), (std::vector<std::wstring>{L"a.Init", L"b.Init", L"c.Init"}));
    b.startResult = false;
    EXPECT_FALSE(graph.Start());
    EXPECT_EQ(Only(L".Start").size(), 3u);
    ASSERT_EQ(c.startTimes.size(), 1u);
    EXPECT_EQ(b.startTimes[0], c.startTimes[0]) << "one start time is shared by reference";
    graph.Stop();
    graph.Close();
    EXPECT_EQ(Only(L".Stop").size(), 3u);
    EXPECT_EQ(Only(L".Close").size(), 3u);
}

TEST_F(FrameGraphTest, ConnectAcceptsOnlyAnInputAndAnOutputInThatOrder)
{
    TestGraph graph(journal_);
    JournalElement& a = graph.Add(L"a");
    JournalElement& b = graph.Add(L"b");
    BitmapPin& in = b.AddInput();
    BitmapPin& out = a.AddOutput();
    EXPECT_FALSE(Pin::Connect(out, in));
    EXPECT_FALSE(Pin::Connect(in, in));
    EXPECT_TRUE(graph.Connect(out, in)) << "the graph reports true whatever the pins said";
    EXPECT_EQ(in.GetConnection(), nullptr);
    EXPECT_TRUE(out.GetConnections().empty());
}

TEST_F(FrameGraphTest, OutputListsEveryInputAndAnInputFollowsItsFirstOutput)
{
    TestGraph graph(journal_);
    JournalElement& first = graph.Add(L"first");
    JournalElement& second = graph.Add(L"second");
    JournalElement& consumer = graph.Add(L"consumer", true);
    BitmapPin& out = first.AddOutput();
    BitmapPin& other = second.AddOutput();
    BitmapPin* inputs[3] = {&consumer.AddInput(), &consumer.AddInput(), &consumer.AddInput()};
    for (BitmapPin* input : inputs)
        ASSERT_TRUE(Pin::Connect(*input, out));
    EXPECT_EQ(out.GetConnections(), (std::vector<Pin*>{inputs[0], inputs[1], inputs[2]}));
    ASSERT_TRUE(Pin::Connect(*inputs[0], other));
    EXPECT_EQ(inputs[0]->GetConnection(), &out);
    graph.ProcessFrame();
    EXPECT_EQ(second.frames, 0) << "the second connection is never followed";
}

TEST_F(FrameGraphTest, SubGraphPreparesItsChildrenAndProcessesItsTerminalChildren)
{
    TestGraph graph(journal_);
    auto* sub = new TestSubGraph(L"layer", journal_);
    JournalElement& player = sub->Add(L"player");
    JournalElement& effect = sub->Add(L"effect", true);
    sub->Connect(effect.AddInput(), player.AddOutput());
    struct Holder : Graph
    {
        void Put(GraphElement* e) { AddElement(e); }
    };
    Holder outer;
    outer.Put(sub);
    auto* master = new JournalElement(L"master", journal_, true);
    outer.Put(master);
    // The master pulls the layer, and the layer processes its own terminal child.
    Pin::Connect(master->AddInput(), sub->AddOutput());
    EXPECT_TRUE(outer.Init(params_));
    EXPECT_TRUE(outer.Start());
    outer.ProcessFrame();
    EXPECT_EQ(player.frames, 1);
    EXPECT_EQ(effect.frames, 1);
    EXPECT_EQ(Count(L"player.ClearState"), 2) << "cleared before the frame and after it";
    EXPECT_EQ(Count(L"player.AfterFrame"), 1);
    EXPECT_EQ(player.GetState(), GraphElement::Clear);
    EXPECT_FALSE(sub->IsTerminal());
    EXPECT_LT(Position(L"effect.ProcessFrame"), Position(L"master.ProcessFrame"));
}

TEST_F(FrameGraphTest, SubGraphClosesItsOwnPinsBeforeItsChildren)
{
    TestSubGraph sub(L"layer", journal_);
    BitmapPin& out = sub.AddOutput();
    JournalElement& child = sub.Add(L"child");
    ZelBitmap bitmap(2, 2, ZBT_ARGB);
    out.SetBitmap(&bitmap);
    int kindSeenByChild = -1;
    child.onClose = [&] { kindSeenByChild = out.GetContentKind(); };
    sub.Close();
    EXPECT_EQ(kindSeenByChild, BitmapPin::Closed);
    EXPECT_EQ(out.GetContentKind(), BitmapPin::Closed);
    EXPECT_EQ(Count(L"child.Close"), 1);
    EXPECT_EQ(sub.GetState(), GraphElement::Clear);
}
} // namespace
