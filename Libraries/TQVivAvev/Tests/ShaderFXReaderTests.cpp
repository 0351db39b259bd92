/*
 * Feeds shader descriptions to ZelShaderFXCore::FXLoad, both as parsed XML elements and as files
 * on disk, and checks what ends up in its shader and pass lists or what it logs when it refuses.
 * shaderXml builds one well-formed shader element, and load parses a whole description, runs the
 * reader on its root and returns the core together with the log captured meanwhile. The tests then
 * look at the result flag first and at the lists or messages after it. The file test goes through
 * the path overload instead and cleans up its temporary folder at the end.
 */
#include "../../TQLibCore/Tests/TestSupport.h"
#include "ZelShaderFX/ZelShaderFX.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>
#include <unistd.h>

namespace
{

// Only the GLSL profile can be varied, which lets a caller try an empty or an overlong one while
// the rest of the element stays valid. For a profile of 32 characters the refusal must therefore
// come from that attribute.
std::string shaderXml(const char* stage, const std::string& name, const std::string& glslProfile = "GLSL110")
{
    return "<" + std::string(stage) + " name=\"" + name + "\"><HLSL_code profile=\"vs_3_0\">h</HLSL_code>" +
           "<GLSL_code profile=\"" + glslProfile + "\"><![CDATA[void main(){}]]></GLSL_code></" + stage + ">";
}

// Keeps the reader and its log together on the heap, so a test can go on inspecting both after
// load has returned.
struct Loaded
{
    bool ok = false;
    ZelShaderFXCore core;
    TQ::LogCapture log;
};

std::unique_ptr<Loaded> load(const std::string& xml)
{
    auto l = std::make_unique<Loaded>();
    // The document is local and gone once load returns, so whatever the tests read later has to
    // live in the core. PRESERVE_WHITESPACE makes the parser keep the blanks inside text.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    EXPECT_EQ(tinyxml2::XML_SUCCESS, doc.Parse(xml.c_str())) << xml;
    l->ok = l->core.FXLoad(doc.FirstChildElement());
    return l;
}

TEST(ShaderFXReaderTest, VertexShadersComeFirstAndPassesKeepTheirOrderAndDefines)
{
    // The pixel shader is written first and shares its name with the last vertex shader. The
    // expected list is vs, same (vertex), same (pixel): stage 1 before stage 0, with the written
    // order kept among the vertex shaders.
    const std::string xml = "<any><shaders>" + shaderXml("pixel_shader", "same") +
                            shaderXml("vertex_shader", "vs") + shaderXml("vertex_shader", "same", "") +
                            "</shaders><passes>"
                            "<pass name=\"a\" vertex_shader=\"vs\" pixel_shader=\"same\" defines=\",A,,B,\"/>"
                            "<pass vertex_shader=\"vs\" pixel_shader=\"same\" defines=\"A, B\"/>"
                            "</passes></any>";
    auto l = load(xml);
    ASSERT_TRUE(l->ok) << "the root's name does not matter to the element reader";
    const ZelShaderFXShaderList& shaders = *l->core.shaderList;
    ASSERT_EQ(3, shaders.count);
    EXPECT_EQ("vs", shaders.shaders[0]->name);
    EXPECT_EQ(1, shaders.shaders[0]->stage);
    EXPECT_EQ("same", shaders.shaders[1]->name);
    EXPECT_EQ(1, shaders.shaders[1]->stage);
    EXPECT_EQ(0, shaders.shaders[2]->stage);
    EXPECT_EQ(1, shaders.get_shader("same")->stage) << "the vertex shader of a shared name is found first";
    EXPECT_EQ("", shaders.shaders[1]->profile[FXShaderLanauge_GLSL]) << "an empty profile is accepted";
    ASSERT_TRUE(shaders.shaders[0]->code[FXShaderLanauge_GLSL]);
    EXPECT_EQ("void main(){}", *shaders.shaders[0]->code[FXShaderLanauge_GLSL]);

    const ZelShaderFXPassList& passes = *l->core.passList;
    ASSERT_EQ(2, passes.count);
    // Empty pieces between commas are dropped: ",A,,B," gives A and B.
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), passes.get_pass(0u)->defines);
    EXPECT_EQ((std::vector<std::string>{"A", " B"}), passes.get_pass(1u)->defines) << "blanks are kept";
    EXPECT_EQ(passes.get_pass(0u), passes.get_pass("a"));
    // With two passes the valid indices are 0 and 1, so 2 is the first one past the end; 32 also
    // lies past the limit of 32 passes.
    EXPECT_EQ(nullptr, passes.get_pass(2u));
    EXPECT_EQ(nullptr, passes.get_pass(32u));
    EXPECT_EQ(nullptr, passes.get_pass("")) << "a pass without a name is never found by name";
}

