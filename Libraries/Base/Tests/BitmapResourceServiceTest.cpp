#include "Testing/TempHome.h"

#include "Framework/BitmapResourceService.h"
#include "Framework/ZelResourcesService.h"
#include "SystemAdapters/OSX/OSXTrace.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include <fstream>
#include <iostream>

namespace
{
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Toolkit bitmaps need the GUI toolkit on a display. GTK starts once per process and the other
// tests of this program may have set up a console toolkit, so the checks run in a child process;
// they return 0 or the number of the first failed check.
int CheckBitmapCache(const std::string& home)
{
    static int argc = 1;
    static char name[] = "BitmapResourceServiceTest";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv))
        return 1;
    const std::string log = home + "/log.txt";
    Trace::Install(new OSXTrace(log.c_str()));
    ZelResourcesService::Install(new ZelResourcesService());
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxInitAllImageHandlers();
    wxImage image(4, 3);
    image.SetRGB(wxRect(0, 0, 4, 3), 10, 20, 30);
    if (!image.SaveFile(home + "/skin.png", wxBITMAP_TYPE_PNG))
        return 2;
    Path::SetAlias(L"bitmaptest", StringService::Convert(home).c_str());

    BitmapResourceService* cache = BitmapResourceService::Instance();
    std::shared_ptr<wxBitmap> first = cache->GetBitmap(Path(L"bitmaptest:skin.png"));
    if (!first || first->GetWidth() != 4 || first->GetHeight() != 3)
        return 3;
    // Decoded once: with the file gone, the same resolved path still gives the cached bitmap.
    std::filesystem::remove(home + "/skin.png");
    if (cache->GetBitmap(Path(StringService::Convert(home + "/skin.png"))) != first)
        return 4;

    // A missing picture is logged on every request; a line between keeps the repeat filter out.
    if (cache->GetBitmap(Path(L"bitmaptest:none.png")) != nullptr)
        return 5;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"between");
    if (cache->GetBitmap(Path(L"bitmaptest:none.png")) != nullptr)
        return 6;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"end");
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (Count(text, "]Failed to load image " + home + "/none.png\n") != 2)
        return 7;

    // Sizes: a PNG file's from its header, without decoding it (the file removed afterwards is not
    // found); another kind's by decoding it, which keeps it; nothing for what is no picture.
    const struct
    {
        const char* file;
        wxBitmapType type; // what to write; wxBITMAP_TYPE_INVALID: text that is no picture
        bool sized, cachedAfter;
    } sizes[] = {{"header.png", wxBITMAP_TYPE_PNG, true, false},
                 {"photo.jpg", wxBITMAP_TYPE_JPEG, true, true},
                 {"broken.png", wxBITMAP_TYPE_INVALID, false, false}};
    int check = 8;
    for (const auto& c : sizes)
    {
        const std::string file = home + "/" + c.file;
        wxImage picture(7, 5);
        picture.SetRGB(wxRect(0, 0, 7, 5), 200, 100, 50);
        if (c.type == wxBITMAP_TYPE_INVALID)
            std::ofstream(file) << "not a picture at all, but long enough for a header";
        else if (!picture.SaveFile(file, c.type))
            return check;
        const Path path(StringService::Convert(file));
        int width = 0, height = 0;
        if (cache->GetSize(path, width, height) != c.sized || (c.sized && (width != 7 || height != 5)))
            return check + 1;
        std::filesystem::remove(file);
        if ((cache->GetBitmap(path) != nullptr) != c.cachedAfter)
            return check + 2;
        check += 3;
    }
    return 0;
}

class BitmapResourceServiceTest : public TempHomeTest
{
};

TEST_F(BitmapResourceServiceTest, DecodesEachPictureOnceAndLogsEveryMiss)
{
    const char* display = getenv("DISPLAY");
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "no display for toolkit bitmaps";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs its own SetUp, so it removes its own temporary home before leaving.
    EXPECT_EXIT(
        {
            const int failed = CheckBitmapCache(home_);
            std::filesystem::remove_all(home_);
            std::exit(failed);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
