// Composition effects: which inputs of a composition become parameters and what each parameter
// value sends, with the real helper probing a composition of ours.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Effects/EffectLibrary.h"
#include "Effects/QuartzComposer/QuartzComposerEffect.h"
#include "Framework/T_Installable.h"
#include "GPUService/GPULevelService.h"
#include "QuartzComposer/QuartzComposerClient.h"
#include "System/StringService.h"
#include "System/SysFileSystem.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"
#include "Testing/CapturingTrace.h"
#include "Testing/TempHome.h"

namespace
{
// Each test gets a folder of its own, which holds the compositions it writes and the helper's log.
// The tests run the real helper executable, so what they expect of parameters comes from an actual
// probe.
class CompositionEffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two services are installed only where none is present, and TearDown leaves them in
        // place for the tests that follow.
        if (!T_Installable<StringService>::Instance())
            T_Installable<StringService>::Install(new OSXStringService());
        if (!T_Installable<SysFileSystem>::Instance())
            T_Installable<SysFileSystem>::Install(new WXWSysFileSystem());
        // The folder has to exist first, as the log's path is built from it. A fresh folder also
        // means a fresh log, which the counting of helper starts relies on.
        folder_ = MakeTemporaryFolder("composition-effects");
        SetCompohostExecutable(COMPOHOST_PATH);
        SetCompohostErrorLog(folder_ + "/Compohost.log");
    }
    void TearDown() override
    {
        // Both settings outlive the fixture object, so they are reset before the folder that holds
        // the log is removed.
        SetCompohostExecutable("");
        SetCompohostErrorLog("");
        std::filesystem::remove_all(folder_);
    }
    // Writes a minimal composition and returns its path. The inputs are JSON objects separated by
    // commas, placed in the INPUTS array of the leading comment; the shader below them just paints
    // white.
    std::string Composition(const std::string& name, const std::string& inputs)
    {
        const std::string path = folder_ + "/" + name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and is complete when the helper opens it.
        std::ofstream(path) << "/*{ \"INPUTS\": [" << inputs
                            << "] }*/\nvoid main() { gl_FragColor = vec4(1.0); }\n";
        return path;
    }
    // Widens char by char without decoding, which is right for ASCII only; the names and paths
    // used here must keep to that.
    static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }
    std::string folder_;
};

TEST_F(CompositionEffectTest, ProbeTurnsTheFirstFourNumberBooleanIndexAndColourInputsIntoParameters)
{
    // Of the seven inputs four may come through. The protocol input and the point2D are passed
    // over without using up a slot, and speed, though a float, is the fifth candidate and is
    // dropped.
    const std::string path = Composition("Probe.fs", R"({"NAME": "_protocolInput_AudioPeak", "TYPE": "float"},
                       {"NAME": "amount", "TYPE": "float", "MIN": 0, "MAX": 10},
                       {"NAME": "on", "TYPE": "bool"},
                       {"NAME": "tint", "TYPE": "color"},
                       {"NAME": "label", "TYPE": "point2D"},
                       {"NAME": "count", "TYPE": "long", "VALUES": [0, 1, 2, 5]},
                       {"NAME": "speed", "TYPE": "float"})");
    EffectMappings mappings;
    ASSERT_TRUE(QuartzComposerEffectLoader::Instance()->loadEffectParameters(Wide(path).c_str(), mappings));
    ASSERT_EQ(mappings.size(), 4u);
    // The ranges have three sources: amount has its own MIN and MAX, count runs from 0 to 5 as its
    // VALUES do, and on and tint, which declare none, get 0 to 1.
    const struct
    {
        const wchar_t* key;
        const wchar_t* input;
        const wchar_t* shown;
        int type;
        float minimum, maximum;
    } expected[] = {{L"param0", L"amount", L"Amount", 3, 0, 10},
                    {L"param1", L"on", L"On", 1, 0, 1},
                    {L"param2", L"tint", L"Tint", 5, 0, 1},
                    {L"param3", L"count", L"Count", 2, 0, 5}};
    for (const auto& e : expected)
    {
        // Checked before the lookup below, because operator[] would insert an empty mapping for a
        // missing key and the failure would then show up as wrong values.
        ASSERT_EQ(mappings.count(e.key), 1u) << e.key;
        const EffectMapping& m = mappings[e.key];
        EXPECT_EQ(m.inputName, e.input);
        EXPECT_EQ(m.displayName, e.shown);
        EXPECT_EQ(m.type, e.type) << e.key;
        EXPECT_EQ(m.minimum, e.minimum) << e.key;
        EXPECT_EQ(m.maximum, e.maximum) << e.key;
    }
    QuartzComposerEffect effect(Path(Wide(path)), L"Probe.fs", mappings);
    EXPECT_EQ(effect.GetParameterCount(), 4);
    EXPECT_STREQ(effect.GetParameterName(2), L"Tint");
    // An index past the last parameter yields an empty name, not a null pointer.
    EXPECT_STREQ(effect.GetParameterName(7), L"");
    // Defaults are on the 0..1 scale of parameter values, not in the input's units: amount, which
    // runs from 0 to 10 and declares no default, starts at 0.5.
    EXPECT_EQ(effect.GetPameterDefault(0), 0.5f);
    EXPECT_EQ(effect.GetRequiredGPULevel(), 3);

    // A file that is no composition fails the probe (the helper could not load it): no parameters.
    EffectMappings none;
    // The lone brace ends up inside the INPUTS array, so the header is not valid JSON.
    EXPECT_FALSE(QuartzComposerEffectLoader::Instance()->loadEffectParameters(
        Wide(Composition("Broken.fs", "{")).c_str(), none));
    EXPECT_TRUE(none.empty());
}

