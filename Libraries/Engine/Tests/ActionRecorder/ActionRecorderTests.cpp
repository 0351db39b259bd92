/*
 * Tests recording, playing back and saving performed actions. The fixture gives each test a fake
 * clock, a fresh recorder service, a target directory and an action factory, and the tests move
 * the clock by hand around the calls they time. Played actions leave the service through the
 * directory, whose single target writes down what was reached, so a test can compare lists of
 * strings for each playback step. The XML tests take recordings through text and back with the
 * same factory in place. The last two tests need no fixture: they check the allowed parameter ids
 * and the number format.
 */
#include <gtest/gtest.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "ActionRecorder/ActionRecorderService.h"
#include "ActionRecorder/ActionTargetDirectory.h"
#include "ActionRecorder/ActionXml.h"
#include "ActionRecorder/BankChangeAction.h"
#include "ActionRecorder/CellParameterAction.h"
#include "ActionRecorder/MorvaneActionRecording.h"
#include "ActionRecorder/TriggerAction.h"
#include "Framework/TimeService.h"
#include "Testing/FakeClock.h"
#include "Testing/TempHome.h"

namespace
{
// Writes down what each played action reached, as "cell T/B/C kind" or "bank T kind".
class RecordingDirectory : public ActionTargetDirectory
{
public:
    // One target stands for all places: each lookup overwrites `place`, so a target is good only
    // until the next lookup. The text holds the action's name but not its mode, so a fade in and a
    // fade out of one cell look alike.
    struct Target : ActionTarget
    {
        RecordingDirectory* owner = nullptr;
        std::string place;
        void onAction(Action const& action) override
        {
            owner->reached.push_back(place + " " +
                                     std::string(action.GetName().begin(), action.GetName().end()));
        }
    };
    // No lookup fails here: an action for type 1, bank 2, cell 7 is logged under "cell 1/2/7"
    // without any such cell having to exist.
    ActionTarget* FindCellTarget(int type, int bank, int cell) override
    {
        target.owner = this;
        target.place =
            "cell " + std::to_string(type) + "/" + std::to_string(bank) + "/" + std::to_string(cell);
        return &target;
    }
    ActionTarget* FindBankTarget(int type) override
    {
        target.owner = this;
        target.place = "bank " + std::to_string(type);
        return &target;
    }
    Target target;
    // Grows in firing order. playTicks empties it before each step; a test that calls Trigger
    // itself sees everything reached since SetUp.
    std::vector<std::string> reached;
};

class StatusLog : public Observer
{
public:
    void ObserverUpdate(Observable&, ObservableData* data) override
    {
        // The cast is unchecked and rests on this observer being added to the status notifier
        // alone, which sends data of this type.
        statuses.push_back(static_cast<ActionRecorderService::StatusNotifier::Data*>(data)->status);
    }
    std::vector<int> statuses;
};

class ActionRecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fresh singletons keep one test's status, looping flag and current recording out of the
        // next. The fixture's members, clock_ included, are constructed before this runs.
        T_Singleton<TimeService>::Reset();
        T_Singleton<ActionRecorderService>::Reset();
        // Kept as a plain pointer only to read `reached`. The fixture never deletes it, and no
        // test reads it once the directory is uninstalled.
        directory_ = new RecordingDirectory;
        ActionTargetDirectory::Install(directory_);
        ActionFactory::Install(new MorvaneActionFactory);
        // Added before Init so that no status reported from there on is missed.
        service().GetStatusNotifier().AddObserver(log_);
        ASSERT_TRUE(service().Init());
        // The service records into the fixture's own object, which is why tests can read
        // recording_ afterwards. TearDown resets the service before that object is destroyed.
        service().SetCurrentRecording(&recording_);
    }
    void TearDown() override
    {
        // Has to come before the Reset, since log_ is detached through the very service that goes
        // away there.
        service().GetStatusNotifier().RemoveObserver(log_);
        T_Singleton<ActionRecorderService>::Reset();
        T_Singleton<TimeService>::Reset();
        ActionTargetDirectory::Uninstall();
        ActionFactory::Uninstall();
    }
    ActionRecorderService& service() { return *ActionRecorderService::Instance(); }
    // In seconds, where at() takes milliseconds: from at(1000) to at(1500) this grows by 0.5.
    double now() { return TimeService::Instance()->GetTime(); }
    void at(int ms) { clock_.clock->Set(ms); }
    // A playback step at a time: whether playback goes on and what it fired.
    struct Tick
    {
        int ms;
        bool goesOn;
        std::vector<std::string> fired;
    };
    void playTicks(const std::vector<Tick>& ticks)
    {
        for (const Tick& tick : ticks)
        {
            // Names the failing step by its clock time, as all steps share the two checks below.
            SCOPED_TRACE(tick.ms);
            directory_->reached.clear();
            at(tick.ms);
            EXPECT_EQ(service().Trigger(0), tick.goesOn);
            EXPECT_EQ(directory_->reached, tick.fired);
        }
    }

    ScopedFakeClock clock_;
    MorvaneActionRecording recording_;
    RecordingDirectory* directory_ = nullptr;
    StatusLog log_;
};

