/*
 * Checks that TextLibrary::Init lists the .swf files in the texts folder under the res alias,
 * replacing the earlier list, and that FindByName wants the exact name.
 */
#include "ModelTestSupport.h"

#include "Model/TextLibrary.h"

using namespace modeltest;

TEST_F(ModelTest, TextLibraryListsSwfFilesAndMatchesNamesExactly)
{
    const std::string res = home_ + "/res";
    std::filesystem::create_directories(res + "/texts");
    // Set before the first Init, which finds the folder through this alias.
    Path::SetAlias(L"res", Wide(res).c_str());
    TextLibrary& texts = *T_Singleton<TextLibrary>::Instance();
    EXPECT_TRUE(texts.Init()); // an empty folder
    EXPECT_EQ(texts.GetCount(), 0);

    for (const char* name : {"Title.swf", "Scroll.swf", "notes.txt"})
        WriteFile(res + "/texts/" + name, "FWS");
    EXPECT_TRUE(texts.Init());
    EXPECT_EQ(texts.GetCount(), 2);
    EXPECT_TRUE(texts.Init()); // the list is refilled, not appended to
    EXPECT_EQ(texts.GetCount(), 2);
    struct Case
    {
        const wchar_t* name;
        bool found;
    } cases[] = {{L"Title.swf", true}, {L"Scroll.swf", true}, {L"title.SWF", false},
                 {L"Title", false},    {L"notes.txt", false}, {L"", false}};
    for (const Case& c : cases)
    {
        Path* path = texts.FindByName(c.name);
        EXPECT_EQ(path != nullptr, c.found) << Narrow(c.name);
        // A name outside the list gives null, so the path is read only when one came back.
        if (path)
        {
            EXPECT_EQ(std::wstring(path->GetName()), c.name);
        }
    }
    T_Singleton<TextLibrary>::Reset();
}
