/*
 * Checks how effect descriptions in XML are read: what the reader writes when it refuses one, and
 * which values come out when it accepts one. Small string builders assemble the XML, the fixture's
 * Write puts it in a file and returns the path, and Load gives either an FXCore or null. The
 * refusal tests empty the recorded lines with TakeLines just before Load, so that the next
 * TakeLines holds that load alone. The two accepting tests ask the loaded FXCore for its
 * variables, textures, samplers, passes and shapes, and step variables and conditions by hand.
 */
#include <string>
#include <vector>

#include "Effects/ShaderFXLoader/FXCore.h"
#include "Effects/ShaderFXLoader/FXTexture.h"
#include "ShaderFXTestSupport.h"

namespace GPU
{
// It sits in namespace GPU so that argument-dependent lookup finds it from inside the EXPECT_EQ
// templates; in the unnamed namespace below it would not be found there. The comparison is exact,
// so it suits only components such as 0.5 or -1 that come through without rounding.
inline bool operator==(const Vector3DF& a, const Vector3DF& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace GPU

namespace
{
// A description without a pass is refused with a line of its own. Cases about another section add
// this smallest valid pass, so that the fault under test is the one reported.
const char* const kPass = "<passes><pass/></passes>";
// CDATA lets GLSL hold characters such as < and & without escaping them for XML. The profile
// attribute has to be there, since a shader without it is refused.
const char* const kShaderCode =
    "<GLSL_code profile=\"CG_PROFILE_ARBFP1\"><![CDATA[void main(){}]]></GLSL_code>";

// Wraps the body in the root element. The default attributes include the id and category that the
// reader insists on. An argument replaces the whole attribute string and is not merged into it:
// the no_category case passes only id and icon, and so loses the name as well.
std::string Fx(const std::string& body,
               const std::string& attributes = "id=\"TEST\" name=\"T\" category=\"C\" icon=\"i.png\"")
{
    return "<shader_fx " + attributes + ">" + body + "</shader_fx>";
}

// Gives a complete shaders section with one pixel shader, to be placed beside a passes section
// that refers to it by the same name.
std::string Shader(const std::string& name)
{
    return "<shaders><pixel_shader name=\"" + name + "\">" + kShaderCode + "</pixel_shader></shaders>";
}

// Puts an animation inside a shape that the only pass uses under the name "a". The attributes
// replace the default, so a case that adds control_mode has to repeat name="a", and the case for a
// missing name passes none at all.
std::string Animated(const std::string& animation, const std::string& shapeAttributes = "name=\"a\"")
{
    return Fx("<shapes><animation_shape " + shapeAttributes + ">" + animation +
              "</animation_shape></shapes><passes><pass shape=\"a\"/></passes>");
}

// Builds an animation with one SimpleQuad item "q" and one cue. The text becomes the content of
// the cue, where properties are written as item.property="value", and the attributes go on the Cue
// tag. Cue("q.Pos=\"1,2\"") thus addresses the item that exists, and Cue("r.Pos=\"0,0,0\"") one
// that does not.
std::string Cue(const std::string& text, const std::string& attributes = "")
{
    return "<Animation><Items><Item name=\"q\" type=\"SimpleQuad\"/></Items><Sequence><Cue " + attributes +
           ">" + text + "</Cue></Sequence></Animation>";
}

// One description that has to be refused, together with what the reader reports about it.
struct RefusalCase
{
    // A stem without folder or extension. The test builds the path from it and also shows it as
    // the trace label, so a distinct name for each row is what identifies a failing one.
    const char* file;
    // The whole XML text, already wrapped in its root element.
    std::string text;
    // Every line the reader writes for the file, between "Parsing file" and the outcome line.
    std::vector<std::wstring> lines;
};

// Builds the table of refusals, grouped by section: root attributes, variables, textures,
// samplers, shaders, passes, links between sections, shapes and animations. The rows need
// std::string joins, so the table is made at run time. To add a refusal, start from a description
// that loads and break one thing in it. If two things are broken, the order of the reader's checks
// decides what is reported: sampler_no_name also has the unknown type "9D", yet only the missing
// name is expected.
std::vector<RefusalCase> Cases()
{
    // The messages quote a limit of 511 characters, and 600 is clearly past it. The same string
    // serves a variable name and a cue property name, and both messages state the length of 600.
    const std::string longName(600, 'n');
    // Texts are matched letter by letter, so rewording a message in the reader means changing its
    // row too. Most rows expect one line. An empty passes element expects none, only the common
    // failure line. A bad condition expects two: first what is wrong in the condition, then the
    // pass parameter that held it. XML escapes are resolved before the message is written, so
    // &gt;=and&lt; comes back as >=and<. Passes are numbered from 0, which makes the second pass
    // "pass 1". A pass that names no render target writes to "output", so reading "output" there
    // is a loop.
    return {
        {"id_three_chars", Fx(kPass, "id=\"ABC\" category=\"C\""), {L"Effect \"id\" is not defined"}},
        {"no_category", Fx(kPass, "id=\"TEST\" icon=\"i.png\""), {L"Effect \"category\" is not defined"}},
        {"no_passes", Fx(""), {L"No pass definition found. You must define at least one pass."}},
        {"passes_empty", Fx("<passes/>"), {}},
        {"variable_no_display_name",
         Fx("<variables><ui_variable variable_name=\"v\"/></variables>" + std::string(kPass)),
         {L"Variable display name is not defined (\"display_name\")."}},
        {"variable_no_name",
         Fx("<variables><ui_variable display_name=\"V\"/></variables>" + std::string(kPass)),
         {L"Variable display name is not defined (\"variable_name\")."}},
        {"variable_reserved",
         Fx("<variables><ui_variable display_name=\"V\" variable_name=\"timer\"/></variables>" +
            std::string(kPass)),
         {L"Variable name: timer is reserved"}},
        {"variable_type",
         Fx("<variables><ui_variable display_name=\"V\" variable_name=\"v\" type=\"fast\"/></variables>" +
            std::string(kPass)),
         {L"Unknown variable_type: fast"}},
        {"variable_default",
         Fx("<variables><ui_variable display_name=\"V\" variable_name=\"v\" default=\"abc\"/></variables>" +
            std::string(kPass)),
         {L"Variable \"v\" default value is incorrect: \"abc\""}},
        {"variable_range_one",
         Fx("<variables><ui_variable display_name=\"V\" variable_name=\"v\" range=\"1\"/></variables>" +
            std::string(kPass)),
         {L"Variable parameter \"range\" is incorrect: \"1\""}},
        {"variable_range_equal",
         Fx("<variables><ui_variable display_name=\"V\" variable_name=\"v\" range=\"1,1\"/></variables>" +
            std::string(kPass)),
         {L"Variable parameter \"range\" is incorrect, min is equal to max: \"1,1\""}},
        {"variable_increment",
         Fx("<variables><ui_variable display_name=\"V\" variable_name=\"v\" "
            "increment_max=\"x\"/></variables>" +
            std::string(kPass)),
         {L"Variable parameter \"increment_max\" is incorrect: \"x\""}},
        {"variable_enumeration",
         Fx("<variables><ui_variable display_name=\"V\" variable_name=\"v\" "
            "enumeration=\"a=1,b\"/></variables>" +
            std::string(kPass)),
         {L"Variable enumeration syntax error: \"a=1,b\""}},
        {"variable_name_too_long",
         Fx("<variables><ui_variable display_name=\"V\" variable_name=\"" + longName + "\"/></variables>" +
            std::string(kPass)),
         {L"Variable name is too long (600 characters, at most 511)"}},
        {"target_no_name",
         Fx("<textures><render_target/></textures>" + std::string(kPass)),
         {L"Render Target name not defined."}},
        {"target_reserved",
         Fx("<textures><render_target name=\"output\"/></textures>" + std::string(kPass)),
         {L"Render Target name is reserved: \"output\""}},
        {"target_size_mixed",
         Fx("<textures><render_target name=\"t\" size=\"50%,480\"/></textures>" + std::string(kPass)),
         {L"Render Target size syntax error: \"50%,480\""}},
        {"target_double_buffered",
         Fx("<textures><render_target name=\"t\" double_buffered=\"yes\"/></textures>" + std::string(kPass)),
         {L"Render Target double buffered parameter syntax error: \"yes\" (should be \"true\" or "
          L"\"false\")"}},
        {"target_private",
         Fx("<textures><render_target name=\"t\" private=\"1\"/></textures>" + std::string(kPass)),
         {L"Render Target private parameter syntax error: \"1\" (should be \"true\" or \"false\")"}},
        {"picture_no_name",
         Fx("<textures><picture file=\"p.png\" size=\"1,1\"/></textures>" + std::string(kPass)),
         {L"Picture name not defined"}},
        {"picture_reserved",
         Fx("<textures><picture name=\"input_spectrum\" file=\"p.png\" size=\"1,1\"/></textures>" +
            std::string(kPass)),
         {L"Picture name \"input_spectrum\" is reserved"}},
        {"picture_no_file",
         Fx("<textures><picture name=\"p\" size=\"1,1\"/></textures>" + std::string(kPass)),
         {L"Picture file not defined"}},
        {"picture_type",
         Fx("<textures><picture name=\"p\" file=\"p.png\" type=\"4D\" size=\"1,1\"/></textures>" +
            std::string(kPass)),
         {L"Unknown picture dimension: \"4D\""}},
        {"picture_no_size",
         Fx("<textures><picture name=\"p\" file=\"p.png\"/></textures>" + std::string(kPass)),
         {L"Picture size not defined"}},
        {"picture_size_count",
         Fx("<textures><picture name=\"p\" file=\"p.png\" size=\"256,256,1\"/></textures>" +
            std::string(kPass)),
         {L"Picture size syntax error: \"256,256,1\""}},
        {"sampler_no_name",
         Fx("<samplers><sampler texture=\"t\" type=\"9D\"/></samplers>" + std::string(kPass)),
         {L"Sampler name not defined"}},
        {"sampler_no_texture",
         Fx("<samplers><sampler name=\"s\"/></samplers>" + std::string(kPass)),
         {L"Sampler parameter texture name not defined"}},
        {"sampler_type",
         Fx("<samplers><sampler name=\"s\" texture=\"t\" type=\"9D\"/></samplers>" + std::string(kPass)),
         {L"Unknown sampler type: \"9D\""}},
        {"sampler_address",
         Fx("<samplers><sampler name=\"s\" texture=\"t\" AddressV=\"MIRROR\"/></samplers>" +
            std::string(kPass)),
         {L"Sampler parameter \"AddressV\" unknown: \"MIRROR\""}},
        {"sampler_filter",
         Fx("<samplers><sampler name=\"s\" texture=\"t\" MagFilter=\"cubic\"/></samplers>" +
            std::string(kPass)),
         {L"Sampler parameter \"MagFilter\" unknown: \"cubic\""}},
        {"shader_no_name",
         Fx("<shaders><pixel_shader>" + std::string(kShaderCode) + "</pixel_shader></shaders>" + kPass),
         {L"Shader name not defined"}},
        {"shader_other_language",
         Fx("<shaders><pixel_shader name=\"p\"><CG_code "
            "profile=\"CG_PROFILE_ARBFP1\">x</CG_code></pixel_shader>"
            "</shaders>" +
            std::string(kPass)),
         {L"Shader code not defined for shader \"p\""}},
        {"shader_no_profile",
         Fx("<shaders><vertex_shader name=\"v\"><GLSL_code>x</GLSL_code></vertex_shader></shaders>" +
            std::string(kPass)),
         {L"Shader profile not defined for shader \"v\""}},
        {"shader_empty",
         Fx("<shaders><pixel_shader name=\"p\"><GLSL_code "
            "profile=\"CG_PROFILE_ARBFP1\"/></pixel_shader></shaders>" +
            std::string(kPass)),
         {L"Could not read the shader code for shader \"p\""}},
        {"pass_unit_gap",
         Fx("<passes><pass texture_sampler_3=\"input_visual\"/></passes>"),
         {L"Pass defines \"texture_sampler_3\" but not \"texture_sampler_2\""}},
        {"pass_zenable",
         Fx("<passes><pass ZEnable=\"yes\"/></passes>"),
         {L"Pass parameter \"ZEnable\" syntax error: yes"}},
        {"pass_cullmode",
         Fx("<passes><pass cullmode=\"left\"/></passes>"),
         {L"Unknown pass \"cullmode\": left"}},
        {"pass_fillmode",
         Fx("<passes><pass fillmode=\"wire\"/></passes>"),
         {L"Unknown pass \"fillmode\": wire"}},
        {"pass_fov", Fx("<passes><pass fov=\"\"/></passes>"), {L"Pass FOV syntaxt error: \"\""}},
        {"pass_view_point",
         Fx("<passes><pass view_point=\"far\"/></passes>"),
         {L"Pass view point syntaxt error: \"far\""}},
        {"pass_reset_color",
         Fx("<passes><pass ResetColorBuffer=\"no\"/></passes>"),
         {L"Pass parameter \"ResetColorBuffer\" syntax error: no"}},
        {"condition_no_operator",
         Fx("<passes><pass condition=\"timer\"/></passes>"),
         {L"Error in pass condition \"timer\", no operator",
          L"Pass parameter \"condition\" syntax error: timer"}},
        {"condition_operator",
         Fx("<passes><pass condition=\"timer ~ 2\"/></passes>"),
         {L"Error in pass condition \"timer ~ 2\", unknwon operator",
          L"Pass parameter \"condition\" syntax error: timer ~ 2"}},
        {"condition_second_number",
         Fx("<passes><pass condition=\"timer &gt;=and&lt; 1\"/></passes>"),
         {L"Error in pass condition \"timer >=and< 1\", second argument must be an integer or float",
          L"Pass parameter \"condition\" syntax error: timer >=and< 1"}},
        {"default_sampler",
         Fx("<passes><pass texture_sampler_0=\"nothing\"/></passes>"),
         {L"Couldn't create default sampler"}},
        {"sampler_not_texture",
         Fx("<samplers><sampler name=\"s\" texture=\"nothing\"/></samplers>" + std::string(kPass)),
         {L"In sampler \"s\", \"nothing\" is not a texture name"}},
        {"pass_pixel_shader",
         Fx("<passes><pass pixel_shader=\"ps\"/></passes>"),
         {L"In pass 0, \"ps\" is not a shader name"}},
        {"pass_vertex_shader",
         Fx("<passes><pass/><pass vertex_shader=\"vs\"/></passes>"),
         {L"In pass 1, \"vs\" is not a shader name"}},
        {"pixel_profile",
         Fx("<shaders><pixel_shader name=\"p\"><GLSL_code "
            "profile=\"CG_PROFILE_X\">x</GLSL_code></pixel_shader>"
            "</shaders><passes><pass pixel_shader=\"p\"/></passes>"),
         {L"Pixel Shader \"p\" profile is unknown: \"CG_PROFILE_X\"."}},
        {"vertex_profile",
         Fx("<shaders><pixel_shader name=\"p\"><GLSL_code "
            "profile=\"CG_PROFILE_X\">x</GLSL_code></pixel_shader>"
            "</shaders><passes><pass vertex_shader=\"p\"/></passes>"),
         {L"Vertex Shader \"p\" profile is unknown: \"CG_PROFILE_X\"."}},
        {"pass_shape",
         Fx("<passes><pass shape=\"ball\"/></passes>"),
         {L"In pass 0, \"ball\" is not a shape name"}},
        // An unknown target name already fails the default samplers, before the cross-references.
        {"pass_target_name",
         Fx("<passes><pass render_target=\"screen\"/></passes>"),
         {L"Couldn't create default sampler"}},
        {"pass_target_kind",
         Fx("<passes><pass render_target=\"input_waveform\"/></passes>"),
         {L"In pass 0, texture \"input_waveform\" is not a render target."}},
        {"pass_output_loop",
         Fx("<passes><pass texture_sampler_0=\"output\"/></passes>"),
         {L"In pass 0, render target \"output\" is used as input and output but is not double buffered."}},
        {"pass_target_loop",
         Fx("<textures><render_target name=\"t\"/></textures><passes><pass texture_sampler_1=\"t\" "
            "render_target=\"t\"/></passes>"),
         {L"In pass 0, render target \"t\" is used as input and output but is not double buffered."}},
        {"shape_no_name",
         Fx("<shapes><preset_shape type=\"cube\"/></shapes>" + std::string(kPass)),
         {L"Shape name not defined."}},
        {"shape_no_type",
         Fx("<shapes><preset_shape name=\"s\"/></shapes>" + std::string(kPass)),
         {L"Shape type not defined."}},
        {"shape_type",
         Fx("<shapes><preset_shape name=\"s\" type=\"Plane\"/></shapes>" + std::string(kPass)),
         {L"Unknown shape type: \"Plane\""}},
        {"shape_size",
         Fx("<shapes><preset_shape name=\"s\" type=\"plane\" size=\"abc\"/></shapes>" + std::string(kPass)),
         {L"Shape size syntax error: \"abc\""}},
        {"shape_resolution",
         Fx("<shapes><preset_shape name=\"s\" type=\"torus\" resolution=\"x\"/></shapes>" +
            std::string(kPass)),
         {L"Shape resolution_str syntax error: \"x\""}},
        {"animation_shape_no_name", Animated(Cue(""), ""), {L"Shape name not defined."}},
        {"animation_shape_no_animation",
         Animated(""),
         {L"Error parsing AnimationShape, Animation node not found"}},
        {"animation_control_mode",
         Animated(Cue(""), "name=\"a\" control_mode=\"beat\""),
         {L"Unknown Animation Control Mode: beat"}},
        {"animation_loop_mode",
         Animated("<Animation LoopMode=\"twice\"/>"),
         {L"Animation loop mode syntaxt error"}},
        {"animation_private_rt",
         Animated("<Animation UsePrivateRT=\"yes\"/>"),
         {L"Animation UsePrivateRT syntaxt error"}},
        {"animation_no_items",
         Animated("<Animation><Sequence/></Animation>"),
         {L"Error: Animation has no Items node"}},
        {"item_no_name",
         Animated("<Animation><Items><Item type=\"SimpleQuad\"/></Items></Animation>"),
         {L"AnimationItem name not defined"}},
        {"item_no_type",
         Animated("<Animation><Items><Item name=\"q\"/></Items></Animation>"),
         {L"AnimationItem type not defined"}},
        {"item_type",
         Animated("<Animation><Items><Item name=\"q\" type=\"Circle\"/></Items></Animation>"),
         {L"Error parsing animation item: unknown item type: Circle"}},
        {"animation_no_sequence",
         Animated("<Animation><Items/></Animation>"),
         {L"Error: Animation has no Sequence node"}},
        {"cue_length",
         Animated(Cue("", "length=\"long\"")),
         {L"Error parsing AnimationCue, syntaxt error in \"length\" (\"long\")"}},
        {"cue_beat_length",
         Animated(Cue("", "beatLength=\"x\"")),
         {L"Error parsing AnimationCue, syntaxt error in \"beatLength\" (\"x\")"}},
        {"cue_interpolate",
         Animated(Cue("", "interpolate=\"1\"")),
         {L"Error parsing AnimationCue, syntaxt error in \"interpolate\" (\"1\")"}},
        {"cue_clear",
         Animated(Cue("", "clear=\"on\"")),
         {L"Error parsing AnimationCue, syntaxt error in \"clear\" (\"on\")"}},
        {"cue_key",
         Animated(Cue("qPos=\"0,0,0\"")),
         {L"Error parsing AnimationItem, syntaxt error in recording (\"qPos\")"}},
        {"cue_item",
         Animated(Cue("r.Pos=\"0,0,0\"")),
         {L"Error parsing AnimationCue: item \"r\" not declared"}},
        {"cue_property",
         Animated(Cue("q.Scale=\"1\"")),
         {L"Error parsing AnimationItem, property \"Scale\" not found in item \"q\""}},
        {"cue_no_value",
         Animated(Cue("q.Pos")),
         {L"Error parsing AnimationCue: no value after item property \"q.Pos\""}},
        {"cue_value", Animated(Cue("q.Pos=\"1,2\"")), {L"Error parsing property record: q.Pos=\"1,2\""}},
        {"cue_key_too_long",
         Animated(Cue("q." + longName + "=\"1\"")),
         {L"Cue property name is too long (600 characters, at most 511)"}},
        {"animation_no_cue",
         Animated("<Animation><Items><Item name=\"q\" type=\"SimpleQuad\"/></Items><Sequence/></Animation>"),
         {L"Error: Animation has no Cue"}},
        {"animation_zero_length",
         Animated(Cue("", "length=\"0\"")),
         {L"Error: Animation sequence length is not positive"}},
    };
}

// Adds nothing to the base fixture. It gives these tests a suite name of their own, while Write,
// Load, TakeLines, trace_ and renderer_ are inherited.
class DescriptionFormatTest : public ShaderFXTest
{
};

} // namespace

// Runs each row through a real file and compares the complete list of lines, so an extra line, a
// missing one or a changed order fails as much as a wrong text.
TEST_F(DescriptionFormatTest, EveryRefusedFileWritesItsOwnLinesAndTheFailureLine)
{
    // The vector returned by Cases lives until the loop ends, because the range-based for binds
    // the temporary to a reference. The references to its rows stay valid throughout.
    for (const RefusalCase& c : Cases())
    {
        // The rows share the same expectations below, so without this label a failure would not
        // tell which description caused it.
        SCOPED_TRACE(c.file);
        // The returned path is kept because the reader repeats it in its first line.
        const std::wstring path = Write(std::string("refused/") + c.file + ".xml", c.text);
        // Drops whatever was recorded before this load. Without it, earlier lines would stand in
        // front of the expected ones.
        TakeLines();
        EXPECT_EQ(Load(path), nullptr);
        // The frame around the row's own lines is the same for each refusal: the path first, the
        // outcome last. For passes_empty nothing goes between, which leaves two lines; for
        // condition_operator there are four.
        std::vector<std::wstring> expected{L"Parsing file: " + path};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        // This is the outcome for a file whose XML was readable but whose content was refused.
        // Files that fail earlier end with another line, as the next test shows.
        expected.push_back(L" -> FAILED to load the effect.");
        EXPECT_EQ(TakeLines(), expected);
    }
}

// Covers the refusals that do not fit the table: one whose message contains the folder of the
// description, and those where the file fails before its sections are read.
TEST_F(DescriptionFormatTest, MissingPictureNamesItsFullPathAndBrokenFilesSayWhy)
{
    // All attributes of the picture are valid, so the reader gets as far as opening the image. No
    // gone.png is written next to the description, which is what makes the load fail.
    const std::wstring picture = Write(
        "pictures/p.xml",
        Fx("<textures><picture name=\"p\" file=\"gone.png\" size=\"4,4\"/></textures>" + std::string(kPass)));
    TakeLines();
    EXPECT_EQ(Load(picture), nullptr);
    // Keeps the path up to and including its last slash, so ".../pictures/p.xml" gives
    // ".../pictures/". The expected message then shows that a picture is looked for beside the
    // description that names it, not in the working directory. This relies on Write returning
    // forward slashes.
    const std::wstring folder = picture.substr(0, picture.rfind(L'/') + 1);
    EXPECT_EQ(TakeLines(),
              (std::vector<std::wstring>{L"Parsing file: " + picture,
                                         L"Picture \"" + folder + L"gone.png\" could not be opened",
                                         L" -> FAILED to load the effect."}));

    // This is well-formed XML with the wrong root element. It ends with "FAILED to load the file
    // !", not with the line used for a refused effect.
    const std::wstring noRoot = Write("broken/no_root.xml", "<effect/>");
    TakeLines();
    EXPECT_EQ(Load(noRoot), nullptr);
    EXPECT_EQ(TakeLines(), (std::vector<std::wstring>{L"Parsing file: " + noRoot,
                                                      L" -> ERROR: no <shader_fx> node in file !",
                                                      L" -> FAILED to load the file !"}));

    // The tag is not closed, so the XML parser itself fails.
    const std::wstring broken = Write("broken/bad.xml", "<shader_fx id=\"TEST\"");
    TakeLines();
    EXPECT_EQ(Load(broken), nullptr);
    const std::vector<std::wstring> lines = TakeLines();
    // The next check indexes lines[1], so the test has to stop here if the count is wrong.
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 can match only at the start, which makes this a prefix test. What
    // follows the prefix is the reason why the XML could not be parsed, and its wording is left
    // open.
    EXPECT_EQ(lines[1].rfind(L" -> FAILED to load the XML file: ", 0), 0u) << lines[1];

    // Nested too deep for the parser's stack: refused before parsing.
    std::string deep = "<shader_fx>";
    // With the root this makes 5001 open elements, far over the limit of 256 named in the message.
    // None of them is closed, so the text is malformed as well; the expected message shows that
    // depth is what it was refused for.
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    const std::wstring nested = Write("broken/deep.xml", deep);
    EXPECT_EQ(Load(nested), nullptr);
    // Looks for this one message in the trace. The recorded lines were not emptied before this
    // load, so comparing the whole list would not work here.
    EXPECT_TRUE(trace_->Contains(L" -> FAILED to load the XML file: elements nested deeper than 256 levels"));
}

// Loads one description that uses many optional forms at once and checks what the reader makes of
// them: scaled defaults, filled-in units and samplers, relative sizes and partly given vectors.
TEST_F(DescriptionFormatTest, ReadsIdentityDefaultsUnitsAndSizes)
{
    // The values are chosen for their edge cases: a unit that gets cut, an enumeration with mixed
    // separators and blanks, a width above 100%, a size with a zero, a condition with a word too
    // many, and a first pass that leaves out texture unit 0. The second pass may read and write
    // "trail" because that target is double buffered.
    const std::wstring path = Write(
        "ok/full.xml",
        Fx("<variables><ui_variable display_name=\"Gain\" variable_name=\"gain\" default=\"2.5\" "
           "range=\"0,10\" "
           "unit=\"decibels per\" enumeration=\"low=1, high = 2.5f; max=10\"/>"
           "<ui_variable display_name=\"B\" variable_name=\"b\"/></variables>"
           "<textures><render_target name=\"half\" size=\"50%,50%\"/><render_target name=\"frame\" "
           "size=\"0,0\"/>"
           "<render_target name=\"wide\" size=\"150%,100%\"/><render_target name=\"rows\" size=\"0, 480\"/>"
           "<render_target name=\"trail\" double_buffered=\"true\"/></textures>"
           "<shapes><preset_shape name=\"plane\" type=\"plane\" size=\"0.5\"/>"
           "<preset_shape name=\"can\" type=\"cylinder\" resolution=\"8,4\" size=\"\"/></shapes>" +
               Shader("p") +
               "<passes><pass pixel_shader=\"p\" texture_sampler_1=\"half\" view_point=\"1\" "
               "condition=\"timer &gt;= 2 extra\"/><pass texture_sampler_0=\"trail\" "
               "render_target=\"trail\"/></passes>",
           "id=\"ABCD\" name=\"Full\" category=\"Tests\" generates_alpha=\"TRUE\" icon=\"f.png\""));
    std::shared_ptr<FXCore> fx = Load(path);
    ASSERT_NE(fx, nullptr);
    // The four characters are packed with the first one in the highest byte, so "ABCD" becomes
    // 0x41424344.
    EXPECT_EQ(fx->GetID(), ('A' << 24) | ('B' << 16) | ('C' << 8) | 'D');
    EXPECT_EQ(fx->GetName(), L"Full");
    // The attribute was given as "TRUE" in capitals, and the effect still reports false.
    EXPECT_FALSE(fx->GeneratesAlpha());
    // No attribute in the text names a level, so 3 is what the reader supplies by itself.
    EXPECT_EQ(fx->GetGPULevel(), 3);
    EXPECT_EQ(fx->GetParameterCount(), 2);
    EXPECT_STREQ(fx->GetParameterName(0), L"Gain");
    // There are two parameters, so index 5 is out of range. The name is then null, and the default
    // below falls back to the middle value 0.5.
    EXPECT_EQ(fx->GetParameterName(5), nullptr);
    // Defaults are handed out as a position within the range, not as the variable's own value:
    // (2.5 - 0) / (10 - 0) = 0.25.
    EXPECT_FLOAT_EQ(fx->GetPameterDefault(0), 0.25f);
    EXPECT_FLOAT_EQ(fx->GetPameterDefault(5), 0.5f);
    const FXVariable& gain = *fx->GetVariables().get_fx_variable(0);
    // The unit is cut to ten characters: "decibels per" has twelve and loses its last two.
    EXPECT_EQ(gain.GetUnit(), L"decibels p");
    // Commas and semicolons both separate entries, so the three pairs are low, high and max. The
    // count is asserted first because the next checks index into the list.
    ASSERT_EQ(gain.GetEnumerationCount(), 3);
    EXPECT_EQ(gain.GetEnumerationName(1), L"high");
    // The text was "high = 2.5f": the blanks around name and value are dropped and the trailing f
    // does no harm.
    EXPECT_FLOAT_EQ(gain.GetEnumerationValue(1), 2.5f);
    // This is the reverse lookup. The value 10 belongs to "max", the third pair, hence index 2.
    EXPECT_EQ(gain.get_enumeration_index_of_value(10.0f), 2);

    // Expected sizes for a frame of 1280 by 720. 50% gives 640 by 360. A zero takes the frame's
    // measure, so "0, 480" becomes 1280 by 480. 150% would be 1920 but is held to the frame's
    // 1280. A target without a size also fills the frame.
    const struct
    {
        const wchar_t* name;
        int width, height;
        // "frame" and "trail" end up equally large, but only the one that explicitly asks for size
        // 0,0 is not private.
        bool isPrivate;
    } targets[] = {{L"half", 640, 360, true},
                   {L"frame", 1280, 720, false},
                   {L"wide", 1280, 720, true},
                   {L"rows", 1280, 480, true},
                   {L"trail", 1280, 720, true}};
    for (const auto& t : targets)
    {
        SCOPED_TRACE(testing::Message() << t.name);
        // The cast is unchecked. It is right only because each name in the table was declared as a
        // render_target, so a picture must not be added here.
        auto* target = static_cast<FXTexture_RenderTarget*>(fx->GetTextures().get_fx_texture(t.name));
        ASSERT_NE(target, nullptr);
        // The size is worked out from the frame passed in, so percentages and zeros are resolved
        // at this call and not while reading.
        EXPECT_EQ(target->get_size(GPU::Vector2DI(1280, 720)), GPU::Vector2DI(t.width, t.height));
        EXPECT_EQ(target->IsPrivate(), t.isPrivate);
    }
    // The first two textures are the audio ones; render targets follow in file order.
    EXPECT_EQ(fx->GetTextures().get_fx_texture(0)->GetName(), L"input_waveform");
    EXPECT_EQ(fx->GetTextures().get_fx_texture(2)->GetName(), L"half");

    const FXPass& pass = *fx->GetPasses().GetPass(0);
    // The file gives only texture_sampler_1. Unit 0 is filled with the input picture, which makes
    // two units. Only unit 0 is filled like this: the pass_unit_gap row shows that leaving out
    // unit 2 below unit 3 is refused.
    EXPECT_EQ(pass.unitCount, 2);
    EXPECT_EQ(pass.units[0], L"input_visual");
    // Only x was given, as "1". The missing components become 0 and -1.
    EXPECT_EQ(pass.viewPoint, GPU::Vector3DF(1.0f, 0.0f, -1.0f));
    ASSERT_NE(pass.condition, nullptr);
    // The condition was "timer >= 2 extra". The operator and the number are taken, and the word
    // after them is ignored.
    EXPECT_EQ(pass.condition->GetKind(), CT_GreaterOrEqual);
    EXPECT_FLOAT_EQ(pass.condition->GetFirst(), 2.0f);
    // Default samplers for render targets read by name: clamped, linear.
    const FXSampler* half = fx->GetSamplers().get_fx_sampler(L"half");
    ASSERT_NE(half, nullptr);
    // No samplers section exists in this description. Naming a texture directly in a pass creates
    // a sampler that carries the name of the texture it reads.
    EXPECT_EQ(half->GetTextureName(), L"half");
    EXPECT_EQ(half->GetWrapping().u, GPU::SWP_ClampToEdge);
    EXPECT_EQ(half->GetFiltering().mag, GPU::SFP_Linear);
    // The second pass reads this target by name as well, so it gets a default sampler too.
    ASSERT_NE(fx->GetSamplers().get_fx_sampler(L"trail"), nullptr);

    auto* plane = static_cast<FXPresetShape*>(fx->GetShapes().get_shape(L"plane"));
    // A single number sets x alone, while y and z keep their default of 1.
    EXPECT_EQ(plane->GetSize(), GPU::Vector3DF(0.5f, 1.0f, 1.0f));
    auto* can = static_cast<FXPresetShape*>(fx->GetShapes().get_shape(L"can"));
    // Two of the three numbers were given, "8,4", and the third keeps its default of 20.
    EXPECT_EQ(can->GetResolution(), GPU::Vector3DI(8, 4, 20));
    EXPECT_EQ(can->GetSize(), GPU::Vector3DF(1.0f, 1.0f, 1.0f));
    // The file declares only "plane" and "can", yet index 0 is the built-in shape "none". Declared
    // shapes therefore do not start at index 0.
    EXPECT_EQ(fx->GetShapes().GetShape(0)->GetName(), L"none");
}

// Drives variables with hand-picked parameters and times, then evaluates conditions against the
// values they were left with. The second half depends on the first, so the steps can't be
// reordered freely.
TEST_F(DescriptionFormatTest, VariablesFollowTheirParametersThroughFiltersAndRates)
{
    // Each variable shows one way of following its parameter: directly, at a fixed rate, at a rate
    // read from another variable, or by adding up. "tempo" shares its name with the built-in added
    // below, to test which of the two wins.
    const std::wstring path =
        Write("ok/vars.xml",
              Fx("<variables><ui_variable display_name=\"A\" variable_name=\"direct\" range=\"0,10\"/>"
                 "<ui_variable display_name=\"B\" variable_name=\"slow\" increase_filter_level=\"2\"/>"
                 "<ui_variable display_name=\"C\" variable_name=\"follow\" increase_filter_level=\"half\"/>"
                 "<ui_variable display_name=\"D\" variable_name=\"half\" default=\"0.5\"/>"
                 "<ui_variable display_name=\"E\" variable_name=\"spin\" type=\"incremental\"/>"
                 "<ui_variable display_name=\"F\" variable_name=\"tempo\" default=\"0.75\"/></variables>" +
                 std::string(kPass)));
    std::shared_ptr<FXCore> fx = Load(path);
    ASSERT_NE(fx, nullptr);
    FXVariableList& vars = fx->GetVariables();
    // Stands in for the built-ins that a runner would supply. The value 120 differs clearly from
    // the user variable's 0.75, so a condition reveals which one it read.
    FXVariableList builtins;
    builtins.add_fx_variable(FXVariable("tempo", 120.0f));
    // Takes the parameter p from 0 to 1 and the time t in seconds, updates one variable and
    // returns its new value. Filtered and incremental variables work from the time that has passed
    // since their last update, so successive calls for one name need rising times.
    auto step = [&](const char* name, float p, float t)
    {
        FXVariable& v = *vars.get_fx_variable(std::string(name));
        v.update_value(p, t, &vars, &builtins);
        return v.GetValue();
    };
    // The range is 0 to 10 and there is no filter, so the parameter is applied at once: 0.25 * 10
    // = 2.5.
    EXPECT_FLOAT_EQ(step("direct", 0.25f, 0.0f), 2.5f);
    // One unit per 2 s, then stops at the target.
    EXPECT_FLOAT_EQ(step("slow", 1.0f, 0.0f), 0.0f);
    // The first call at time 0 only set the starting point. One second later, at half a unit per
    // second, the value is 0.5.
    EXPECT_FLOAT_EQ(step("slow", 1.0f, 1.0f), 0.5f);
    // Four more seconds would add 2 and give 2.5, but the value stops at its target of 1.
    EXPECT_FLOAT_EQ(step("slow", 1.0f, 5.0f), 1.0f);
    // The level names a variable worth 0.5: two units per second.
    step("follow", 1.0f, 0.0f);
    // A quarter of a second at two units per second gives 0.5. The level is taken from the
    // variable "half", which holds its default and is not stepped in this test.
    EXPECT_FLOAT_EQ(step("follow", 1.0f, 0.25f), 0.5f);
    // Incremental: still on its first update, rate 0 at 0.5, 1 per second at 1.
    EXPECT_FLOAT_EQ(step("spin", 1.0f, 1.0f), 0.0f);
    // A parameter of 0.5 is standstill for an incremental variable, so the second that has passed
    // adds nothing.
    EXPECT_FLOAT_EQ(step("spin", 0.5f, 2.0f), 0.0f);
    // From 2.0 to 3.5 are 1.5 seconds, and at rate 1 they add 1.5.
    EXPECT_FLOAT_EQ(step("spin", 1.0f, 3.5f), 1.5f);

    // Conditions: a user variable hides the built-in of the same name; unknown names are false.
    const GPU::Renderer& renderer = *renderer_;
    // "half" is 0.5, and the lower bound of >=and< belongs to the interval while the upper does
    // not: 0.25 to 0.5 is false, 0.5 to 0.75 is true. "direct <= 2.5" holds because the first step
    // above left the variable at 2.5. "tempo > 100" would be true if the built-in 120 were read.
    // The last two entries have no operator or number; a leading ! negates them.
    const struct
    {
        const wchar_t* text;
        bool expected;
    } conditions[] = {{L"tempo == 0.75", true},
                      {L"tempo > 100", false},
                      {L"nothing == 0", false},
                      {L"half >=and< 0.25 0.5", false},
                      {L"half >=and< 0.5 0.75", true},
                      {L"half != 0.5", false},
                      {L"direct <= 2.5", true},
                      {L"RequiresRGBInputOnATIMac", false},
                      {L"!RequiresRGBInputOnATIMac", true}};
    for (const auto& c : conditions)
    {
        // parse returns a plain pointer that the caller has to delete, so it goes straight into a
        // unique_ptr.
        std::unique_ptr<FXPassCondition> condition(FXPassCondition::parse(c.text));
        // A null here means that the text was refused. The test stops, since the next line calls
        // through the pointer.
        ASSERT_NE(condition, nullptr) << c.text;
        EXPECT_EQ(condition->is_condition_true(&vars, &builtins, renderer), c.expected) << c.text;
    }
}
