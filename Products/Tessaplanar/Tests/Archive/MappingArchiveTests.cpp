// The ".tqp" archive as Tessaplanar writes and reads it, and as Morvane's import reads it.
#include "Application/TQMappingArchive.h"
#include "Model/Persistency/XmlFile.h"
#include "Model/Persistency/XmlText.h"
#include "Model/RenderLayers/RenderLayerArchive.h"
#include "Testing/TempHome.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Gives every test a temporary home that holds old copies of the two XML files and one mask. The
// old="1" marks let a test tell a file that was left alone from one that an import replaced.
class MappingArchiveTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because home_ is used on the next line.
        TempHomeTest::SetUp();
        folder_ = fs::path(home_) / "Zentil" / "Tessaplanar";
        // Makes the parents as well, so folder_ itself exists before the files are written into
        // it.
        fs::create_directories(folder_ / "masks");
        WriteText((folder_ / "Mapping.xml").string(), "<TESSAPLANAR old=\"1\"/>\n");
        WriteText((folder_ / "Outputs.xml").string(), "<Outputs old=\"1\"/>\n");
        // The tests put no mask into an archive, so its survival shows that an import replaces
        // single files and not the folder as a whole.
        WriteText((folder_ / "masks" / "mask.png").string(), "mask");
    }

    // The files of the entries `unzip -Z` lists: "method name" for each.
    static std::vector<std::string> Listing(const fs::path& archive)
    {
        // Uses the listing of unzip as a second opinion, so the archive is not judged by the code
        // that wrote it.
        std::istringstream lines(CaptureOutput("unzip -Z " + archive.string()));
        std::vector<std::string> entries;
        for (std::string line; std::getline(lines, line);)
        {
            // Entry lines start with the type character of their permissions: file, link or
            // folder. The "Archive:" heading, the size line and the totals start otherwise and are
            // dropped.
            if (line.empty() || (line[0] != '-' && line[0] != 'l' && line[0] != 'd'))
                continue;
            std::istringstream fields(line);
            std::vector<std::string> f;
            for (std::string w; fields >> w;)
                f.push_back(w);
            // An entry reads like "-rw-r--r-- 2.0 unx 24 b- defN 24-Jan-01 12:00 Mapping.xml":
            // nine words, the method at index 5 and the name at index 8. A name with a space would
            // make ten words and be left out, so the tests list plain names.
            if (f.size() == 9)
                entries.push_back(f[5] + " " + f[8]);
        }
        return entries;
    }

    // A Python script that writes archive with the zipfile module (names unzip and zip would mend).
    fs::path MakeWithPython(const std::string& name, const std::string& body)
    {
        const fs::path archive = fs::path(home_) / name;
        // Script and archive lie directly in home_, one level above the folder that
        // ExpectNothingBesideTheFolder lists, so they do not disturb that check.
        const fs::path script = fs::path(home_) / (name + ".py");
        // The body is pasted in as whole statements that use z. It may close z itself, since a
        // second close of a ZipFile does nothing. Warnings are silenced because zipfile warns
        // about a name written twice, which one case does on purpose.
        WriteText(script.string(), "import zipfile,sys,warnings\nwarnings.simplefilter('ignore')\n"
                                   "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n" +
                                       body + "\nz.close()\n");
        // A failed script is reported under the archive's name but does not stop the test; the
        // path is returned either way.
        EXPECT_EQ(Run("python3 " + script.string() + " " + archive.string()), 0) << name;
        return archive;
    }

    std::string Folder() const { return folder_.string(); }
    std::string Read(const char* name) const { return ReadWholeFile(folder_ / name); }

    // Nothing of an import but the folder's own files: no scratch folder, nothing beside it.
    void ExpectNothingBesideTheFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_.parent_path()))
            names.push_back(entry.path().filename().string());
        // The expected list has a single name, so the unspecified order of directory_iterator does
        // not matter.
        EXPECT_EQ(names, std::vector<std::string>{"Tessaplanar"});
    }

    // Compares with the exact contents that SetUp wrote, so a test that changed a file must write
    // the old text back before it calls this.
    void ExpectUnchanged() const
    {
        EXPECT_EQ(Read("Mapping.xml"), "<TESSAPLANAR old=\"1\"/>\n");
        EXPECT_EQ(Read("Outputs.xml"), "<Outputs old=\"1\"/>\n");
        EXPECT_EQ(ReadWholeFile(folder_ / "masks" / "mask.png"), "mask");
        ExpectNothingBesideTheFolder();
    }

    // The check callback for cases where the archive alone should decide: it agrees to whatever
    // was unpacked.
    static bool Accept(const std::string&, const std::vector<std::string>&) { return true; }

    fs::path folder_;
};

