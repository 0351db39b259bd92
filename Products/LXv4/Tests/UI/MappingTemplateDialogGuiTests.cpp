// The mapping template dialogs with their window resources, over a template library of a factory
// file and the user's file: the save dialog's checks and questions, the latest template chosen
// preselected, the start dialog backing out while Escape is held, and the chooser's delete, edit,
// export, import and reset.
#include "../UIBase/BrowserTestSupport.h"
#include "MappingDialogTestSupport.h"

#include <deque>
#include <fstream>
#include <functional>

#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "../Model/ModelTestSupport.h"
#include "Framework/SetupData.h"
#include "Model/Mappings/MappingTemplate.h"
#include "Model/Mappings/MappingTemplateLibrary.h"
#include "UI/ChooseMappingTemplateDialog.h"
#include "UI/DialogQuestion.h"
#include "UI/EditMappingTemplateDialog.h"
#include "UI/MappingTemplateDialog.h"
#include "UI/MappingTemplateTexts.h"
#include "UI/SaveMappingTemplateDialog.h"

namespace
{
using mappingdialogtest::Control;
using mappingdialogtest::Press;

// The texts go into the attributes unescaped, so a name or description given here must not hold
// quotes, ampersands or angle brackets. The other attributes are the same for each template, as
// the tests tell them apart by name and description.
std::string Template(const std::string& name, const std::string& description)
{
    return "<MAPPINGTEMPLATE NAME=\"" + name + "\" DESCRIPTION=\"" + description +
           "\" APPLICATIONMODE=\"1\" MATRIXLAYOUT=\"NORMAL\" KEYBOARDLAYOUT=\"NORMAL\" MATRIXWIDTH=\"8\" "
           "MATRIXHEIGHT=\"4\" MAPONLYSELECTEDLAYER=\"0\"/>";
}
// The root element shared by the factory file, the import file and the file that an export has to
// replace.
std::string Library(const std::string& templates)
{
    return "<MAPPINGTEMPLATELIBRARY VERSION=\"2\">" + templates + "</MAPPINGTEMPLATELIBRARY>";
}

// The library's questions (import clashes) answered as the test says.
class AskingHost : public modeltest::TestHost
{
public:
    // Stands in for a message box, which would wait for a user. The text is kept so that a test
    // can count the questions.
    bool AskYesNo(const wchar_t* text, const wchar_t*) override
    {
        questions.push_back(text);
        return answer;
    }
    // No unless a test says otherwise, and the same answer for each question of an import.
    bool answer = false;
    std::vector<std::wstring> questions;
};

class TemplateDialogGuiTest : public KitGuiTest
{
protected:
    void SetUp() override
    {
        KitGuiTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(LoadWindowResources());
        // The pointer is kept so that the import test can set the answer and read the questions.
        // It is not used after TearDown has installed null.
        asking_ = new AskingHost();
        ModelHost::Install(asking_);
        const std::string res = home_ + "/res";
        std::filesystem::create_directories(res);
        // The library finds its factory file through this alias. Both the alias and the file must
        // be in place before Init below reads them.
        Path::SetAlias(L"res", Wide(res).c_str());
        WriteText(
            res + "/FactoryMappingTemplateLib.xml",
            Library(Template("Shared", "factory") + Template("Factory A", "a") + Template("Factory B", "b")));
        ASSERT_TRUE(MappingTemplateLibrary::Instance()->Init());
        // Takes the place of the dialogs' message boxes, which would block the test in a modal
        // loop with nobody to answer.
        DialogQuestion::SetAnswerer(
            [this](const std::wstring& text, long style)
            {
                asked_.push_back(text);
                // With no answer prepared, a yes or no question gets No and a plain message gets
                // OK, so a question a test did not expect changes nothing.
                if (answers_.empty())
                    return (style & wxYES_NO) ? wxNO : wxOK;
                // Answers are used up in the order given, one for each question.
                const int answer = answers_.front();
                answers_.pop_front();
                return answer;
            });
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so it is taken out before the fixture goes.
        DialogQuestion::SetAnswerer(nullptr);
        DestroyFrame();
        // Both singletons outlive a test. Left alone, the next one could start with this test's
        // templates or its remembered latest name.
        T_Singleton<MappingTemplateLibrary>::Reset();
        T_Singleton<SetupData>::Reset();
        ModelHost::Install(nullptr);
        KitGuiTest::TearDown();
    }

