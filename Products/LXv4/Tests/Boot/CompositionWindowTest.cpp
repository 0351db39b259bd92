// Compositions in the running program: a composition cell plays on a layer, a composition effect
// on a movie layer changes the master output as its shader says, its parameter slider changes
// the frame, and a composition helper killed by hand leaves the program running.
#include "WindowSession.h"

#include <dirent.h>

using namespace windowtest;

namespace
{
// The program's composition helpers (children named Compohost).
std::vector<pid_t> helpersOf(pid_t parent)
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc)
        return found;
    while (dirent* entry = readdir(proc))
    {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos || stat.find("(Compohost)") == std::string::npos)
            continue;
        int ppid = 0;
        char state = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent &&
            state != 'Z')
            found.push_back(pid);
    }
    closedir(proc);
    return found;
}

bool near(const int rgb[3], int r, int g, int b, int tolerance = 16)
{
    return std::abs(rgb[0] - r) <= tolerance && std::abs(rgb[1] - g) <= tolerance &&
           std::abs(rgb[2] - b) <= tolerance;
}

class CompositionWindowTest : public MorvaneWindowTest
{
protected:
    // The last line the parameter panel logged.
    std::string parameters() const
    {
        const std::string text = log();
        const std::size_t last = text.rfind("]Parameters: ");
        return last == std::string::npos ? std::string() : text.substr(last, text.find('\n', last) - last);
    }
    bool rectIn(const std::string& line, const std::string& name, Rect& r) const
    {
        std::smatch m;
        if (!std::regex_search(line, m,
                               std::regex(name + R"( at \[x:(-?\d+), y:(-?\d+), w:(\d+), h:(\d+)\])")))
            return false;
        r = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
        return true;
    }
    std::string program() const { return ReadWholeFile(home_ + "/program.txt"); }
};
} // namespace