TEST_F(CompositionEffectTest, DisplayNamesLoseTheProtocolPrefixAndStartUpperCase)
{
    // Only the whole prefix is cut off. A name that merely starts with an underscore keeps it, and
    // having no letter in front it stays as it is.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {{L"_protocolInput_Blur", L"Blur"},
                                                               {L"_price", L"_price"},
                                                               {L"amount", L"Amount"},
                                                               {L"Zoom", L"Zoom"}};
    for (const auto& [input, shown] : cases)
        EXPECT_EQ(QuartzComposerEffectLoader::buildDisplayName(input), shown) << input;
}

TEST_F(CompositionEffectTest, ParameterValuesAsEachInputTypeTakesThem)
{
    // The threshold itself counts as on: 0.5 gives 1, anything just below gives 0.
    EXPECT_EQ(QuartzComposerEffectProcessor::BooleanValue(0.5f), 1);
    EXPECT_EQ(QuartzComposerEffectProcessor::BooleanValue(0.49f), 0);
    // The input's range from its minimum: 2 to 10 at 0.5 is 6.
    EXPECT_DOUBLE_EQ(QuartzComposerEffectProcessor::NumberValue(2.0f, 10.0f, 0.5f), 6.0);
    EXPECT_DOUBLE_EQ(QuartzComposerEffectProcessor::NumberValue(2.0f, 10.0f, 0.0f), 2.0);
    // The value walks round the hue circle at full saturation: a third of the way is pure green,
    // two thirds pure blue. A third has no exact float, hence the tolerance in the comparisons.
    const struct
    {
        float v;
        double r, g, b;
    } colours[] = {{0.0f, 1, 0, 0}, {1.0f / 3.0f, 0, 1, 0}, {2.0f / 3.0f, 0, 0, 1}};
    for (const auto& c : colours)
    {
        double rgb[3];
        QuartzComposerEffectProcessor::ColourValue(c.v, rgb);
        EXPECT_NEAR(rgb[0], c.r, 1e-5) << c.v;
        EXPECT_NEAR(rgb[1], c.g, 1e-5) << c.v;
        EXPECT_NEAR(rgb[2], c.b, 1e-5) << c.v;
    }
}