TEST(ShaderFXReaderTest, RefusedDescriptions)
{
    const std::string vs = shaderXml("vertex_shader", "vs");
    const std::string ps = shaderXml("pixel_shader", "ps");
    const std::string pass = "<passes><pass vertex_shader=\"vs\" pixel_shader=\"ps\"/></passes>";
    // Both strings hold 33 entries, one more than the limit of 32 that the messages name.
    std::string manyShaders, manyPasses;
    for (int i = 0; i < 33; ++i)
    {
        manyShaders += shaderXml("vertex_shader", "v" + std::to_string(i));
        manyPasses += "<pass vertex_shader=\"vs\" pixel_shader=\"ps\"/>";
    }
    // Each listed message must be found in the log. An empty list is stricter than it looks: the
    // description must be refused without a single message.
    struct Case
    {
        const char* what;
        std::string xml;
        std::vector<std::wstring> messages;
    } cases[] = {
        {"no passes",
         "<r><shaders>" + vs + ps + "</shaders></r>",
         {L"No pass definition found. You must define at least one pass."}},
        {"no shaders",
         "<r>" + pass + "</r>",
         {L"No pass definition found. You must define at least one pass."}},
        {"empty passes", "<r><shaders>" + vs + ps + "</shaders><passes/></r>", {}},
        {"nameless vertex shader and a pixel shader without GLSL",
         "<r><shaders><vertex_shader><HLSL_code profile=\"p\">h</HLSL_code><GLSL_code "
         "profile=\"p\">g</GLSL_code>"
         "</vertex_shader><pixel_shader name=\"ps\"><HLSL_code "
         "profile=\"p\">h</HLSL_code></pixel_shader></shaders>" +
             pass + "</r>",
         {L"Shader name not defined", L"GLSL Shader code not defined for shader \"ps\""}},
        {"block without profile",
         "<r><shaders><vertex_shader name=\"vs\"><HLSL_code>h</HLSL_code><GLSL_code "
         "profile=\"p\">g</GLSL_code>"
         "</vertex_shader></shaders>" +
             pass + "</r>",
         {L"Shader profile not defined for shader \"vs\"", L"HLSL Shader code parsing problem \"vs\""}},
        {"block without code",
         "<r><shaders><vertex_shader name=\"vs\"><HLSL_code profile=\"p\">h</HLSL_code><GLSL_code "
         "profile=\"p\"/>"
         "</vertex_shader></shaders>" +
             pass + "</r>",
         {L"Could not read the shader code for shader \"vs\"", L"GLSL Shader code parsing problem \"vs\""}},
        {"pass without vertex shader",
         "<r><shaders>" + vs + ps + "</shaders><passes><pass name=\"p1\" pixel_shader=\"ps\"/></passes></r>",
         {L"ZelShaderFX: Error pass p1: vertex_shader tag not found!"}},
        {"pass without pixel shader",
         "<r><shaders>" + vs + ps + "</shaders><passes><pass name=\"p2\" vertex_shader=\"vs\"/></passes></r>",
         {L"ZelShaderFX: Error pass p2: pixel_shader tag not found!"}},
        {"shader name of 64 characters",
         "<r><shaders>" + shaderXml("vertex_shader", std::string(64, 'n')) + "</shaders>" + pass + "</r>",
         {L"Shader name longer than 63 characters"}},
        {"profile of 32 characters",
         "<r><shaders>" + shaderXml("vertex_shader", "vs", std::string(32, 'p')) + "</shaders>" + pass +
             "</r>",
         {L"Shader profile longer than 31 characters for shader \"vs\""}},
        {"pass name of 64 characters",
         "<r><shaders>" + vs + ps + "</shaders><passes><pass name=\"" + std::string(64, 'p') +
             "\" vertex_shader=\"vs\" pixel_shader=\"ps\"/></passes></r>",
         {L"name longer than 63 characters"}},
        {"33 shaders",
         "<r><shaders>" + manyShaders + "</shaders>" + pass + "</r>",
         {L"Too many shaders (at most 32)"}},
        {"33 passes",
         "<r><shaders>" + vs + ps + "</shaders><passes>" + manyPasses + "</passes></r>",
         {L"Too many passes (at most 32)"}},
    };
    for (const auto& c : cases)
    {
        // Every case gets a new core and a new capture, so a message from an earlier case cannot
        // satisfy a later one.
        auto l = load(c.xml);
        EXPECT_FALSE(l->ok) << c.what;
        for (const auto& m : c.messages)
            EXPECT_TRUE(l->log.Contains(m)) << c.what << ": " << std::string(m.begin(), m.end());
        if (c.messages.empty())
        {
            EXPECT_TRUE(l->log.messages.empty()) << c.what;
        }
    }
    // A name of 63 characters and exactly 32 shaders still load.
    std::string thirtyTwo;
    // These 31 shaders and the one with the 63-character name make 32. None of them is called vs
    // or ps, the names the pass uses, so loading does not depend on a pass's shaders being
    // present.
    for (int i = 0; i < 31; ++i)
        thirtyTwo += shaderXml("vertex_shader", "v" + std::to_string(i));
    auto l = load("<r><shaders>" + shaderXml("vertex_shader", std::string(63, 'n')) + thirtyTwo +
                  "</shaders>" + pass + "</r>");
    EXPECT_TRUE(l->ok);
}

