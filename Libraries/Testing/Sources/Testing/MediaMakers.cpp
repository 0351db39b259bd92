/*
 * Makes test media by running command-line tools. ClipFolder::Clip turns a known name into ffmpeg
 * arguments and hands them to MakeMovie, which runs in the clip's own folder. The files on disk
 * are the only record of what has been made, and they go with the ClipFolder.
 */
#include "Testing/MediaMakers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "Testing/TempHome.h"

const char* const kTestClipSource = "-f lavfi -i testsrc2=size=64x48:rate=25:duration=2";

bool MakePicture(const std::string& arguments, const std::string& path)
{
    // The arguments reach the shell as they are, so they can hold several options and their own
    // quoting. The path stands in single quotes: it may contain spaces but no single quote.
    return RunCommand("convert " + arguments + " '" + path + "'") == 0;
}

bool MakeMovie(const std::string& arguments, const std::string& path)
{
    // Running in the target folder lets arguments name neighbouring files without a path, as the
    // cover.mp3 recipe does. A bare file name has no parent, so "." is used. If cd fails, && keeps
    // ffmpeg from running and the result is false.
    const std::filesystem::path file(path);
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");
    return RunCommand("cd '" + folder + "' && ffmpeg -v error -y " + arguments + " '" +
                      file.filename().string() + "'") == 0;
}

ClipFolder::ClipFolder(const std::string& prefix) : folder_(MakeTemporaryFolder(prefix)) {}

ClipFolder::~ClipFolder()
{
    // The error_code form reports a failed removal without throwing, which matters in a
    // destructor. An empty name means there is no folder to remove.
    std::error_code ignored;
    if (!folder_.empty())
        std::filesystem::remove_all(folder_, ignored);
}

std::string ClipFolder::Clip(const std::string& name)
{
    const std::string path = folder_ + "/" + name;
    // Existence alone decides: a file already under this name is returned as it is, whatever made
    // it.
    if (std::filesystem::exists(path))
        return path;
    const std::string source = kTestClipSource;
    const std::string h264 = source + " -c:v libx264 -g 25 -pix_fmt yuv420p";
    // The frame number as eight 8-pixel columns, bit k white in column k (three seconds).
    const std::string frameCode = "-f lavfi -i \"nullsrc=size=64x16:rate=25:duration=3,format=gray,"
                                  "geq=lum='if(bitand(N\\,pow(2\\,floor(X/8)))\\,235\\,16)'\"";
    const std::string frameCodeH264 = frameCode + " -c:v libx264 -g 25 -pix_fmt yuv420p";
    const std::map<std::string, std::string> recipes = {
        {"framecode.mp4", frameCodeH264},
        {"framecode.mkv", frameCodeH264},
        {"framecode.mov", frameCodeH264},
        {"framecode.ts", frameCodeH264 + " -f mpegts"},
        {"framecode.avi", frameCodeH264},
        {"h264.mp4", h264},
        {"h264.mkv", h264},
        {"h264.mov", h264},
        {"h264.ts", h264 + " -f mpegts"},
        {"mpeg4.avi", source + " -c:v mpeg4 -g 25"},
        {"mjpeg.mov", source + " -c:v mjpeg -pix_fmt yuvj420p"},
        {"png.mov", source + " -c:v png"},
        {"anim.gif", "-f lavfi -i testsrc2=size=64x48:rate=10:duration=1"},
        {"prores.mov", source + " -c:v prores_ks"},
        {"mpeg2.mov", source + " -c:v mpeg2video"},
        {"mpeg2.avi", source + " -c:v mpeg2video"},
        {"red.mp4", "-f lavfi -i color=c=red:size=66x48:rate=25:duration=1 -c:v libx264 -pix_fmt yuv420p"},
        {"alpha.mov", "-f lavfi -i color=c=red@0.5:size=64x48:rate=25:duration=1,format=rgba -c:v png"},
        {"audio.mp3", "-f lavfi -i sine=frequency=440:duration=2 -c:a libmp3lame"},
        {"cover.png", "-f lavfi -i color=c=blue:size=32x32 -frames:v 1"},
        {"cover.mp3",
         "-i audio.mp3 -i cover.png -map 0:a -map 1:v -c:a copy -c:v png -disposition:v attached_pic "
         "-id3v2_version 3"},
    };
    // This recipe reads two other clips from the folder, so they are made first. The recursion
    // stops there, as neither needs another clip.
    if (name == "cover.mp3")
    {
        Clip("audio.mp3");
        Clip("cover.png");
    }
    const auto recipe = recipes.find(name);
    if (recipe == recipes.end())
        return path;
    // A failure is recorded with the recipe but the path is still returned, so the caller goes on
    // with a file that may not exist.
    EXPECT_TRUE(MakeMovie(recipe->second, path)) << "ffmpeg " << recipe->second << " " << path;
    return path;
}
