/*
 * Runs the lxproject tool as a child process on small projects and checks its exit status, printed
 * summary and saved files. Capture starts the commands, with env() redirecting the tool's home
 * folder, and hands back output and status. Saved projects are UTF-16, so they pass through iconv
 * and lose their PATH attribute before they are compared. The comparisons chain runs: one save's
 * output is the next run's input, and equal text shows that loading and saving changed nothing.
 * The last test also opens the tool's output with ProjectFile::Load inside the test process.
 */
#include "ModelTestSupport.h"

#include "Model/Bank.h"
#include "Model/BankSet.h"
#include "Model/Persistency/ProjectFile.h"

#include <cstdio>

using namespace modeltest;

namespace
{
const std::string kTool = std::string(MRV_BINARY_DIR) + "/Morvane/bin/lxproject";
const std::string kFixture =
    std::string(MRV_SOURCE_DIR) + "/Products/LXv4/Tests/Model/Fixtures/handwritten-v2.lx";

// Standard output of a command line made of fixed text and our temporary paths.
std::string Capture(const std::string& command, int& status)
{
    // Standard output alone lands in the string; a caller that also wants error output adds 2>&1
    // to the command.
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        // A shell that could not be started reports -1, which a comparison with 0 catches like a
        // failed command.
        status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    // Reads to the end before pclose: closing early could end a child that is still writing, and
    // the status would then tell of the broken pipe.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // This is a wait status, not the exit code: on Linux an exit code of 2 arrives as 512.
    // Comparing with 0 works directly, other codes need WEXITSTATUS.
    status = pclose(pipe);
    return out;
}

// The file with its PATH attribute emptied: the path is where it was saved, not its content.
std::string WithoutPath(std::string utf8)
{
    // The leading space keeps the search from matching the tail of a longer attribute name. The
    // first match is cut, so later PATH attributes still take part in the comparison.
    std::size_t start = utf8.find(" PATH=\"");
    if (start != std::string::npos)
    {
        // The searched text is 7 characters long, so the search for the closing quote begins at
        // the value. For PATH="/a" found at 10, the value starts at 17, the quote is at 19, and 10
        // characters go, leading space included.
        std::size_t end = utf8.find('"', start + 7);
        utf8.erase(start, end - start + 1);
    }
    return utf8;
}
} // namespace

class LxprojectToolTest : public ModelTest
{
protected:
    std::string env() const
    {
        // Assignments in front of a shell command apply to that command alone, so the tool keeps
        // its settings and data under home_ while the test process keeps its own environment. The
        // trailing space separates them from the command.
        return "HOME='" + home_ + "' XDG_CONFIG_HOME='" + home_ + "/.config' XDG_DATA_HOME='" + home_ +
               "/.local/share' ";
    }
    std::string utf8(const std::string& file)
    {
        int status = 0;
        std::string text = Capture("iconv -f UTF-16 -t UTF-8 '" + file + "'", status);
        // ASSERT macros need a function that returns void, so a failed conversion is recorded here
        // and the text read so far is still returned.
        EXPECT_EQ(status, 0) << file;
        return text;
    }
};

