// The program's transfer format: the bytes of an item, reading data from other programs without
// going past it, the two data objects, and the X clipboard read and written by xclip.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <wx/evtloop.h>

#include "KitGuiTest.h"
#include "UIBase/DnD/ZelDragStringObject.h"
#include "UIBase/DnD/ZelRecieverDataObject.h"
#include "UIBase/DnD/ZelTransfer.h"
#include "UIBase/DnD/ZelTransferData.h"

namespace
{
// Bytes placed at the very end of a readable page, followed by a page that cannot be read: a read
// past the data is a crash, not a silent success.
class GuardedBytes
{
public:
    // The mapping holds the readable pages, then one page without access. The copy ends exactly
    // where that last page starts, so even a one-byte read past size() faults.
    explicit GuardedBytes(const std::vector<unsigned char>& bytes)
    {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // Rounds the size up to whole pages and adds one more, so even empty data has a readable
        // page before it. With 4096-byte pages, 20 bytes give 4096 + 4096 = 8192 and 0 bytes give
        // 4096.
        readable_ = (bytes.size() + page - 1) / page * page + page;
        length_ = readable_ + page;
        base_ = static_cast<unsigned char*>(
            mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + readable_, page, PROT_NONE);
        // Counting back from the guard page fixes the end of the data, not its start. Seven bytes
        // therefore begin at an address that is not a multiple of 4, so a reader also meets
        // unaligned characters here.
        data_ = base_ + readable_ - bytes.size();
        if (!bytes.empty())
            std::memcpy(data_, bytes.data(), bytes.size());
        size_ = bytes.size();
    }
    // length_ covers the guard page too, so one call releases the whole mapping. Pointers from
    // data() end with this object.
    ~GuardedBytes() { munmap(base_, length_); }
    const void* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    unsigned char* base_ = nullptr;
    unsigned char* data_ = nullptr;
    std::size_t readable_ = 0;
    std::size_t length_ = 0;
    std::size_t size_ = 0;
};

// Builds an item by hand from 32-bit words in the machine's byte order, independently of the codec
// under test. extraBytes adds a tail that is no whole word: Words({3}, 3) is 4 + 3 = 7 bytes.
std::vector<unsigned char> Words(const std::vector<uint32_t>& words, std::size_t extraBytes = 0)
{
    // The tail keeps the filler 0xAB, which is not zero, so a cut-off character cannot pass for
    // the closing zero.
    std::vector<unsigned char> bytes(words.size() * 4 + extraBytes, 0xAB);
    std::memcpy(bytes.data(), words.data(), words.size() * 4);
    return bytes;
}

// Encode gets only a pointer and no length, so the buffer must first be sized by EncodedSize for
// the same text.
std::vector<unsigned char> Encoded(ZelTransferDataType type, const std::wstring& text)
{
    std::vector<unsigned char> bytes(ZelTransferCodec::EncodedSize(text));
    ZelTransferCodec::Encode(type, text, bytes.data());
    return bytes;
}

TEST(TransferCodecTest, ItemsAreTheTypeTheCharactersAndAZero)
{
    EXPECT_EQ(Encoded(ZelTransferDataType_Effect, L"abc"), Words({1, 'a', 'b', 'c', 0}));
    EXPECT_EQ(Encoded(ZelTransferDataType_Cell, L""), Words({3, 0}));
    // The None type is stored as a word with all bits set, which keeps it apart from type 0, a
    // real type.
    EXPECT_EQ(Encoded(ZelTransferDataType_None, L"x"), Words({0xFFFFFFFFu, 'x', 0}));
    // 4 bytes of type, 3 * 4 of characters and 4 of closing zero make 20. An empty text still
    // needs type and zero, 8 bytes.
    EXPECT_EQ(ZelTransferCodec::EncodedSize(L"abc"), 20u);
    EXPECT_EQ(ZelTransferCodec::EncodedSize(L""), 8u);
}

TEST(TransferCodecTest, ReadsOnlyWhatTheDataHolds)
{
    // Acceptance depends on a whole zero character inside the data; what follows that zero is
    // ignored, and a type number with no known meaning is passed on. 0x110000 lies past the last
    // code point and 0xD800 is a surrogate, so each becomes U+FFFD, while 0x10FFFF is the highest
    // valid one and stays.
    const struct
    {
        const char* what;
        std::vector<unsigned char> bytes;
        // When this is false, the type and text columns are not compared; the outputs must then
        // keep their starting values.
        bool reads;
        int type;
        std::wstring text;
    } cases[] = {
        {"nothing", {}, false, 0, L""},
        {"one byte", {1}, false, 0, L""},
        {"the type alone", Words({3}), false, 0, L""},
        {"seven bytes", Words({3}, 3), false, 0, L""},
        {"an empty text", Words({3, 0}), true, 3, L""},
        {"a text", Words({1, 'a', 'b', 'c', 0}), true, 1, L"abc"},
        {"a text without its zero", Words({1, 'a', 'b', 'c'}), false, 0, L""},
        {"a zero cut to three bytes", Words({1, 'a'}, 3), false, 0, L""},
        {"bytes after the zero", Words({6, 'b', 0, 'z', 'z'}, 2), true, 6, L"b"},
        {"a partial character after the zero", Words({2, 'q', 0}, 1), true, 2, L"q"},
        {"an unknown type", Words({77, 'k', 0}), true, 77, L"k"},
        {"code points out of range", Words({0, 0x110000, 0xD800, 0x10FFFF, 0}), true, 0,
         std::wstring{L'\xFFFD', L'\xFFFD', static_cast<wchar_t>(0x10FFFF)}},
        {"a long text", Encoded(ZelTransferDataType_Path, std::wstring(5000, L'p')), true, 0,
         std::wstring(5000, L'p')},
    };
    for (const auto& c : cases)
    {
        const GuardedBytes data(c.bytes);
        // Both outputs start with values that differ from what the refused rows carry, so a
        // decoder that writes before it has checked the whole item is caught.
        ZelTransferDataType type = ZelTransferDataType_None;
        std::wstring text = L"before";
        EXPECT_EQ(ZelTransferCodec::Decode(data.data(), data.size(), type, text), c.reads) << c.what;
        if (c.reads)
        {
            EXPECT_EQ(type, c.type) << c.what;
            EXPECT_EQ(text, c.text) << c.what;
        }
        else
        {
            EXPECT_EQ(type, ZelTransferDataType_None) << c.what << ": a refused item changes nothing";
            EXPECT_EQ(text, L"before") << c.what;
        }
    }
}

TEST(TransferCodecTest, EveryCutOfAnItemIsRefusedAndTheWholeOneRead)
{
    // Nine characters make 4 + 9 * 4 + 4 = 44 bytes. Cuts of 41 to 43 bytes hold only part of the
    // closing zero and must fail like the shorter ones.
    const std::vector<unsigned char> whole = Encoded(ZelTransferDataType_Bank, L"bank text");
    // The bound includes the full size, so the last round is the one that must succeed.
    for (std::size_t size = 0; size <= whole.size(); ++size)
    {
        const GuardedBytes data(std::vector<unsigned char>(whole.begin(), whole.begin() + size));
        ZelTransferDataType type = ZelTransferDataType_None;
        std::wstring text;
        EXPECT_EQ(ZelTransferCodec::Decode(data.data(), data.size(), type, text), size == whole.size())
            << size;
    }
}

using TransferObjectTest = KitGuiTest;

TEST_F(TransferObjectTest, DragStringObjectWritesAndReadsItems)
{
    const ZelDragStringObject empty;
    EXPECT_EQ(empty.GetTransferType(), ZelTransferDataType_None);
    EXPECT_EQ(empty.GetFormat(), ZelDataFormat());
    EXPECT_EQ(ZelDataFormat().GetId(), "ZelData");

    const ZelDragStringObject effect(ZelTransferDataType_Effect, L"abc");
    ASSERT_EQ(effect.GetDataSize(ZelDataFormat()), 20u);
    std::vector<unsigned char> bytes(20);
    ASSERT_TRUE(effect.GetDataHere(ZelDataFormat(), bytes.data()));
    EXPECT_EQ(bytes, Words({1, 'a', 'b', 'c', 0}));

    ZelDragStringObject read;
    // An item with an empty text is valid: its 8 bytes change the type and leave the text empty.
    const GuardedBytes cell(Words({3, 0}));
    ASSERT_TRUE(read.SetData(ZelDataFormat(), cell.size(), cell.data()));
    EXPECT_EQ(read.GetTransferType(), ZelTransferDataType_Cell);
    EXPECT_EQ(read.GetText(), L"");

    // Five bytes: a type and one stray byte. The Cell type checked afterwards comes from the
    // successful read above, so the order of these two reads matters.
    const GuardedBytes shortItem(Words({6}, 1));
    EXPECT_FALSE(read.SetData(ZelDataFormat(), shortItem.size(), shortItem.data()));
    EXPECT_EQ(read.GetTransferType(), ZelTransferDataType_Cell) << "a refused item leaves the object";
}

TEST_F(TransferObjectTest, ReceiverTakesFileListsAndItems)
{
    ZelRecieverDataObject receiver;
    EXPECT_EQ(receiver.GetDropPoint(), wxPoint(-1, -1));
    // This has to stop the test on a mismatch, because GetAllFormats fills the two-element array
    // below without being told its size.
    ASSERT_EQ(receiver.GetFormatCount(wxDataObject::Set), 2u);
    wxDataFormat formats[2];
    receiver.GetAllFormats(formats, wxDataObject::Set);
    EXPECT_EQ(formats[0], wxDataFormat(wxDF_FILENAME));
    EXPECT_EQ(formats[1], ZelDataFormat());
    EXPECT_EQ(receiver.GetPreferredFormat(), wxDataFormat(wxDF_FILENAME));
    EXPECT_EQ(receiver.GetDataSize(ZelDataFormat()), 0u);

    // The same receiver takes an item, then a file list, then a broken item, so the later checks
    // also show what each step leaves in place.
    const std::vector<unsigned char> item = Encoded(ZelTransferDataType_Path, L"/media/a.mov");
    const GuardedBytes itemBytes(item);
    ASSERT_TRUE(receiver.SetData(ZelDataFormat(), itemBytes.size(), itemBytes.data()));
    EXPECT_EQ(receiver.GetTransferType(), ZelTransferDataType_Path);
    EXPECT_EQ(receiver.GetText(), L"/media/a.mov");

    // A file manager's list, without a closing zero byte, right before an unreadable page.
    const std::string list = "file:///media/one.mov\r\nfile:///media/two%20b.png\r\n";
    const GuardedBytes listBytes(std::vector<unsigned char>(list.begin(), list.end()));
    ASSERT_TRUE(receiver.SetData(wxDataFormat(wxDF_FILENAME), listBytes.size(), listBytes.data()));
    EXPECT_EQ(receiver.GetTransferType(), ZelTransferDataType_FileList);
    ASSERT_EQ(receiver.GetFileCount(), 2u);
    EXPECT_EQ(receiver.GetFileNames()[0], "/media/one.mov");
    EXPECT_EQ(receiver.GetFileNames()[1], "/media/two b.png");
    EXPECT_EQ(receiver.GetText(), L"/media/a.mov") << "a file list leaves the text as it was";

    // Type 0 is a path, so had this unterminated item been accepted, the type would no longer be
    // the file list's.
    const GuardedBytes badItem(Words({0, 'x'}));
    EXPECT_FALSE(receiver.SetData(ZelDataFormat(), badItem.size(), badItem.data()));
    EXPECT_EQ(receiver.GetTransferType(), ZelTransferDataType_FileList);
}

// Runs a command while the toolkit answers the X server (the program owns the clipboard, so a
// reader waits on us): the command's output, or nothing after 10 s.
std::string RunPumping(const std::string& command)
{
    // The runner sets this last, after its final write to output, and also when popen fails, so
    // the loop below does not wait for a command that never started.
    std::atomic<bool> done{false};
    std::string output;
    // fread blocks until the command writes or exits. On this thread that would stop the event
    // handling that the command itself may be waiting for.
    std::thread runner(
        [&]
        {
            if (FILE* pipe = popen(command.c_str(), "r"))
            {
                char buffer[4096];
                size_t n;
                // Reading ends when the last process holding the pipe's write end closes it, which
                // can be later than the exit of the command itself.
                while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                    output.append(buffer, n);
                pclose(pipe);
            }
            done = true;
        });
    // The toolkit only dispatches through an active loop.
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    // This limit ends the event handling, not the command: the join below still waits for it. That
    // is why the xclip calls run under their own timeout of 10 seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < end)
    {
        // The loop is never run, only made active, so pending events and the window system's queue
        // are both served by hand, with a short sleep between rounds to spare the processor.
        wxTheApp->ProcessPendingEvents();
        while (loop.Pending())
            loop.Dispatch();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // output belongs to the runner until it has finished; joining first makes reading it here free
    // of a race.
    runner.join();
    return output;
}

class ClipboardTest : public KitGuiTest
{
protected:
    void SetUp() override
    {
        KitGuiTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be checked again before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (system("command -v xclip >/dev/null") != 0)
            GTEST_SKIP() << "xclip is not installed";
    }

    // Gives the clipboard to xclip with these bytes as its "ZelData" item.
    void OfferWithXclip(const std::vector<unsigned char>& bytes)
    {
        // The item passes through a file because its characters contain zero bytes, which a shell
        // command line cannot carry.
        const std::string file = home_ + "/offer.bin";
        FILE* out = fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), out);
        // Closing flushes the buffered bytes, so xclip finds the complete item when it opens the
        // file.
        fclose(out);
        // Its output goes elsewhere: the background copy that serves the selection keeps it open.
        RunPumping("timeout 10 xclip -selection clipboard -t ZelData -i '" + file + "' >/dev/null 2>&1");
        // xclip serves the selection from the background once it holds it.
        for (int i = 0;
             i < 100 &&
             RunPumping("timeout 10 xclip -selection clipboard -t TARGETS -o 2>/dev/null").find("ZelData") ==
                 std::string::npos;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

TEST_F(ClipboardTest, CopiedItemReadsBackThroughXclip)
{
    ASSERT_TRUE(ZelTransfer::CopyToClipboard(ZelTransferDataType_Cell, L"<CLIPBOARDDATA/>"));
    const std::string bytes = RunPumping("timeout 10 xclip -selection clipboard -t ZelData -o");
    const std::vector<unsigned char> expected = Encoded(ZelTransferDataType_Cell, L"<CLIPBOARDDATA/>");
    // The output is compared with its zero bytes included; RunPumping appends by length, so they
    // do not cut the string short.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), expected);
    EXPECT_NE(RunPumping("timeout 10 xclip -selection clipboard -t TARGETS -o").find("ZelData"),
              std::string::npos);
}

TEST_F(ClipboardTest, PasteTakesAnotherProgramsItemOfTheExpectedTypeOnly)
{
    OfferWithXclip(Encoded(ZelTransferDataType_Bank, L"<CLIPBOARDDATA><BANK/></CLIPBOARDDATA>"));
    std::wstring text = L"untouched";
    EXPECT_FALSE(ZelTransfer::PasteFromClipboard(ZelTransferDataType_Cell, text));
    EXPECT_EQ(text, L"untouched");
    // The same offer is now accepted, which shows that the refusal above was due to the type and
    // not to an unreadable clipboard.
    ASSERT_TRUE(ZelTransfer::PasteFromClipboard(ZelTransferDataType_Bank, text));
    EXPECT_EQ(text, L"<CLIPBOARDDATA><BANK/></CLIPBOARDDATA>");
}

TEST_F(ClipboardTest, ShortOrUnterminatedItemsFromAnotherProgramAreIgnored)
{
    // In order: three bytes, a type alone, a Cell item without its closing zero, and a type with
    // two stray bytes. The third has the very type asked for first, so only the missing zero can
    // refuse it.
    for (const std::vector<unsigned char>& crafted :
         {std::vector<unsigned char>{3, 0, 0}, Words({3}), Words({3, 'a', 'b'}), Words({6}, 2)})
    {
        OfferWithXclip(crafted);
        std::wstring text = L"untouched";
        EXPECT_FALSE(ZelTransfer::PasteFromClipboard(ZelTransferDataType_Cell, text)) << crafted.size();
        EXPECT_FALSE(ZelTransfer::PasteFromClipboard(ZelTransferDataType_Bank, text)) << crafted.size();
        EXPECT_EQ(text, L"untouched");
    }
}

TEST_F(ClipboardTest, ClipboardWithoutAnItemPastesNothing)
{
    // xclip is given no target name here, so it offers the words as ordinary text and the
    // clipboard is filled but holds no ZelData item.
    RunPumping("printf 'plain words' | timeout 10 xclip -selection clipboard -i >/dev/null 2>&1");
    std::wstring text = L"untouched";
    EXPECT_FALSE(ZelTransfer::PasteFromClipboard(ZelTransferDataType_Cell, text));
    EXPECT_EQ(text, L"untouched");
}
} // namespace
