// Whatever the readers' preparation lets through, TinyXML parses within the text and never nests
// deeper than the limit.
#include "Files/XmlInput.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int limit = 8;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!XmlInput::Prepare(text, nullptr, nullptr, limit))
        return 0;
    // A buffer of the text's exact size, so that a read past its end is reported.
    const std::vector<char> exact(text.c_str(), text.c_str() + text.size() + 1);
    TiXmlDocument document;
    document.Parse(exact.data(), nullptr, TIXML_ENCODING_UTF8);
    std::vector<std::pair<const TiXmlNode*, int>> stack{{&document, 0}};
    while (!stack.empty())
    {
        auto [node, depth] = stack.back();
        stack.pop_back();
        // Elements nest up to the limit; an empty one may sit one level below the deepest.
        if (depth > limit + 1)
            std::abort(); // the pre-scan counted fewer levels than the parser made
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
            stack.push_back({child, child->ToElement() ? depth + 1 : depth});
    }
    return 0;
}