// Records at known times, then plays with ticks that fall between, on and after the stamps (times
// that are exact in binary, so that "due" is not a question of rounding).
TEST_F(ActionRecorderTest, PlaybackFiresDueActionsInOrderAndEndsAtTheStopTime)
{
    // Stamps count from this start at 1000 ms: 1125 gives 0.125, 1500 gives 0.5 twice, 2000 gives
    // 1.0, and stopping at 2250 gives a stop time of 1.25.
    at(1000);
    ASSERT_TRUE(service().StartRecordingNow(0));
    EXPECT_FALSE(service().StartPlaying(0)) << "recording and playing never overlap";
    at(1125);
    // The action is allocated here and handed over by reference; the test never deletes it.
    service().RecordNextAction(*new BankChangeAction(1, 4), now());
    at(1500);
    service().RecordNextAction(*new TriggerAction(1, 2, 7, TriggerAction::Mode_FadeIn), now());
    service().RecordNextAction(*new CellParameterAction(0, 2, 7, 1347637844, 0.25f), now());
    at(2000);
    service().RecordNextAction(*new TriggerAction(1, 2, 7, TriggerAction::Mode_FadeOut), now());
    at(2250);
    service().StopRecording(now());
    ASSERT_EQ(recording_.GetActionCount(), 4);
    EXPECT_NEAR(recording_.GetAction(1)->GetTimeStamp(), 0.5, 1e-9);
    EXPECT_NEAR(recording_.GetStopTimeStamp(), 1.25, 1e-9);

    // Recorded after the stop: the stop time stamp is earlier than its stamp, so it never fires.
    recording_.AddAction(*new TriggerAction(0, 0, 0, TriggerAction::Mode_FadeIn));
    // Exactly the stop time, the tightest case: the step at 6250 is 1.25 s into playback and must
    // end it without firing this action.
    recording_.GetAction(4)->SetTimeStamp(1.25);

    at(5000);
    ASSERT_TRUE(service().StartPlaying(0));
    EXPECT_FALSE(service().StartRecordingNow(0));
    // Playback starts at 5000, so 0.125 is due at 5125, 1.0 at 6000, and the end comes at 6250.
    // The step at 5750 is 0.75 s in and picks up both actions stamped 0.5. The step at 6400 checks
    // that a finished playback stays finished.
    const std::vector<Tick> ticks = {
        {5062, true, {}},
        {5125, true, {"bank 1 Bank Change"}},
        // A late tick fires everything that became due, in recording order.
        {5750, true, {"cell 1/2/7 Trigger", "cell 0/2/7 Parameter Update"}},
        {6000, true, {"cell 1/2/7 Trigger"}},
        {6249, true, {}},
        {6250, false, {}},
        {6400, false, {}},
    };
    playTicks(ticks);
    EXPECT_EQ(service().GetStatus(), ActionRecorderService::Status_Idle);
    // 0 is idle, 1 recording and 2 playing. The refused StartPlaying and StartRecordingNow add no
    // entry, nor does the step after the end.
    EXPECT_EQ(log_.statuses, (std::vector<int>{0, 1, 0, 2, 0}));
}