    template <class Dialog> void Load(Dialog& dialog, const wchar_t* resource)
    {
        // The ASSERT leaves only this function, not the calling test. The dialogs are plain locals
        // whose controls exist after this call, so Init follows it.
        ASSERT_TRUE(FixedDPIFontDialog::LoadFromResources(dialog, frame_, resource)) << resource;
    }
    // An entry of the dialog's template list chosen with the mouse: selected, or double-clicked.
    static void Choose(wxWindow& dialog, int entry, bool twice)
    {
        auto& list = Control<wxListBox>(dialog, "ID_MAPPING_TEMPLATES_LIST");
        // Selecting from code sends no event, so the dialog would not notice the choice. The
        // matching event is sent by hand, and its kind decides between a selection and a double
        // click.
        list.SetSelection(entry);
        wxCommandEvent selected(twice ? wxEVT_LISTBOX_DCLICK : wxEVT_LISTBOX, list.GetId());
        selected.SetEventObject(&list);
        selected.SetInt(entry);
        list.GetEventHandler()->ProcessEvent(selected);
    }
    static std::wstring Selected(wxWindow& dialog)
    {
        return Control<wxListBox>(dialog, "ID_MAPPING_TEMPLATES_LIST").GetStringSelection().ToStdWstring();
    }
    // Runs the dialog modally with `steps` done inside its loop; a dialog the steps leave open ends
    // with kStillOpen.
    static constexpr int kStillOpen = 4242;
    static int RunModal(wxDialog& dialog, std::function<void()> steps)
    {
        // The steps are copied since they run later, from inside the loop that ShowModal starts.
        // The dialog can be held by reference because ShowModal does not return before it has
        // ended.
        dialog.CallAfter(
            [&dialog, steps]
            {
                steps();
                // A step may have ended the dialog already. Ending it again would replace its real
                // result with kStillOpen, so only a dialog still modal is ended here.
                if (dialog.IsModal())
                    dialog.EndModal(kStillOpen);
            });
        return dialog.ShowModal();
    }
    static std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> all;
        // The names come in the library's own order, which the tests compare as well.
        for (MappingTemplate* t : MappingTemplateLibrary::Instance()->GetTemplates())
            all.push_back(t->GetName());
        return all;
    }
    // How many templates of that name a library file holds, as xmllint reads it (any encoding).
    static int Count(const std::string& file, const std::string& name)
    {
        // The name and file are pasted into a quoted shell command and an XPath text, so neither
        // may contain quotes.
        const std::string count =
            CaptureOutput("xmllint --xpath 'count(/MAPPINGTEMPLATELIBRARY/MAPPINGTEMPLATE[@NAME=\"" + name +
                          "\"])' '" + file + "' 2>/dev/null");
        // No output means that xmllint could not read the file. It gives -1, so that a missing or
        // broken file does not pass for one holding no such template.
        return count.empty() ? -1 : std::atoi(count.c_str());
    }
    static std::wstring Latest()
    {
        std::wstring latest;
        // Read from the stored settings rather than from a dialog, to see what a closed dialog has
        // left for the next one.
        SetupData::Instance()->ReadString(MappingTemplateTexts::kLatestKey, latest);
        return latest;
    }

    AskingHost* asking_ = nullptr;
    std::vector<std::wstring> asked_;
    std::deque<int> answers_;
};
} // namespace

