/*
 * Tests the path a capture frame takes from a backend through a ring of slots to a camera, and the
 * enumerators and handler that list those cameras. Most camera tests build an enumerator over a
 * backend, call Initialize to turn its device list into cameras, then look them up by name.
 * SilentBackend supplies names without pictures, so naming, numbering and failed starts can be
 * checked without hardware, while a pattern backend supplies real frames. The ring tests drive
 * writer and reader directly, first step by step and then on two threads. The V4L2 backend is only
 * given paths that cannot deliver video, so its error texts are what is checked.
 */
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "PlayersTestEnvironment.h"
#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/Cameras/Camera.h"
#include "Services/VisualSources/Cameras/CameraEnumerator.h"
#include "Services/VisualSources/Cameras/CameraHandler.h"
#include "Services/VisualSources/Cameras/CaptureBackend.h"
#include "Services/VisualSources/Cameras/CaptureDeviceCamera.h"
#include "Services/VisualSources/Cameras/CaptureRing.h"
#include "Services/VisualSources/Cameras/V4L2CameraEnumerator.h"

namespace
{
using CaptureDeviceTest = PlayersTest;

// Devices listed by name only; their sessions deliver nothing.
class SilentBackend : public CaptureBackend
{
public:
    explicit SilentBackend(std::vector<std::string> names) : names_(std::move(names)) {}
    std::vector<CaptureDeviceInfo> ListDevices() override
    {
        std::vector<CaptureDeviceInfo> devices;
        // The identifier comes from the position in the list, so two devices with the same name
        // still differ: {"Cam", "Cam"} gives silent:0 and silent:1.
        for (std::size_t i = 0; i < names_.size(); ++i)
            devices.push_back({names_[i], "silent:" + std::to_string(i)});
        return devices;
    }
    // Both arguments are ignored: any identifier opens, and since the ring is never passed to the
    // session, no frame can reach it.
    std::unique_ptr<CaptureSession> Open(const std::string&, CaptureRing&) override
    {
        class Session : public CaptureSession
        {
        public:
            // The assignment is also the result, so a start succeeds here. A camera that fails to
            // start on this backend therefore fails for want of frames, not because of the
            // session.
            bool Start(std::string&) override { return running_ = true; }
            void Stop() override { running_ = false; }
            bool IsRunning() const override { return running_; }

        private:
            bool running_ = false;
        };
        return std::make_unique<Session>();
    }
    std::string DefaultDevice() override { return std::string(); }

private:
    std::vector<std::string> names_;
};

// The enumerator comes back empty; its cameras exist only after the caller runs Initialize.
std::unique_ptr<V4L2CameraEnumerator> enumeratorOf(std::vector<std::string> names)
{
    return std::make_unique<V4L2CameraEnumerator>(std::make_shared<SilentBackend>(std::move(names)));
}

// Reads one four-byte pixel with the first byte lowest: bytes 01 02 03 FF give 0xFF030201. The row
// offset uses GetRowBytes, not width times four, so padded rows work too. Nothing is checked, so x
// and y must lie inside a bitmap that has data.
unsigned pixelAt(const ZelBitmap& bitmap, int x, int y)
{
    const unsigned char* p = bitmap.GetDataPtr() + y * bitmap.GetRowBytes() + x * 4;
    // The top byte is made unsigned before its shift, because 0xFF shifted by 24 does not fit a
    // signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24);
}

TEST_F(CaptureDeviceTest, CamerasAreNumberedAcrossEnumeratorsAndShowTheirIcons)
{
    CameraHandler handler;
    std::map<int, std::unique_ptr<CameraEnumerator>> enumerators;
    // The map is ordered by key, so the order of these two assignments has no effect on the
    // numbering.
    enumerators[Camera::CaptureDevice] = enumeratorOf({"C", "D"});
    enumerators[Camera::CaptureCard] = enumeratorOf({"A", "B"}); // initialised first: type order
    handler.SetEnumerators(std::move(enumerators));
    ASSERT_TRUE(handler.Initialize());
    // Listed in the order of the expected indexes: A and B of the capture card take 0 and 1, and C
    // and D carry on with 2 and 3 instead of starting over.
    const wchar_t* names[] = {L"A", L"B", L"C", L"D"};
    for (int i = 0; i < 4; ++i)
    {
        Camera* camera = handler.FindByName(names[i]);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->GetIndex(), i);
        EXPECT_EQ(camera->GetType(), VST_Live);
        EXPECT_FALSE(camera->CanUnload());
        // Starts at a value other than zero, so the check below shows that SaveSetup really wrote
        // the size.
        unsigned size = 99;
        EXPECT_TRUE(camera->SaveSetup(nullptr, size));
        EXPECT_EQ(size, 0u);
        // No icons in this test's resources: the log names the picture each camera would show.
        EXPECT_EQ(camera->GetSnapshot(0.0f), nullptr);
        // Indexes count from 0 but picture names from 1: camera 0 looks for camera1.jpg and camera
        // 3 for camera4.jpg.
        EXPECT_TRUE(trace_->Contains(L"failed to load icon for camera " + std::to_wstring(i) +
                                     L" using image bitmap:cameras/camera" + std::to_wstring(i + 1) +
                                     L".jpg"));
    }
    // Numbered again from 0 on every initialisation.
    ASSERT_TRUE(handler.Initialize());
    EXPECT_EQ(handler.FindByName(L"A")->GetIndex(), 0);
    EXPECT_EQ(handler.FindByName(L"D")->GetIndex(), 3);
}