TEST_F(CompositionWindowTest, CompositionCellAndCompositionEffectPlayAndOutliveAKilledHelper)
{
    const std::string compositions =
        std::filesystem::path(MRV_PROGRAM).parent_path().parent_path().string() + "/Resources/Compositions";
    const std::string movie = home_ + "/red.mov", project = home_ + "/Compositions.lx";
    ASSERT_EQ(0, RunCommand("ffmpeg -v error -y -f lavfi -i color=c=red:size=320x180:rate=30:duration=60 "
                            "-c:v mjpeg -q:v 3 '" +
                            movie + "'"));
    ASSERT_EQ(0, RunCommand("'" MRV_LXDEMO "' '" + project + "' '" + compositions +
                            "/Visuals/Color Field.fs' '" + movie + "=Tint.fs' > /dev/null"));
    ASSERT_NO_FATAL_FAILURE(openProject(project));
    ASSERT_NE(log().find(" -> Effect Tint.fs loaded successfully"), std::string::npos) << log();
    // The composition effects' inputs are probed after the first frame, by a helper of their own
    // that then ends.
    ASSERT_TRUE(waitForLog("Quartz-Composer effects probed", 30)) << log();
    Rect master, bank;
    ASSERT_TRUE(parseRect(log(), "master preview", master)) << log();
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();
    const auto centre = [&]
    { return wxPoint(placeOf("master preview", master).cx(), placeOf("master preview", master).cy()); };
    int rgb[3] = {0, 0, 0};

    // The composition's own colour (0, 0.4, 1) on the output.
    ASSERT_TRUE(trigger(bank, 0)) << log();
    EXPECT_TRUE(shows(
        centre(), [](const int* c) { return near(c, 0, 102, 255); }, rgb))
        << rgb[0] << " " << rgb[1] << " " << rgb[2] << "\n"
        << program();
    keep("composition-cell.png");
    ASSERT_EQ(helpersOf(program_).size(), 1u);

    // Red through Tint at its defaults (amount 0.5, tint of hue 180: cyan) is grey.
    ASSERT_TRUE(trigger(bank, 1)) << log();
    EXPECT_TRUE(shows(
        centre(), [](const int* c) { return near(c, 128, 128, 128); }, rgb))
        << rgb[0] << " " << rgb[1] << " " << rgb[2] << "\n"
        << program();
    keep("composition-effect.png");

    // The amount slider of the effect page dragged to its left end: no tint, red again.
    Rect tab, amount;
    ASSERT_TRUE(rectIn(parameters(), "tab Effect", tab)) << parameters();
    for (int attempt = 0; attempt < 5 && !rectIn(parameters(), "effect parameter 1", amount); ++attempt)
    {
        ASSERT_TRUE(rectIn(parameters(), "tab Effect", tab)) << parameters();
        x("xdotool mousemove " + std::to_string(tab.cx()) + " " + std::to_string(tab.cy()) +
          " sleep 0.3 click 1");
        for (int i = 0; i < 30 && !rectIn(parameters(), "effect parameter 1", amount); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(rectIn(parameters(), "effect parameter 1", amount)) << parameters();
    const int from = amount.x + amount.w / 2, y = amount.cy();
    x("xdotool mousemove " + std::to_string(from) + " " + std::to_string(y) +
      " sleep 0.2 mousedown 1 sleep 0.2 mousemove " + std::to_string(from - 40) + " " + std::to_string(y) +
      " sleep 0.2 mousemove " + std::to_string(amount.x - 30) + " " + std::to_string(y) +
      " sleep 0.2 mouseup 1");
    EXPECT_TRUE(shows(
        centre(), [](const int* c) { return c[0] > 200 && c[1] < 50 && c[2] < 50; }, rgb))
        << rgb[0] << " " << rgb[1] << " " << rgb[2] << "\n"
        << program();
    keep("composition-effect-amount-0.png");

    // The effect's helper killed by hand: the client says so once, the program goes on showing the
    // last frame, and a composition cell starts a new helper.
    const std::vector<pid_t> helpers = helpersOf(program_);
    ASSERT_EQ(helpers.size(), 1u);
    kill(helpers[0], SIGKILL);
    for (int i = 0; i < 100 && program().find("Tint.fs Compohost has ended") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(program().find("Tint.fs Compohost has ended"), std::string::npos) << program();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(waitpid(program_, nullptr, WNOHANG), 0) << "the program ended with its helper";
    EXPECT_TRUE(shows(
        centre(), [](const int* c) { return c[0] > 200 && c[1] < 50 && c[2] < 50; }, rgb, 8));
    ASSERT_TRUE(trigger(bank, 0)) << log();
    EXPECT_TRUE(shows(
        centre(), [](const int* c) { return near(c, 0, 102, 255); }, rgb))
        << rgb[0] << " " << rgb[1] << " " << rgb[2] << "\n"
        << program();
    EXPECT_EQ(log().find("Exception ["), std::string::npos) << log();
}

// A composition whose shader does not compile, playing on a cell (as its visual: a composition
// effect that does not compile is offered to no cell): the engine keeps the frame rate it has for
// a movie's cell (the engine's own count of frames, logged every ten seconds with its clock), and
// the log says once which composition cannot be used and the compiler's complaint.
TEST_F(CompositionWindowTest, ACompositionThatDoesNotCompileKeepsTheEngineFrameRate)
{
    const std::string composition = home_ + "/Broken.fs";
    std::ofstream(composition) << "/*{ \"INPUTS\": [] }*/\nvoid main() { gl_FragColor = vec4(1.0) }\n";
    const std::string movie = home_ + "/red.mov", project = home_ + "/Broken.lx";
    ASSERT_EQ(0, RunCommand("ffmpeg -v error -y -f lavfi -i color=c=red:size=320x180:rate=30:duration=120 "
                            "-c:v mjpeg -q:v 3 '" +
                            movie + "'"));
    ASSERT_EQ(0, RunCommand("'" MRV_LXDEMO "' '" + project + "' '" + movie + "' '" + composition +
                            "' > /dev/null"));
    ASSERT_NO_FATAL_FAILURE(openProject(project));
    Rect bank;
    ASSERT_TRUE(parseRect(log(), "matrix bank", bank)) << log();

    // Frames per second of the engine's clock between the first two counts it logs after the
    // log's present end.
    const auto rate = [this]
    {
        const std::size_t from = log().size();
        const std::regex count(R"(Engine: (\d+) frames on the outputs at ([0-9.]+) s)");
        for (int i = 0; i < 600; ++i)
        {
            const std::string text = log();
            const std::string after = text.size() > from ? text.substr(from) : std::string();
            std::vector<std::pair<double, double>> counts;
            for (std::sregex_iterator it(after.begin(), after.end(), count), end; it != end; ++it)
                counts.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
            if (counts.size() >= 2 && counts[1].second > counts[0].second)
                return (counts[1].first - counts[0].first) / (counts[1].second - counts[0].second);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1.0;
    };
    ASSERT_TRUE(trigger(bank, 0)) << log();
    const double plain = rate();
    ASSERT_GT(plain, 0.0) << log();
    ASSERT_TRUE(trigger(bank, 1)) << log();
    const double broken = rate();
    std::printf("engine frames per second: %.1f with the movie, %.1f with the composition\n", plain, broken);
    // A helper that made each frame wait half a second held the engine at 2 frames a second.
    EXPECT_GT(broken, plain * 0.6) << "frames per second: " << plain << " with the movie, " << broken
                                   << " with the composition\n"
                                   << log();
    EXPECT_EQ(CountOccurrences(log(), "Composition Broken.fs cannot be used: its shader does not compile: "),
              1)
        << log();
    const std::string text = log();
    const std::size_t said = text.find("Composition Broken.fs cannot be used: ");
    ASSERT_NE(said, std::string::npos);
    EXPECT_NE(text.substr(said, text.find('\n', said) - said).find("syntax error"), std::string::npos)
        << text.substr(said, text.find('\n', said) - said);
    EXPECT_EQ(program().find("Broken.fs Time out"), std::string::npos) << program();
    EXPECT_EQ(log().find("Exception ["), std::string::npos) << log();
}

// A user's composition effect whose shader does not compile is never offered by the effect
// browser, and a project naming it opens as a project naming an effect that does not exist: its
// cell has no effect. A user's composition effect that compiles is offered and taken.
TEST_F(CompositionWindowTest, AUserCompositionEffectThatDoesNotCompileIsNeitherOfferedNorTaken)
{
    const std::string effects = home_ + "/data/Zentil/Morvane/Quartz Composer/Effects",
                      picture = home_ + "/red.png", project = home_ + "/User Compositions.lx";
    std::filesystem::create_directories(effects);
    const std::string header = "/*{ \"INPUTS\": [{\"NAME\": \"inputImage\", \"TYPE\": \"image\"}] }*/\n";
    std::ofstream(effects + "/Negative.fs")
        << header
        << "void main() { vec4 c = IMG_THIS_PIXEL(inputImage); gl_FragColor = vec4(1.0 - c.rgb, c.a); }\n";
    std::ofstream(effects + "/Broken.fs")
        << header << "void main() { gl_FragColor = IMG_THIS_PIXEL(inputImage) }\n";
    ASSERT_EQ(0, RunCommand("convert -size 320x180 xc:'#e02020' -depth 8 'PNG24:" + picture + "'"));
    ASSERT_EQ(0, RunCommand("'" MRV_LXDEMO "' '" + project + "' '" + picture + "' '" + picture +
                            "=Broken.fs' '" + picture + "=No Such Effect' '" + picture +
                            "=Negative.fs' > /dev/null"));
    ASSERT_NO_FATAL_FAILURE(openProject(project));
    const std::string text = log();
    // The helper's complaint came before the project opened, and no filling of the browser offered
    // the composition.
    const std::size_t failed =
        text.find("Composition Broken.fs cannot be used: its shader does not compile: ");
    ASSERT_NE(failed, std::string::npos) << text;
    EXPECT_LT(failed, text.find("User Compositions.lx opened")) << text;
    expectEffectBrowserOffers(text, "Broken.fs", {"Negative.fs", "Tint.fs"});

    // The cells: the broken composition's has no effect icon, as the missing effect's, and the good
    // one's has it.
    expectEffectIcons(3, {0, 1, 2}, "user-compositions.png");
}