TEST_F(CompositionEffectTest, FolderCompositionsRegisterAsUserEffects)
{
    // Level 3 is what a composition effect reports as its required level, so it is set before
    // anything is registered.
    GPULevelService::Instance()->SetLevel(static_cast<GPULevel>(3));
    // Starts from an empty library, so that effects registered by an earlier test cannot be found
    // by name here.
    T_Singleton<EffectLibrary>::Reset();
    EffectLibrary* library = EffectLibrary::Instance();
    QuartzComposerEffectLoader* loader = QuartzComposerEffectLoader::Instance();
    ASSERT_TRUE(loader->Init(library));
    Composition("Tinted.fs",
                R"({"NAME": "inputImage", "TYPE": "image"}, {"NAME": "amount", "TYPE": "float"})");
    // A file of another kind lies beside the composition, and loading the folder must still
    // succeed.
    std::ofstream(folder_ + "/notes.txt") << "not a composition";
    ASSERT_TRUE(loader->LoadEffectsFromFolder(Path(Wide(folder_))));
    Effect* effect = library->FindByName(L"Tinted.fs");
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->GetCategory(), nullptr);
    EXPECT_STREQ(effect->GetCategory()->GetName(), L"Quartz-Composer (User)");
    // The image input is no parameter, so amount has index 0. No background probing was started,
    // so asking for the name is what gets the inputs probed.
    EXPECT_STREQ(effect->GetParameterName(0), L"Amount");
    EXPECT_FALSE(loader->LoadEffectsFromFolder(Path(Wide(folder_ + "/missing"))));
    loader->Close();
    EXPECT_FALSE(loader->LoadEffectsFromResources(Path(Wide(folder_ + "/list.xml"))));
    T_Singleton<EffectLibrary>::Reset();
}
// Registering the compositions at start-up starts no helper; their inputs are probed later, all
// through one helper in the background, or one by one when asked for before.
TEST_F(CompositionEffectTest, CompositionsRegisterWithoutAHelperAndAreProbedThroughOne)
{
    GPULevelService::Instance()->SetLevel(static_cast<GPULevel>(3));
    T_Singleton<EffectLibrary>::Reset();
    EffectLibrary* library = EffectLibrary::Instance();
    QuartzComposerEffectLoader* loader = QuartzComposerEffectLoader::Instance();
    ASSERT_TRUE(loader->Init(library));
    const char* names[] = {"Gain", "Width", "Twist"};
    // Each composition's one float input bears the name of its own file, so a result assigned to
    // the wrong effect would show. The names start in upper case already and are therefore
    // displayed unchanged.
    for (const char* name : names)
        Composition(std::string(name) + ".fs", std::string(R"({"NAME": "inputImage", "TYPE": "image"},
                                                    {"NAME": ")") +
                                                   name + R"(", "TYPE": "float"})");
    // Counts helper starts by their lines in the log. Before the first start there may be no log
    // at all; the stream then fails to open, the loop does not run and the count is 0.
    const auto started = [this]
    {
        std::ifstream log(folder_ + "/Compohost.log");
        int count = 0;
        for (std::string line; std::getline(log, line);)
            count += line.find("Compohost started") != std::string::npos;
        return count;
    };
    ASSERT_TRUE(loader->LoadEffectsFromFolder(Path(Wide(folder_))));
    EXPECT_EQ(started(), 0);
    std::vector<QuartzComposerEffect*> effects;
    for (const char* name : names)
    {
        // The cast gives null both for a name that is not found and for an effect of another
        // class, so one assertion covers the two.
        effects.push_back(dynamic_cast<QuartzComposerEffect*>(
            library->FindByName(Wide(std::string(name) + ".fs").c_str())));
        ASSERT_NE(effects.back(), nullptr) << name;
        EXPECT_FALSE(effects.back()->AreParametersKnown()) << name;
    }
    // Asked for before the probing: probed at once, with a helper of its own.
    EXPECT_STREQ(effects[1]->GetParameterName(0), L"Width");
    EXPECT_EQ(started(), 1);
    loader->ProbeInBackground();
    // The probing runs in the background, so the log and the effects are read only after this
    // wait.
    loader->WaitForProbing();
    // One start for Width, asked for early, and one shared by Gain and Twist. A helper for each
    // composition would have made it 3.
    EXPECT_EQ(started(), 2);
    for (size_t i = 0; i < effects.size(); ++i)
    {
        EXPECT_TRUE(effects[i]->AreParametersKnown()) << names[i];
        EXPECT_EQ(effects[i]->GetParameterCount(), 1) << names[i];
        EXPECT_EQ(effects[i]->GetParameterName(0), Wide(names[i])) << names[i];
    }
    // Once only.
    loader->ProbeInBackground();
    loader->WaitForProbing();
    EXPECT_EQ(started(), 2);
    // The loader was handed the library in Init, so it is closed before the library is reset.
    loader->Close();
    T_Singleton<EffectLibrary>::Reset();
}

