/*
 * Damages valid descriptions at random and loads the results, to show that the reader copes with
 * broken text. Each mutant is either refused with null or read, and one that is read also has to
 * carry a runner through one frame. The sources are a built-in description that covers all
 * sections and two effect files from the program's resources.
 */
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "Effects/ShaderFXLoader/FXCore.h"
#include "Effects/ShaderFXLoader/FXProcessor.h"
#include "ShaderFXTestSupport.h"

namespace
{
// Returns an empty string if the file can't be opened; the test catches this before mutating.
std::string ReadText(const std::wstring& path)
{
    // Binary mode keeps the bytes as they are, without any conversion of line ends.
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A description with every section, an animation shape and a condition, to mutate.
const char* const kEverything =
    "<shader_fx id=\"MUTA\" name=\"M\" category=\"C\" icon=\"i\"><variables><ui_variable display_name=\"A\" "
    "variable_name=\"a\" range=\"0,2\" enumeration=\"x=1;y=2\" "
    "increase_filter_level=\"a\"/></variables><shapes>"
    "<preset_shape name=\"p\" type=\"torus\" size=\"1,1,0.2\" resolution=\"4,4\"/><animation_shape "
    "name=\"s\" "
    "speed=\"a\" bpm_sync=\"a\"><Animation LoopMode=\"once\"><Items><Item name=\"q\" "
    "type=\"CustomQuad\"/></Items>"
    "<Sequence><Cue length=\"0.5\" interpolate=\"true\">q.V1=\"0,0,0\" q.T2=\"1,1\" q.RGBA=\"1,0,0,1\"</Cue>"
    "<Cue clear=\"true\">q.Visible=\"false\"</Cue></Sequence></Animation></animation_shape></shapes>"
    "<textures><render_target name=\"t\" size=\"50%,50%\" double_buffered=\"true\"/></textures>"
    "<samplers><sampler name=\"st\" texture=\"t\" AddressU=\"REPEAT\" MinFilter=\"point\"/></samplers>"
    "<passes><pass texture_sampler_0=\"input_visual\" texture_sampler_1=\"st\" render_target=\"t\" "
    "shape=\"p\" "
    "condition=\"a &gt;=and&lt; 0 1\"/><pass shape=\"s\" texture_sampler_0=\"t\"/></passes></shader_fx>";

class MutatedDescriptionTest : public ShaderFXTest
{
};
} // namespace

// Cut, overwritten and repeated pieces of real descriptions: each is refused with its lines or
// read whole, and what is read builds a runner; nothing crashes or hangs.
TEST_F(MutatedDescriptionTest, DamagedDescriptionsAreRefusedOrReadWhole)
{
    std::vector<std::string> sources = {kEverything, ReadText(ProgramResources() + L"/FXFiles/Feedback.xml"),
                                        ReadText(ProgramResources() + L"/TXFiles/Crossfade.xml")};
    // The seed is fixed and the generator is specified by the C++ standard, so the same mutants
    // come up in each run and a failure can be repeated.
    std::mt19937 random(20261217);
    // Mostly characters that mean something in XML or in numbers. The last two bytes do not form
    // valid UTF-8.
    const char alphabet[] = "<>\"=,.%;/ 0-9aZ&\xc3\xff";
    int read = 0, refused = 0;
    for (const std::string& source : sources)
    {
        // An empty source would make the modulo by text.size() below divide by zero.
        ASSERT_FALSE(source.empty());
        for (int round = 0; round < 120; ++round)
        {
            std::string text = source;
            const int edits = 1 + static_cast<int>(random() % 3);
            for (int e = 0; e < edits; ++e)
            {
                const size_t at = random() % text.size();
                switch (random() % 3)
                {
                case 0:
                    text.resize(at);
                    break;
                case 1:
                    // sizeof counts the terminating null, so one is subtracted to keep it out of
                    // the choice.
                    text[at] = alphabet[random() % (sizeof alphabet - 1)];
                    break;
                default:
                    // substr returns a copy and stops at the end of the text, so up to 39
                    // characters are repeated even close to the end.
                    text.insert(at, text.substr(at, random() % 40));
                    break;
                }
                // Cutting at position 0 leaves nothing, and the next edit takes a remainder by the
                // size.
                if (text.empty())
                    text = "<";
            }
            std::shared_ptr<FXCore> fx = Load(Write("mutant.xml", text));
            if (!fx)
            {
                ++refused;
                continue;
            }
            ++read;
            FXProcessor runner(*renderer_, *fx);
            runner.FXStart(0.0);
            runner.FXBeforeFrame(0.5);
            runner.FXProcessFrame(0, nullptr);
        }
    }
    // Both outcomes happen, so the mutations reach past the first element.
    EXPECT_GT(read, 0);
    // Without refusals the damage would be too mild to test anything.
    EXPECT_GT(refused, 0);
}