TEST(ShaderFXReaderTest, DescriptionFiles)
{
    char dir[] = "/tmp/tqfxXXXXXX";
    // mkdtemp writes the final name over the X characters, hence the writable array instead of a
    // string literal.
    ASSERT_NE(nullptr, mkdtemp(dir));
    const std::string good = std::string(dir) + "/good.xml", bad = std::string(dir) + "/bad.xml",
                      other = std::string(dir) + "/other.xml";
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file before FXLoad opens it.
    std::ofstream(good)
        << "<shader_fx><shaders>" << shaderXml("vertex_shader", "vs") << shaderXml("pixel_shader", "ps")
        << "</shaders><passes><pass vertex_shader=\"vs\" pixel_shader=\"ps\"/></passes></shader_fx>";
    std::ofstream(bad) << "<shader_fx><shaders>";
    std::ofstream(other) << "<effect/>";
    // Widens byte by byte, which is right for plain ASCII paths such as these.
    auto wide = [](const std::string& s) { return std::wstring(s.begin(), s.end()); };
    {
        TQ::LogCapture log;
        ZelShaderFXCore core;
        EXPECT_TRUE(core.FXLoad(wide(good).c_str()));
    }
    {
        TQ::LogCapture log;
        ZelShaderFXCore core;
        EXPECT_FALSE(core.FXLoad(wide(bad).c_str()));
        EXPECT_TRUE(log.Contains(L"ZelShaderFX: (TinyXML) Error: Failed to parse XML file " + wide(bad)));
        EXPECT_TRUE(log.Contains(L"ZelShaderFX: (TinyXML) Error: ("));
    }
    {
        TQ::LogCapture log;
        ZelShaderFXCore core;
        EXPECT_FALSE(core.FXLoad(wide(other).c_str()));
        EXPECT_TRUE(log.Contains(L"ZelShaderFX: Error: no <shader_fx> node in file"));
        EXPECT_FALSE(core.FXLoad(wide(std::string(dir) + "/missing.xml").c_str()));
        EXPECT_TRUE(log.Contains(L"(file not found)"));
    }
    // rmdir removes only an empty folder, so the three files have to go first; missing.xml was
    // never created.
    for (const auto& f : {good, bad, other})
        unlink(f.c_str());
    rmdir(dir);
}

} // namespace
