/*
 * Runs small fake elements through the graph core and checks the order in which a frame pulls
 * them, how an output pin hands its texture to inputs, what happens when an element throws, and
 * how pins disconnect. An element writes its name to a shared list when it is processed, and a
 * shared counter follows construction and destruction, so order and lifetime can be compared as
 * plain values. The fixture resets both and diverts the log into a vector. Each test ends by
 * calling Destroy and then Release on its elements before it expects the counter to be zero.
 */
#include "Graph/Core/GraphCoreElement.h"
#include "LibBase/System/Debug/TQLog.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace TQ;

namespace
{

std::vector<std::string> gRuns;
// Zero at the end of a test means that no reference or cycle kept an element alive.
int gLiveElements = 0;

// An element with n input pins and one output pin that records its ProcessFrame.
class TestElement : public GraphCoreElement
{
public:
    TestElement(const std::string& name, int inputs, bool terminal = false, bool throws = false)
        : GraphCoreElement(GraphCoreInitParams{}, name), terminal_(terminal), throws_(throws)
    {
        ++gLiveElements;
        for (int i = 0; i < inputs; ++i)
        {
            // The new pin carries a reference of its own and AddPin takes another, so the
            // constructor gives up its own once the pin is in the list.
            auto* p = new GraphTexturePin(*this, PIN_DIRECTION_INPUT);
            AddPin(*p);
            in.push_back(p);
            p->Release(); // the element's list holds it
        }
        out = new GraphTexturePin(*this, PIN_DIRECTION_OUTPUT);
        AddPin(*out);
        out->Release();
    }
    ~TestElement() override { --gLiveElements; }
    bool Init() override { return true; }
    void BeforeFrame(const double&) override {}
    void AfterFrame(const double&) override {}
    void ProcessFrame(const double&) override
    {
        // The name goes in before the throw, so a failing element still shows up in the order,
        // once for each attempt.
        gRuns.push_back(GetName());
        if (throws_)
            throw std::runtime_error("boom");
    }
    bool IsTerminal() override { return terminal_; }
    // Borrowed pointers in the order the pins were added; they hold no reference.
    std::vector<GraphTexturePin*> in;
    GraphTexturePin* out = nullptr;

private:
    bool terminal_, throws_;
};

class GraphCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gRuns.clear();
        gLiveElements = 0;
        // The sink captures this fixture, so TearDown has to put the former one back before the
        // fixture goes away.
        previous = TQLog::SetSink([this](const char*, int, const std::wstring& m) { log.push_back(m); });
    }
    void TearDown() override { TQLog::SetSink(previous); }
    // Matches a whole message, not a part of one.
    bool logged(const std::wstring& text) const
    {
        for (const auto& m : log)
            if (m == text)
                return true;
        return false;
    }
    std::vector<std::wstring> log;
    TQLog::Sink previous;
};

TEST_F(GraphCoreTest, SharedInputRunsOnceAfterItsInputsInDepthFirstOrder)
{
    auto* core = new GraphCore(GraphCoreInitParams{});
    auto* source = new TestElement("source", 0);
    auto* group = new TestElement("group", 1);
    auto* outA = new TestElement("outA", 1, true);
    auto* outB = new TestElement("outB", 1, true);
    for (TestElement* e : {source, group, outA, outB})
        core->AddGraphElement(*e);
    EXPECT_TRUE(GraphCore::Connect(*group->in[0], *source->out));
    EXPECT_TRUE(GraphCore::Connect(*outA->in[0], *group->out));
    EXPECT_TRUE(GraphCore::Connect(*outB->in[0], *group->out));
    EXPECT_FALSE(GraphCore::Connect(*group->out, *outA->in[0])) << "output then input is refused";
    EXPECT_EQ(2u, group->out->GetConnections().size());

    // The second round shows that a new frame runs the elements again although the first left them
    // in State_Processed.
    for (int frame = 0; frame < 2; ++frame)
    {
        gRuns.clear();
        core->ProcessFrame(frame);
        // outA pulls group, which pulls source, so inputs come first; outB then finds group
        // already processed and adds only itself.
        EXPECT_EQ((std::vector<std::string>{"source", "group", "outA", "outB"}), gRuns);
        for (TestElement* e : {source, group, outA, outB})
            EXPECT_EQ(GraphCoreElement::State_Processed, e->state);
    }
    core->Print();
    EXPECT_TRUE(logged(L"===> Pin: OUT: outA, outB"));
    EXPECT_TRUE(logged(L"===> Pin: IN: group"));

    core->Release();
    for (TestElement* e : {source, group, outA, outB})
    {
        e->Destroy();
        e->Release();
    }
    EXPECT_EQ(0, gLiveElements) << "destroy breaks the element-pin cycles";
}