TEST_F(TemplateDialogGuiTest, SaveDialogWantsANewNameAndADescription)
{
    using namespace MappingTemplateTexts;
    SaveMappingTemplateDialog dialog;
    Load(dialog, L"ID_SAVE_MAPPING_TEMPLATE_DIALOG");
    dialog.Init();
    EXPECT_TRUE(dialog.IsNewTemplate());
    // A new template is the starting choice, so the list of templates to update is off until the
    // user picks one.
    EXPECT_FALSE(Control<wxListBox>(dialog, "ID_MAPPING_TEMPLATES_LIST").IsEnabled());
    auto& name = Control<wxTextCtrl>(dialog, "ID_TEMPLATE_NAME");
    auto& description = Control<wxTextCtrl>(dialog, "ID_TEMPLATE_DESCRIPTION");
    EXPECT_EQ(name.GetValue(), wxString(kNamePlaceholder));
    EXPECT_EQ(description.GetValue(), wxString(kDescriptionPlaceholder));
    // The name is checked before the description: with both placeholders still there the complaint
    // is about the name. A placeholder counts as no input, and blanks around a name are ignored,
    // so a padded Factory A is still taken.
    const struct
    {
        const wchar_t* name;
        const wchar_t* description;
        const wchar_t* refusal;
    } cases[] = {
        {kNamePlaceholder, kDescriptionPlaceholder, kNoName},
        {L"", L"two banks", kNoName},
        {L"Friday", kDescriptionPlaceholder, kNoDescription},
        {L"Friday", L"", kNoDescription},
        {L"Factory A", L"two banks", kNameTaken},
        {L"  Factory A ", L"two banks", kNameTaken},
        // Names are told apart by their letter case.
        {L"factory a", L"two banks", L""},
        {L"Friday", L"two banks", L""},
    };
    // One dialog serves all cases, because Refusal judges what the two fields hold at the moment
    // of the call.
    for (const auto& c : cases)
    {
        name.SetValue(c.name);
        description.SetValue(c.description);
        EXPECT_EQ(dialog.Refusal(), c.refusal) << wxString(c.name) << " / " << wxString(c.description);
    }
    // The library refuses longer texts when it reads its file: they are cut to what it reads.
    name.SetValue(wxString(2000, wxS('n')));
    description.SetValue(wxString(5000, wxS('d')));
    // Both texts end at 1023 characters, whether 2000 or 5000 were typed.
    EXPECT_EQ(dialog.GetNewTemplateName().size(), 1023u);
    EXPECT_EQ(dialog.GetNewTemplateDescription().size(), 1023u);

    // A refused OK says why and leaves the dialog open with the input.
    name.SetValue(wxS("Factory B"));
    description.SetValue(wxS("mine"));
    // The refusal goes through the answerer, which returns at once. The dialog is then still
    // modal, so RunModal ends it with kStillOpen, and that value proves that OK was refused.
    EXPECT_EQ(RunModal(dialog, [&] { Press(dialog, wxID_OK); }), kStillOpen);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], kNameTaken);
    EXPECT_EQ(name.GetValue(), wxS("Factory B"));
    name.SetValue(wxS("Friday"));
    // The same dialog is shown again with a free name. OK now ends it and stores the name as the
    // latest one.
    EXPECT_EQ(RunModal(dialog, [&] { Press(dialog, wxID_OK); }), wxID_OK);
    EXPECT_EQ(Latest(), L"Friday");
}

// Updating a template asks first, from OK and from a double click alike; only Yes ends the dialog.
TEST_F(TemplateDialogGuiTest, UpdatingATemplateAsksWhetherFromOkOrADoubleClick)
{
    for (const bool twice : {false, true})
    {
        SCOPED_TRACE(twice ? "double click" : "OK");
        // The fixture is shared by both rounds, so the first round's question must go before the
        // count below.
        asked_.clear();
        SaveMappingTemplateDialog dialog;
        Load(dialog, L"ID_SAVE_MAPPING_TEMPLATE_DIALOG");
        dialog.Init();
        const int answer = RunModal(dialog,
                                    [&]
                                    {
                                        // Choosing an entry is what moves the dialog from saving a
                                        // new template to updating one. Entry 1 is Factory A,
                                        // after Shared at 0.
                                        Choose(dialog, 1, false);
                                        answers_ = {wxNO};
                                        twice ? Choose(dialog, 1, true) : Press(dialog, wxID_OK);
                                    });
        EXPECT_EQ(answer, kStillOpen) << "No leaves the dialog open";
        EXPECT_FALSE(dialog.IsNewTemplate());
        EXPECT_TRUE(Control<wxListBox>(dialog, "ID_MAPPING_TEMPLATES_LIST").IsEnabled());
        ASSERT_EQ(asked_.size(), 1u);
        EXPECT_EQ(asked_[0], L"Do you really want to update template \"Factory A\" with current mappings ?");
        answers_ = {wxYES};
        // The double click goes to entry 2, Factory B, so the name must follow the entry clicked.
        // The OK round chooses nothing new and keeps Factory A from the first run.
        EXPECT_EQ(RunModal(dialog, [&] { twice ? Choose(dialog, 2, true) : Press(dialog, wxID_OK); }),
                  wxID_OK);
        EXPECT_EQ(dialog.GetTemplateToUpdateName(), twice ? L"Factory B" : L"Factory A");
        EXPECT_EQ(Latest(), dialog.GetTemplateToUpdateName());
    }
}

