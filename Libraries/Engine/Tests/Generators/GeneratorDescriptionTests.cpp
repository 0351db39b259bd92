/*
 * Tests how generator descriptions in XML are read, what they log when refused, and which of them
 * the library keeps. The fixture writes a description into a folder reached through the "gen"
 * alias and loads it from there, while the log lines are collected and taken out with TakeLines.
 * Because the lines pile up until taken, a test empties them just before the step it wants to
 * judge. The generator, module and effect libraries are singletons that outlive a test, so tests
 * reset the generator library before and after filling it and guard against registering things
 * twice.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <memory>

#include "Effects/BuiltInEffects.h"
#include "Effects/EffectLibrary.h"
#include "GPUService/GPULevelService.h"
#include "Generators/GeneratorLibrary.h"
#include "Generators/GeneratorModule.h"
#include "Generators/GeneratorTextures.h"
#include "GeneratorTestSupport.h"

namespace
{
// A module whose level the test sets: a description using it needs that GPU level.
class LevelledModule : public GeneratorModule
{
public:
    // The name is what a description writes in its module attribute to reach this class.
    LevelledModule() : GeneratorModule(L"TestLevel3") {}
    GeneratorModuleProcessor* CreateProcessor() override;
    int GetGPULevel() override { return 3; }
};

// A processor that accepts everything and draws nothing, since its module matters here just for
// the level it asks for.
class SilentProcessor : public GeneratorModuleProcessor
{
public:
    bool Start(double) override { return true; }
    void Stop() override {}
    void Process(double, GPU::RenderTarget2D*, const RenderTargetProperties&) override {}
    bool LoadParameterRessources(const std::wstring&, const std::wstring&) override { return true; }
};

// Defined down here because creating a SilentProcessor needs its full type, which comes after the
// module class.
GeneratorModuleProcessor* LevelledModule::CreateProcessor()
{
    return new SilentProcessor();
}
} // namespace

class GeneratorDescriptionTest : public GeneratorTest
{
protected:
    // The log lines of one load of the text.
    std::vector<std::wstring> LinesOf(const std::string& name, const std::string& xml, bool& loaded)
    {
        // Throws away what earlier steps logged, so that the lines returned below belong to this
        // load alone.
        TakeLines();
        loaded = Load(name, xml) != nullptr;
        return TakeLines();
    }
};

TEST_F(GeneratorDescriptionTest, EachFaultLogsItsLinesAndThenTheParsingFailure)
{
    // This pass refers to picture "p". Several cases use it without declaring that picture, which
    // does no harm to them: their own fault is met first and ends the reading.
    const std::string pass = "<Passes><pass module=\"Fade\"><parameter exp=\"texture = p\"/></pass></Passes>";
    const std::string pictures = "<Textures><picture name=\"p\" file=\"p.png\"/></Textures>";
    // In each case one fault is planted, and the parsing failure closes its list. "spoutModule"
    // and "badSource" expect that closing line alone, so these refusals must not add a line of
    // their own.
    const struct
    {
        const char* name;
        std::string xml;
        std::vector<std::wstring> lines; // "%ls" stands for the file's path
    } cases[] = {
        {"noPasses",
         "<Generator name=\"A\">" + pictures + "</Generator>",
         {L"GENERATORS : Passes node not defined for generator %ls",
          L"GENERATORS : parsing failed, file: %ls"}},
        {"noPass",
         "<Generator name=\"A\"><Passes/></Generator>",
         {L"GENERATORS : no pass defined for generator %ls", L"GENERATORS : parsing failed, file: %ls"}},
        {"notXml",
         "<Generator name=\"A\">",
         {L"GENERATORS : could not parse XML file %ls", L"GENERATORS : parsing failed, file: %ls"}},
        {"noRoot",
         "<Other name=\"A\"/>",
         {L"GENERATORS : Generator main node not found in file %ls",
          L"GENERATORS : parsing failed, file: %ls"}},
        {"noName",
         "<Generator>" + pass + "</Generator>",
         {L"GENERATORS : Generator name not defined in file %ls", L"GENERATORS : parsing failed, file: %ls"}},
        {"unknownModule",
         "<Generator name=\"A\"><Passes><pass module=\"Nothing\"/></Passes></Generator>",
         {L"GENERATORS : the module Nothing doesn't exist", L"GENERATORS : parsing failed, file: %ls"}},
        {"spoutModule",
         "<Generator name=\"A\"><Passes><pass module=\"SpoutInput\"/></Passes></Generator>",
         {L"GENERATORS : parsing failed, file: %ls"}},
        {"noModule",
         "<Generator name=\"A\"><Passes><pass/></Passes></Generator>",
         {L"GENERATORS : no module attribute found", L"GENERATORS : parsing failed, file: %ls"}},
        {"pictureTarget",
         "<Generator name=\"A\">" + pictures +
             "<Passes><pass module=\"Fade\" target=\"p\"><parameter exp=\"texture = "
             "p\"/></pass></Passes></Generator>",
         {L"GENERATORS : bad target", L"GENERATORS : parsing failed, file: %ls"}},
        {"pictureName",
         "<Generator name=\"A\"><Textures><picture file=\"p.png\"/></Textures>" + pass + "</Generator>",
         {L"GENERATORS : no \"name\" attribute found", L"GENERATORS : parsing failed, file: %ls"}},
        {"pictureFile",
         "<Generator name=\"A\"><Textures><picture name=\"p\"/></Textures>" + pass + "</Generator>",
         {L"GENERATORS : no \"file\" attribute found", L"GENERATORS : parsing failed, file: %ls"}},
        {"badSize",
         "<Generator name=\"A\"><Textures><render_target name=\"t\" size=\"half\"/></Textures>" + pass +
             "</Generator>",
         {L"GENERATORS : size expression isn't correct", L"GENERATORS : parsing failed, file: %ls"}},
        {"badPrivate",
         "<Generator name=\"A\"><Textures><render_target name=\"t\" private=\"yes\"/></Textures>" + pass +
             "</Generator>",
         {L"GENERATORS : private expression isn't correct", L"GENERATORS : parsing failed, file: %ls"}},
        {"badSource",
         "<Generator name=\"A\">" + pictures +
             "<Passes><pass module=\"ShapeAudio\"><parameter exp=\"texture = p\"/><parameter "
             "exp=\"source = noise\"/></pass></Passes></Generator>",
         {L"GENERATORS : parsing failed, file: %ls"}},
    };
    for (const auto& c : cases)
    {
        bool loaded = true;
        const std::vector<std::wstring> lines = LinesOf(c.name, c.xml, loaded);
        EXPECT_FALSE(loaded) << c.name;
        // Rebuilds the path the description was loaded under, for example "gen:noPass.xml"; the
        // plain ASCII names can be widened character by character.
        const std::wstring file = L"gen:" + std::wstring(c.name, c.name + std::strlen(c.name)) + L".xml";
        std::vector<std::wstring> expected;
        for (std::wstring line : c.lines)
        {
            const std::size_t at = line.find(L"%ls");
            // Lines such as "bad target" name no file and are compared as they stand. The path is
            // expected in its resolved form, as GetPath gives it, not with the alias.
            if (at != std::wstring::npos)
                line.replace(at, 3, ::Path(file.c_str()).GetPath());
            expected.push_back(line);
        }
        // Comparing the whole lists checks order and number too, so an extra or repeated line
        // fails the case.
        EXPECT_EQ(lines, expected) << c.name;
    }
}

TEST_F(GeneratorDescriptionTest, ReadsTheElementsItKnowsAndTheDefaultsOfThoseLeftOut)
{
    // Pictures written after render targets are still read first; a pass without "target" draws
    // into the main target; "clean" with a word that is no colour leaves the pass uncleared.
    std::unique_ptr<Generator> g = Load(
        "parts",
        "<Generator name=\"Parts\" other=\"x\"><Textures><render_target name=\"half\" size=\"50%,50%\" "
        "private=\"false\"/><render_target name=\"pool\"/><render_target name=\"pixels\" size=\"32,16\"/>"
        "<picture name=\"p\" file=\"p.png\"/></Textures><Unknown/><Passes>"
        "<pass module=\"Fade\" clean=\"1,0,0\"><parameter exp=\"texture = p\"/></pass>"
        "<pass module=\"Fade\" target=\"pool\" clean=\"maybe\"><parameter exp=\"texture = half\"/></pass>"
        "<pass module=\"Fade\" target=\"half\" clean=\"true\"><parameter exp=\"texture = pool\"/></pass>"
        "</Passes></Generator>");
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->GetName(), L"Parts");
    // The generator's own path is built from its name; the file it came from is kept apart as the
    // description path.
    EXPECT_STREQ(g->GetPath().GetPath(), L"#generator:Parts");
    ASSERT_EQ(g->GetPictures().size(), 1u);
    // Three targets are declared, and the main one, which no description has to write, stands
    // before them at index 0. The declared ones follow in their written order.
    ASSERT_EQ(g->GetRenderTargets().size(), 4u);
    EXPECT_EQ(g->GetRenderTargets()[0]->GetName(), L"mainRenderTarget");
    EXPECT_TRUE(g->GetRenderTargets()[0]->IsPrivate());
    EXPECT_TRUE(g->GetRenderTargets()[1]->IsPrivate()) << "half size is private whatever it says";
    EXPECT_FALSE(g->GetRenderTargets()[2]->IsPrivate()) << "full size without \"private\" is pooled";
    // A size in pixels, here 32 x 16, is private without being told so, and it is not relative to
    // the output size.
    EXPECT_TRUE(g->GetRenderTargets()[3]->IsPrivate());
    EXPECT_FALSE(g->GetRenderTargets()[3]->IsRelative());
    const auto& passes = g->GetPasses();
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(passes[0]->GetTarget(), g->GetMainRenderTarget());
    EXPECT_TRUE(passes[0]->Clears());
    // "1,0,0" gives three numbers, so the alpha has to be filled in as 1.
    const GPU::Color red = passes[0]->GetClearColor().GetValue();
    EXPECT_EQ((std::vector<float>{red.r, red.g, red.b, red.a}), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_FALSE(passes[1]->Clears());
    EXPECT_TRUE(passes[2]->Clears());
    // "true" names no colour and means opaque black.
    const GPU::Color black = passes[2]->GetClearColor().GetValue();
    EXPECT_EQ((std::vector<float>{black.r, black.g, black.b, black.a}), (std::vector<float>{0, 0, 0, 1}));
}

TEST_F(GeneratorDescriptionTest, DecodesUtf16DescriptionsByTheirByteOrderMark)
{
    // The literal is cut after \xa8 because a hex escape takes in every hex digit that follows:
    // the "c" of "che" would become part of it. The XML declaration names no encoding, so the byte
    // order mark has to tell it.
    const std::string text = "<?xml version=\"1.0\"?><Generator name=\"Fl\xc3\xa8"
                             "che\"><Textures><picture name=\"p\" file=\"p.png\"/></Textures><Passes><pass "
                             "module=\"Fade\"><parameter exp=\"texture = p\"/></pass></Passes></Generator>";
    for (const char* order : {"UTF-16LE", "UTF-16BE"})
    {
        const std::string utf8 = (folder_ / "utf8.txt").string();
        // Binary mode keeps the bytes exactly as written, which the conversion below depends on.
        std::ofstream(utf8, std::ios::binary) << text;
        const std::string name = std::string("bom") + order;
        // These are octal escapes for the shell's printf, FF FE for little endian and FE FF for
        // big endian; the doubled backslash gets them through the C++ literal.
        const std::string bom = std::string(order) == "UTF-16LE" ? "\\377\\376" : "\\376\\377";
        // With the byte order spelled out iconv writes no mark of its own, so printf creates the
        // file with the mark and iconv appends the text. The && makes a failure of either one show
        // in the exit status.
        ASSERT_EQ(std::system(("printf '" + bom + "' > '" + (folder_ / (name + ".xml")).string() +
                               "' && iconv -f UTF-8 -t " + order + " '" + utf8 + "' >> '" +
                               (folder_ / (name + ".xml")).string() + "'")
                                  .c_str()),
                  0);
        Generator g(::Path(L"gen:" + std::wstring(name.begin(), name.end()) + L".xml"));
        const bool loaded = g.LoadResources();
        // The log is gathered before the assertion so that a failed load shows its reason along
        // with the byte order.
        std::string log;
        for (const std::wstring& line : TakeLines())
            log += std::string(line.begin(), line.end()) + "\n";
        ASSERT_TRUE(loaded) << order << "\n" << log;
        // The accented letter takes two bytes in UTF-8 and one unit in UTF-16, so a wrong decoding
        // or a swapped byte order would show in this name.
        EXPECT_STREQ(g.GetName(), L"Fl\u00e8che") << order;
    }
}

TEST_F(GeneratorDescriptionTest, TheLibraryKeepsTheFirstOfANameAndWhatTheMachineCanRun)
{
    // The module library lives as long as the process, so the module is added once even when the
    // test is repeated in the same run. It is created with new and not deleted here, because the
    // list goes on referring to it.
    static bool registered = false;
    if (!registered)
        registered = GeneratorModuleLibrary::Instance()->addToList(*new LevelledModule());
    // One below the level TestLevel3 asks for, which is what keeps "Heavy" out of the library.
    ForceLevel(2);
    const std::string pass = "<Textures><picture name=\"p\" file=\"p.png\"/></Textures><Passes><pass "
                             "module=\"Fade\"><parameter exp=\"texture = p\"/></pass></Passes>";
    // Of these five files two survive: a.xml as the first "Same", and d.xml, whose "same" differs
    // in case. b.xml repeats a name, c.xml needs level 3 and e.txt has the wrong extension.
    Write("a.xml", "<Generator name=\"Same\">" + pass + "</Generator>");
    Write("b.xml", "<Generator name=\"Same\"><Passes><pass module=\"Fade\"/></Passes></Generator>");
    Write("c.xml", "<Generator name=\"Heavy\"><Passes><pass module=\"TestLevel3\"/></Passes></Generator>");
    Write("d.xml", "<Generator name=\"same\">" + pass + "</Generator>");
    Write("e.txt", "<Generator name=\"Not a description\">" + pass + "</Generator>");
    // Forces a new library, so that Init reads this folder and not what an earlier test had
    // loaded.
    T_Singleton<GeneratorLibrary>::Reset();
    GeneratorLibrary& library = *GeneratorLibrary::Instance();
    TakeLines();
    ASSERT_TRUE(library.Init());
    EXPECT_TRUE(TakeLines().empty()) << "duplicates and generators above the machine's level go silently";
    ASSERT_EQ(library.GetCount(), 2);
    Generator* same = library.FindByName(L"Same");
    ASSERT_NE(same, nullptr);
    // Both a.xml and b.xml call themselves "Same", so the name alone does not show which one was
    // kept; the description path does.
    EXPECT_NE(std::wstring(same->GetDescriptionPath().GetPath()).find(L"a.xml"), std::wstring::npos);
    EXPECT_NE(library.FindByName(L"same"), nullptr);
    EXPECT_EQ(library.FindByName(L"SAME"), nullptr) << "names are compared exactly";
    EXPECT_EQ(library.FindByName(L"Heavy"), nullptr);
    // The iterator comes as a raw pointer that the caller has to delete. Passing true starts at
    // the end, so its first item is the last generator added.
    std::unique_ptr<T_SimpleListIterator<Generator>> backwards(library.GetIterator(true));
    EXPECT_STREQ(backwards->CurrentItem()->GetName(), L"same");

    // An empty or missing folder gives an empty library.
    Path::SetAlias(L"gen", (folder_ / "missing").wstring().c_str());
    T_Singleton<GeneratorLibrary>::Reset();
    EXPECT_TRUE(GeneratorLibrary::Instance()->Init());
    EXPECT_EQ(GeneratorLibrary::Instance()->GetCount(), 0);
    // Leaves no empty library behind for the tests that follow.
    T_Singleton<GeneratorLibrary>::Reset();
}

TEST_F(GeneratorDescriptionTest, EveryShippedDescriptionLoadsAndStarts)
{
    // The "Effect" module finds its effects in the effect library, filled before the descriptions.
    if (!EffectLibrary::Instance()->FindByName(L"Kaleido"))
        BuiltInEffects::Register(*EffectLibrary::Instance());
    // The effects are initialised before the generators start, since a pass with the "Effect"
    // module works through one of them.
    ASSERT_TRUE(EffectLibrary::Instance()->OnGraphInit(params_));
    Path::SetAlias(L"gen", (ProgramResources() + L"/GENFiles").c_str());
    T_Singleton<GeneratorLibrary>::Reset();
    GeneratorLibrary& library = *GeneratorLibrary::Instance();
    TakeLines();
    ASSERT_TRUE(library.Init());
    // A description can be refused and still leave the library usable, so each logged line is
    // reported as a failure of its own, with its text.
    for (const std::wstring& line : TakeLines())
        ADD_FAILURE() << "a shipped description logs: " << std::string(line.begin(), line.end());
    // A lower bound, so that adding descriptions does not break the test, while a folder that is
    // not found or mostly refused does.
    EXPECT_GE(library.GetCount(), 8);
    std::unique_ptr<T_SimpleListIterator<Generator>> it(library.GetIterator(false));
    for (; !it->IsDone(); it->Next())
    {
        Generator& g = *it->CurrentItem();
        const std::string name(g.GetName(), g.GetName() + std::wcslen(g.GetName()));
        ASSERT_TRUE(Run(g)) << name;
        // Three frames at 0, 0.04 and 0.08 seconds, so each generator also runs past its first
        // frame; the count of 3 below shows that none was skipped.
        for (int frame = 0; frame < 3; ++frame)
            Frame(g, 0.04 * frame);
        EXPECT_EQ(g.GetFrameCount(), 3) << name;
        // Stop comes before OnGraphClose, so a generator has ended its run before it is told that
        // the graph goes away.
        g.Stop();
        g.OnGraphClose();
    }
    T_Singleton<GeneratorLibrary>::Reset();
}
