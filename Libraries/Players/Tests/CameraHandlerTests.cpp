/*
 * Checks how capture devices are found, named and looked up, without needing real hardware. The
 * enumerator is given a folder of empty files in place of device nodes and a function in place of
 * the driver query, so a test decides which nodes answer and with what name. The handler is then
 * tested with such an enumerator in place of its own, to show that a lookup by name goes through
 * whatever enumerators it holds. A last table covers the names of the connection bits.
 */
#include <fstream>
#include <map>
#include <memory>

#include "PlayersTestEnvironment.h"
#include "Services/VisualSources/Cameras/Camera.h"
#include "Services/VisualSources/Cameras/CameraEnumerator.h"
#include "Services/VisualSources/Cameras/CameraHandler.h"
#include "Services/VisualSources/Cameras/DeckLinkCamera.h"
#include "Services/VisualSources/Cameras/V4L2CameraEnumerator.h"

namespace
{
using CameraTest = PlayersTest;

// A device folder with the given nodes, and driver answers: a card name for capture devices,
// nothing for nodes that capture no video.
struct FakeDevices
{
    std::map<std::string, std::string> cards;
    bool Query(const std::string& device, std::string& card) const
    {
        // The enumerator passes the full path, while the map is keyed by file name alone.
        const auto found = cards.find(std::filesystem::path(device).filename().string());
        if (found == cards.end())
            return false;
        // The name is written just for a known node; on false the caller's string stays as it was.
        card = found->second;
        return true;
    }
};

TEST_F(CameraTest, CaptureDevicesAreListedInNodeOrderWithDistinctNames)
{
    const std::string dev = File("dev");
    std::filesystem::create_directories(dev);
    // The nodes are created out of order, and an alphabetical sort would put video10 before
    // video2. videoX and vbi0 have a card name below, so it is their file names that must keep
    // them out of the list.
    for (const char* node : {"video10", "video2", "video0", "video1", "video3", "videoX", "vbi0", "media0"})
        std::ofstream(dev + "/" + node) << "";
    // The enumerator's query holds a reference to this object, so the card erased further down is
    // missing at the next Initialize.
    FakeDevices devices;
    devices.cards = {{"video0", "Integrated Camera"},     {"video2", "USB Camera"}, {"video3", "USB Camera"},
                     {"video10", "Capture \xc3\xa9tape"}, {"videoX", "Not a node"}, {"vbi0", "VBI"}};
    // video1 is the integrated camera's metadata node: no video capture.
    V4L2CameraEnumerator enumerator(dev, [&](const std::string& d, std::string& c)
                                    { return devices.Query(d, c); });
    EXPECT_TRUE(enumerator.Initialize());
    // Sorted by node number: video0, video2, video3, video10. The second card of the same name
    // gets a 2 added, and the UTF-8 bytes of the last name arrive as one wide character.
    const std::vector<std::wstring> expected = {L"Integrated Camera", L"USB Camera", L"USB Camera 2",
                                                L"Capture \u00e9tape"};
    EXPECT_EQ(enumerator.GetCameraNames(), expected);
    Camera* second = enumerator.FindByName(L"USB Camera 2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::wstring(second->GetPath().GetPath()), L"#camera:USB Camera 2");
    EXPECT_EQ(second->Type(), Camera::CaptureDevice);
    EXPECT_FALSE(second->SupportMenuEntry(CSME_Setup));
    EXPECT_EQ(enumerator.GetDevice(L"USB Camera 2"), dev + "/video3");
    // Names are compared with their case.
    EXPECT_EQ(enumerator.FindByName(L"usb camera"), nullptr);

    // Found again from scratch: a camera unplugged meanwhile is gone.
    devices.cards.erase("video2");
    EXPECT_TRUE(enumerator.Initialize());
    EXPECT_EQ(enumerator.GetCameraNames(),
              (std::vector<std::wstring>{L"Integrated Camera", L"USB Camera", L"Capture \u00e9tape"}));
    // With video2 gone there is no duplicate left, so video3 takes over the plain name. A camera's
    // name can therefore mean another device after a new listing.
    EXPECT_EQ(enumerator.GetDevice(L"USB Camera"), dev + "/video3");
}

TEST_F(CameraTest, AMachineWithoutDevicesHasNoCameras)
{
    V4L2CameraEnumerator missing(File("no-such-folder"), &V4L2CameraEnumerator::QueryDevice);
    // A folder that does not exist counts as an empty list, not as a failure.
    EXPECT_TRUE(missing.Initialize());
    EXPECT_TRUE(missing.GetCameraNames().empty());
    // A plain file is no device: the driver query refuses it.
    std::ofstream(File("video0")) << "not a device";
    std::string card;
    EXPECT_FALSE(V4L2CameraEnumerator::QueryDevice(File("video0"), card));
    EXPECT_FALSE(V4L2CameraEnumerator::QueryDevice(File("absent"), card));
}

TEST_F(CameraTest, TheHandlerSearchesEveryEnumeratorAndSkipsEmptySlots)
{
    CameraHandler handler;
    ASSERT_EQ(handler.GetEnumerators().size(), 2u); // capture cards, then capture devices
    EXPECT_NE(handler.GetCameraEnumerator(Camera::CaptureCard), nullptr);
    EXPECT_NE(handler.GetCameraEnumerator(Camera::CaptureDevice), nullptr);

    const std::string dev = File("dev");
    std::filesystem::create_directories(dev);
    std::ofstream(dev + "/video0") << "";
    // The map has no entry for capture cards, so the searches below must manage with one
    // enumerator.
    std::map<int, std::unique_ptr<CameraEnumerator>> enumerators;
    enumerators[Camera::CaptureDevice] =
        (std::make_unique<V4L2CameraEnumerator>(dev,
                                                [](const std::string&, std::string& card)
                                                {
                                                    card = "Desk";
                                                    return true;
                                                }));
    // The handler takes ownership here, and these enumerators replace the two it was created with.
    handler.SetEnumerators(std::move(enumerators));
    EXPECT_TRUE(handler.Initialize());
    EXPECT_TRUE(trace_->Contains(L"Camera Enumerators: 1"));
    EXPECT_TRUE(trace_->Contains(L"Done Initializing cameras"));
    ASSERT_NE(handler.FindByName(L"Desk"), nullptr);
    EXPECT_EQ(handler.FindByName(L"Desk")->GetName(), L"Desk");
    EXPECT_EQ(handler.FindByName(L"Other"), nullptr);
    // A null name finds nothing; it must be caught before any string is built from it.
    EXPECT_EQ(handler.FindByName(nullptr), nullptr);
}

TEST(CaptureCardRulesTest, ConnectionBitsHaveTheirNames)
{
    // The value is matched as a whole and not bit by bit: 3 has the SDI and HDMI bits set, yet it
    // is Unknown, as are 0 and the first bit past the table.
    const struct
    {
        unsigned connection;
        const wchar_t* name;
    } cases[] = {{1u << 0, L"SDI In"},       {1u << 1, L"HDMI In"},      {1u << 2, L"Optical SDI In"},
                 {1u << 3, L"Component In"}, {1u << 4, L"Composite In"}, {1u << 5, L"S-Video In"},
                 {1u << 6, L"Unknown"},      {0u, L"Unknown"},           {3u, L"Unknown"}};
    for (const auto& c : cases)
        EXPECT_EQ(DeckLinkCamera::GetInputType(c.connection), c.name) << c.connection;
}

} // namespace