// Checks the export with two independent readers, the unzip command and the render-layer import,
// and then the failure path.
TEST_F(MappingArchiveTest, ExportHoldsTheTwoFilesDeflatedUnderBareNamesAndMorvaneImportsIt)
{
    // Neither "out" nor "new" exists yet, so two levels of folders have to be made.
    const fs::path archive = fs::path(home_) / "out" / "new" / "show.tqp";
    std::string error;
    // The folder is made; an existing archive is replaced whole.
    ASSERT_TRUE(TQMappingArchive::Write(
        archive.string(), {(folder_ / "Mapping.xml").string(), (folder_ / "Outputs.xml").string()}, error))
        << error;
    // "defN" is unzip's word for normal deflate. The files were passed with absolute paths, yet
    // the entries carry the file names alone.
    EXPECT_EQ(Listing(archive), (std::vector<std::string>{"defN Mapping.xml", "defN Outputs.xml"}));

    const fs::path single = fs::path(home_) / "single.tqp";
    // The old file is 100000 bytes, far longer than the new archive, so a write that did not
    // truncate it would leave a tail of x behind.
    WriteText(single.string(), std::string(100000, 'x'));
    ASSERT_TRUE(TQMappingArchive::Write(single.string(), {(folder_ / "Mapping.xml").string()}, error))
        << error;
    EXPECT_EQ(Listing(single), std::vector<std::string>{"defN Mapping.xml"});
    // The -t option unpacks the entries in memory and compares their checksums; exit code 0 means
    // that all of them matched.
    EXPECT_EQ(Run("unzip -tq " + single.string() + " >/dev/null"), 0);

    // Morvane's own import takes the exported archive into its mapping folder, byte for byte.
    const fs::path morvane = fs::path(home_) / "morvane" / "Tessaplanar";
    fs::create_directories(morvane);
    ASSERT_TRUE(RenderLayerArchive::Extract(Wide(archive.string()), Wide(morvane.string() + "/")));
    EXPECT_EQ(ReadWholeFile(morvane / "Mapping.xml"), Read("Mapping.xml"));
    EXPECT_EQ(ReadWholeFile(morvane / "Outputs.xml"), Read("Outputs.xml"));

    // A file that cannot be read makes no archive.
    const fs::path failed = fs::path(home_) / "failed.tqp";
    // This name was never used before, so the check below also shows that no partial archive is
    // left behind.
    EXPECT_FALSE(TQMappingArchive::Write(failed.string(), {(folder_ / "Missing.xml").string()}, error));
    EXPECT_FALSE(fs::exists(failed));
}