TEST_F(TemplateDialogGuiTest, TheLatestTemplatePreselectsIgnoringCase)
{
    const struct
    {
        const wchar_t* latest;
        const wchar_t* selected;
        const wchar_t* description;
    } cases[] = {{L"factory b", L"Factory B", L"b"},
                 {L"FACTORY A", L"Factory A", L"a"},
                 {L"Nobody", L"Shared", L"factory"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << wxString(c.latest));
        // Preselecting ignores letter case although saving tells names apart by it, so factory b
        // selects Factory B. A name that no template has falls back to the first entry, Shared.
        MappingTemplateTexts::StoreLatest(c.latest);
        SaveMappingTemplateDialog save;
        Load(save, L"ID_SAVE_MAPPING_TEMPLATE_DIALOG");
        save.Init();
        EXPECT_EQ(Selected(save), c.selected);
        // The start dialog has to follow the same rule as the save dialog, and show the
        // description of the template it preselects.
        MappingTemplateDialog start;
        Load(start, L"ID_MAPPING_TEMPLATE_DIALOG");
        start.Init();
        EXPECT_EQ(start.GetSelectedTemplateName(), c.selected);
        EXPECT_EQ(Control<wxTextCtrl>(start, "ID_MAPPING_TEMPLATE_DESCRIPTION").GetValue(),
                  wxString(c.description));
    }
}

// OK with Escape held backs out of a new project; without it, OK starts from the selected
// template and remembers it.
TEST_F(TemplateDialogGuiTest, StartDialogOkWithEscapeHeldIsCancel)
{
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ASSERT_FALSE(display.empty());
    // The key is pressed on the X server itself, since wxGetKeyState asks for the real keyboard
    // state and a key event made inside the program would not change that. It needs the xdotool
    // program.
    ASSERT_EQ(RunCommand("DISPLAY=" + display + " xdotool keydown Escape"), 0);
    // The press takes a moment to arrive, so it is awaited for up to 100 turns of 10 ms, about a
    // second.
    for (int i = 0; i < 100 && !wxGetKeyState(WXK_ESCAPE); ++i)
    {
        Pump();
        wxMilliSleep(10);
    }
    // Only noted here and checked after the key is released. A failing ASSERT at this point would
    // leave the test with Escape still held on the server, which would disturb the tests after it.
    const bool held = wxGetKeyState(WXK_ESCAPE);
    int answer = 0;
    {
        MappingTemplateDialog start;
        Load(start, L"ID_MAPPING_TEMPLATE_DIALOG");
        start.Init();
        // Escape's own key presses (the server may repeat a held key) do not reach the dialog: only
        // OK can end it.
        start.Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& key) { key.Skip(key.GetKeyCode() != WXK_ESCAPE); });
        answer = RunModal(start, [&] { Press(start, wxID_OK); });
    }
    RunCommand("DISPLAY=" + display + " xdotool keyup Escape");
    ASSERT_TRUE(held) << "the server holds Escape";
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_EQ(Latest(), L"") << "backing out remembers nothing";

    // The release takes time too. If the key still counted as held, the OK below would be read as
    // a cancel again.
    for (int i = 0; i < 100 && wxGetKeyState(WXK_ESCAPE); ++i)
    {
        Pump();
        wxMilliSleep(10);
    }
    MappingTemplateDialog start;
    Load(start, L"ID_MAPPING_TEMPLATE_DIALOG");
    start.Init();
    EXPECT_EQ(RunModal(start,
                       [&]
                       {
                           // Entry 2 is Factory B. Choosing something other than the preselected
                           // entry shows that the choice is what gets remembered.
                           Choose(start, 2, false);
                           Press(start, wxID_OK);
                       }),
              wxID_OK);
    EXPECT_EQ(start.GetSelectedTemplateName(), L"Factory B");
    EXPECT_EQ(Latest(), L"Factory B");
}

