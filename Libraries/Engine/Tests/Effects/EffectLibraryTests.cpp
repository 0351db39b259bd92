/*
 * Tests the registry that owns the effects, using fakes that do no drawing. A fake puts its tag in
 * the global journal when it is built and takes it out when it is destroyed, so a test can see
 * which effects the library has deleted after an Add, a removal or a failed Init. The main fixture
 * forces GPU level 3 and starts from a new library, then puts the machine's level back. Fakes
 * handed to Add are allocated with new and never deleted here, because the library takes them
 * over, including those it turns down.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "Effects/EffectLibrary.h"
#include "Effects/Processor.h"
#include "FxTestSupport.h"
#include "GPUService/GPULevelService.h"
#include "Graph/Base/GraphInitParams.h"

namespace
{

// Records which fakes are alive and which were initialised, by tag.
struct Journal
{
    // A set holds one entry per tag, so fakes alive at the same time need different tags:
    // destroying one of two that share a tag would make both look dead.
    std::set<std::wstring> alive;
    // A vector, since the order of the Init calls is checked as well as their number.
    std::vector<std::wstring> inits;
};
Journal gJournal;

class FakeEffect : public Effect
{
public:
    // The level and the tag drive the tests: two fakes may share a name while their tags tell them
    // apart. initResult is what Init will report, so false plays an effect that cannot start.
    FakeEffect(const wchar_t* name, int level, std::wstring tag, bool initResult = true)
        : Effect(name), tag_(std::move(tag)), initResult_(initResult)
    {
        requiredGPULevel_ = level;
        gJournal.alive.insert(tag_);
    }
    ~FakeEffect() override { gJournal.alive.erase(tag_); }
    bool Init(GPU::Renderer&) override
    {
        // Recorded before the result is returned, so an Init that fails is journalled too.
        gJournal.inits.push_back(tag_);
        return initResult_;
    }
    void Close() override {}
    Processor* CreateProcessor() override { return nullptr; }
    int GetParameterCount() const override { return 0; }
    const wchar_t* GetParameterName(int) const override { return nullptr; }
    float GetPameterDefault(int) const override { return 0.0f; }

private:
    std::wstring tag_;
    bool initResult_;
};

class EffectLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The level service outlives the test, so its level is saved here for TearDown to restore.
        savedLevel_ = GPULevelService::Instance()->GetLevel();
        GPULevelService::Instance()->SetLevel(3);
        EffectLibrary::Reset();
        // Cleared after Reset, so fakes destroyed with the previous library leave no trace in the
        // new journal.
        gJournal = Journal();
        library_ = EffectLibrary::Instance();
    }
    void TearDown() override
    {
        EffectLibrary::Reset();
        GPULevelService::Instance()->SetLevel(savedLevel_);
    }
    bool Alive(const wchar_t* tag) const { return gJournal.alive.count(tag) != 0; }
    // Lists the names in library order, which is how the tests see where a replacing effect ends
    // up. The iterator belongs to the caller and has to be deleted.
    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        auto* it = library_->GetEffectIterator(false);
        for (; !it->IsDone(); it->Next())
            names.push_back(it->CurrentItem()->GetName());
        delete it;
        return names;
    }
    int CategoryCount()
    {
        int n = 0;
        auto* it = library_->GetCategoryIterator();
        for (; !it->IsDone(); it->Next())
            ++n;
        delete it;
        return n;
    }

    EffectLibrary* library_ = nullptr;
    int savedLevel_ = -1;
};

} // namespace

TEST_F(EffectLibraryTest, SameNameIsReplacedOnlyByAHigherLevel)
{
    // The list goes from X(0), Y to Y, X(2). Later level 2 and level 1 newcomers called X both
    // lose and are deleted at once.
    library_->Add(*new FakeEffect(L"X", 0, L"x0"), L"Color");
    library_->Add(*new FakeEffect(L"Y", 0, L"y"), L"Color");
    library_->Add(*new FakeEffect(L"X", 2, L"x2"), L"Color");
    EXPECT_FALSE(Alive(L"x0"));
    EXPECT_TRUE(Alive(L"x2"));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Y", L"X"})) << "the replacing effect goes to the end";

    library_->Add(*new FakeEffect(L"X", 2, L"x2again"), L"Other");
    EXPECT_FALSE(Alive(L"x2again")) << "equal level: the first registered wins";
    library_->Add(*new FakeEffect(L"X", 1, L"x1"), L"Color");
    EXPECT_FALSE(Alive(L"x1"));
    // Here the newcomer and the registered effect are the same object. Treating it as an ordinary
    // loser of equal level would delete an effect still in the list.
    library_->Add(*library_->FindByName(L"Y"), L"Color");
    EXPECT_TRUE(Alive(L"y")) << "adding a registered effect again changes nothing";
    EXPECT_EQ(library_->GetCount(), 2);
    EXPECT_EQ(CategoryCount(), 2) << "the loser's category stays, empty";

    // Starts at a value that neither lookup should give, which shows that the index is written on
    // success (1) and on failure (-1).
    int index = 7;
    EXPECT_EQ(library_->FindByName(L"X", &index)->GetRequiredGPULevel(), 2);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(library_->FindByName(L"x", &index), nullptr) << "names are case-sensitive";
    EXPECT_EQ(index, -1);
    EXPECT_STREQ(library_->FindByName(L"Y")->GetCategory()->GetName(), L"Color");
}

TEST_F(EffectLibraryTest, EffectAboveTheMachineLevelIsDroppedWithoutACategory)
{
    // With the machine at 2, a level 3 effect is refused before its category is created, unlike an
    // effect that loses to one of the same name. Level 2 is still accepted, and so is -1.
    GPULevelService::Instance()->SetLevel(2);
    library_->Add(*new FakeEffect(L"Heavy", 3, L"heavy"), L"Heavy stuff");
    EXPECT_FALSE(Alive(L"heavy"));
    EXPECT_EQ(library_->GetCount(), 0);
    EXPECT_EQ(CategoryCount(), 0);
    library_->Add(*new FakeEffect(L"Light", 2, L"light"), L"Color");
    library_->Add(*new FakeEffect(L"Any", -1, L"any"), L"Color");
    EXPECT_EQ(library_->GetCount(), 2);
    EXPECT_EQ(CategoryCount(), 1);
}

TEST_F(EffectLibraryTest, FindByIndexFollowsTheListAfterEveryChange)
{
    for (const wchar_t* name : {L"A", L"B", L"C"})
        library_->Add(*new FakeEffect(name, 0, name), L"Cat");
    EXPECT_EQ(library_->FindByIndex(-1), nullptr);
    EXPECT_EQ(library_->FindByIndex(3), nullptr);
    EXPECT_STREQ(library_->FindByIndex(0)->GetName(), L"A");
    EXPECT_STREQ(library_->FindByIndex(2)->GetName(), L"C");

    // Replacing A turns A, B, C into B, C, A; removing B then leaves C, A. Lookups between the
    // changes would expose positions remembered from an earlier list.
    library_->Add(*new FakeEffect(L"A", 1, L"A1"), L"Cat");
    EXPECT_STREQ(library_->FindByIndex(0)->GetName(), L"B");
    EXPECT_STREQ(library_->FindByIndex(2)->GetName(), L"A");
    EXPECT_EQ(library_->FindByIndex(2)->GetRequiredGPULevel(), 1);

    library_->RemoveByName(L"B");
    EXPECT_FALSE(Alive(L"B"));
    EXPECT_STREQ(library_->FindByIndex(0)->GetName(), L"C");
    EXPECT_EQ(library_->FindByIndex(2), nullptr);
}

TEST_F(EffectLibraryTest, WalksStopAtTheEndsAndKeepStrangers)
{
    // Null stands for a place outside the list: next from it is the first effect, previous from it
    // is the last, and both are null while the library is empty.
    EXPECT_EQ(library_->GetNextEffect(nullptr), nullptr);
    EXPECT_EQ(library_->GetPreviousEffect(nullptr), nullptr);
    library_->Add(*new FakeEffect(L"First", 0, L"f"), L"Cat");
    library_->Add(*new FakeEffect(L"Last", 0, L"l"), L"Cat");
    Effect* first = library_->FindByIndex(0);
    Effect* last = library_->FindByIndex(1);
    EXPECT_EQ(library_->GetNextEffect(nullptr), first);
    EXPECT_EQ(library_->GetPreviousEffect(nullptr), last);
    EXPECT_EQ(library_->GetNextEffect(first), last);
    EXPECT_EQ(library_->GetNextEffect(last), nullptr);
    EXPECT_EQ(library_->GetPreviousEffect(last), first);
    EXPECT_EQ(library_->GetPreviousEffect(first), nullptr);
    // Lives on the stack and is never added, so the library must not take ownership of it. Both
    // walks hand it back unchanged.
    FakeEffect stranger(L"Stranger", 0, L"s");
    EXPECT_EQ(library_->GetNextEffect(&stranger), &stranger);
    EXPECT_EQ(library_->GetPreviousEffect(&stranger), &stranger);
}

TEST_F(EffectLibraryTest, AdjacentNamesCoverEveryNeighbourhood)
{
    const wchar_t* previous = nullptr;
    const wchar_t* next = nullptr;
    // Two different fillers are expected: "-" on both sides when there is no other effect to name,
    // and "no effect" at an end of a longer list.
    library_->GetAdjacentEffectNames(nullptr, previous, next);
    EXPECT_STREQ(previous, L"-");
    EXPECT_STREQ(next, L"-");

    library_->Add(*new FakeEffect(L"One", 0, L"1"), L"Cat");
    library_->GetAdjacentEffectNames(library_->FindByName(L"One"), previous, next);
    EXPECT_STREQ(previous, L"-");
    EXPECT_STREQ(next, L"-");

    library_->Add(*new FakeEffect(L"Two", 0, L"2"), L"Cat");
    library_->Add(*new FakeEffect(L"Three", 0, L"3"), L"Cat");
    FakeEffect stranger(L"Stranger", 0, L"s");
    struct Case
    {
        Effect* effect;
        const wchar_t* previous;
        const wchar_t* next;
    };
    // Null wraps round, giving the last name as previous and the first as next. An unregistered
    // effect is treated as if it stood after the last one.
    const Case cases[] = {
        {library_->FindByName(L"One"), L"no effect", L"Two"},
        {library_->FindByName(L"Two"), L"One", L"Three"},
        {library_->FindByName(L"Three"), L"Two", L"no effect"},
        {nullptr, L"Three", L"One"},
        {&stranger, L"Three", L"no effect"},
    };
    for (const auto& c : cases)
    {
        library_->GetAdjacentEffectNames(c.effect, previous, next);
        EXPECT_STREQ(previous, c.previous) << (c.effect ? c.effect->GetName() : L"null");
        EXPECT_STREQ(next, c.next) << (c.effect ? c.effect->GetName() : L"null");
    }
}

TEST_F(EffectLibraryTest, InjectedSeedMakesTheRandomSequenceRepeatable)
{
    // The seed has to be set before Instance builds the new library, since that is when it takes
    // effect. rand() has one state for the whole process, so nothing else may draw from it between
    // Instance and the three calls.
    EffectLibrary::SetRandomSeed(1234u);
    EffectLibrary::Reset();
    EffectLibrary::Instance();
    int first[3] = {std::rand(), std::rand(), std::rand()};
    EffectLibrary::Reset();
    EffectLibrary::Instance();
    int second[3] = {std::rand(), std::rand(), std::rand()};
    // Takes the injected seed away so later tests don't inherit it. The plain srand below then
    // shows that the library passes on the seed as is and draws no number itself after seeding.
    EffectLibrary::SetRandomSeed(std::nullopt);
    std::srand(1234u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(first[i], second[i]);
        EXPECT_EQ(first[i], std::rand());
    }
}

// OnGraphInit needs a real renderer to hand to the effects.
class EffectLibraryInitTest : public FxTest
{
};

TEST_F(EffectLibraryInitTest, EffectsWhoseInitFailsAreRemovedAndTheRestStay)
{
    // This fixture doesn't share the set-up above, so the test resets the library and the journal
    // itself.
    EffectLibrary::Reset();
    gJournal = Journal();
    ForceLevel(3);
    EffectLibrary* library = EffectLibrary::Instance();
    library->Add(*new FakeEffect(L"A", 0, L"a"), L"Cat");
    library->Add(*new FakeEffect(L"B", 0, L"b", false), L"Cat");
    library->Add(*new FakeEffect(L"C", 0, L"c"), L"Cat");
    // An index lookup before the removal, so that finding C at 1 afterwards proves the positions
    // were brought up to date.
    ASSERT_STREQ(library->FindByIndex(2)->GetName(), L"C");
    GraphInitParams params;
    params.renderer = renderer_;
    // One failing effect doesn't fail the whole call. C, which follows the removed B, must still
    // get its Init: deleting during the walk must not skip a neighbour.
    EXPECT_TRUE(library->OnGraphInit(params));
    EXPECT_EQ(gJournal.inits, (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(gJournal.alive.count(L"b"), 0u);
    EXPECT_EQ(library->GetCount(), 2);
    EXPECT_STREQ(library->FindByIndex(1)->GetName(), L"C");
    EXPECT_FALSE(library->FindByName(L"A")->IsDirty());
    library->OnGraphClose();
    EffectLibrary::Reset();
}
