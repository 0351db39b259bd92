/*
 * Checks the recent-projects list against its stored text under the key "MRULIST". Tests add paths
 * or write that text directly, then drop the singletons and restore, so what they compare has come
 * back through the settings. GetEntries gives the newest first while the stored text runs oldest
 * first, so expectations are reversed between the two.
 */
#include "../Model/ModelTestSupport.h"

#include <string>
#include <vector>

#include "Application/MRUList.h"

namespace
{
using modeltest::ModelTest;

class RecentProjectsTest : public ModelTest
{
protected:
    void TearDown() override
    {
        // The list is a singleton: without this, one test's entries would still be there for the
        // next.
        MRUList::Reset();
        ModelTest::TearDown();
    }
    // What a new run of the program reads back.
    std::vector<std::wstring> AfterRestart()
    {
        // Both singletons go before Restore; otherwise entries or settings still in memory could
        // hide a failed save.
        MRUList::Reset();
        T_Singleton<SetupData>::Reset();
        MRUList::Instance()->Restore();
        return MRUList::Instance()->GetEntries();
    }
    static std::wstring Stored()
    {
        std::wstring text;
        SetupData::Instance()->ReadString(L"MRULIST", text);
        return text;
    }
};

TEST_F(RecentProjectsTest, KeepsTheNewestFiveAcrossARestartWithEveryCharacterOfAPath)
{
    MRUList* recent = MRUList::Instance();
    // The second "/a.lx" moves that path to the front instead of adding it twice. The last three
    // paths then push out "/shows/A|B.lx", "/c.lx" and "/d.lx" in turn.
    for (const wchar_t* path : {L"/a.lx", L"/shows/A|B.lx", L"/c.lx", L"/d.lx", L"/C.lx", L"/a.lx",
                                L"/win\\dir\\e.lx", L"/line\nbreak.lx", L"/f|.lx"})
        recent->Add(path);
    const std::vector<std::wstring> newestFirst = {L"/f|.lx", L"/line\nbreak.lx", L"/win\\dir\\e.lx",
                                                   L"/a.lx", L"/C.lx"};
    EXPECT_EQ(recent->GetEntries(), newestFirst) << "one entry per path, case counts, oldest dropped";
    ASSERT_TRUE(recent->Save());
    EXPECT_EQ(AfterRestart(), newestFirst);

    I_Iterator<std::wstring>* it = MRUList::Instance()->GetIterator(false);
    ASSERT_FALSE(it->IsDone());
    EXPECT_EQ(*it->CurrentItem(), L"/C.lx") << "forward starts at the oldest";
    // The caller owns the iterator.
    delete it;

    MRUList::Instance()->Delete(L"/a.lx");
    MRUList::Instance()->Save();
    EXPECT_EQ(AfterRestart(),
              (std::vector<std::wstring>{L"/f|.lx", L"/line\nbreak.lx", L"/win\\dir\\e.lx", L"/C.lx"}));
}

// Stored texts as the original program and earlier builds wrote them.
TEST_F(RecentProjectsTest, ReadsStoredListsOfEveryForm)
{
    const struct
    {
        // Empty pieces between separators are skipped. A backslash escapes a following "|" but
        // stays literal before an ordinary character, as in "C:\\shows".
        const wchar_t* stored;
        std::vector<std::wstring> oldestFirst;
    } cases[] = {
        {L"/a.lx||/b.lx|", {L"/a.lx", L"/b.lx"}},
        {L"|/a.lx", {L"/a.lx"}},
        {L"", {}},
        {L"/a.lx\n/b.lx\n", {L"/a.lx", L"/b.lx"}},
        {L"C:\\shows\\x.lx|/y.lx", {L"C:\\shows\\x.lx", L"/y.lx"}},
        {L"/p\\|q.lx|/r.lx", {L"/p|q.lx", L"/r.lx"}},
        {L"/1|/2|/3|/4|/5|/6|/7", {L"/3", L"/4", L"/5", L"/6", L"/7"}},
    };
    for (const auto& k : cases)
    {
        // Narrows character by character, which suits these ASCII texts only.
        SCOPED_TRACE(std::string(k.stored, k.stored + std::wcslen(k.stored)));
        ASSERT_TRUE(SetupData::Instance()->SaveString(L"MRULIST", k.stored));
        std::vector<std::wstring> newestFirst = AfterRestart();
        EXPECT_EQ(std::vector<std::wstring>(newestFirst.rbegin(), newestFirst.rend()), k.oldestFirst);
    }
    // Seven stored by hand: the newest five stay, the newest still first in the menu, and what is
    // saved again is read the same way by earlier versions (oldest first).
    EXPECT_EQ(MRUList::Instance()->GetEntries().front(), L"/7");
    // Works on what the table's last row left behind.
    ASSERT_TRUE(MRUList::Instance()->Save());
    EXPECT_EQ(Stored(), L"/3|/4|/5|/6|/7");
    MRUList::Instance()->Add(L"/8");
    ASSERT_TRUE(MRUList::Instance()->Save());
    EXPECT_EQ(Stored(), L"/4|/5|/6|/7|/8");
    EXPECT_EQ(AfterRestart(), (std::vector<std::wstring>{L"/8", L"/7", L"/6", L"/5", L"/4"}));
    // Backslashes are doubled too, or one ending a path would escape the separator after it.
    EXPECT_EQ(MRUList::Join({L"/a|b", L"c\\"}), L"/a\\|b|c\\\\");
}

TEST_F(RecentProjectsTest, NoStoredListGivesAnEmptyList)
{
    EXPECT_TRUE(AfterRestart().empty());
    // An empty path is not taken in.
    MRUList::Instance()->Add(L"");
    EXPECT_EQ(MRUList::Instance()->GetCount(), 0);
    ASSERT_TRUE(MRUList::Instance()->Save());
    EXPECT_EQ(Stored(), L"");
}
} // namespace