TEST_F(TemplateDialogGuiTest, EditDialogRenamesOnlyToAFreeNameOrItsOwn)
{
    using namespace MappingTemplateTexts;
    EditMappingTemplateDialog dialog;
    Load(dialog, L"ID_EDIT_MAPPING_TEMPLATE_DIALOG");
    dialog.Init(MappingTemplateLibrary::Instance()->GetByName(L"Factory A"));
    auto& name = Control<wxTextCtrl>(dialog, "ID_TEMPLATE_NAME");
    auto& description = Control<wxTextCtrl>(dialog, "ID_TEMPLATE_DESCRIPTION");
    EXPECT_EQ(name.GetValue(), wxS("Factory A"));
    EXPECT_EQ(description.GetValue(), wxS("a"));
    // The name is in the library, but it belongs to the template being edited. Counting it as
    // taken would make it impossible to change the description alone.
    EXPECT_EQ(dialog.Refusal(), L"") << "its own name";
    // Here another template's name is refused as taken, and placeholders count as missing input
    // just as when saving.
    const struct
    {
        const wchar_t* name;
        const wchar_t* description;
        const wchar_t* refusal;
    } cases[] = {{L"Factory B", L"a", kNameTaken},
                 {kNamePlaceholder, L"a", kNoName},
                 {L"Renamed", kDescriptionPlaceholder, kNoDescription},
                 {L"Renamed", L"", kNoDescription},
                 {L"Renamed", L"new", L""}};
    for (const auto& c : cases)
    {
        name.SetValue(c.name);
        description.SetValue(c.description);
        EXPECT_EQ(dialog.Refusal(), c.refusal) << wxString(c.name);
    }
}