// The mapping is marked new only while it is exported and is then set back to old, so the result
// can only have come out of the archive.
TEST_F(MappingArchiveTest, ExportedArchiveImportsBackIntoTessaplanar)
{
    const fs::path archive = fs::path(home_) / "show.tqp";
    WriteText((folder_ / "Mapping.xml").string(), "<TESSAPLANAR new=\"1\"/>\n");
    std::string error;
    ASSERT_TRUE(TQMappingArchive::Write(archive.string(), {(folder_ / "Mapping.xml").string()}, error));
    WriteText((folder_ / "Mapping.xml").string(), "<TESSAPLANAR old=\"1\"/>\n");
    std::vector<std::string> seen;
    // The callback gets the scratch folder and the names taken from the archive, and its answer
    // decides whether the import goes through. It agrees only if the new text can already be read
    // in the scratch folder.
    ASSERT_TRUE(TQMappingArchive::Import(
        archive.string(), Folder(),
        [&](const std::string& scratch, const std::vector<std::string>& taken)
        {
            seen = taken;
            // The new mapping is read in the scratch folder.
            return ReadWholeFile(fs::path(scratch) / "Mapping.xml") == "<TESSAPLANAR new=\"1\"/>\n";
        },
        error))
        << error;
    // Proves that the callback ran, and that a file missing from the archive is not reported as
    // taken.
    EXPECT_EQ(seen, std::vector<std::string>{"Mapping.xml"});
    EXPECT_EQ(Read("Mapping.xml"), "<TESSAPLANAR new=\"1\"/>\n");
    // What the archive does not hold stays.
    EXPECT_EQ(Read("Outputs.xml"), "<Outputs old=\"1\"/>\n");
    EXPECT_EQ(ReadWholeFile(folder_ / "masks" / "mask.png"), "mask");
    ExpectNothingBesideTheFolder();

    // A mapping the program refuses changes nothing.
    WriteText((folder_ / "Mapping.xml").string(), "<TESSAPLANAR old=\"1\"/>\n");
    // The same archive as above with a callback that says no: the refusal comes from the check and
    // not from the archive's contents.
    EXPECT_FALSE(TQMappingArchive::Import(
        archive.string(), Folder(), [](const std::string&, const std::vector<std::string>&) { return false; },
        error));
    EXPECT_EQ(error, "the archive's mapping does not load");
    ExpectUnchanged();
}

