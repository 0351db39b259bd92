#pragma once

#include <cstddef>
#include <string>

// The one UTF-8 codec of our programs: the readers and writers of text files, the log and the
// string services of both programs encode and decode through it.
namespace Utf8
{
// The bytes of the well-formed UTF-8 sequence at text[0] (at most size bytes) and its code point;
// 0, with codePoint untouched, when there is none there: a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate or a value past U+10FFFF.
size_t Decode(const unsigned char* text, size_t size, char32_t& codePoint);

// Appends the UTF-8 form of c; a surrogate or a value past U+10FFFF is written as `replacement`
// (which must itself be a valid code point).
void Append(std::string& out, char32_t c, char32_t replacement = U'\uFFFD');
} // namespace Utf8