TEST_F(LxprojectToolTest, PrintsAndSavesAProjectThatReloadsEqual)
{
    ASSERT_TRUE(std::filesystem::exists(kTool)) << kTool;
    const std::string first = home_ + "/first.lx", second = home_ + "/second.lx";
    int status = 0;
    std::string out = Capture(env() + "'" + kTool + "' '" + kFixture + "' '" + first + "'", status);
    ASSERT_EQ(status, 0) << out;
    // These lines repeat what the handwritten fixture holds; a change to the fixture has to be
    // followed here.
    EXPECT_NE(out.find("bank set matrix: 32 banks, active bank 18"), std::string::npos) << out;
    EXPECT_NE(out.find("bank 1 \"Intro\": 12 cells"), std::string::npos);
    EXPECT_NE(out.find("cell 0: TEXT=Opening titles, LAYERASSIGN=2"), std::string::npos);
    EXPECT_NE(out.find("bank set keyboard: 32 banks, active bank 4"), std::string::npos);
    EXPECT_EQ(out.find("cell 1:"), std::string::npos); // empty cells are not listed

    // The second run starts from the first save, not from the fixture, so both compared files come
    // from the same writer and differ by content alone.
    out = Capture(env() + "'" + kTool + "' '" + first + "' '" + second + "'", status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(WithoutPath(utf8(first)), WithoutPath(utf8(second)));
    // A shell pipeline ends with the status of its last command, so the result is xmllint's
    // verdict on the converted text.
    for (const std::string& file : {first, second})
        EXPECT_EQ(Run("iconv -f UTF-16 -t UTF-8 '" + file + "' | xmllint --noout - 2>/dev/null"), 0) << file;
    EXPECT_EQ(Run("xmllint --noout '" + kFixture + "' 2>/dev/null"), 0);
}

TEST_F(LxprojectToolTest, RefusesAProjectOfANewerVersion)
{
    const std::string newer = home_ + "/newer.lx";
    // Both numbers are above those of the other projects here, 2.2.1 and 2, so the test does not
    // tell which of them causes the refusal.
    WriteFile(newer, "<Morvane version=\"9.0.0\"><PROJECT VERSION=\"3\"/></Morvane>");
    int status = 0;
    Capture(env() + "'" + kTool + "' '" + newer + "' 2>/dev/null", status);
    // The exact code matters: a missing tool would give the shell's 127, which a mere check for
    // nonzero would take for a refusal.
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(ReadFile(newer), "<Morvane version=\"9.0.0\"><PROJECT VERSION=\"3\"/></Morvane>");
}

// With no effect, transition or visual library behind it, the tool still writes back every
// reference, library entry and trigger mapping it read, and writes only where it is told to.
TEST_F(LxprojectToolTest, KeepsWhatItCannotResolveAndWritesOnlyToTheGivenOutput)
{
    const std::string input = home_ + "/show.lx", output = home_ + "/out.lx";
    // The first CELL is empty, so the filled one has index 1 and its position has to survive the
    // save too. The mapping groups hold 1 MIDI, 1 keyboard and 2 OSC records, the counts the tool
    // is expected to print.
    const std::string text =
        "<Morvane version=\"2.2.1\"><PROJECT VERSION=\"2\"><DATA MODE=\"LX\"/>"
        "<LIBRARY><FILE PATH=\"/media/shows/clip.mov\" DEINTERLACE=\"1\"/><FILE "
        "PATH=\"bin:loops/a.png\"/></LIBRARY>"
        "<BANKSET TYPE=\"0\" ACTIVE=\"0\"><BANK><CELLS><CELL/><CELL>"
        "<VISUAL ID=\"1431521622\" VALUE=\"/media/shows/clip.mov\"/>"
        "<EFFECT ID=\"1413695045\" VALUE=\"Kaleidoscope\"/>"
        "<TRANSITION ID=\"1414746708\" VALUE=\"Wipe Left\"/>"
        "</CELL></CELLS></BANK>"
        "<TRIGGERMAPPINGS TYPE=\"MIDI\"><CELLTRIGGERMAPPING MAPPING=\"midi:Absent Pad:0:note:36\" "
        "CELLID=\"1\"/></TRIGGERMAPPINGS>"
        "<TRIGGERMAPPINGS TYPE=\"KEYBOARD\"><CELLTRIGGERMAPPING MAPPING=\"keyboard:0:q\" "
        "CELLID=\"1\"/></TRIGGERMAPPINGS>"
        "<TRIGGERMAPPINGS TYPE=\"OSC\"><CELLTRIGGERMAPPING MAPPING=\"osc:3:/cue/1:\" CELLID=\"0\"/>"
        "<CELLTRIGGERMAPPING MAPPING=\"osc:3:/cue/2:\" CELLID=\"1\"/></TRIGGERMAPPINGS>"
        "</BANKSET></PROJECT></Morvane>";
    WriteFile(input, text);
    int status = 0;
    // Without a second path the tool loads and prints, and has to leave the disk as it was.
    std::string out = Capture(env() + "'" + kTool + "' '" + input + "'", status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("trigger mappings midi 1 keyboard 1 osc 2"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(input), text);
    EXPECT_FALSE(std::filesystem::exists(output));

    out = Capture(env() + "'" + kTool + "' '" + input + "' '" + output + "'", status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(ReadFile(input), text);
    std::string saved = utf8(output);
    // Each fragment stops before the end of its tag, so further attributes may follow, but the
    // order of the attributes it names is fixed by this check.
    for (const char* kept :
         {"<VISUAL ID=\"1431521622\" VALUE=\"/media/shows/clip.mov\"",
          "<EFFECT ID=\"1413695045\" VALUE=\"Kaleidoscope\"",
          "<TRANSITION ID=\"1414746708\" VALUE=\"Wipe Left\"",
          "<FILE PATH=\"/media/shows/clip.mov\" DEINTERLACE=\"1\"", "<FILE PATH=\"bin:loops/a.png\"",
          "<CELLTRIGGERMAPPING MAPPING=\"midi:Absent Pad:0:note:36\" CELLID=\"1\"",
          "<TRIGGERMAPPINGS TYPE=\"OSC\">", "<CELLTRIGGERMAPPING MAPPING=\"osc:3:/cue/1:\" CELLID=\"0\"",
          "<CELLTRIGGERMAPPING MAPPING=\"osc:3:/cue/2:\" CELLID=\"1\"",
          "<CELLTRIGGERMAPPING MAPPING=\"keyboard:0:q\" CELLID=\"1\""})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n" << saved;
    EXPECT_NE(saved.find("<Morvane version=\"2.2.1\">"), std::string::npos);
    EXPECT_EQ(Run("iconv -f UTF-16 -t UTF-8 '" + output + "' | xmllint --noout - 2>/dev/null"), 0);

    // Saved once more from its own output, nothing changes.
    const std::string again = home_ + "/again.lx";
    Capture(env() + "'" + kTool + "' '" + output + "' '" + again + "'", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(WithoutPath(utf8(again)), WithoutPath(saved));
}

// A project that holds no bank set (written by hand in UTF-8, at the largest matrix the matrix
// size dialog makes) gets an empty matrix and keyboard set once: the tool's UTF-16 output holds
// both at that size, the program's loader takes them without adding any, and a save of that output
// is the same file.
TEST_F(LxprojectToolTest, AProjectWithoutBankSetsGetsEmptyOnesOnceAtTheLargestMatrix)
{
    const std::string input = home_ + "/bare.lx", output = home_ + "/bare-out.lx",
                      again = home_ + "/again.lx";
    const int side = Project::kMaxMatrixSide;
    WriteFile(input, "<Morvane version=\"2.2.1\"><PROJECT VERSION=\"2\"><DATA MATRIXWIDTH=\"" +
                         std::to_string(side) + "\" MATRIXHEIGHT=\"" + std::to_string(side) +
                         "\"/></PROJECT></Morvane>");
    int status = 0;
    // Error output is merged in, so the message about the added set is found on whichever stream
    // the tool writes it.
    std::string out = Capture(env() + "'" + kTool + "' '" + input + "' '" + output + "' 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("an empty one is added"), std::string::npos) << out;
    EXPECT_NE(out.find("bank set matrix: 32 banks, active bank 1"), std::string::npos) << out;
    EXPECT_NE(out.find("bank 32 \"Bank 32\": " + std::to_string(side * side) + " cells"), std::string::npos);
    EXPECT_NE(out.find("bank set keyboard: 32 banks, active bank 1, trigger mappings midi 128"),
              std::string::npos);
    EXPECT_EQ(Run("iconv -f UTF-16 -t UTF-8 '" + output + "' | xmllint --noout - 2>/dev/null"), 0);

    // The log may already hold this message, so the check compares the count before and after the
    // load and does not expect zero.
    const size_t added = trace_->Count(L"an empty one is added");
    ASSERT_EQ(ProjectFile::Load(*Project::Instance(), Wide(output)), ProjectFile::Loaded);
    EXPECT_EQ(trace_->Count(L"an empty one is added"), added);
    BankSet* matrix = Project::Instance()->GetBankSet(BankSetType_Matrix);
    BankSet* keyboard = Project::Instance()->GetBankSet(BankSetType_Keyboard);
    ASSERT_NE(matrix, nullptr);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(matrix->GetCount(), 32);
    // GetBank counts from 0: index 31 is the bank the tool prints as bank 32.
    EXPECT_EQ(matrix->GetBank(31)->GetCellCount(), side * side);
    // The keyboard set has 128 cells whatever the matrix size, matching the 128 MIDI mappings
    // printed above.
    EXPECT_EQ(keyboard->GetBank(31)->GetCellCount(), 128);

    out = Capture(env() + "'" + kTool + "' '" + output + "' '" + again + "' 2>&1", status);
    ASSERT_EQ(status, 0) << out;
    // No message this time: the sets saved by the first run were found in the file.
    EXPECT_EQ(out.find("an empty one is added"), std::string::npos) << out;
    EXPECT_EQ(WithoutPath(utf8(again)), WithoutPath(utf8(output)));
}
