/*
 * Checks how a GPU layout is converted into the document's display layout, and how view and
 * display identifiers compare. The conversion test runs on a hand-built layout, so it needs no
 * real display; its two outputs differ in product name and display modes to reach both outcomes of
 * each.
 */
#include "VivAvev/DisplaySettingsOutputGenerator/DisplaySettingsOutputGenerator.h"

#include <gtest/gtest.h>

using namespace TQ::GPU;

namespace
{

// A layout as the GPU service builds it from XRandR: one adapter, two displays.
boost::intrusive_ptr<GPULayout> twoDisplays()
{
    boost::intrusive_ptr<GPULayout> layout(new GPULayout());
    auto adapter = std::make_unique<GPUAdapter>();
    adapter->description = L"llvmpipe";
    adapter->capabilities.maxTextureWidth = 8192;
    const struct
    {
        uint32_t id;
        const wchar_t* name;
        int w, h;
        bool modes;
    } displays[] = {{60, L"DELL U2412M", 1920, 1200, true}, {89, L"", 1280, 720, false}};
    for (const auto& d : displays)
    {
        auto o = std::make_unique<GPUAdapterOutput>(adapter.get());
        o->displayID = d.id;
        o->displayName = d.name;
        // Both outputs share this connector name, but only the second has an empty displayName, so
        // only there is it expected as the name.
        o->deviceName = L"HDMI-1";
        o->width = d.w;
        o->height = d.h;
        o->refreshRate = 60;
        o->displayModesValid = d.modes;
        if (d.modes)
            o->displayModes = {{800, 600, 60, 0}, {d.w, d.h, 60, 0}};
        o->GenerateUniqueIdentifier();
        adapter->outputs.push_back(std::move(o));
    }
    layout->adapters.push_back(std::move(adapter));
    return layout;
}

TEST(GPUDisplayServiceTest, TheDocumentSeesEveryDisplayByItsIdentifierText)
{
    // The source layout is a temporary that is gone after this statement, so the checks below read
    // only converted data.
    const TQ::TQDisplayLayout layout = VivAvev::GPUDisplayService::Convert(*twoDisplays());
    ASSERT_EQ(1u, layout.adapters.size());
    ASSERT_EQ(2u, layout.adapters[0].outputs.size());
    const TQ::TQAdapterOutput& first = layout.adapters[0].outputs[0];
    EXPECT_EQ("60", first.uniqueIdentifier);
    EXPECT_EQ(L"DELL U2412M", first.name);
    EXPECT_EQ(1920, first.currentMode.width);
    EXPECT_TRUE(first.modesGenerated);
    EXPECT_EQ(2u, first.modes.size());
    EXPECT_EQ(8192, first.maxTextureSize);
    const TQ::TQAdapterOutput& second = layout.adapters[0].outputs[1];
    EXPECT_EQ(L"HDMI-1", second.name) << "a display without a product name shows its connector";
    EXPECT_FALSE(second.modesGenerated);
    // Both start at 9, an index this layout does not have, so finding 1 in o shows that Find wrote
    // it.
    unsigned a = 9, o = 9;
    EXPECT_EQ(&second, layout.Find("89", &a, &o));
    EXPECT_EQ(1u, o);
}

TEST(GPUDisplayServiceTest, ViewIdentifiersCompareByKindAndWindow)
{
    DispSet_UniqueIdentifier_GUIX11 view;
    view.isSet = true;
    view.view = 0x400005;
    auto clone = view.clone();
    EXPECT_TRUE(view.IsTheSame(*clone));
    DispSet_UniqueIdentifier_GUIX11 other;
    other.isSet = true;
    other.view = 0x400009;
    EXPECT_FALSE(view.IsTheSame(other));
    DispSet_UniqueIdentifier_AdapterOutput display;
    display.isSet = true;
    // The same number as the view's, with isSet equal too, so the kind of identifier is what has
    // to tell them apart.
    display.displayID = 0x400005;
    EXPECT_FALSE(view.IsTheSame(display)) << "a display is never a view";
    EXPECT_EQ("", view.SaveToString()) << "views are never saved with a mapping";
}

} // namespace
