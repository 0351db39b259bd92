#pragma once

#include "Files/XmlDepth.h"

#include <cstddef>
#include <string>

// The one way our XML readers hand a document to TinyXML or TinyXML-2. Both parsers trust a UTF-8
// lead byte: TinyXML steps over as many bytes as the lead byte claims, so a lead byte near the end
// of the text (or before a NUL) makes it read past the buffer. Every reader therefore passes its
// text through Prepare (or reads its file with ReadFile) before it parses:
//
// - each ill-formed UTF-8 sequence (a stray continuation byte, a cut-short or overlong sequence, a
//   surrogate, a lead byte 0xF5 and up) becomes U+FFFD, so what the parser sees is well-formed and
//   nothing else of the document is lost; the warning names the first one's byte offset;
// - the text ends at its first NUL, as both parsers read it;
// - a document nested deeper than the limit is refused (XmlDepth).
//
// Thread: any.
namespace XmlInput
{
const size_t kMaxFileBytes = 64u * 1024u * 1024u;

// True when text may be parsed; it is then well-formed UTF-8. On false error (when given) says why,
// in a phrase for the reader's log line. warning (when given) is set when bytes were replaced
// ("malformed UTF-8 at byte 12 replaced by U+FFFD") and left empty otherwise.
bool Prepare(std::string& text, std::string* error = nullptr, std::string* warning = nullptr,
             int limit = XmlDepth::kLimit);

// The regular file at path (at most maxBytes), read and prepared as above. Its text is taken in
// the forms our programs' XML files have: UTF-16 little- or big-endian after its byte-order mark
// (Morvane's files: UTF-16LE with the mark), UTF-8 otherwise, a UTF-8 mark dropped; a lone
// surrogate becomes U+FFFD.
bool ReadFile(const std::string& path, std::string& text, std::string* error = nullptr,
              std::string* warning = nullptr, size_t maxBytes = kMaxFileBytes, int limit = XmlDepth::kLimit);
} // namespace XmlInput
