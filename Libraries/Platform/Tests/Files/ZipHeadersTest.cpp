// The zip headers an import trusts: archives of the usual writers read as they are, and each kind
// of lying or refused header caught at that header, before any entry is inflated.
#include "Files/ZipHeaders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Gives each test a fresh folder with two small source files, and builds archives in it by running
// python3 or zip, so both commands must be on the path. The archives go with the folder in
// TearDown.
class ZipHeadersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("zipheaders-" + std::to_string(getpid()));
        // Clears what an earlier run with the same process id may have left, since TearDown does
        // not run after a crash.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "files" / "sub");
        // The lengths matter: 14 bytes here and 10 in Outputs.xml are the uncompressed sizes a
        // test below expects.
        std::ofstream(folder_ / "files" / "Mapping.xml") << "<TESSAPLANAR/>";
        std::ofstream(folder_ / "files" / "sub" / "Outputs.xml") << "<Outputs/>";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // An archive written by a Python script (zipfile as z, the archive's path as p, struct).
    fs::path Python(const std::string& name, const std::string& body)
    {
        const fs::path archive = folder_ / name;
        const fs::path script = folder_ / (name + ".py");
        // The stream is a temporary, so the script is complete on disk before python3 starts.
        std::ofstream(script) << "import zipfile,struct,sys,warnings\nwarnings.simplefilter('ignore')\n"
                                 "p=sys.argv[1]\n"
                              << body << "\n";
        // A failing script is recorded with the archive's name, yet the path is returned all the
        // same, so the remaining cases still run.
        EXPECT_EQ(std::system(("python3 " + script.string() + " " + archive.string()).c_str()), 0) << name;
        return archive;
    }
    // An archive of the zip command, run in the files folder.
    fs::path Zip(const std::string& name, const std::string& options, const std::string& files)
    {
        const fs::path archive = folder_ / name;
        // Changing into the files folder first makes zip store names such as "sub/Outputs.xml"
        // relative to it.
        EXPECT_EQ(std::system(("cd " + (folder_ / "files").string() + " && zip -q " + options + " " +
                               archive.string() + " " + files + " >/dev/null 2>&1")
                                  .c_str()),
                  0)
            << name;
        return archive;
    }

    fs::path folder_;
};

// Two entries written by zipfile, then bytes of the archive changed: struct packs at the offsets of
// the second central header (c) or its local header (l).
const char* const kTwoEntries = "z=zipfile.ZipFile(p,'w',zipfile.ZIP_DEFLATED)\n"
                                "z.writestr('Mapping.xml','<TESSAPLANAR/>'*20)\n"
                                "z.writestr('Outputs.xml','<Outputs/>')\n"
                                "z.close()\n"
                                "b=bytearray(open(p,'rb').read())\n"
                                "c=b.rfind(b'PK\\x01\\x02'); l=b.rfind(b'PK\\x03\\x04')\n";

