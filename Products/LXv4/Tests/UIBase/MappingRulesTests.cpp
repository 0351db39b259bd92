// The mapping list's rules that need no window: which mappings each mode lists and how a row names
// its input.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "UIBase/Browsers/LXMappingLibrary.h"

namespace
{
// The table pins the accepted layer numbers: 8 is in, 0 and 9 are out, and the word selected is no
// number. A URL that ends at the number names no parameter, and /layeroutput/2/CROSSFADER would
// pass a prefix check that left out the slash after layer.
TEST(MappingListTest, NumberedLayerParametersLeaveOutTheStripControls)
{
    const struct
    {
        const wchar_t* url;
        bool numbered;
    } cases[] = {
        {L"/layer/2/NEXTEFFECT", true},
        {L"/layer/8/FXPARAM1", true},
        {L"/layer/2/PLAYSTOP", false},
        {L"/layer/2/KILL", false},
        {L"/layer/2/SELECT", false},
        {L"/layer/2/TRANSPARENCY", false},
        {L"/layer/2/DECKA", false},
        {L"/layer/2/DECKB", false},
        {L"/layer/9/FXPARAM1", false},
        {L"/layer/0/FXPARAM1", false},
        {L"/layer/selected/FXPARAM1", false},
        {L"/layeroutput/2/CROSSFADER", false},
        {L"/layer/2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LXMappingLibrary::IsNumberedLayerParameter(c.url), c.numbered) << c.url;
}

TEST(MappingListTest, ModesDecideWhichMappingsAreListed)
{
    using Modes = LXMappingLibrary::Modes;
    // In the rows below learn mode 1 admits midi channels, 2 keyboard and 3 osc, while 0 does not
    // look at the kind. The learn sets share the mixer's application mode, so a row they drop is
    // dropped for its channel.
    const Modes live{0, 0, false}, mixer{1, 0, false}, mixerSelected{1, 0, true};
    const Modes learnKeys{1, 2, false}, learnMidi{1, 1, false}, learnOsc{1, 3, false};
    // In mixer mode the numbered and the selected layer exclude each other: NEXTEFFECT of layer 2
    // is listed with the selected-layer flag off, that of the selected layer with it on. PLAYSTOP
    // is listed either way, as it is no numbered layer parameter.
    const struct
    {
        Modes modes;
        bool node;
        const wchar_t* channel;
        const wchar_t* node_url;
        bool listed;
    } cases[] = {
        {live, true, L"midi:all:1:note:60", L"/layer/2/PLAYSTOP", false},
        {mixer, true, L"midi:all:1:note:60", L"/layer/2/PLAYSTOP", true},
        {mixerSelected, true, L"midi:all:1:note:60", L"/layer/2/PLAYSTOP", true},
        {mixerSelected, true, L"midi:all:1:cc:7", L"/layer/2/NEXTEFFECT", false},
        {mixer, true, L"midi:all:1:cc:7", L"/layer/2/NEXTEFFECT", true},
        {mixer, true, L"midi:all:1:cc:7", L"/layer/selected/NEXTEFFECT", false},
        {mixerSelected, true, L"midi:all:1:cc:7", L"/layer/selected/NEXTEFFECT", true},
        {live, true, L"midi:all:1:cc:8", L"/control/CROSSFADER", false},
        {mixer, true, L"midi:all:1:cc:8", L"/control/CROSSFADER", true},
        {live, true, L"midi:all:1:cc:8", L"/control/PREVIEWDECKA", false},
        {live, true, L"midi:all:1:cc:8", L"/control/FULLA", false},
        {live, true, L"midi:all:1:cc:8", L"/control/FULLB", false},
        {live, true, L"midi:all:1:cc:9", L"/control/BRIGHTNESS", true},
        {live, false, L"midi:all:1:cc:9", L"", true},
        // Property mappings are never filtered by path, only by the learn mode.
        {mixer, false, L"osc:0:/fader", L"/layer/2/NEXTEFFECT", true},
        {learnKeys, true, L"keyboard:0:a", L"/control/BRIGHTNESS", true},
        {learnKeys, true, L"midi:all:1:cc:9", L"/control/BRIGHTNESS", false},
        {learnKeys, false, L"osc:0:/fader", L"", false},
        {learnMidi, true, L"midi:all:1:cc:9", L"/control/BRIGHTNESS", true},
        {learnMidi, true, L"keyboard:0:a", L"/control/BRIGHTNESS", false},
        {learnOsc, true, L"osc:0:/fader", L"/control/BRIGHTNESS", true},
        {learnOsc, true, L"midi:all:1:cc:9", L"/control/BRIGHTNESS", false},
    };
    // The wide URL is copied character by character into a narrow string, which keeps the text
    // because the table's paths are plain ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(LXMappingLibrary::IsListed(c.modes, c.node, c.channel, c.node_url), c.listed)
            << c.modes.applicationMode << " " << c.modes.learnMode << " " << c.modes.onSelectedLayer << " "
            << std::string(c.node_url, c.node_url + std::wcslen(c.node_url));
    // A trigger is judged without a node URL, so its channel and the modes are what can decide.
    EXPECT_TRUE(LXMappingLibrary::IsTriggerListed(live, L"osc:0:/cell"));
    EXPECT_TRUE(LXMappingLibrary::IsTriggerListed(learnKeys, L"keyboard:0:q"));
    EXPECT_FALSE(LXMappingLibrary::IsTriggerListed(learnKeys, L"midi:all:1:note:60"));
}

TEST(MappingListTest, SourceTextsNameTheInput)
{
    // rfind with position 0 matches at the very start or not at all, so 0u means the text begins
    // with the prefix.
    EXPECT_EQ(LXMappingLibrary::getChannelDisplayStr(L"midi:all:1:note:60").rfind(L"Midi ", 0), 0u);
    EXPECT_EQ(LXMappingLibrary::getChannelDisplayStr(L"keyboard:0:a").rfind(L"Key '", 0), 0u);
    EXPECT_EQ(LXMappingLibrary::getChannelDisplayStr(L"keyboard:0:a").back(), L'\'');
    EXPECT_EQ(LXMappingLibrary::getChannelDisplayStr(L"osc:0:/fader").rfind(L"OSC ", 0), 0u);
    // A channel kind without a display form gives empty text, as an empty channel does, and not
    // the raw string.
    EXPECT_EQ(LXMappingLibrary::getChannelDisplayStr(L"dmx:0:1"), L"");
    EXPECT_EQ(LXMappingLibrary::getChannelDisplayStr(L""), L"");
}
} // namespace
