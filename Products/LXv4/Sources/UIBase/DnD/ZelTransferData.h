#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What a drag or a clipboard item of the program carries: the kind of content, and one text.
enum ZelTransferDataType : int32_t
{
    ZelTransferDataType_None = -1,
    // The path of a visual source: a media file, a folder or a live source's pseudo path.
    ZelTransferDataType_Path = 0,
    ZelTransferDataType_Effect = 1,
    ZelTransferDataType_Transition = 2,
    // A cell or a layer as its persistent text (a "CLIPBOARDDATA" document).
    ZelTransferDataType_Cell = 3,
    // Never written: the receiving object's kind when files came from another program.
    ZelTransferDataType_FileList = 4,
    // An effect and its four parameters, "%ls/%f/%f/%f/%f".
    ZelTransferDataType_EffectWithParameters = 5,
    // A bank as its persistent text.
    ZelTransferDataType_Bank = 6
};

// The bytes of one "ZelData" item: the 32-bit type, then the text as 32-bit characters and a
// terminating zero character, in the machine's byte order. No toolkit; any thread.
namespace ZelTransferCodec
{
// The name of the format on the clipboard and in drags.
inline constexpr const char* kFormatName = "ZelData";

// 4 x the text's length + 8.
std::size_t EncodedSize(const std::wstring& text);
// Writes EncodedSize(text) bytes.
void Encode(ZelTransferDataType type, const std::wstring& text, void* buffer);
// Reads an item of `size` bytes, never beyond them. False, with type and text untouched, for data
// that cannot be an item: shorter than 8 bytes, or whose text has no terminating zero within the
// data (cut short). Characters that are no Unicode code point become U+FFFD; bytes after the
// terminating zero are ignored.
bool Decode(const void* data, std::size_t size, ZelTransferDataType& type, std::wstring& text);
} // namespace ZelTransferCodec