TEST_F(ZipHeadersTest, ArchivesOfTheUsualWritersReadAsTheyAre)
{
    struct Case
    {
        const char* what;
        fs::path archive;
        std::vector<std::string> names;
    };
    // The calls in this table build the archives while it is being initialised, before the first
    // Read. The prefixed archive has 350 bytes put in front ("#!stub" and a newline, 50 times)
    // while the offsets recorded inside stay as they were, so the reader has to work out the shift
    // itself.
    const Case cases[] = {
        {"zipfile, deflated", Python("python.tqp", kTwoEntries), {"Mapping.xml", "Outputs.xml"}},
        {"zip -r with folders",
         Zip("folders.tqp", "-r", "Mapping.xml sub"),
         {"Mapping.xml", "sub/", "sub/Outputs.xml"}},
        {"zip64 records forced (zip -fz)", Zip("zip64.tqp", "-fz", "Mapping.xml"), {"Mapping.xml"}},
        {"bytes before the archive (a self-extractor's stub)",
         Python("prefixed.tqp", std::string(kTwoEntries) + "open(p,'wb').write(b'#!stub\\n'*50+bytes(b))"),
         {"Mapping.xml", "Outputs.xml"}},
        {"an empty archive", Python("empty.tqp", "zipfile.ZipFile(p,'w').close()"), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<ZipHeaders::Entry> entries;
        std::string error;
        // The empty braces stand for default limits. ASSERT leaves the test at the first archive
        // refused, as its names would mean nothing.
        ASSERT_TRUE(ZipHeaders::Read(c.archive.string(), {}, entries, error)) << error;
        std::vector<std::string> names;
        for (const auto& entry : entries)
            names.push_back(entry.name);
        // Compares order as well as content: the names are expected in the order the entries were
        // written.
        EXPECT_EQ(names, c.names);
    }

    std::vector<ZipHeaders::Entry> entries;
    std::string error;
    // Reads an archive built by the table above, so this part has to follow it.
    ASSERT_TRUE(ZipHeaders::Read((folder_ / "folders.tqp").string(), {}, entries, error)) << error;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_FALSE(entries[0].IsFolder());
    EXPECT_TRUE(entries[1].IsFolder());
    // The file type bits of the mode must agree with the trailing slash in the name, which zip
    // stores for folders.
    EXPECT_EQ(entries[1].Mode() & S_IFMT, static_cast<unsigned>(S_IFDIR));
    EXPECT_EQ(entries[0].uncompressedSize, 14u);
    EXPECT_EQ(entries[2].uncompressedSize, 10u);
    // Offsets grow with the order of writing, so the first file's local header lies before that of
    // the last.
    EXPECT_LT(entries[0].localHeaderOffset, entries[2].localHeaderOffset);
    // The zip64 form must yield the same 14 bytes as the plain one.
    ASSERT_TRUE(ZipHeaders::Read((folder_ / "zip64.tqp").string(), {}, entries, error)) << error;
    EXPECT_EQ(entries.at(0).uncompressedSize, 14u);
}

TEST_F(ZipHeadersTest, TheFirstHeaderThatLiesOrIsRefusedFailsTheArchive)
{
    // Must exist before the table is built, because the link case runs zip on it; -y stores the
    // link itself instead of the file it points to.
    fs::create_symlink("Mapping.xml", folder_ / "files" / "link");
    struct Case
    {
        const char* what;
        fs::path archive;
        const char* error;
        // Holds, in this order, the most entries, the most bytes for one entry and the most bytes
        // for all together; empty braces keep the defaults.
        ZipHeaders::Limits limits;
    };
    // Both entries are valid in this script, and the snippets appended to it then change one field
    // of the second, so the message has to name Outputs.xml although Mapping.xml comes first.
    const std::string two = kTwoEntries;
    // In a central header the compressed size is at 20, the uncompressed size at 24 and the local
    // header's offset at 42; a local header's name starts at 30. So 0xfffffff0 at c+24 claims
    // 4294967280 bytes from 12, while deflate yields at most about 1032 for one. In the overlap
    // case entry "a" has a 30-byte header and a one-byte name, so its data starts at 31, which is
    // where the header of "b" is said to be. For the limits, Mapping.xml holds 14 * 20 = 280
    // bytes, above 100, and with Outputs.xml 290, above 285; both bounds print as 0 MiB.
    const Case cases[] = {
        {"the fuzzers' 304 bytes whose headers claim 4 GiB",
         fs::path(MRV_SOURCE_DIR) / "Tools/fuzz/regressions/archive/slow-large-entry",
         "the header of entry 1 runs past the archive's list of entries",
         {}},
        {"data running past the list of entries",
         Python("csize.tqp", two + "struct.pack_into('<I',b,c+20,0x7fffffff); open(p,'wb').write(b)"),
         "the entry \"Outputs.xml\" claims 2147483647 bytes of data, more than the archive holds",
         {}},
        {"more than deflate can inflate to",
         Python("ratio.tqp", two + "struct.pack_into('<I',b,c+24,0xfffffff0); open(p,'wb').write(b)"),
         "the entry \"Outputs.xml\" claims 4294967280 bytes from 12 bytes of data",
         {}},
        {"a stored entry whose sizes differ",
         Python("stored.tqp", "z=zipfile.ZipFile(p,'w'); z.writestr('Mapping.xml','abc'); z.close()\n"
                              "b=bytearray(open(p,'rb').read()); c=b.rfind(b'PK\\x01\\x02')\n"
                              "struct.pack_into('<I',b,c+24,4); open(p,'wb').write(b)"),
         "the entry \"Mapping.xml\" claims 4 bytes from 3 bytes of data",
         {}},
        {"a local header naming another file",
         Python("local.tqp", two + "b[l+30:l+41]=b'Outputs.xmm'; open(p,'wb').write(b)"),
         "the entry \"Outputs.xml\" has no local header of its own",
         {}},
        {"a local header outside the data",
         Python("offset.tqp", two + "struct.pack_into('<I',b,c+42,c); open(p,'wb').write(b)"),
         "the entry \"Outputs.xml\" starts outside the archive's data",
         {}},
        {"an end record counting more entries than there are",
         Python("count.tqp", two + "e=b.rfind(b'PK\\x05\\x06'); struct.pack_into('<HH',b,e+8,3,3); "
                                   "open(p,'wb').write(b)"),
         "the archive's list of entries holds fewer than the 3 its end record counts",
         {}},
        {"one stored stream quoted inside another (an overlapping bomb)",
         Python("overlap.tqp",
                "inner=zipfile.ZipFile(p+'.in','w'); inner.writestr('b','x'*100); inner.close()\n"
                "ib=open(p+'.in','rb').read(); local=ib[:ib.find(b'PK\\x01\\x02')]\n"
                "z=zipfile.ZipFile(p,'w'); z.writestr('a',local); z.close()\n"
                "b=bytearray(open(p,'rb').read()); c=b.find(b'PK\\x01\\x02'); e=b.rfind(b'PK\\x05\\x06')\n"
                "ic=bytearray(ib[ib.find(b'PK\\x01\\x02'):ib.rfind(b'PK\\x05\\x06')])\n"
                "struct.pack_into('<I',ic,42,30+1)\n"
                "cd=bytes(b[c:e])+bytes(ic); end=bytearray(b[e:])\n"
                "struct.pack_into('<HHII',end,8,2,2,len(cd),c)\n"
                "open(p,'wb').write(bytes(b[:c])+cd+bytes(end))"),
         "the entry \"b\" shares its bytes with \"a\"",
         {}},
        {"a parent-folder step",
         Python("dotdot.tqp", "z=zipfile.ZipFile(p,'w'); z.writestr('a/../../x','x')"),
         "the entry \"a/../../x\" lies outside the folder",
         {}},
        {"an absolute name",
         Python("absolute.tqp", "z=zipfile.ZipFile(p,'w'); z.writestr('/tmp/x','x')"),
         "the entry \"/tmp/x\" lies outside the folder",
         {}},
        {"a backslash step",
         Python("backslash.tqp", "z=zipfile.ZipFile(p,'w'); z.writestr('a\\\\..\\\\..\\\\x','x')"),
         "the entry \"a\\..\\..\\x\" lies outside the folder",
         {}},
        {"a link", Zip("link.tqp", "-y", "Mapping.xml link"), "the entry \"link\" is a link", {}},
        {"a folder and a file of one name",
         Python("twice.tqp", "z=zipfile.ZipFile(p,'w'); z.writestr('a/',''); z.writestr('a','x')"),
         "two entries named \"a\"",
         {}},
        {"encrypted",
         Zip("encrypted.tqp", "-P secret", "Mapping.xml"),
         "the entry \"Mapping.xml\" is encrypted",
         {}},
        {"another method",
         Python("bzip2.tqp", "z=zipfile.ZipFile(p,'w',zipfile.ZIP_BZIP2); z.writestr('Mapping.xml','x')"),
         "the entry \"Mapping.xml\" is compressed by method 12, neither stored nor deflated",
         {}},
        {"more entries than the limit",
         Python("many.tqp", "z=zipfile.ZipFile(p,'w')\n[z.writestr('e%d'%i,'') for i in range(11)]"),
         "more than 10 entries",
         {10, UINT64_MAX, UINT64_MAX}},
        {"an entry above the limit",
         Python("large.tqp", two),
         "the entry \"Mapping.xml\" is larger than 0 MiB",
         {10, 100, UINT64_MAX}},
        {"entries above the limit in all",
         Python("total.tqp", two),
         "the entries are larger than 0 MiB in all",
         {10, 1000, 285}},
        {"not a zip archive", folder_ / "files" / "Mapping.xml", "not a zip archive", {}},
        {"a folder", folder_ / "files", "the archive is not a file", {}},
        {"a missing file",
         folder_ / "none.tqp",
         "the archive cannot be opened: No such file or directory",
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<ZipHeaders::Entry> entries;
        std::string error;
        // Every case gets its own entries and error, so no message can carry over from the one
        // before.
        EXPECT_FALSE(ZipHeaders::Read(c.archive.string(), c.limits, entries, error));
        // The whole text is compared, which ties each archive to the one check meant to refuse it;
        // a refusal for another reason fails the test.
        EXPECT_EQ(error, c.error);
    }
}

TEST(ZipHeadersNames, StayInsideTheFolder)
{
    // Two dots inside a longer name, a trailing slash and a backslash between two parts are all
    // accepted: none of them leads out of the folder.
    for (const char* name : {"Outputs.xml", "a/b.xml", "x..y", "sub/", "a\\b"})
        EXPECT_TRUE(ZipHeaders::IsSafeName(name)) << name;
    // "a/../../x" goes down one level and up two, so it ends outside although it starts inside.
    // The list holds std::string so that the last name keeps its NUL: with its length of 3 it
    // stays "a", NUL, "b", where a plain C string would end after "a" and pass as a good name.
    for (const std::string& name : {std::string(), std::string("/etc/passwd"), std::string("../x"),
                                    std::string("a/../../x"), std::string(".."), std::string("C:\\x"),
                                    std::string("a\\..\\..\\x"), std::string("\\x"), std::string("a\0b", 3)})
        EXPECT_FALSE(ZipHeaders::IsSafeName(name)) << name;
}
} // namespace
