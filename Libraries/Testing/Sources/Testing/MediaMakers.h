#pragma once

#include <string>

// Test media made at test time by the real tools: movies and sounds by ffmpeg, pictures by
// ImageMagick. Nothing large is committed; every maker writes into a folder of the test.

// Runs "convert ARGUMENTS 'path'" (ImageMagick), e.g. MakePicture("-size 4x4 xc:orange", p).
// True when convert succeeded.
bool MakePicture(const std::string& arguments, const std::string& path);

// Runs "ffmpeg -v error -y ARGUMENTS 'path'" in path's folder. True when ffmpeg succeeded.
bool MakeMovie(const std::string& arguments, const std::string& path);

// The lavfi test picture used by the short clips: 64x48, 25 frames a second, two seconds.
extern const char* const kTestClipSource;

// A folder of named clips, each made by ffmpeg the first time it is asked for and kept until the
// folder goes (typically one per test suite, shared by its tests). Known names:
//   h264.mp4 h264.mkv h264.mov h264.ts (H.264, a key frame a second), mpeg4.avi, mjpeg.mov,
//   framecode.mp4 .mkv .mov .ts .avi (H.264 with B-frames of a 64x16 picture showing its frame
//   number as eight 8-pixel columns, bit k white in column k; three seconds), png.mov, prores.mov, mpeg2.mov,
//   mpeg2.avi (two seconds of kTestClipSource), anim.gif (one second at 10 frames a second), red.mp4 (66x48
//   plain red, one second), alpha.mov (PNG pictures of red at half alpha, one second), audio.mp3 (a 440 Hz
//   tone, two seconds), cover.png (32x32 blue), cover.mp3 (the tone with the cover attached).
// An unknown name gives its path without making anything.
class ClipFolder
{
public:
    explicit ClipFolder(const std::string& prefix);
    ~ClipFolder();
    ClipFolder(const ClipFolder&) = delete;
    ClipFolder& operator=(const ClipFolder&) = delete;

    // The clip's path; a failed ffmpeg run fails the current test.
    std::string Clip(const std::string& name);
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};
