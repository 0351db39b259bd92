// The built-in effects in the running program: each, chosen on a cell that plays, changes the
// master output. A screenshot of each is kept in the build folder.
#include "WindowSession.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace windowtest;

namespace
{
// How many pixels of a rectangle of two screenshots differ by more than a fifth of the range, as
// ImageMagick counts them; -1 when it cannot say.
long Differing(const std::string& a, const std::string& b, const Rect& r)
{
    const std::string crop = " -crop " + std::to_string(r.w) + "x" + std::to_string(r.h) + "+" +
                             std::to_string(r.x) + "+" + std::to_string(r.y) + " +repage ";
    if (RunCommand("convert '" + a + "'" + crop + "'" + a + ".crop.png' && convert '" + b + "'" + crop + "'" +
                   b + ".crop.png'") != 0)
        return -1;
    const std::string out =
        CaptureOutput("compare -metric AE -fuzz 20% '" + a + ".crop.png' '" + b + ".crop.png' null: 2>&1");
    try
    {
        return std::stol(out);
    }
    catch (...)
    {
        return -1;
    }
}
} // namespace

TEST_F(MorvaneWindowTest, EachBuiltInEffectChangesTheMasterOutput)
{
    // White bars on black with a green disc: every kind of change shows on it.
    const std::string picture = home_ + "/bars.png", movie = home_ + "/moving.mov",
                      project = home_ + "/Effects.lx";
    ASSERT_EQ(0, RunCommand("convert -size 640x360 xc:black -fill white -draw 'rectangle 40,0 100,359' "
                            "-draw 'rectangle 200,0 260,359' -draw 'rectangle 360,0 420,359' "
                            "-draw 'rectangle 520,0 580,359' -fill '#3fae5a' -draw 'circle 320,180 320,90' "
                            "-fill '#d9822b' -draw 'rectangle 0,300 639,359' -depth 8 'PNG24:" +
                            picture + "'"));
    ASSERT_EQ(0,
              RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=320x180:rate=30:duration=8 -c:v mjpeg "
                         "-q:v 4 '" +
                         movie + "'"));
    const char* const effects[] = {"RGB Cycle", "Stroboscope", "Irisation", "Twirl Feedback",  "Larsen",
                                   "Kaleido",   "RotoZoom",    "Comic",     "Split Scrolling", "Strips"};
    std::string cells = "'" + picture + "'";
    for (const char* effect : effects)
        cells += " '" + picture + "=" + effect + "'";
    cells += " '" + movie + "' '" + movie + "=Motion Blur'";
    ASSERT_EQ(0, RunCommand("'" MRV_LXDEMO "' '" + project + "' " + cells + " > /dev/null"));
    ASSERT_NO_FATAL_FAILURE(openProject(project));
    Rect master, bank;
    ASSERT_TRUE(parseRect(log(), "master preview", master)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    const auto trigger = [&](int cell)
    {
        const wxPoint at = cellCentre(placeOf("matrix bank", bank), cell);
        const std::string click =
            "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1";
        const std::string triggered = "Cell " + std::to_string(cell + 1) + " of bank 1 triggered";
        x(click);
        if (!waitForLog(triggered, 10))
            x(click);
        return waitForLog(triggered, 10);
    };

    // The plain picture, once it shows: its first white bar lit.
    ASSERT_TRUE(trigger(0)) << log();
    const Rect shown = placeOf("master preview", master);
    std::string plain;
    int rgb[3] = {0, 0, 0};
    for (int i = 0; i < 40 && brightness(rgb) < 0x80; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        plain = shot("plain.png");
        pixel(plain, shown.x + shown.w * 11 / 100, shown.cy(), rgb);
    }
    ASSERT_GE(brightness(rgb), 0x80) << log();
    keep(plain, "effect-none.png");
    const long area = static_cast<long>(shown.w) * shown.h;

    for (int k = 0; k < static_cast<int>(std::size(effects)); ++k)
    {
        ASSERT_TRUE(trigger(k + 1)) << effects[k] << "\n" << log();
        // Effects that move are looked at a few times. A fiftieth of the picture: Twirl Feedback
        // at the values of cells that name only their effect (0.5 each: no turn) only leaves a shrinking
        // trail beside the bars.
        long changed = 0;
        std::string name = std::string("effect-") + effects[k] + ".png";
        for (char& c : name)
            if (c == ' ')
                c = '-';
        std::string seen;
        for (int look = 0; look < 20 && changed < area / 50; ++look)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            seen = shot(name.c_str());
            changed = Differing(plain, seen, shown);
        }
        keep(seen, name.c_str());
        EXPECT_GE(changed, area / 50) << effects[k] << " leaves the master output as it was\n" << log();
        EXPECT_EQ(log().find("Exception ["), std::string::npos) << effects[k] << "\n" << log();
    }

    // Motion Blur on a moving picture: kept to look at (a still gives back the picture itself).
    ASSERT_TRUE(trigger(static_cast<int>(std::size(effects)) + 2)) << log();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    keep("effect-Motion-Blur.png");
}

