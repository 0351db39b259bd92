/*
 * Tests the description of adapters, outputs and display modes, and the display settings that are
 * matched against it. twoDisplays builds a layout by hand, so no real monitor is needed. Settings
 * find their output through its unique identifier, which is why the tests cover parsing and saving
 * identifiers as well as resyncing and cloning.
 */
#include "GPU/Service/DisplaySettings.h"

#include <gtest/gtest.h>

using namespace TQ::GPU;

namespace
{

// Two displays side by side: 1920x1080 at (0, 0) and 1920x1200 at (1920, 0).
boost::intrusive_ptr<GPULayout> twoDisplays()
{
    boost::intrusive_ptr<GPULayout> layout(new GPULayout);
    auto adapter = std::make_unique<GPUAdapter>();
    // Each row is width, height and display ID.
    const int sizes[2][3] = {{1920, 1080, 61}, {1920, 1200, 62}};
    for (int i = 0; i < 2; ++i)
    {
        // The output keeps a plain pointer to its adapter. Moving the unique_ptr into the layout
        // later leaves the adapter at the same address, so that pointer stays valid.
        auto o = std::make_unique<GPUAdapterOutput>(adapter.get());
        o->displayID = uint32_t(sizes[i][2]);
        o->left = 1920 * i;
        o->width = sizes[i][0];
        o->height = sizes[i][1];
        o->right = o->left + o->width;
        o->bottom = o->height;
        o->refreshRate = 60;
        o->GenerateUniqueIdentifier();
        adapter->outputs.push_back(std::move(o));
    }
    layout->adapters.push_back(std::move(adapter));
    // Runs once both outputs are in place, since the extent spans them all: the bottom is
    // max(1080, 1200) = 1200.
    ComputeDesktopExtent(*layout);
    return layout;
}

TEST(GPULayout, ModeListsKeepRatedModesAndOneUnratedModePerSize)
{
    struct Case
    {
        std::vector<GPUAdapterOutput_DisplayMode> in;
        size_t kept;
    };
    // A refresh rate of 0 means unrated. Such a mode is dropped when its size is already listed,
    // so 60 then 0 keeps one. A rated mode is added after an unrated one, so 0 then 60 keeps two:
    // the result depends on the order.
    const Case cases[] = {
        {{{1024, 768, 60}, {1024, 768, 0}}, 1},
        {{{1024, 768, 0}, {1024, 768, 60}}, 2},
        {{{1024, 768, 0}, {1024, 768, 0}, {800, 600, 0}}, 2},
        {{{1024, 768, 60}, {1024, 768, 75}}, 2},
    };
    for (const auto& c : cases)
    {
        std::vector<GPUAdapterOutput_DisplayMode> modes;
        for (const auto& m : c.in)
            AppendDisplayMode(modes, m);
        EXPECT_EQ(c.kept, modes.size());
    }
}

TEST(GPULayout, DesktopExtentAndIdentifiers)
{
    auto layout = twoDisplays();
    // Both outputs carry the extent of the whole desktop, so the display 1080 high also reports
    // 1200.
    for (const auto& o : layout->adapters[0]->outputs)
    {
        EXPECT_EQ(0, o->desktopTop);
        EXPECT_EQ(1200, o->desktopBottom);
    }
    EXPECT_TRUE(layout->HasTheSameNumberOfAdaptersAndOutputs(layout));
    EXPECT_TRUE(layout->IsExactlyTheSame(layout));
    EXPECT_FALSE(
        layout->HasTheSameNumberOfAdaptersAndOutputs(boost::intrusive_ptr<GPULayout>(new GPULayout)));

    struct Case
    {
        const char* text;
        bool loads;
        uint32_t id;
    };
    // Leading spaces are skipped and reading stops at the first character that is no digit.
    // Without a number at the front the load fails and the earlier ID, 7, is kept.
    const Case cases[] = {{"61", true, 61}, {"  62abc", true, 62}, {"x61", false, 7}, {"", false, 7}};
    for (const auto& c : cases)
    {
        DispSet_UniqueIdentifier_AdapterOutput id;
        id.displayID = 7;
        EXPECT_EQ(c.loads, id.LoadFromString(c.text)) << c.text;
        EXPECT_EQ(c.id, id.displayID) << c.text;
    }
    auto saved = layout->adapters[0]->outputs[1]->uniqueIdentifier->SaveToString();
    auto empty = GPULayout::GenerateEmptyGPUAdapterUniqueIdentifier();
    empty->LoadFromString(saved);
    EXPECT_TRUE(empty->IsTheSame(*layout->adapters[0]->outputs[1]->uniqueIdentifier));
}

TEST(DisplaySettings, ResyncAddsOneOutputPerUnboundDisplayAndClonesKeepNulls)
{
    auto layout = twoDisplays();
    boost::intrusive_ptr<DisplaySettings> settings(new DisplaySettings(SZELGPUAPI_OPENGL));
    settings->outputs.push_back(layout->adapters[0]->outputs[0]->GenerateAdapterOutputDisplaySettings());
    // Set to 1 so that the resync can be seen to keep existing settings, while the output it adds
    // starts disabled.
    settings->outputs[0]->enabled = 1;
    settings->ResyncWithGPULayout(layout);
    ASSERT_EQ(2u, settings->outputs.size());
    EXPECT_EQ(1, settings->outputs[0]->enabled);
    EXPECT_EQ(0, settings->outputs[1]->enabled);
    EXPECT_EQ(1200, settings->outputs[1]->height);
    // Started at 9, a value neither index can have, so the checks show that the call wrote both.
    unsigned int adapter = 9, output = 9;
    EXPECT_EQ(layout->adapters[0]->outputs[1].get(), DisplaySettings::GetCorrespondingGPUAdapterOutput(
                                                         layout, settings->outputs[1], &adapter, &output));
    EXPECT_EQ(0u, adapter);
    EXPECT_EQ(1u, output);
    settings->ResyncWithGPULayout(layout);
    EXPECT_EQ(2u, settings->outputs.size()) << "a second resync adds nothing";

    // The null moves the settings of the second display to index 2, which the checks below use.
    settings->outputs.insert(settings->outputs.begin() + 1, nullptr);
    auto copy = settings->clone();
    ASSERT_EQ(3u, copy->outputs.size());
    EXPECT_EQ(nullptr, copy->outputs[1]);
    // The lookup takes an output of the copy and returns the original's, so it matches by
    // identifier and not by address.
    EXPECT_EQ(settings->outputs[2], settings->GetDisplaySettingsOutputWithSameUniqueId(copy->outputs[2]));
    EXPECT_EQ(1, copy->GetRefCount()) << "held by its one pointer only";

    // A window keeps the display's top edge in X11's y-down space.
    const GPURect r =
        X11DisplaySettingsOutputWindow::ContentRect(*settings->outputs[2], *layout->adapters[0]->outputs[1]);
    // The third number is a width: the right edge of this display would be 3840.
    EXPECT_EQ((GPURect{1920, 0, 1920, 1200}), r);
}

} // namespace