TEST_F(CaptureDeviceTest, TheWalkStopsAtTheEndsAndForUnlistedCameras)
{
    auto enumerator = enumeratorOf({"One", "Two", "Three"});
    EXPECT_TRUE(enumerator->IsEmpty());
    EXPECT_EQ(enumerator->First(), nullptr);
    EXPECT_EQ(enumerator->Next(nullptr), nullptr);
    ASSERT_TRUE(enumerator->Initialize());
    // These two pointers are kept to compare against after the second Initialize further down.
    Camera* one = enumerator->FindByName(L"One");
    Camera* three = enumerator->FindByName(L"Three");
    EXPECT_EQ(enumerator->First(), one);
    EXPECT_EQ(enumerator->Last(), three);
    EXPECT_EQ(enumerator->Next(one), enumerator->FindByName(L"Two"));
    EXPECT_EQ(enumerator->Previous(three), enumerator->FindByName(L"Two"));
    EXPECT_EQ(enumerator->Next(three), nullptr);
    EXPECT_EQ(enumerator->Previous(one), nullptr);
    // A camera of another enumerator is a valid object but not in this list, so the walk must give
    // null rather than fall back to the first or last entry.
    auto other = enumeratorOf({"Elsewhere"});
    ASSERT_TRUE(other->Initialize());
    EXPECT_EQ(enumerator->Next(other->First()), nullptr);
    EXPECT_EQ(enumerator->Previous(other->First()), nullptr);
    // Inserting null must leave the list as it was, with three names.
    enumerator->Insert(nullptr);
    EXPECT_EQ(enumerator->GetCameraNames().size(), 3u);
    // Listed again: the cameras handed out stay the same objects.
    ASSERT_TRUE(enumerator->Initialize());
    EXPECT_EQ(enumerator->FindByName(L"One"), one);
    EXPECT_EQ(enumerator->Last(), three);
    enumerator->Release();
    EXPECT_TRUE(enumerator->IsEmpty());
}

TEST_F(CaptureDeviceTest, ADeviceWhoseNameIsContainedInListedNamesIsNumbered)
{
    // "Cam" is part of "Cam Pro", which is enough to count as taken, so the first plain "Cam"
    // already becomes "Cam 2" and the next one "Cam 3". "Other" is contained in no listed name and
    // stays unnumbered.
    auto enumerator = enumeratorOf({"Cam Pro", "Cam", "Cam", "Other"});
    ASSERT_TRUE(enumerator->Initialize());
    EXPECT_EQ(enumerator->GetCameraNames(),
              (std::vector<std::wstring>{L"Cam Pro", L"Cam 2", L"Cam 3", L"Other"}));
    // The same device listed twice gives one camera.
    enumerator->InsertDevice({"Again", "silent:3"});
    EXPECT_EQ(enumerator->GetCameraNames().size(), 4u);
    // With no capture card listed the filters are only "Datapath".
    EXPECT_EQ(enumerator->GetFilters(), std::vector<std::wstring>{L"Datapath"});
}