// enginerun runs a project's cells as the program does: for an effect of each family (built in,
// described in a shader file, a composition), the master output it writes has the colour the
// window's master preview shows for the same cell.
TEST_F(MorvaneWindowTest, EngineRunWritesTheMasterTheWindowShowsForEachFamilyOfEffect)
{
    const std::string picture = home_ + "/blue.png", project = home_ + "/Families.lx";
    ASSERT_EQ(0, RunCommand("convert -size 64x48 xc:'#2080e0' 'PNG24:" + picture + "'"));
    const char* const effects[] = {"Invert", "Shader Invert", "Tint.fs"};
    std::string cells = "'" + picture + "'";
    for (const char* effect : effects)
        cells += " '" + picture + "=" + effect + "'";
    ASSERT_EQ(0, RunCommand("'" MRV_LXDEMO "' '" + project + "' " + cells + " > /dev/null"));

    // The tool first, in the test's own folders.
    std::string environment;
    for (const std::string& variable : env_)
        if (variable.rfind("DISPLAY=", 0) != 0)
            environment += "'" + variable + "' ";
    int tool[4][3] = {};
    for (int cell = 0; cell < 4; ++cell)
    {
        const std::string out = home_ + "/enginerun-" + std::to_string(cell) + ".png";
        const std::string run =
            CaptureOutput("env -u DISPLAY " + environment + "'" MRV_ENGINERUN "' --project '" + project +
                          "' --trigger midi:all:0:note:60=" + std::to_string(cell) +
                          " --size 160x90 --frame 10 --output '" + out + "' 2>&1; echo \"exit=$?\"");
        ASSERT_NE(run.find("exit=0"), std::string::npos) << run;
        ASSERT_TRUE(meanColour(out, 60, 35, 40, 20, tool[cell])) << run;
    }
    // Each effect changes the picture in the tool.
    for (int cell = 1; cell < 4; ++cell)
        EXPECT_GT(std::abs(tool[cell][0] - tool[0][0]) + std::abs(tool[cell][1] - tool[0][1]) +
                      std::abs(tool[cell][2] - tool[0][2]),
                  60)
            << effects[cell - 1] << " leaves the tool's picture as it was";

    ASSERT_NO_FATAL_FAILURE(openProject(project));
    Rect master, bank;
    ASSERT_TRUE(parseRect(log(), "master preview", master)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    for (int cell = 0; cell < 4; ++cell)
    {
        const char* name = cell == 0 ? "no effect" : effects[cell - 1];
        ASSERT_TRUE(trigger(bank, cell)) << name << "\n" << log();
        const Rect shown = placeOf("master preview", master);
        const Rect middle{shown.cx() - shown.w / 8, shown.cy() - shown.h / 8, shown.w / 4, shown.h / 4};
        int window[3] = {-1, -1, -1};
        const auto same = [&](const int rgb[3])
        {
            for (int c = 0; c < 3; ++c)
                if (std::abs(rgb[c] - tool[cell][c]) > 6)
                    return false;
            return true;
        };
        bool matched = false;
        for (int look = 0; look < 40 && !matched; ++look)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            matched = meanColour(shot("family.png"), middle.x, middle.y, middle.w, middle.h, window) &&
                      same(window);
        }
        EXPECT_TRUE(matched) << name << ": the window shows " << window[0] << "," << window[1] << ","
                             << window[2] << ", enginerun wrote " << tool[cell][0] << "," << tool[cell][1]
                             << "," << tool[cell][2];
    }
}

// A user's shader effect whose shader does not compile on this machine is never offered by the
// effect browser, and a project naming it opens as a project naming an effect that does not
// exist: its cell has no effect. A user's effect that compiles is offered and taken.
TEST_F(MorvaneWindowTest, AUserShaderEffectThatDoesNotCompileIsNeitherOfferedNorTaken)
{
    const std::string folder = home_ + "/data/Zentil/Morvane/FXFiles", picture = home_ + "/red.png",
                      project = home_ + "/User Effects.lx";
    std::filesystem::create_directories(folder);
    const auto effect = [&](const std::string& file, const std::string& id, const std::string& name,
                            const std::string& colour)
    {
        std::ofstream(folder + "/" + file)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<shader_fx id=\"" << id << "\" name=\"" << name
            << "\" category=\"Color\" icon=\"invert.png\"><shaders><pixel_shader name=\"p\">"
            << "<GLSL_code profile=\"CG_PROFILE_ARBFP1\"><![CDATA[\nSAMPLER_0_2D_NPOT;\nvoid main()\n{\n"
            << "    vec4 c = TEX_0_2D_NPOT(gl_TexCoord[0].xy);\n    gl_FragColor = " << colour << ";\n}\n"
            << "]]></GLSL_code></pixel_shader></shaders><passes><pass pixel_shader=\"p\" "
            << "alpha_blend_enable=\"false\" ZEnable=\"false\"/></passes></shader_fx>\n";
    };
    effect("Good.xml", "UGOD", "User Good", "vec4(vec3(1.0) - c.rgb, c.a)");
    effect("Broken.xml", "UBRK", "User Broken", "vec4(nonsense(c.rgb), c.a)");
    ASSERT_EQ(0, RunCommand("convert -size 320x180 xc:'#e02020' -depth 8 'PNG24:" + picture + "'"));
    ASSERT_EQ(0, RunCommand("'" MRV_LXDEMO "' '" + project + "' '" + picture + "' '" + picture +
                            "=User Broken' '" + picture + "=No Such Effect' '" + picture +
                            "=User Good' > /dev/null"));
    ASSERT_NO_FATAL_FAILURE(openProject(project));
    const std::string text = log();
    // The compile failed before the project opened, and no filling of the browser offered it.
    const std::size_t failed = text.find("Error compiling pixel shader, effect \"User Broken\"");
    ASSERT_NE(failed, std::string::npos) << text;
    EXPECT_LT(failed, text.find("User Effects.lx opened")) << text;
    expectEffectBrowserOffers(text, "User Broken", {"User Good", "Shader Invert"});

    // The cells: the broken effect's has no effect icon, as the missing effect's, and the good one's
    // has it.
    expectEffectIcons(3, {0, 1, 2}, "user-effects.png");
}