// Recording from the first action: what the start itself records (the snapshot taken as the
// status changes) is stamped zero, and the clock starts at the performer's first action. Playing in
// a loop starts the recording over at its end.
TEST_F(ActionRecorderTest, ARecordingCanStartAtItsFirstActionAndPlayInALoop)
{
    // Records from inside the status notification, so the service has to be in its recording state
    // before it notifies; an action that arrives outside a recording is dropped. The check on the
    // status keeps it from answering the change back to idle at the stop.
    struct Snapshot : Observer
    {
        void ObserverUpdate(Observable&, ObservableData* data) override
        {
            if (static_cast<ActionRecorderService::StatusNotifier::Data*>(data)->status ==
                ActionRecorderService::Status_Recording)
                ActionRecorderService::Instance()->RecordNextAction(*new BankChangeAction(0, 3),
                                                                    TimeService::Instance()->GetTime());
        }
    } snapshot;
    service().GetStatusNotifier().AddObserver(snapshot);
    service().SetStartOnFirstAction(true);
    at(1000);
    ASSERT_TRUE(service().StartRecordingNow(0));
    // The three seconds of waiting leave no trace: time counts from this action, so it is stamped
    // 0, the one at 4500 gets 0.5 and the stop at 5000 gives 1.0.
    at(4000);
    service().RecordNextAction(*new TriggerAction(1, 2, 7, TriggerAction::Mode_FadeIn), now());
    at(4500);
    service().RecordNextAction(*new TriggerAction(1, 2, 7, TriggerAction::Mode_FadeOut), now());
    at(5000);
    service().StopRecording(now());
    // snapshot is local to the test body while the service lives on until TearDown, so it must be
    // detached here.
    service().GetStatusNotifier().RemoveObserver(snapshot);
    ASSERT_EQ(recording_.GetActionCount(), 3);
    EXPECT_NEAR(recording_.GetAction(0)->GetTimeStamp(), 0.0, 1e-9);
    EXPECT_NEAR(recording_.GetAction(1)->GetTimeStamp(), 0.0, 1e-9);
    EXPECT_NEAR(recording_.GetAction(2)->GetTimeStamp(), 0.5, 1e-9);
    EXPECT_NEAR(recording_.GetStopTimeStamp(), 1.0, 1e-9);

    service().SetLooping(true);
    at(10000);
    ASSERT_TRUE(service().StartPlaying(0));
    // The recording lasts 1.0 s and starts at 10000. Both actions stamped 0 fire on a step at the
    // very start, and 11000 is exactly the end, so that step begins the next pass and fires them
    // again. At 13250 more than two lengths have gone by since 11000, yet the beginning fires
    // once, and the fade out still pending from the pass begun at 11000 is dropped.
    const std::vector<Tick> ticks = {
        {10000, true, {"bank 0 Bank Change", "cell 1/2/7 Trigger"}},
        {10500, true, {"cell 1/2/7 Trigger"}},
        {10999, true, {}},
        {11000, true, {"bank 0 Bank Change", "cell 1/2/7 Trigger"}},
        // A late step starts over from itself, once.
        {13250, true, {"bank 0 Bank Change", "cell 1/2/7 Trigger"}},
        {13750, true, {"cell 1/2/7 Trigger"}},
    };
    playTicks(ticks);
    // Not looping any more: the next end is the end.
    service().SetLooping(false);
    // One full length after the pass begun at 13250.
    at(14250);
    EXPECT_FALSE(service().Trigger(0));
    EXPECT_EQ(service().GetStatus(), ActionRecorderService::Status_Idle);
}

TEST_F(ActionRecorderTest, EmptyRecordingsPlayUntilStoppedAndStrayActionsAreDropped)
{
    // Not recording: the action is destroyed, nothing is kept.
    service().RecordNextAction(*new TriggerAction(), now());
    EXPECT_EQ(recording_.GetActionCount(), 0);

    at(0);
    ASSERT_TRUE(service().StartPlaying(0));
    at(60000);
    // False although the service is still playing: with nothing recorded there is no end to reach,
    // so the return value alone does not tell whether playback has stopped.
    EXPECT_FALSE(service().Trigger(0));
    EXPECT_EQ(service().GetStatus(), ActionRecorderService::Status_Playing);
    service().StopPlaying();
    EXPECT_EQ(service().GetStatus(), ActionRecorderService::Status_Idle);

    // Started and stopped at once: only what the start recorded, and playing ends on the first tick.
    ASSERT_TRUE(service().StartRecordingNow(0));
    // The clock stays at 60000 from start to stop, so this action's stamp and the stop time are
    // both 0. The end is reached on the first step and wins over the action due at the same
    // moment.
    service().RecordNextAction(*new BankChangeAction(0, 3), now());
    service().StopRecording(now());
    ASSERT_TRUE(service().StartPlaying(0));
    EXPECT_FALSE(service().Trigger(0));
    // Not emptied anywhere in this test, so it covers the playback of the empty recording as well.
    EXPECT_TRUE(directory_->reached.empty());
    EXPECT_EQ(service().GetStatus(), ActionRecorderService::Status_Idle);
}