TEST_F(GraphCoreTest, TexturePinHandsOneReferencePerConnectedInputReadOncePerFrame)
{
    auto* group = new TestElement("group", 0);
    auto* a = new TestElement("a", 1);
    auto* b = new TestElement("b", 1);
    GraphCorePin::Connect(*a->in[0], *group->out);
    GraphCorePin::Connect(*b->in[0], *group->out);
    boost::intrusive_ptr<TQ::GPU::Texture2D> texture(new TQ::GPU::Texture2D(TQ::GPU::SZELGPUAPI_OPENGL));
    const int base = texture->GetRefCount();
    group->out->SetTexture(texture.get());
    EXPECT_EQ(base + 2, texture->GetRefCount());
    TQ::GPU::Texture2D* t = a->in[0]->GetTexture();
    EXPECT_EQ(texture.get(), t);
    EXPECT_EQ(nullptr, a->in[0]->GetTexture()) << "a second read in the frame gives nothing";
    // The read handed a's reference to the caller, who must release it: base + 2 falls to base + 1
    // here, and clearing b's brings it back to base.
    t->Release();
    group->out->SetTexture(nullptr); // clears b's
    EXPECT_EQ(base, texture->GetRefCount());
    for (TestElement* e : {group, a, b})
    {
        e->Destroy();
        e->Release();
    }
    EXPECT_EQ(0, gLiveElements);
}

TEST_F(GraphCoreTest, ExceptionsAreLoggedAndTheFrameGoesOn)
{
    auto* core = new GraphCore(GraphCoreInitParams{});
    auto* bad = new TestElement("bad", 0, false, true);
    auto* first = new TestElement("first", 1, true);
    auto* second = new TestElement("second", 1, true);
    // Throws as a terminal with no inputs, whereas bad throws while another element is pulling it.
    auto* lone = new TestElement("lone", 0, true, true);
    for (TestElement* e : {bad, first, second, lone})
        core->AddGraphElement(*e);
    GraphCorePin::Connect(*first->in[0], *bad->out);
    GraphCorePin::Connect(*second->in[0], *bad->out);
    // Returns normally although three throws happen on the way, two from bad and one from lone;
    // first and second still run without a good input.
    core->ProcessFrame(0);
    // The throwing input stays in state 1, so the second terminal pulls it again in the same frame.
    EXPECT_EQ((std::vector<std::string>{"bad", "first", "bad", "second", "lone"}), gRuns);
    EXPECT_TRUE(logged(L"Exception in filter.Process"));
    EXPECT_TRUE(logged(L"Exception processing graph element"));
    EXPECT_EQ(GraphCoreElement::State_Processing, bad->state);
    core->Release();
    for (TestElement* e : {bad, first, second, lone})
    {
        e->Destroy();
        e->Release();
    }
    EXPECT_EQ(0, gLiveElements);
}

TEST_F(GraphCoreTest, DisconnectByElementRemovesBothSidesAndReconnectKeepsTheFirstConnection)
{
    auto* src1 = new TestElement("src1", 0);
    auto* src2 = new TestElement("src2", 0);
    auto* sink = new TestElement("sink", 2);
    GraphCorePin::Connect(*sink->in[0], *src1->out);
    GraphCorePin::Connect(*sink->in[0], *src2->out);
    EXPECT_EQ(src1->out, sink->in[0]->GetConnection()) << "a second output is appended behind the first";
    GraphCorePin::Connect(*sink->in[1], *src1->out);
    // Naming the element drops both links from src1 to sink at once, one on each input pin. in[0]
    // then falls back to src2, which was waiting behind, while in[1] has nothing left.
    src1->out->Disconnect(*sink);
    EXPECT_FALSE(src1->out->IsConnected());
    EXPECT_EQ(src2->out, sink->in[0]->GetConnection());
    EXPECT_FALSE(sink->in[1]->IsConnected());
    for (TestElement* e : {src1, src2, sink})
    {
        e->Destroy();
        e->Release();
    }
    EXPECT_EQ(0, gLiveElements);
}

} // namespace
