#pragma once

#include <cstddef>
#include <string>

namespace tinyxml2
{
class XMLDocument;
}

namespace TQ
{

// File access of the mapping document: what it reads comes from regular files of bounded size only
// (a path in a mapping may name a device, a pipe or a huge file), and what it writes replaces the
// target only once the whole text is on disk.
namespace TQFiles
{

constexpr size_t kMaxImageFileBytes = 256u * 1024u * 1024u;
// The largest picture an image file may decode to (a 64-megapixel picture takes 256 MiB as 32-bit
// pixels), and the longest side, the largest texture of the GPU layer.
constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 8192ll * 8192ll;
constexpr size_t kMaxMappingFileBytes = 64u * 1024u * 1024u;

// The largest magnitude of a stored coordinate, half size or angle. Canvas coordinates run -1..1, so
// a value far beyond is a damaged file, and the pixel sizes the canvas derives from it would not fit
// an int.
constexpr double kMaxStoredCoordinate = 1000.0;
// The largest stored resolution side (a span of displays included) and refresh rate.
constexpr unsigned kMaxStoredResolutionSide = 32768;
constexpr unsigned kMaxStoredRefreshRate = 1000;

// Whether a coordinate read from a file is finite and within kMaxStoredCoordinate; when not, logs
// which attribute of which element holds what, and returns false.
bool AcceptsStoredCoordinate(const wchar_t* element, const char* attribute, double value);
// The same for a resolution side or refresh rate and its limit.
bool AcceptsStoredSize(const wchar_t* element, const char* attribute, unsigned long value,
                       unsigned long limit);

// The whole content of a regular file of at most maxBytes bytes. On failure returns false with the
// reason in error.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& content, std::string& error);

// Whether a picture of width x height pixels may be decoded: both sides from 1 to kMaxImageSide and
// at most kMaxImagePixels pixels.
constexpr bool ImageSizeIsAllowed(long long width, long long height)
{
    return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// Writes text to a temporary file beside path, flushes it to disk and renames it over path. On
// failure the target is untouched, the temporary file removed and the reason in error.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);

// Parses text into doc after the preparation every XML reader of ours runs (XmlInput: ill-formed
// UTF-8 replaced, nesting bounded), which keeps a deeply nested or cut-short document from the
// parser. On failure returns false with the reason in error; repaired (when given) says which
// bytes were replaced, for the caller's log line, and is empty when none were.
bool ParseDocument(tinyxml2::XMLDocument& doc, const std::string& text, std::string& error,
                   std::string* repaired = nullptr);

// The document printed (indented, as TinyXML-2 prints it) and written as above.
bool SaveDocumentAtomically(const tinyxml2::XMLDocument& doc, const std::string& path, std::string& error);

} // namespace TQFiles

} // namespace TQ
