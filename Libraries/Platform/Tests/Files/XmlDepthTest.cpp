/*
 * Checks that XmlDepth::Within accepts or refuses a text by how deeply its elements nest, and that
 * TinyXML agrees on what was accepted. Each accepted text is parsed, and the depth of the
 * resulting tree is measured with an explicit stack. The refused texts are not handed to the
 * parser.
 */
#include "Files/XmlDepth.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
std::string Repeat(const std::string& part, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

// The deepest element the parser built, walked without recursion.
int ParsedDepth(const TiXmlNode& root)
{
    // The document counts as 0, so "<a><b/></a>" gives 2.
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> stack{{&root, 0}};
    while (!stack.empty())
    {
        auto [node, depth] = stack.back();
        stack.pop_back();
        for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
        {
            // Text, comments and declarations take their parent's depth; only elements add a
            // level.
            const int d = child->ToElement() != nullptr ? depth + 1 : depth;
            deepest = std::max(deepest, d);
            stack.push_back({child, d});
        }
    }
    return deepest;
}
} // namespace

TEST(XmlDepthTest, RefusesDocumentsNestedDeeperThanTheLimit)
{
    const int limit = 16;
    // Most refused texts repeat a unit that opens one element 17 times against a limit of 16, so a
    // scanner that took a quoted "/>" or "</a>" for a real end would count too few and accept
    // them.
    const struct
    {
        const char* name;
        std::string text;
        bool within;
    } cases[] = {
        {"at the limit", Repeat("<a>", limit) + Repeat("</a>", limit), true},
        {"one deeper", Repeat("<a>", limit + 1), false},
        {"siblings", "<r>" + Repeat("<a x=\"1\"/><b></b>", 1000) + "</r>", true},
        {"markup that opens nothing",
         "<r>" + Repeat("<!-- <a> --><![CDATA[<a>]]><!DOCTYPE x><?pi x?>", 100) + "</r>", true},
        {"a quoted '/>' does not close", Repeat("<a b=\"/>\">", limit + 1), false},
        {"a quoted '>' does not open", "<r>" + Repeat("<a b='>'/>", 100) + "</r>", true},
        {"an end tag in a declaration's value", Repeat("<a><?xml version=\"></a>\"?>", limit + 1), false},
        {"names from any high byte", Repeat("<\xc3\xa9>", limit + 1), false},
        {"a NUL ends the document", Repeat("<a>", limit) + std::string(1, '\0') + "<a>", true},
        {"a UTF-8 lead byte that would hide an end tag", Repeat("<a>\xe0</a>", limit + 1), false},
        {"a lead byte at the very end", "<a>\xc3", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(XmlDepth::Within(c.text, limit, &error), c.within) << error;
        // An error text must come with a refusal and be absent otherwise.
        EXPECT_EQ(error.empty(), c.within);
        if (c.within)
        {
            // What passes never makes the parser nest deeper (an empty element may sit one
            // level below the deepest open one).
            TiXmlDocument document;
            // c_str() lets the parser stop at the first NUL, so in the NUL case it sees 16 open
            // elements and not the 17th.
            document.Parse(c.text.c_str(), nullptr, TIXML_ENCODING_UTF8);
            EXPECT_LE(ParsedDepth(document), limit + 1);
        }
    }
}

TEST(XmlDepthTest, SixtyThousandLevelsAreRefusedQuickly)
{
    // The settings file that overflowed the stack at start: 180 kB of nested elements.
    const std::string text = "<Settings>" + Repeat("<a>", 60000);
    std::string error;
    EXPECT_FALSE(XmlDepth::Within(text, XmlDepth::kLimit, &error));
    EXPECT_EQ(error, "elements nested deeper than 256 levels");
}
