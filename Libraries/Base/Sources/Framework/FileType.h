#pragma once

// The kind of a media file or path. The numbers are stored in thumbnails and compared by the
// source loaders, so they never change.
enum FileType
{
    FILETYPE_UNKNOWN = 0,
    FILETYPE_JPEG = 1,
    FILETYPE_BMP = 2,
    FILETYPE_GIF = 3,
    FILETYPE_PNG = 4,
    FILETYPE_AVI = 5,
    FILETYPE_QUICKTIME = 6,
    FILETYPE_MPEG = 7,
    FILETYPE_WINDOWSMEDIA = 8,
    FILETYPE_CAMERA = 9,
    FILETYPE_FLASH = 10,
    FILETYPE_DIRECTORY = 11,
    FILETYPE_OBJ = 12,
    FILETYPE_COMPOSITION = 13,
    FILETYPE_NETWORKSTREAM = 14,
    FILETYPE_MP3 = 15,
    FILETYPE_FLAC = 16,
    FILETYPE_WAV = 17,
    FILETYPE_AIFF = 18,
    FILETYPE_APE = 19,
    FILETYPE_WMA = 20,
    FILETYPE_OGG = 21
};