TEST_F(CaptureDeviceTest, TheHandlerAnswersCameraPathsWithItsOwnCameras)
{
    CameraHandler handler;
    std::map<int, std::unique_ptr<CameraEnumerator>> enumerators;
    enumerators[Camera::CaptureDevice] = enumeratorOf({"Desk"});
    handler.SetEnumerators(std::move(enumerators));
    ASSERT_TRUE(handler.Initialize());
    Camera* desk = handler.FindByName(L"Desk");
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(std::wstring(desk->GetPath().GetPath()), L"#camera:Desk");
    EXPECT_EQ(handler.CreateSource(Path(L"#camera:Desk", false)), desk);
    // A path needs both parts to match: the prefix with an unknown name gives null, and so does
    // the next line's known name without the prefix.
    EXPECT_EQ(handler.CreateSource(Path(L"#camera:Nobody", false)), nullptr);
    EXPECT_EQ(handler.CreateSource(Path(L"Desk", false)), nullptr);
    EXPECT_TRUE(handler.HandleType(FILETYPE_CAMERA));
    EXPECT_FALSE(handler.HandleType(FILETYPE_JPEG));
    const int32_t code = handler.GetFourCC();
    // Compares the code's bytes as they lie in memory, so the expected text depends on byte order
    // as well as on the number.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&code), 4), "CAMH");
    EXPECT_EQ(std::wstring(handler.GetName()), L"Camera handler");

    // No enumerator for this type was handed to the handler, so Add only logs and the lookup still
    // gives null.
    handler.Add(Camera::CaptureCard);
    EXPECT_TRUE(trace_->Contains(L"Not adding camera type"));
    EXPECT_EQ(handler.GetCameraEnumerator(Camera::CaptureCard), nullptr);
    handler.Remove(Camera::CaptureDevice);
    EXPECT_TRUE(trace_->Contains(L"Removing camera type V4L2"));
    EXPECT_EQ(handler.FindByName(L"Desk"), nullptr);
    EXPECT_TRUE(handler.Refresh()); // no enumerators: true
    // For a type without a known name the log falls back to the number.
    handler.Remove(7);
    EXPECT_TRUE(trace_->Contains(L"Removing camera type 7"));
}

TEST_F(CaptureDeviceTest, TheSingletonIsNotRebuiltAfterItsDestruction)
{
    // Clears whatever earlier tests left in the singleton, so the next call to Instance starts
    // from a known state.
    CameraHandler::Reset();
    CameraHandler* handler = CameraHandler::Instance();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(CameraHandler::Instance(), handler);
    delete handler; // what the singleton registry does at the end of the run
    // After a plain delete, Instance stays null instead of building a second handler. Only Reset
    // makes it possible to build one again, so the test ends with Reset to leave later tests a
    // usable singleton.
    EXPECT_EQ(CameraHandler::Instance(), nullptr);
    CameraHandler::Reset();
    EXPECT_NE(CameraHandler::Instance(), nullptr);
    CameraHandler::Reset();
}

