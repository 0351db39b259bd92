/*
 * Exercises VisualLibrary, which turns a path into a VisualSource: generator and camera paths are
 * answered by their own services, while other paths are opened as files and kept as items of the
 * library. The tests follow such items through browsing, saving, restoring and removal, up to the
 * release that waits for engine frames while an engine runs. The fixture installs a PNG loader, a
 * memory manager and a scripted dialog for missing files, and records the library's events. Nearly
 * all of this is global state, so TearDown resets it, and tests that fill the camera, composition
 * or generator services reset those themselves.
 */
#include "ModelTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "Model/Persistency/ProjectFile.h"
#include "Model/LocateFileDialog.h"
#include "Model/ModelLibrariesHost.h"
#include "Generators/GeneratorLibrary.h"
#include "Model/VisualLibrary.h"
#include "Services/VisualSources/Cameras/Camera.h"
#include "Services/VisualSources/Cameras/CameraHandler.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerPlayer.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerService.h"
#include "Services/VisualSources/Cameras/CaptureBackend.h"
#include "Services/VisualSources/Cameras/V4L2CameraEnumerator.h"
#include "Services/VisualSources/ImageLoaders/PNGLoader.h"
#include "Services/VisualSources/MemoryManagedSourceService.h"
#include "Services/VisualSources/VisualSource.h"
#include "Services/VisualSources/VisualSourceService.h"

using namespace modeltest;

namespace
{
// Answers the missing-file question from a script and records what was asked.
class ScriptedLocateDialog : public I_LocateFileDialog
{
public:
    // One scripted reply: the choice, and the path handed back with it, which is empty where the
    // choice needs none.
    struct Answer
    {
        int choice;
        std::wstring located;
    };
    std::vector<Answer> answers;
    std::vector<std::wstring> asked;
    // Uses up one answer for each question, from the front. A question beyond the script gets
    // Choice_Skip, so an unexpected one does not stop the test but still shows in asked.
    int Ask(const Path& missing, std::wstring& located) override
    {
        asked.push_back(missing.GetPath());
        if (answers.empty())
            return Choice_Skip;
        // Copied, because the erase below destroys the front element.
        Answer a = answers.front();
        answers.erase(answers.begin());
        located = a.located;
        return a.choice;
    }
};

// Keeps the kinds of the library's events in the order they came. The cast is unchecked, so it may
// observe only a VisualLibrary.
struct EventRecorder : Observer
{
    std::vector<int> kinds;
    void ObserverUpdate(Observable&, ObservableData* data) override
    {
        kinds.push_back(static_cast<VisualLibraryEvent*>(data)->GetKind());
    }
};
} // namespace

class VisualLibraryTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Drops what an earlier test registered, so that PNG loaders do not pile up from test to
        // test.
        T_Singleton<VisualSourceService>::Reset();
        VisualSourceService::Instance()->AddVisualSourceHandler(new PNGLoader());
        T_Installable<MemoryManagedSourceService>::Install(new MemoryManagedSourceService(50, 4000, 100));
        // The fixture keeps the pointer to script answers and read the questions; it is the same
        // object the library asks, and the fixture does not delete it.
        dialog_ = new ScriptedLocateDialog;
        T_Installable<I_LocateFileDialog>::Install(dialog_);
        library().AddObserver(events_);
    }
    void TearDown() override
    {
        library().RemoveObserver(events_);
        // The library goes first, while the memory manager and the handlers its sources were
        // opened through are still there.
        T_Singleton<VisualLibrary>::Reset();
        // This setting is static and outlives the library object. Left on, it would make removals
        // in the next test wait for frames that never come.
        VisualLibrary::SetEngineRunning(false);
        T_Installable<I_LocateFileDialog>::Uninstall();
        T_Installable<MemoryManagedSourceService>::Uninstall();
        T_Singleton<VisualSourceService>::Reset();
        ModelTest::TearDown();
    }
    static VisualLibrary& library() { return *T_Singleton<VisualLibrary>::Instance(); }
    // A small opaque PNG made by ImageMagick.
    std::string Picture(const std::string& relative, const char* colour = "red")
    {
        std::string file = home_ + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        // A failed conversion is recorded and the path is returned all the same: gtest's fatal
        // checks can stand only in functions that return void.
        EXPECT_EQ(Run(std::string("convert -size 8x6 xc:") + colour + " PNG24:'" + file + "'"), 0) << file;
        return file;
    }
    static int Loaded()
    {
        // Counts the sources held open, which can be more than the library's own count: a removed
        // source stays open while its release is pending.
        return T_Installable<MemoryManagedSourceService>::Instance()->GetLoadedSourceCount();
    }
    ScriptedLocateDialog* dialog_ = nullptr;
    EventRecorder events_;
};

