#pragma once

#include <string>
#include <string_view>

// A fast pre-scan that every XML reader of ours runs before the parser sees a document. TinyXML
// recurses once per nested element when it parses, copies, prints and frees a document, so a small
// file of deeply nested elements overflows the stack; none of our formats nests more than a few
// levels.
//
// The scan follows the parser's own reading of the text (tags, quoted attribute values, comments,
// CDATA, declarations, unknown markup), so it never counts fewer levels than the parser would
// make. It also refuses a multi-byte UTF-8 lead byte whose sequence is cut short by an ASCII byte
// or the end of the text: the parser would step over that byte (a '<' or a quote) unseen.
//
// Thread: any.
namespace XmlDepth
{
const int kLimit = 256;

// True when no element nests deeper than limit. On false, error (when given) says why, in a phrase
// for the reader's log line ("elements nested deeper than 256 levels").
bool Within(std::string_view text, int limit = kLimit, std::string* error = nullptr);
} // namespace XmlDepth