TEST(CaptureRingTest, TheNewestFrameIsLentAndItsSlotHeldOnce)
{
    CaptureRing ring;
    CaptureRing::Frame frame;
    EXPECT_FALSE(ring.TakeLatest(frame));
    unsigned pixels[4] = {1, 2, 3, 4};
    // Fills the 2 by 2 picture with one value and offers it to the ring. A row is 8 bytes, two
    // pixels of four bytes, and the result tells whether the frame was stored.
    auto write = [&](unsigned value)
    {
        for (unsigned& p : pixels)
            p = value;
        return ring.Write(reinterpret_cast<unsigned char*>(pixels), 2, 2, 8);
    };
    ASSERT_TRUE(write(10));
    // Two frames arrive before the first read, so 10 is skipped and the reader gets 11.
    ASSERT_TRUE(write(11));
    ASSERT_TRUE(ring.TakeLatest(frame));
    EXPECT_EQ(*reinterpret_cast<unsigned*>(frame.pixels), 11u);
    EXPECT_EQ(ring.Holds(), 1);
    // No new frame: the same slot is described again and nothing is held anew.
    CaptureRing::Frame again;
    ASSERT_TRUE(ring.TakeLatest(again));
    EXPECT_EQ(again.pixels, frame.pixels);
    EXPECT_EQ(ring.Holds(), 1);
    // The writer goes round the other two slots; the held one is never refilled.
    EXPECT_TRUE(write(12));
    EXPECT_TRUE(write(13));
    // 12 and 13 used both slots that were not lent out, so 14 finds no room: it is refused and
    // counted as dropped, and the lent pixels still read 11.
    EXPECT_FALSE(write(14));
    EXPECT_EQ(ring.Dropped(), 1);
    EXPECT_EQ(*reinterpret_cast<unsigned*>(frame.pixels), 11u);
    // Taking the newer frame lets go of the old slot, which can be filled again.
    ASSERT_TRUE(ring.TakeLatest(frame));
    EXPECT_EQ(*reinterpret_cast<unsigned*>(frame.pixels), 13u);
    // Holds is a running total, not the number of slots held now: the slot with 11 has been let
    // go, yet the count goes from 1 to 2.
    EXPECT_EQ(ring.Holds(), 2);
    EXPECT_TRUE(write(14));
    EXPECT_EQ(ring.FirstWidth(), 2);
    EXPECT_FALSE(ring.Write(reinterpret_cast<unsigned char*>(pixels), 2, 2, 4)); // rows too short
    ring.Release();
    ring.Reset();
    EXPECT_FALSE(ring.TakeLatest(frame));
    EXPECT_EQ(ring.FirstWidth(), 0);
}

TEST(CaptureRingTest, AReaderAndAWriterOnTwoThreadsSeeWholeFrames)
{
    CaptureRing ring;
    // The writer uses this flag and the ring by reference, so both are declared before the thread
    // and must outlive it.
    std::atomic<bool> done{false};
    std::thread writer(
        [&]
        {
            std::vector<unsigned> pixels(64 * 64);
            // A frame carries the same number in all its 4096 pixels, so a first and last pixel
            // that differ can only come from two frames mixed in one slot.
            for (unsigned n = 1; n < 3000; ++n)
            {
                std::fill(pixels.begin(), pixels.end(), n);
                // The result is ignored on purpose: a frame dropped while the reader holds a slot
                // is normal here, and only torn frames count as errors.
                ring.Write(reinterpret_cast<unsigned char*>(pixels.data()), 64, 64, 256);
            }
            done = true;
        });
    int torn = 0;
    while (!done)
    {
        CaptureRing::Frame frame;
        if (!ring.TakeLatest(frame))
            continue;
        const auto* p = reinterpret_cast<const unsigned*>(frame.pixels);
        if (p[0] != p[64 * 64 - 1])
            ++torn;
    }
    // Must come before the locals go out of scope; destroying a thread that was not joined ends
    // the program.
    writer.join();
    EXPECT_EQ(torn, 0);
}

TEST(CaptureBackendTest, IdentifiersAreCutAt127BytesAndEmptyOnesMeanTheDefaultDevice)
{
    EXPECT_EQ(CaptureBackend::LimitId(std::string(200, 'x')).size(), 127u);
    EXPECT_EQ(CaptureBackend::LimitId(std::string(127, 'x')).size(), 127u);
    EXPECT_EQ(CaptureBackend::LimitId("short"), "short");
    // Not inside a character: 126 bytes and a two-byte letter lose the letter whole.
    EXPECT_EQ(CaptureBackend::LimitId(std::string(126, 'x') + "\xc3\xa9" + "yy").size(), 126u);

    PatternCaptureBackend pattern({"First", "Second"});
    EXPECT_EQ(pattern.DefaultDevice(), pattern.ListDevices().front().id);
    CaptureRing ring;
    // The empty identifier opens the default device, here "First". The next one has the right
    // prefix but matches neither listed device, so it gives null.
    EXPECT_NE(pattern.Open("", ring), nullptr);
    EXPECT_EQ(pattern.Open("pattern:9:Nobody", ring), nullptr);

    V4L2CaptureBackend none("/nonexistent-device-folder");
    EXPECT_TRUE(none.ListDevices().empty());
    // The default is built from the folder name without looking whether the node exists, so it is
    // given even when the list is empty.
    EXPECT_EQ(none.DefaultDevice(), "/nonexistent-device-folder/video0");
}