TEST_F(VisualLibraryTest, CameraPathsAnswerTheHandlersCamerasAndTheWalkGoesThroughThem)
{
    CameraHandler::Reset();
    std::map<int, std::unique_ptr<CameraEnumerator>> cameras;
    // Two cameras with fixed names, so that the result does not depend on the devices of the
    // machine.
    cameras[Camera::CaptureDevice] = std::make_unique<V4L2CameraEnumerator>(
        std::make_shared<PatternCaptureBackend>(std::vector<std::string>{"Cam A", "Cam B"}));
    CameraHandler::Instance()->SetEnumerators(std::move(cameras));
    // Not listed yet: the first camera path lists them.
    VisualSource* b = library().GetVisual(Path(L"#camera:Cam B", false), true, false);
    ASSERT_NE(b, nullptr);
    // Only Cam B was asked for, yet Cam A is found too: the first camera path listed them all.
    VisualSource* a = CameraHandler::Instance()->FindByName(L"Cam A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(library().GetVisual(Path(L"#camera:Nobody", false), true, false), nullptr);
    EXPECT_EQ(library().GetCount(), 0); // cameras belong to their enumerator
    EXPECT_TRUE(events_.kinds.empty());

    VisualSource* file = library().GetVisual(Path(Wide(Picture("media/one.png"))), true, false);
    ASSERT_NE(file, nullptr);
    // The walk is a ring: the file, Cam A, Cam B and the file again. Both directions are checked
    // at each of its joints.
    EXPECT_EQ(library().GetNextVisual(file), a);
    EXPECT_EQ(library().GetNextVisual(a), b);
    EXPECT_EQ(library().GetNextVisual(b), file);
    EXPECT_EQ(library().GetPreviousVisual(file), b);
    EXPECT_EQ(library().GetPreviousVisual(b), a);
    EXPECT_EQ(library().GetPreviousVisual(a), file);
    // Null means no current visual; going back from there gives the last item of the ring.
    EXPECT_EQ(library().GetPreviousVisual(nullptr), b);
    // The handler is global, and its cameras would otherwise join the walk of later tests.
    CameraHandler::Reset();
}

// Next and previous visual step through the compositions between the generators and the cameras:
// the built-in list, then the user folder's (backwards the other way round).
TEST_F(VisualLibraryTest, TheWalkGoesThroughTheBuiltInThenTheUsersCompositions)
{
    // Starts from an empty service, because the indices and the walk below count on exactly the
    // compositions added here.
    T_Singleton<QuartzComposerService>::Reset();
    QuartzComposerService& compositions = *QuartzComposerService::Instance();
    for (const char* name : {"A.fs", "B.fs", "C.fs"})
        std::ofstream(home_ + "/" + name) << "/*{}*/ void main() {}";
    for (const char* name : {"A.fs", "B.fs"})
        compositions.AddBuiltInComposition(
            std::make_unique<QuartzComposerPlayer>(Path(Wide(home_ + "/" + name))));
    compositions.AddUserComposition(std::make_unique<QuartzComposerPlayer>(Path(Wide(home_ + "/C.fs"))));
    // The service's lists own the players; these pointers serve for comparison and are good until
    // the Reset at the end.
    VisualSource* a = compositions.GetBuiltInCompositions()[0].get();
    VisualSource* b = compositions.GetBuiltInCompositions()[1].get();
    VisualSource* c = compositions.GetUserCompositions()[0].get();

    VisualSource* file = library().GetVisual(Path(Wide(Picture("media/one.png"))), true, false);
    ASSERT_NE(file, nullptr);
    // Forward the ring is the file, A, B, C and the file again; C comes last because it is the
    // user's, not because of its name.
    EXPECT_EQ(library().GetNextVisual(file), a);
    EXPECT_EQ(library().GetNextVisual(a), b);
    EXPECT_EQ(library().GetNextVisual(b), c);
    EXPECT_EQ(library().GetNextVisual(c), file);
    EXPECT_EQ(library().GetPreviousVisual(file), c);
    EXPECT_EQ(library().GetPreviousVisual(c), b);
    EXPECT_EQ(library().GetPreviousVisual(b), a);
    EXPECT_EQ(library().GetPreviousVisual(a), file);
    T_Singleton<QuartzComposerService>::Reset();
}

TEST_F(VisualLibraryTest, KeepsOneSourcePerExactPath)
{
    std::string upper = Picture("media/Clip.png", "red");
    std::string lower = Picture("media/clip.png", "blue");
    VisualSource* first = library().GetVisual(Path(Wide(upper)), true, false);
    ASSERT_NE(first, nullptr);
    // The doubled slash names the same file, so the item already there comes back and no second
    // Added event follows.
    EXPECT_EQ(library().GetVisual(Path(Wide(home_ + "/media//Clip.png")), true, false), first);
    EXPECT_EQ(events_.kinds, std::vector<int>{VisualLibraryEvent_Added});
    // Another letter case is another file here.
    VisualSource* second = library().GetVisual(Path(Wide(lower)), true, false);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // No file has this spelling, and neither Clip.png nor clip.png may answer for it.
    EXPECT_EQ(library().GetVisual(Path(Wide(home_ + "/media/CLIP.png")), true, false), nullptr);
    EXPECT_TRUE(trace_->Contains(L"Failed to load visual"));
    // A previewer request makes its own item; project requests never see it.
    VisualSource* preview = library().GetVisual(Path(Wide(upper)), false, true);
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(preview, first);
    EXPECT_EQ(library().GetVisual(Path(Wide(upper)), true, false), first);
    // Clip.png and clip.png for the project and Clip.png once more for the previewer make 3; the
    // failed CLIP.png left no item.
    EXPECT_EQ(library().GetCount(), 3);

    // Browsing walks the files and wraps around.
    EXPECT_EQ(library().GetNextVisual(first), second);
    EXPECT_EQ(library().GetPreviousVisual(second), first);
    EXPECT_EQ(library().GetNextVisual(nullptr), first);
    // Asks only that the walk can go on from a previewer item; which item comes next is left open.
    EXPECT_NE(library().GetNextVisual(preview), nullptr);

    // Saved with "bin:" for the program's folder, previewer items left out.
    std::string inBin = Picture("bin/loops/a.png");
    ASSERT_NE(library().GetVisual(Path(Wide(inBin)), true, false), nullptr);
    TiXmlElement parent("PROJECT");
    library().Save(parent);
    std::string text = Print(parent);
    EXPECT_NE(text.find("<FILE PATH=\"" + upper + "\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<FILE PATH=\"bin:/loops/a.png\" />"), std::string::npos) << text;
    // The library now holds four items, but three are written: Clip.png, clip.png and
    // bin:/loops/a.png. A saved previewer item would make it four.
    std::size_t files = 0;
    for (std::size_t at = text.find("<FILE "); at != std::string::npos; at = text.find("<FILE ", at + 1))
        ++files;
    EXPECT_EQ(files, 3u) << text;
}

TEST_F(VisualLibraryTest, FindsMovedFilesBesideTheProjectAndReportsMissingOnes)
{
    // The project was saved in /old/shows; it now lives in HOME/new with its media folder.
    Picture("new/media/a.png");
    Picture("elsewhere/b.png");
    Picture("elsewhere/c.png");
    // The library compares the folder the project was saved in with the one it is in now.
    // /old/shows/media/a.png lies at media/a.png below the old folder, so it is looked for at
    // media/a.png below HOME/new.
    T_Singleton<Project>::Instance()->SetProjectPath(L"/old/shows/show.lx");
    library().SetDocument(Wide(home_ + "/new/show.lx"));
    TiXmlElement element = Parse("<LIBRARY>"
                                 "<FILE PATH=\"/old/shows/media/a.png\"/>"
                                 "<FILE PATH=\"/old/shows/b.png\"/>"
                                 "<FILE PATH=\"/old/other/c.png\"/>"
                                 "<FILE PATH=\"/old/shows/gone.png\"/>"
                                 "<FILE PATH=\"/old/shows/notes.txt\"/>"
                                 "<FILE PATH=\"/old/shows/after.png\"/>"
                                 "</LIBRARY>");
    // Two answers are enough for the whole list: the first finds b.png and, through its folder,
    // c.png; the second skips gone.png and what follows it.
    dialog_->answers = {{I_LocateFileDialog::Choice_Locate, Wide(home_ + "/elsewhere/b.png")},
                        {I_LocateFileDialog::Choice_SkipAll, L""}};
    EXPECT_TRUE(library().Restore(element));

    // Beside the project, by the name it was asked for.
    VisualSource* a = library().GetVisual(Path(L"/old/shows/media/a.png"), true, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::wstring(a->GetPath().GetPath()), Wide(home_ + "/new/media/a.png"));
    // Located by the user; its folder then serves the next missing file without asking.
    EXPECT_NE(library().GetVisual(Path(L"/old/shows/b.png"), true, false), nullptr);
    EXPECT_NE(library().GetVisual(Path(L"/old/other/c.png"), true, false), nullptr);
    EXPECT_EQ(library().GetFoundFolders(), std::vector<std::wstring>{Wide(home_ + "/elsewhere")});
    // gone.png was asked for and skipped for all: nothing after it loads; a text file is never asked.
    EXPECT_EQ(dialog_->asked, (std::vector<std::wstring>{L"/old/shows/b.png", L"/old/shows/gone.png"}));
    // These are a.png, b.png and c.png. The requests by their old paths above found the restored
    // items and added none.
    EXPECT_EQ(library().GetCount(), 3);
    EXPECT_TRUE(trace_->Contains(L"Failed to load visual /old/shows/gone.png"));
    // Three requests came after the restore, and Reloaded is still the last event: finding a
    // restored item announces nothing. The check for empty guards the call to back().
    ASSERT_FALSE(events_.kinds.empty());
    EXPECT_EQ(events_.kinds.back(), VisualLibraryEvent_Reloaded);

    // Cancel makes the restore fail.
    dialog_->asked.clear();
    dialog_->answers = {{I_LocateFileDialog::Choice_Cancel, L""}};
    TiXmlElement cancelled = Parse(
        "<LIBRARY><FILE PATH=\"/old/shows/gone.png\"/><FILE PATH=\"/old/shows/media/a.png\"/></LIBRARY>");
    // The restore stops at the cancel, so media/a.png is not loaded although it could be found.
    // The items of the earlier restore are gone as well, which leaves a count of 0.
    EXPECT_FALSE(library().Restore(cancelled));
    EXPECT_EQ(dialog_->asked.size(), 1u);
    EXPECT_EQ(library().GetCount(), 0);
}

TEST_F(VisualLibraryTest, RemovedSourcesCloseOnlyAfterTheEngineLetGoOfThem)
{
    std::string used = Picture("media/used.png", "green");
    std::string unused = Picture("media/unused.png", "blue");
    std::string removed = Picture("media/removed.png", "white");
    T_Singleton<Project>::Instance()->Init();
    VisualSource* kept = library().GetVisual(Path(Wide(used)), true, false);
    VisualSource* dropped = library().GetVisual(Path(Wide(unused)), true, false);
    ASSERT_NE(library().GetVisual(Path(Wide(removed)), true, false), nullptr);
    ASSERT_NE(dropped, nullptr);
    // Being used by this cell is what carries the source through the Purge below; the other two
    // are used nowhere.
    T_Singleton<Project>::Instance()
        ->GetBankSet(BankSetType_Keyboard)
        ->GetBank(3)
        ->GetCell(5)
        .SetVisual(kept);
    const int open = Loaded();
    ASSERT_EQ(open, 3);

    // From here on a removal takes the item out of the library at once but leaves its source open
    // for the engine.
    VisualLibrary::SetEngineRunning(true);
    events_.kinds.clear();
    library().Purge();
    EXPECT_EQ(events_.kinds, (std::vector<int>{VisualLibraryEvent_Removed, VisualLibraryEvent_Removed}));
    EXPECT_EQ(library().GetCount(), 1);
    EXPECT_EQ(library().GetVisual(Path(Wide(used)), true, false), kept);
    // Unlike Purge, this removes a source that a cell still uses.
    EXPECT_TRUE(library().RemoveVisual(Path(Wide(used)), false));
    // The frame drawing at the removal and the next one may hold copies: nothing closes yet.
    EXPECT_EQ(Loaded(), open);
    // All three sources are waiting now. After one finished frame ReleasePending must still leave
    // 3 open; after the second it brings them to 0.
    VisualLibrary::EngineFrameDone();
    library().ReleasePending();
    EXPECT_EQ(Loaded(), open);
    VisualLibrary::EngineFrameDone();
    library().ReleasePending();
    EXPECT_EQ(Loaded(), 0);
    EXPECT_EQ(library().GetPendingReleaseCount(), 0);

    // Without a running engine a removal closes at once.
    VisualLibrary::SetEngineRunning(false);
    VisualSource* again = library().GetVisual(Path(Wide(unused)), true, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Loaded(), 1);
    EXPECT_TRUE(library().RemoveVisual(Path(Wide(unused)), false));
    // The path is no longer in the library, so a second removal answers false and closes nothing.
    EXPECT_FALSE(library().RemoveVisual(Path(Wide(unused)), false));
    EXPECT_EQ(Loaded(), 0);
}

TEST_F(VisualLibraryTest, ProjectRoundTripThroughTheLibraryHost)
{
    ModelHost::Install(new ModelLibrariesHost);
    // The host this pointed to has just been replaced, so the pointer is cleared.
    host_ = nullptr;
    std::string clip = Picture("show/media/loop.png");
    Project& project = *T_Singleton<Project>::Instance();
    project.Init();
    VisualSource* source = library().GetVisual(Path(Wide(clip)), true, false);
    ASSERT_NE(source, nullptr);
    // Two cells in different banks share one source; after loading they must again share one, not
    // get a copy each.
    project.GetBankSet(BankSetType_Matrix)->GetBank(0)->GetCell(2).SetVisual(source);
    project.GetBankSet(BankSetType_Matrix)->GetBank(1)->GetCell(0).SetVisual(source);
    const std::wstring file = Wide(home_ + "/show/show.lx");
    ASSERT_TRUE(ProjectFile::Save(project, file));

    // The show folder moves; the project opened from its new place finds its media beside it.
    std::filesystem::rename(home_ + "/show", home_ + "/moved");
    // A new library knows nothing of the first half of the test, so the media must come from the
    // project file. The recorder is added again because it was attached to the old object, and
    // TearDown removes it from the new one.
    T_Singleton<VisualLibrary>::Reset();
    library().AddObserver(events_);
    ASSERT_EQ(ProjectFile::Load(project, Wide(home_ + "/moved/show.lx")), ProjectFile::Loaded);
    VisualSource* first = project.GetBankSet(BankSetType_Matrix)->GetBank(0)->GetCell(2).GetVisual();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(project.GetBankSet(BankSetType_Matrix)->GetBank(1)->GetCell(0).GetVisual(), first);
    // The clip was saved from the show folder, which no longer exists. Its place below the
    // project, media/loop.png, is looked up below the moved folder, so nobody has to be asked.
    EXPECT_EQ(std::wstring(first->GetPath().GetPath()), Wide(home_ + "/moved/media/loop.png"));
    EXPECT_EQ(library().GetCount(), 1);
    EXPECT_TRUE(dialog_->asked.empty());
}

// A visual that does not open says why, in the log line that names its file.
TEST_F(VisualLibraryTest, AFailedVisualSaysWhichFileAndWhy)
{
    const std::string damaged = home_ + "/damaged.png", foreign = home_ + "/clip.xyz",
                      unreadable = Picture("locked.png");
    // Both files exist, so missing cannot be the reason given: the .png reaches a loader and fails
    // in decoding, while the .xyz finds no player.
    std::ofstream(damaged) << "not a picture";
    std::ofstream(foreign) << "something";
    ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
    struct Case
    {
        std::string file;
        const wchar_t* reason;
    } cases[] = {
        {home_ + "/gone.png", L"the file is missing"},
        {foreign, L"no player in this program takes files of this type"},
        {damaged, L"the file could not be decoded"},
        // Permissions do not hold root back.
        {geteuid() == 0 ? std::string() : unreadable, L"the file cannot be read"},
    };
    for (const Case& c : cases)
    {
        // An empty name marks the case that cannot be set up when the tests run as root.
        if (c.file.empty())
            continue;
        EXPECT_EQ(library().GetVisual(Path(Wide(c.file)), true, false), nullptr) << c.file;
        EXPECT_TRUE(trace_->Contains(L"Failed to load visual " + Wide(c.file) + L": " + c.reason)) << c.file;
    }
    chmod(unreadable.c_str(), 0644);
}

TEST_F(VisualLibraryTest, GeneratorPathsComeFromTheGeneratorLibraryAndTheWalkStepsThroughThem)
{
    T_Singleton<GeneratorLibrary>::Reset();
    GeneratorLibrary& generators = *GeneratorLibrary::Instance();
    // The generators are added by reference and not deleted here; the pointers fetched below are
    // used only before the Reset at the end.
    for (const wchar_t* name : {L"Alpha", L"Beta"})
        generators.Add(*new Generator(Path(name)));
    Generator* alpha = generators.FindByName(L"Alpha");
    Generator* beta = generators.FindByName(L"Beta");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(library().GetVisual(Path(L"#generator:Beta"), true, false), beta);
    EXPECT_TRUE(events_.kinds.empty()) << "a generator is no new item of the library";
    EXPECT_EQ(library().GetCount(), 0);
    // The name after the prefix is compared with its letter case, and a miss ends the request
    // there instead of trying a file.
    EXPECT_EQ(library().GetVisual(Path(L"#generator:beta"), true, false), nullptr) << "names are exact";
    EXPECT_FALSE(trace_->Contains(L"Failed to load visual #generator:beta")) << "no file is opened for it";
    // Eleven characters are no generator path: that one goes to the files, and fails there.
    EXPECT_EQ(library().GetVisual(Path(L"#generator:"), true, false), nullptr);
    // The first colon at the end belongs to the path, the second to the log line, which puts its
    // reason after it.
    EXPECT_TRUE(trace_->Contains(L"Failed to load visual #generator::"));

    // Files, then generators, forward; back the other way; wrapping through the empty categories.
    VisualSource* file = library().GetVisual(Path(Wide(Picture("media/a.png"))), true, false);
    ASSERT_NE(file, nullptr);
    // Forward the ring is the file, Alpha, Beta and the file again; backward it is the file, Beta,
    // Alpha and the file.
    EXPECT_EQ(library().GetNextVisual(file), alpha);
    EXPECT_EQ(library().GetNextVisual(alpha), beta);
    EXPECT_EQ(library().GetNextVisual(beta), file) << "past the last generator: compositions and cameras "
                                                      "are empty here, and the walk comes back to the files";
    EXPECT_EQ(library().GetPreviousVisual(beta), alpha);
    EXPECT_EQ(library().GetPreviousVisual(alpha), file);
    EXPECT_EQ(library().GetPreviousVisual(file), beta);
    // The generator library is global, and Alpha and Beta would otherwise turn up in the walk of
    // later tests.
    T_Singleton<GeneratorLibrary>::Reset();
}