// The probe is a composition effect's preparation: the library is settled only once every
// composition has been probed, and those the helper could not load (a shader that does not
// compile, no composition at all) leave it then, with the failed shader effects, whether the
// engine's preparation came before the probing or after. A good composition stays.
TEST_F(CompositionEffectTest, CompositionsTheHelperCannotLoadLeaveTheLibraryOnceProbed)
{
    // Installed once for both rounds, so the counts at the end are totals over the two. They are
    // read before the trace is uninstalled.
    auto* trace = new CapturingTrace();
    T_Installable<Trace>::Install(trace);
    GPULevelService::Instance()->SetLevel(static_cast<GPULevel>(3));
    for (const bool preparedFirst : {true, false})
    {
        T_Singleton<EffectLibrary>::Reset();
        EffectLibrary* library = EffectLibrary::Instance();
        QuartzComposerEffectLoader* loader = QuartzComposerEffectLoader::Instance();
        ASSERT_TRUE(loader->Init(library));
        const std::string header = R"(/*{ "INPUTS": [{"NAME": "inputImage", "TYPE": "image"}] }*/)"
                                   "\n";
        // The header is valid but the statement lacks its semicolon, so this one fails in the
        // shader compiler. Picture.fs fails earlier, having no composition header at all.
        std::ofstream(folder_ + "/Broken.fs") << header << "void main() { gl_FragColor = vec4(1.0) }\n";
        std::ofstream(folder_ + "/Picture.fs") << "\x89PNG\r\n\x1A\n";
        Composition("Good.fs",
                    R"({"NAME": "inputImage", "TYPE": "image"}, {"NAME": "amount", "TYPE": "float"})");
        ASSERT_TRUE(loader->LoadEffectsFromFolder(Path(Wide(folder_))));
        // Registration does not judge the contents: the two bad files are in the library as well
        // until they are probed.
        ASSERT_EQ(library->GetCount(), 3);
        auto* broken = dynamic_cast<QuartzComposerEffect*>(library->FindByName(L"Broken.fs"));
        ASSERT_NE(broken, nullptr);
        if (preparedFirst)
        {
            library->PrepareAll();
            // -1 says that it is too early to retire anything, unlike 0, which would mean that
            // nothing had failed.
            EXPECT_EQ(library->RetireFailed(), -1) << "before the probing";
            EXPECT_FALSE(library->IsSettled());
        }
        loader->ProbeInBackground();
        loader->WaitForProbing();
        // A failed probe marks the effect dirty by itself, whether or not PrepareAll has run yet.
        EXPECT_TRUE(broken->IsDirty()) << preparedFirst;
        if (!preparedFirst)
            library->PrepareAll();
        // Broken.fs and Picture.fs go together, and the number is the same in either order of
        // preparing and probing.
        EXPECT_EQ(library->RetireFailed(), 2) << preparedFirst;
        EXPECT_TRUE(library->IsSettled());
        // A retired effect can no longer be looked up, but the object lives on: the pointer taken
        // earlier is still read below.
        EXPECT_EQ(library->FindByName(L"Broken.fs"), nullptr);
        EXPECT_EQ(library->FindByName(L"Picture.fs"), nullptr);
        // Fatal on purpose, since the next lines use the result of FindByIndex(0) without a null
        // check.
        ASSERT_EQ(library->GetCount(), 1);
        EXPECT_STREQ(library->FindByIndex(0)->GetName(), L"Good.fs");
        EXPECT_STREQ(library->FindByIndex(0)->GetParameterName(0), L"Amount");
        // A cell that still names the broken one reads its name.
        EXPECT_STREQ(broken->GetName(), L"Broken.fs");
        loader->Close();
    }
    // Over the two rounds the compile message is expected once, whereas the failure to load is
    // reported in each round, so twice.
    EXPECT_EQ(trace->Count(L"Composition Broken.fs cannot be used: its shader does not compile: "), 1u);
    EXPECT_EQ(trace->Count(L" -> Effect Broken.fs failed to load"), 2u);
    EXPECT_EQ(trace->Count(L" -> Effect Good.fs failed to load"), 0u);
    // The library goes first, while the trace is still installed.
    T_Singleton<EffectLibrary>::Reset();
    T_Installable<Trace>::Uninstall();
}
} // namespace
