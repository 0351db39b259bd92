#pragma once

// Recognises a movie by its content where its extension says nothing: a container that the FFmpeg
// the players link reads, holding a video stream that FFmpeg decodes (a cover picture does not
// count), is a movie of the MPEG family (FILETYPE_MPEG), which both movie handlers take. Pictures,
// sound alone, playlists and other files that only name further files or addresses, text that
// FFmpeg would draw as a terminal screen and bare coded streams without times (".h264") are not
// movies here. Only regular files are read,
// through FFmpeg's file protocol alone and at most a few megabytes of them. Any thread.
class MovieContentProbe
{
public:
    // A FileType: FILETYPE_MPEG or FILETYPE_UNKNOWN.
    static int FileTypeOf(const wchar_t* path);
    // Makes the file system ask it about extensions its table does not know.
    static void Install();
};