TEST_F(CaptureDeviceTest, APatternCameraStartsDrawsAMovingPictureAndStops)
{
    V4L2CameraEnumerator enumerator(
        std::make_shared<PatternCaptureBackend>(std::vector<std::string>{"Test Pattern"}));
    ASSERT_TRUE(enumerator.Initialize());
    // The cast is not checked at run time; it relies on this enumerator creating
    // CaptureDeviceCamera objects.
    auto* camera = static_cast<CaptureDeviceCamera*>(enumerator.FindByName(L"Test Pattern"));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetBitmap()->GetWidth(), 0); // nothing before a start
    // The size and the first picture are expected as soon as this returns, with no wait in
    // between.
    ASSERT_TRUE(camera->Start(true));
    EXPECT_EQ(camera->GetWidth(), 320);
    EXPECT_EQ(camera->GetHeight(), 240);
    ZelBitmap* bitmap = camera->GetBitmap();
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->GetWidth(), 320);
    EXPECT_EQ(bitmap->GetType(), ZBT_ARGB);
    const unsigned before = pixelAt(*bitmap, 300, 10);
    EXPECT_EQ(before >> 24, 0xFFu);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    bitmap = camera->GetBitmap();
    // Read before Stop, as the baseline for the last check. Frames may still arrive between this
    // line and Stop, hence the allowance of four there.
    const int written = camera->GetRing().Written();
    EXPECT_GE(written, 4);
    bool moved = false;
    // Samples every eighth pixel of row 200, 40 at most, against the picture PatternPixel gives
    // for 1. One difference is enough, as parts of the picture may look alike in different frames.
    for (int x = 0; x < 320 && !moved; x += 8)
        moved = pixelAt(*bitmap, x, 200) != PatternCaptureBackend::PatternPixel(x, 200, 1, 320, 240);
    EXPECT_TRUE(moved);
    camera->Stop();
    EXPECT_EQ(camera->GetStartCount(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(camera->GetRing().Written(), written + 4);
    enumerator.Release();
}

TEST_F(CaptureDeviceTest, AStartWithoutFramesOrWithoutTheDeviceReportsFailure)
{
    auto silent = enumeratorOf({"Quiet"});
    ASSERT_TRUE(silent->Initialize());
    auto* quiet = static_cast<CaptureDeviceCamera*>(silent->First());
    // No frame will ever come, so Start would use up its whole waiting time; 50 milliseconds keeps
    // the test short.
    quiet->SetStartWait(std::chrono::milliseconds(50));
    EXPECT_FALSE(quiet->Start(true));
    EXPECT_TRUE(trace_->Contains(L"Camera Quiet gave no picture"));
    quiet->Stop();

    // A node that is not there: the system backend says why the open failed.
    V4L2CameraEnumerator system(std::make_shared<V4L2CaptureBackend>("/nonexistent-device-folder"));
    // Listing a missing folder finds nothing, so the device is put in by hand, without Initialize.
    system.InsertDevice({"Gone", "/nonexistent-device-folder/video7"});
    Camera* gone = system.First();
    ASSERT_NE(gone, nullptr);
    EXPECT_FALSE(gone->Start(true));
    EXPECT_TRUE(trace_->Contains(
        L"Camera Gone did not start: /nonexistent-device-folder/video7: No such file or directory"));
    gone->Stop();
}
} // namespace

// The video4linux2 input is there once a capture starts (its library is loaded then): a node that
// is no capture device fails with the device's own error, not for want of the input.
TEST(V4L2CaptureBackendTest, ACaptureStartReachesFfmpegsVideo4Linux2Input)
{
    // Declared before the session, which is given a reference to it, so the ring is destroyed
    // after the session.
    CaptureRing ring;
    V4L2CaptureBackend backend;
    std::unique_ptr<CaptureSession> session = backend.Open("/dev/null", ring);
    // Opening succeeds even for a node that is no camera; the device is first tried in Start,
    // which puts the reason into error.
    ASSERT_NE(session, nullptr);
    std::string error;
    EXPECT_FALSE(session->Start(error));
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. The rest of the message is left open and printed if the check fails.
    EXPECT_EQ(error.rfind("/dev/null: ", 0), 0u) << error;
    session->Stop();
}