TEST_F(TemplateDialogGuiTest, ChooserDeletesEditsExportsImportsAndResets)
{
    ChooseMappingTemplateDialog chooser;
    Load(chooser, L"ID_LOAD_MAPPING_TEMPLATE_DIALOG");
    chooser.Init();
    auto& description = Control<wxTextCtrl>(chooser, "ID_MAPPING_TEMPLATE_DESCRIPTION");
    EXPECT_EQ(chooser.GetSelectedTemplateName(), L"Shared");
    EXPECT_EQ(description.GetValue(), wxS("factory"));
    Choose(chooser, 1, false);
    EXPECT_EQ(description.GetValue(), wxS("a"));

    // Delete asks with the name; No keeps it, Yes removes and saves it, the first entry selected.
    answers_ = {wxNO};
    // The menu command is run directly, without opening the menu. It works on the selected entry,
    // Factory A.
    chooser.RunMenuCommand(ChooseMappingTemplateDialog::DeleteCommand);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(
        asked_[0],
        L"Do you really want to delete mapping template \"Factory A\" ? This operation is not undoable.");
    EXPECT_EQ(Names().size(), 3u);
    // The refused delete left the selection alone, so the same command asks about Factory A again.
    answers_ = {wxYES};
    chooser.RunMenuCommand(ChooseMappingTemplateDialog::DeleteCommand);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Shared", L"Factory B"}));
    EXPECT_EQ(chooser.GetSelectedTemplateName(), L"Shared");
    const std::string user = prefs_ + "/Morvane_MappingTemplateLib.xml";
    // With --noout xmllint prints nothing and returns 0 for a well-formed file, so the saved file
    // exists and can be parsed. The count below is then a true 0 and not the -1 of an unreadable
    // file.
    EXPECT_EQ(RunCommand("xmllint --noout '" + user + "'"), 0);
    EXPECT_EQ(Count(user, "Factory A"), 0);

    // Edit, confirmed inside the edit dialog's own loop: the template keeps its place selected.
    Choose(chooser, 1, false);
    // The edit command opens a modal dialog and returns after it closes, so the input is queued
    // beforehand. Factory B is edited, which moved up to entry 1 when Factory A was deleted.
    chooser.CallAfter(
        [this]
        {
            // The editor is created inside the command and the test has no pointer to it, so it is
            // looked up among the open top-level windows by its type.
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* editor = dynamic_cast<EditMappingTemplateDialog*>(top))
                {
                    Control<wxTextCtrl>(*editor, "ID_TEMPLATE_NAME").SetValue(wxS("Stage"));
                    Control<wxTextCtrl>(*editor, "ID_TEMPLATE_DESCRIPTION").SetValue(wxS("for the stage"));
                    Press(*editor, wxID_OK);
                }
        });
    chooser.RunMenuCommand(ChooseMappingTemplateDialog::EditCommand);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Shared", L"Stage"}));
    // The changed template keeps its place and stays selected, unlike after a delete or an import,
    // where the selection goes back to the first entry.
    EXPECT_EQ(chooser.GetSelectedTemplateName(), L"Stage");
    EXPECT_EQ(description.GetValue(), wxS("for the stage"));

    // Export appends one ".lxt", and replaces a file the user agreed to replace.
    const std::string bare = home_ + "/stage", named = home_ + "/again.lxt";
    // A file with other content lies there first, so that the counts below can tell replacing it
    // from adding to it.
    WriteText(named, Library(Template("Old", "old")));
    // The first name has no extension and gets one, giving stage.lxt. The second already ends in
    // .lxt and must not become again.lxt.lxt.
    ASSERT_TRUE(chooser.ExportSelectedTemplate(Wide(bare)));
    ASSERT_TRUE(chooser.ExportSelectedTemplate(Wide(named)));
    for (const std::string& file : {bare + ".lxt", named})
    {
        SCOPED_TRACE(file);
        EXPECT_EQ(RunCommand("xmllint --noout '" + file + "'"), 0);
        EXPECT_EQ(Count(file, "Stage"), 1);
        EXPECT_EQ(Count(file, "Old"), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(named + ".lxt"));
    // Earlier questions are dropped, so the count below is that of the failed export alone. The
    // folder does not exist, so the file cannot be written.
    asked_.clear();
    EXPECT_FALSE(chooser.ExportSelectedTemplate(Wide(home_ + "/missing/folder/x.lxt")));
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], L"Failed exporting the mapping template file.");

    // Import asks about each clashing name (the library's question), then saves and refills.
    const std::string imported = home_ + "/import.lxt";
    WriteText(imported,
              Library(Template("Shared", "imported") + Template("Stage", "x") + Template("New", "n")));
    // No to both clashes, Shared and Stage: each name stays in the list once. New clashes with
    // nothing, is added at the end without a question, and reaches the user's file.
    asking_->answer = false;
    ASSERT_TRUE(chooser.ImportTemplateFile(Wide(imported)));
    EXPECT_EQ(asking_->questions.size(), 2u) << "one question per clash";
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Shared", L"Stage", L"New"}));
    EXPECT_EQ(chooser.GetSelectedTemplateName(), L"Shared");
    EXPECT_EQ(Count(user, "New"), 1);
    asked_.clear();
    // Well-formed XML with a foreign root element: the import has to fail on what the file holds,
    // not on its syntax, and say so.
    WriteText(home_ + "/bad.lxt", "<SOMETHING/>");
    EXPECT_FALSE(chooser.ImportTemplateFile(Wide(home_ + "/bad.lxt")));
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], L"Failed importing the mapping template file.");

    // Reset asks, then reloads the factory templates alone.
    answers_ = {wxNO};
    // After No the three templates, with the renamed and the imported one, are still there.
    chooser.ResetToFactorySettings();
    EXPECT_EQ(Names().size(), 3u);
    answers_ = {wxYES};
    chooser.ResetToFactorySettings();
    // Factory A is back though it was deleted, and Stage and New are gone. The user's file is
    // removed as well, so the changes do not return with the next load.
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Shared", L"Factory A", L"Factory B"}));
    EXPECT_EQ(chooser.GetSelectedTemplateName(), L"Shared");
    EXPECT_FALSE(std::filesystem::exists(user));
}