// Follows one UTF-16 file through export, both imports and the XML reader. It is compared as raw
// bytes up to the last step, where the name is decoded again.
TEST_F(MappingArchiveTest, MorvanesOwnOutputsTravelByteForByteThroughBothImports)
{
    // The render-layer table as Morvane writes it: UTF-16LE after a byte-order mark, with names
    // beyond ASCII and beyond the first plane.
    TiXmlDocument table;
    // TinyXML's LinkEndChild hands the element over to its parent, so the document frees both
    // elements and nothing is deleted here.
    auto* root = XmlText::NewElement(L"Outputs");
    table.LinkEndChild(root);
    auto* surface = XmlText::NewElement(L"Surface");
    // The three characters need different handling: U+00E8 fits in one byte of Latin-1, U+2603
    // needs 16 bits, and U+1D11E lies above U+FFFF and becomes the pair D834 DD1E in UTF-16.
    XmlText::SetAttribute(*surface, "name", L"Sc\u00E8ne \u2603 \U0001D11E");
    XmlText::SetIntAttribute(*surface, "udid", 4242);
    XmlText::SetIntAttribute(*surface, "index", 1);
    root->LinkEndChild(surface);
    ASSERT_TRUE(XmlFile::Save(table, Wide((folder_ / "Outputs.xml").string())));
    const std::string outputs = Read("Outputs.xml");
    // The bytes FF FE are the little-endian mark and 3C 00 is "<". The length 4 is given because a
    // plain C string would end before the zero byte.
    ASSERT_EQ(outputs.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    WriteText((folder_ / "Mapping.xml").string(),
              "<TESSAPLANAR version=\"5.1\">\n    <OUTPUTMANAGER VERSION=\"2\"/>\n</TESSAPLANAR>\n");
    const std::string mapping = Read("Mapping.xml");

    const fs::path archive = fs::path(home_) / "show.tqp";
    std::string error;
    ASSERT_TRUE(TQMappingArchive::Write(
        archive.string(), {(folder_ / "Mapping.xml").string(), (folder_ / "Outputs.xml").string()}, error))
        << error;
    // Has unzip unpack the entry to its standard output, so a mistake shared by the project's own
    // writer and reader would still show.
    EXPECT_EQ(CaptureOutput("unzip -p " + archive.string() + " Outputs.xml"), outputs);

    // Imported back over other files, checked as the program checks it.
    WriteText((folder_ / "Outputs.xml").string(), "<Outputs old=\"1\"/>\n");
    // Both files now differ from the archive, so an import that did nothing could not pass the
    // comparisons below.
    WriteText((folder_ / "Mapping.xml").string(), "<TESSAPLANAR old=\"1\"/>\n");
    std::string refused;
    ASSERT_TRUE(TQMappingArchive::Import(
        archive.string(), Folder(),
        [&](const std::string& scratch, const std::vector<std::string>&)
        {
            // The second check runs only if the first passes, so after a refusal the text in
            // refused belongs to the first file that failed.
            return TQMappingArchive::IsXmlDocument(scratch + "/Outputs.xml", refused) &&
                   TQMappingArchive::IsXmlDocument(scratch + "/Mapping.xml", refused);
        },
        error))
        << error << " " << refused;
    EXPECT_EQ(Read("Outputs.xml"), outputs);
    EXPECT_EQ(Read("Mapping.xml"), mapping);

    // Morvane's own import of the same archive, and its reader of the table.
    const fs::path morvane = fs::path(home_) / "morvane" / "Tessaplanar";
    fs::create_directories(morvane);
    ASSERT_TRUE(RenderLayerArchive::Extract(Wide(archive.string()), Wide(morvane.string() + "/")));
    EXPECT_EQ(ReadWholeFile(morvane / "Outputs.xml"), outputs);
    TiXmlDocument back;
    ASSERT_TRUE(XmlFile::Load(back, Wide((morvane / "Outputs.xml").string())));
    // Guards against a document without a root, so that a bad load fails at the assertion below
    // and does not crash the test.
    const TiXmlElement* first =
        back.RootElement() ? back.RootElement()->FirstChildElement("Surface") : nullptr;
    ASSERT_NE(first, nullptr);
    std::wstring name;
    XmlText::GetAttribute(*first, "name", name);
    // Equality here means that the surrogate pair was joined again into the one character it came
    // from.
    EXPECT_EQ(name, L"Sc\u00E8ne \u2603 \U0001D11E");

    // What is no XML document in any of those forms is refused.
    for (const std::string& bytes :
         {std::string("\xFF\xFE<\0a\0", 6), std::string("plain text"), std::string()})
    {
        // The first case is FF FE followed by "<a" in UTF-16, a tag that never closes. The plain
        // text has no element at all, and the last case writes no bytes.
        WriteText((folder_ / "Outputs.xml").string(), bytes);
        EXPECT_FALSE(TQMappingArchive::IsXmlDocument((folder_ / "Outputs.xml").string(), refused)) << bytes;
    }
}

// Runs one table of archives through Import. Each row says whether the archive is taken, what
// Mapping.xml holds afterwards and how the error starts.
TEST_F(MappingArchiveTest, ArchivesMadeByZipAreTakenSkippedOrRefusedSafely)
{
    // Archives of the zip command: folder entries and names in folders (the old-format export),
    // other letter case, a ".." name and a link.
    const fs::path work = fs::path(home_) / "work";
    fs::create_directories(work / "Tessaplanar" / "sub");
    WriteText((work / "Mapping.xml").string(), "<TESSAPLANAR new=\"1\"/>\n");
    // A second file beside Mapping.xml, which needs a file system that tells upper from lower
    // case.
    WriteText((work / "MAPPING.XML").string(), "<TESSAPLANAR upper=\"1\"/>\n");
    WriteText((work / "Tessaplanar" / "Mapping.xml").string(), "<TESSAPLANAR nested=\"1\"/>\n");
    WriteText((work / "Tessaplanar" / "Outputs.xml").string(), "<Outputs nested=\"1\"/>\n");
    // With -y zip stores the link itself as an entry; without that option it would follow the link
    // and store the target's contents.
    fs::create_symlink("/etc/passwd", work / "Outputs.xml");
    fs::create_directories(work / "inner");
    // Runs zip from inside work, so the entries get names relative to it. That is how
    // "../work/Mapping.xml" keeps its leading dots.
    const auto zip = [&](const std::string& name, const std::string& files, const std::string& options = "")
    {
        const fs::path archive = fs::path(home_) / name;
        EXPECT_EQ(Run("cd " + work.string() + " && zip -q " + options + " " + archive.string() + " " + files +
                      " >/dev/null 2>&1"),
                  0)
            << name;
        return archive;
    };
    struct Case
    {
        const char* what;
        fs::path archive;
        bool imported;
        // For a refused archive this is the old text, since a refusal must leave the mapping as it
        // was.
        const char* mapping; // Mapping.xml afterwards
        const char* error;   // the start of the error of a refusal
    };
    // The archives are made while this array is initialised, before the first import. The size
    // case writes 65 blocks of 1 MiB, one more than the limit of 64. The count cases hold
    // Mapping.xml plus 1000 or 999 empty entries, so 1001 is refused and 1000 is taken. The
    // damaged case is stored without compression so that its text can be found in the raw file;
    // changing one letter then breaks the checksum. The four backslashes become two in the script
    // and one in the name.
    const Case cases[] = {
        {"folders and nested names are skipped, the top-level mapping taken",
         zip("folders.tqp", "Tessaplanar Mapping.xml inner", "-r"), true, "<TESSAPLANAR new=\"1\"/>\n", ""},
        {"an old-format archive of folders only holds neither file", zip("nested.tqp", "Tessaplanar", "-r"),
         false, "<TESSAPLANAR old=\"1\"/>\n", "the archive holds neither"},
        {"upper-case names are other names", zip("upper.tqp", "MAPPING.XML"), false,
         "<TESSAPLANAR old=\"1\"/>\n", "the archive holds neither"},
        {"upper-case beside the real name", zip("both.tqp", "MAPPING.XML Mapping.xml"), true,
         "<TESSAPLANAR new=\"1\"/>\n", ""},
        {"a \"../x\" entry refuses the archive", zip("dotdot.tqp", "Mapping.xml ../work/Mapping.xml"), false,
         "<TESSAPLANAR old=\"1\"/>\n", "the entry \"../"},
        {"a link entry refuses the archive", zip("link.tqp", "Mapping.xml Outputs.xml", "-y"), false,
         "<TESSAPLANAR old=\"1\"/>\n", "the entry \"Outputs.xml\" is a link"},
        {"an absolute name",
         MakeWithPython("absolute.tqp",
                        "z.writestr('/tmp/tq-archive-absolute','x'); z.writestr('Mapping.xml','<N/>')"),
         false, "<TESSAPLANAR old=\"1\"/>\n", "the entry \"/tmp/tq-archive-absolute\""},
        {"a backslash",
         MakeWithPython("backslash.tqp", "z.writestr('Mapping.xml','<N/>'); z.writestr('a\\\\b','x')"), false,
         "<TESSAPLANAR old=\"1\"/>\n", "the entry \"a\\b\""},
        {"a name twice",
         MakeWithPython("twice.tqp", "z.writestr('Mapping.xml','<A/>'); z.writestr('Mapping.xml','<B/>')"),
         false, "<TESSAPLANAR old=\"1\"/>\n", "two entries named \"Mapping.xml\""},
        {"an entry over 64 MiB, refused from its header",
         MakeWithPython("huge.tqp", "z.writestr('Mapping.xml','<N/>')\n"
                                    "with z.open('Outputs.xml','w',force_zip64=True) as f:\n"
                                    "  [f.write(bytes(1<<20)) for i in range(65)]"),
         false, "<TESSAPLANAR old=\"1\"/>\n", "the entry \"Outputs.xml\" is larger than 64 MiB"},
        {"1001 entries",
         MakeWithPython("many.tqp", "z.writestr('Mapping.xml','<N/>')\n"
                                    "[z.writestr('e%d'%i,'') for i in range(1000)]"),
         false, "<TESSAPLANAR old=\"1\"/>\n", "more than 1000 entries"},
        {"1000 entries are fine",
         MakeWithPython("thousand.tqp", "z.writestr('Mapping.xml','<N/>')\n"
                                        "[z.writestr('e%d'%i,'') for i in range(999)]"),
         true, "<N/>", ""},
        {"a damaged checksum",
         MakeWithPython("damaged.tqp",
                        "z.writestr('Mapping.xml','<TESSAPLANAR intact=\"1\"/>', zipfile.ZIP_STORED)\n"
                        "z.close(); p=sys.argv[1]; b=bytearray(open(p,'rb').read())\n"
                        "i=b.find(b'intact'); b[i]=ord('I'); open(p,'wb').write(b)"),
         false, "<TESSAPLANAR old=\"1\"/>\n", "Mapping.xml: the entry is damaged"},
        {"not a zip archive", fs::path(home_) / "work" / "Mapping.xml", false, "<TESSAPLANAR old=\"1\"/>\n",
         "not a zip archive"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An earlier row may have imported its mapping, so each row starts from the old text
        // again. Outputs.xml needs no reset, because no row replaces it.
        WriteText((folder_ / "Mapping.xml").string(), "<TESSAPLANAR old=\"1\"/>\n");
        std::string error;
        // Accept never refuses, so a false result comes from the archive itself.
        EXPECT_EQ(TQMappingArchive::Import(c.archive.string(), Folder(), Accept, error), c.imported) << error;
        EXPECT_EQ(Read("Mapping.xml"), c.mapping);
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for a prefix; the rest of the message is left open.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        // Nothing else ever changes: the render-layer file, the masks, nothing written outside.
        EXPECT_EQ(Read("Outputs.xml"), "<Outputs old=\"1\"/>\n");
        EXPECT_EQ(ReadWholeFile(folder_ / "masks" / "mask.png"), "mask");
        // Both folders occur in the archives made with -r, so this shows that their entries were
        // not unpacked.
        EXPECT_FALSE(fs::exists(folder_ / "inner"));
        EXPECT_FALSE(fs::exists(folder_ / "Tessaplanar"));
        ExpectNothingBesideTheFolder();
    }
    // This path lies outside the temporary home, where the listing in the loop would not see it.
    EXPECT_FALSE(fs::exists("/tmp/tq-archive-absolute"));
}

// Sets up the remains of an import that never finished and expects the next one to clear them
// away.
TEST_F(MappingArchiveTest, AScratchFolderOfAnInterruptedImportIsRemovedByTheNext)
{
    // The leftover lies beside the mapping folder and has a folder inside, so removing it has to
    // work on a whole tree.
    fs::create_directories(folder_.parent_path() / "Tessaplanar.import~123" / "masks");
    // Holds Outputs.xml alone, which also shows that an archive without a mapping is accepted.
    const fs::path archive =
        MakeWithPython("outputs.tqp", "z.writestr('Outputs.xml','<Outputs new=\"1\"/>')");
    std::string error;
    std::vector<std::string> seen;
    ASSERT_TRUE(TQMappingArchive::Import(
        archive.string(), Folder(),
        [&](const std::string&, const std::vector<std::string>& taken)
        {
            seen = taken;
            return true;
        },
        error))
        << error;
    EXPECT_EQ(seen, std::vector<std::string>{"Outputs.xml"});
    EXPECT_EQ(Read("Outputs.xml"), "<Outputs new=\"1\"/>");
    // The mapping was not in the archive and therefore keeps its old text.
    EXPECT_EQ(Read("Mapping.xml"), "<TESSAPLANAR old=\"1\"/>\n");
    // One listing covers both the old leftover and the scratch folder of this import.
    ExpectNothingBesideTheFolder();
}

} // namespace