TEST_F(ActionRecorderTest, ActionsWithoutATargetAreSkipped)
{
    // TearDown uninstalls once more after this test, so Uninstall has to cope with no directory
    // being installed.
    ActionTargetDirectory::Uninstall();
    at(0);
    ASSERT_TRUE(service().StartRecordingNow(0));
    service().RecordNextAction(*new TriggerAction(0, 1, 1, TriggerAction::Mode_FadeIn), now());
    at(100);
    service().StopRecording(now());
    ASSERT_TRUE(service().StartPlaying(0));
    at(50);
    EXPECT_TRUE(service().Trigger(0));
}

// Needs a "Recording" child under `root`, as it goes through it unchecked; the result is null when
// that recording holds no action. The element stays owned by the tree it is in.
TiXmlElement* firstAction(TiXmlElement& root)
{
    return root.FirstChildElement("Recording")->FirstChildElement("Action");
}

TEST_F(ActionRecorderTest, RecordingsRoundTripThroughTheirXml)
{
    recording_.SetName(L"Set été");
    recording_.SetApplicationMode(1);
    recording_.SetStopTimeStamp(12.5);
    auto* trigger = new TriggerAction(1, 31, 127, TriggerAction::Mode_FadeOut);
    trigger->SetTimeStamp(1000.123456);
    recording_.AddAction(*trigger);
    auto* bank = new BankChangeAction(1, 17);
    // The stamps run 1000.1, 2.0, 3.0: a recording keeps the order of the AddAction calls and does
    // not sort by time, which the checks on the first and third saved elements rely on.
    bank->SetTimeStamp(2.0);
    recording_.AddAction(*bank);
    auto* parameter = new CellParameterAction(0, 3, 9, 1347637844, 0.333333f);
    parameter->SetTimeStamp(3.0);
    recording_.AddAction(*parameter);

    // Written out as text and parsed again, as a saved document is.
    TiXmlElement written("Recordings");
    ASSERT_TRUE(recording_.Save(written));
    TiXmlPrinter printer;
    written.Accept(&printer);
    TiXmlDocument document;
    // The encoding is named because the recording's name has accented letters, which must come
    // back unchanged.
    document.Parse(printer.CStr(), nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(document.Error()) << printer.CStr();
    TiXmlElement& root = *document.RootElement();
    TiXmlElement* saved = root.FirstChildElement("Recording");
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved->Attribute("StopRecordingTimeStamp"), "12.500000");
    EXPECT_STREQ(saved->Attribute("ApplicationMode"), "1");
    TiXmlElement* first = firstAction(root);
    EXPECT_STREQ(first->Attribute("Name"), "Trigger");
    // Near 1000, neighbouring floats lie about 0.000061 apart, and the one closest to 1000.123456
    // prints as 1000.123474.
    EXPECT_STREQ(first->Attribute("TimeStamp"), "1000.123474") << "stamps keep single precision";
    EXPECT_STREQ(first->Attribute("BankSetType"), "1") << "a keyboard cell stays a keyboard cell";
    TiXmlElement* third = first->NextSiblingElement()->NextSiblingElement();
    EXPECT_STREQ(third->Attribute("ID"), "1347637844");
    EXPECT_STREQ(third->Attribute("Value"), "0.333333");

    MorvaneActionRecording read;
    EXPECT_TRUE(read.Restore(*saved));
    EXPECT_EQ(std::wstring(read.GetName()), L"Set été");
    EXPECT_EQ(read.GetApplicationMode(), 1);
    EXPECT_DOUBLE_EQ(read.GetStopTimeStamp(), 12.5);
    // Compared as text in the saved format, so a creation time finer than that text can hold makes
    // no difference.
    EXPECT_EQ(read.GetCreationDate().FormatDate(MorvaneActionRecording::kDateFormat),
              recording_.GetCreationDate().FormatDate(MorvaneActionRecording::kDateFormat));
    ASSERT_EQ(read.GetActionCount(), 3);
    // The cast gives null unless the saved name led back to the right class of action.
    auto* t = dynamic_cast<TriggerAction*>(read.GetAction(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetBankSetType(), 1);
    EXPECT_EQ(t->GetBankIndex(), 31);
    EXPECT_EQ(t->GetCellIndex(), 127);
    EXPECT_EQ(t->GetMode(), TriggerAction::Mode_FadeOut);
    auto* b = dynamic_cast<BankChangeAction*>(read.GetAction(1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetNotebookType(), 1);
    EXPECT_EQ(b->GetBankIndex(), 17);
    auto* p = dynamic_cast<CellParameterAction*>(read.GetAction(2));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetVariableId(), 1347637844);
    EXPECT_FLOAT_EQ(p->GetValue(), 0.333333f);
    EXPECT_DOUBLE_EQ(p->GetTimeStamp(), 3.0);
}

TEST_F(ActionRecorderTest, PartialAndUnknownActionsLoadAsTheFormatSays)
{
    TiXmlDocument document;
    // Of the five actions three are kept: kinds are matched with their case, so "trigger" is
    // unknown, and the one after it has no name.
    document.Parse("<Recordings><Recording Name=\"r\" StopRecordingTimeStamp=\"4.0\">"
                   "<Action Name=\"Trigger\" TimeStamp=\"1.0\" BankSetType=\"0\" CellIndex=\"5\" Mode=\"1\"/>"
                   "<Action Name=\"trigger\" TimeStamp=\"1.0\"/>"
                   "<Action TimeStamp=\"1.0\"/>"
                   "<Action Name=\"Parameter Update\" TimeStamp=\"2.0\" BankSetType=\"0\" BankIndex=\"1\""
                   " CellIndex=\"2\" ID=\"-1\" Value=\"0.5\"/>"
                   "<Action Name=\"Bank Change\" TimeStamp=\"3.0\" BankViewNotebookType=\"1\"/>"
                   "</Recording></Recordings>");
    ASSERT_FALSE(document.Error());
    MorvaneActionRecording read;
    // A false result does not mean an empty recording: the name and the known actions are loaded
    // all the same.
    EXPECT_FALSE(read.Restore(*document.RootElement()->FirstChildElement("Recording")))
        << "no application mode";
    EXPECT_EQ(std::wstring(read.GetName()), L"r");
    ASSERT_EQ(read.GetActionCount(), 3) << "unknown and nameless kinds are skipped";
    auto* t = dynamic_cast<TriggerAction*>(read.GetAction(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetBankIndex(), 0);
    // The text says 5, but the missing BankIndex is read before CellIndex, so the cell stays at 0.
    EXPECT_EQ(t->GetCellIndex(), 0) << "reading stops at the first missing attribute";
    EXPECT_EQ(t->GetMode(), TriggerAction::Mode_FadeIn);
    auto* p = dynamic_cast<CellParameterAction*>(read.GetAction(1));
    ASSERT_NE(p, nullptr);
    // An id written as "-1" keeps all its 32 bits; the cast lets them be compared without regard
    // to sign.
    EXPECT_EQ(static_cast<unsigned>(p->GetVariableId()), 0xffffffffu);
    EXPECT_FLOAT_EQ(p->GetValue(), 0.5f);
    auto* b = dynamic_cast<BankChangeAction*>(read.GetAction(2));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetNotebookType(), 1);
    // The notebook type is read before the missing BankIndex and is therefore kept, while the
    // index stays 0.
    EXPECT_EQ(b->GetBankIndex(), 0);
}

// Documents written with blanks in two attribute names are not XML; their text is repaired before
// parsing, and only inside start tags.
TEST_F(ActionRecorderTest, RecordingsWrittenWithBlankAttributeNamesReadAfterRepair)
{
    // Both names occur as real attributes, which need the repair. "Application Mode=" also stands
    // inside a quoted value and "Creation Date=" in the text after a closing tag, and a plain
    // search and replace would damage those two.
    std::string text =
        "<Recordings><Recording Name=\"set Application Mode=\" StopRecordingTimeStamp=\"3.000000\""
        " Creation Date=\"21:05:09  04 March 2011\" Application Mode=\"1\">"
        "<Action Name=\"Bank Change\" TimeStamp=\"1.5\" BankViewNotebookType=\"0\" BankIndex=\"6\"/>"
        "</Recording>Creation Date=</Recordings>";
    TiXmlDocument broken;
    broken.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    // Shows that the sample does not parse as it stands, so the success further down is owed to
    // the repair, which changes `text` in place.
    EXPECT_TRUE(broken.Error());
    MorvaneActionRecording::RepairLegacyText(text);
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(document.Error()) << text;
    ASSERT_NE(document.RootElement()->LastChild()->ToText(), nullptr);
    EXPECT_STREQ(document.RootElement()->LastChild()->Value(), "Creation Date=")
        << "text outside tags is kept";
    MorvaneActionRecording read;
    ASSERT_TRUE(read.Restore(*document.RootElement()->FirstChildElement("Recording")));
    EXPECT_EQ(std::wstring(read.GetName()), L"set Application Mode=") << "values are kept";
    EXPECT_EQ(read.GetApplicationMode(), 1);
    // Read back in a different format, so that day, month and year are each seen to land in their
    // place.
    EXPECT_EQ(read.GetCreationDate().FormatDate(L"%Y-%m-%d %H:%M:%S"), L"2011-03-04 21:05:09");
    ASSERT_EQ(read.GetActionCount(), 1);
}

TEST(CellParameterActionTest, RecordedIdsAreTheThirtyTwoCellParameters)
{
    // The second call must leave the set as it is; the size check below would catch duplicates
    // being added.
    CellParameterAction::InitAllowedParameterIDSet();
    CellParameterAction::InitAllowedParameterIDSet();
    EXPECT_EQ(CellParameterAction::allowedParameterIDs.size(), 32u);
    EXPECT_TRUE(CellParameterAction::IsAllowed(1347637844));  // TRSP
    // The first character sits in the lowest byte: 0x52 is R, 0x45 E, 0x44 D and 0x5f the
    // underscore.
    EXPECT_TRUE(CellParameterAction::IsAllowed(0x5f444552));  // RED_
    EXPECT_FALSE(CellParameterAction::IsAllowed(0x55534956)); // VISU
}
// Under a comma-decimal locale the recorder still writes and reads its times with a point.
TEST(ActionXmlTest, NumbersUseAPointWhateverTheLocale)
{
    const std::string folder = MakeTemporaryFolder("morvane-locale");
    ASSERT_FALSE(folder.empty());
    RunCommand("localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1");
    // The C library looks for locales in this folder, so it has to be set before setlocale. The
    // outcome of localedef needs no check of its own: if the locale cannot be loaded, setlocale
    // returns null.
    setenv("LOCPATH", folder.c_str(), 1);
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // Formatted by the C library itself, to prove that the comma is in force; otherwise the checks
    // on ActionXml could pass without testing anything.
    char shown[32] = "";
    std::snprintf(shown, sizeof shown, "%f", 1.5);
    TiXmlElement element("ACTION");
    ActionXml::SetFloat(element, "TimeStamp", 1000.123474);
    const std::string written = element.Attribute("TimeStamp");
    // The values are exact in binary, so they can be compared with !=. A leading blank and a plus
    // sign are accepted; text without a number, empty text and a number too large for a double are
    // refused.
    const struct
    {
        const char* text;
        bool read;
        double value;
    } reads[] = {{"2.25", true, 2.25}, {" +3.5", true, 3.5}, {"-0.5", true, -0.5}, {"7", true, 7.0},
                 {"abc", false, 0.0},  {"", false, 0.0},     {"1e999", false, 0.0}};
    // Failures are collected and not asserted in the loop: a failed ASSERT returns at once and
    // would leave the process in the comma locale and the folder on disk.
    std::vector<std::string> wrong;
    for (const auto& r : reads)
    {
        element.SetAttribute("T", r.text);
        // Matches none of the expected values, so a read that reports success without storing
        // anything is noticed.
        double value = -99.0;
        const bool read = ActionXml::GetDouble(element, "T", value);
        if (read != r.read || (read && value != r.value))
            wrong.push_back(r.text);
    }
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    std::error_code ignored;
    // The overload with an error code reports failure without throwing, so a failed clean-up does
    // not fail the test.
    std::filesystem::remove_all(folder, ignored);
    // Skipping returns from the test, so it comes after the locale, the environment and the folder
    // are put back.
    if (!comma)
        GTEST_SKIP() << "no comma-decimal locale could be made";
    ASSERT_STREQ(shown, "1,500000") << "the locale writes a comma";
    EXPECT_EQ(written, "1000.123474");
    // front() is evaluated only when the check fails, and then the list has an entry.
    EXPECT_TRUE(wrong.empty()) << wrong.front();
}

} // namespace
