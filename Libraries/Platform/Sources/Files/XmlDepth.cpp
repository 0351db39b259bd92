#include "Files/XmlDepth.h"

#include <cctype>
#include <cstring>

namespace XmlDepth
{
namespace
{
class Scanner
{
public:
    // The parser reads a C string: it ends at the first NUL.
    explicit Scanner(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

    bool Run(int limit, std::string* error)
    {
        size_t i = 0;
        const size_t n = text_.size();
        while (i < n && !broken_)
        {
            const unsigned char c = At(i);
            if (c != '<')
            {
                i = Character(i);
                continue;
            }
            if (StartsWith(i, "<?xml", true))
                i = Declaration(i + 5);
            else if (StartsWith(i, "<!--", false))
                i = After(i + 4, "-->");
            else if (StartsWith(i, "<![CDATA[", false))
                i = After(i + 9, "]]>");
            else if (StartsWith(i, "</", false))
            {
                if (depth_ > 0)
                    --depth_;
                i = After(i + 2, ">");
            }
            else if (ElementStart(At(i + 1)))
            {
                bool opened = false;
                i = Tag(i + 1, opened);
                if (opened && ++depth_ > limit)
                {
                    if (error != nullptr)
                        *error = "elements nested deeper than " + std::to_string(limit) + " levels";
                    return false;
                }
            }
            else
                i = After(i + 1, ">"); // "<!DOCTYPE …>" and other markup the parser keeps unread
        }
        if (broken_ && error != nullptr)
            *error = "malformed UTF-8 at byte " + std::to_string(brokenAt_);
        return !broken_;
    }

private:
    unsigned char At(size_t i) const { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0; }

    bool StartsWith(size_t i, const char* prefix, bool ignoreCase) const
    {
        for (size_t k = 0; prefix[k] != 0; ++k)
        {
            const unsigned char a = At(i + k);
            const unsigned char b = static_cast<unsigned char>(prefix[k]);
            if (a == 0 || (ignoreCase ? std::tolower(a) != std::tolower(b) : a != b))
                return false;
        }
        return true;
    }

    // The parser takes any byte from 127 up as a letter.
    static bool Alpha(unsigned char c) { return c >= 127 || (c < 127 && std::isalpha(c)); }
    static bool ElementStart(unsigned char c) { return c != 0 && (Alpha(c) || c == '_'); }
    static bool NameChar(unsigned char c)
    {
        return c != 0 && (Alpha(c) || std::isdigit(c) || c == '_' || c == '-' || c == '.' || c == ':');
    }
    static bool Space(unsigned char c) { return c != 0 && std::isspace(c); }

    // Past the end marker, or the end of the text.
    size_t After(size_t i, const char* marker) const
    {
        const size_t found = text_.find(marker, i);
        return found == std::string_view::npos ? text_.size() : found + std::strlen(marker);
    }

    // One character of text or of a quoted value, read as the parser does: a UTF-8 lead byte takes
    // its continuation bytes with it.
    size_t Character(size_t i)
    {
        const unsigned char c = At(i);
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        for (size_t k = 1; k < length; ++k)
            if (At(i + k) < 0x80)
            {
                broken_ = true;
                brokenAt_ = i;
                return text_.size();
            }
        return i + length;
    }

    size_t SkipSpace(size_t i) const
    {
        for (;;)
        {
            if (Space(At(i)))
                ++i;
            else if (At(i) == 0xEF && ((At(i + 1) == 0xBB && At(i + 2) == 0xBF) ||
                                       (At(i + 1) == 0xBF && (At(i + 2) == 0xBE || At(i + 2) == 0xBF))))
                i += 3;
            else
                return i;
        }
    }

    // From just past an opening quote to just past its closing one.
    size_t Quoted(size_t i, unsigned char quote)
    {
        while (i < text_.size() && !broken_)
        {
            if (At(i) == quote)
                return i + 1;
            i = Character(i);
        }
        return text_.size();
    }

    // From the element name to past its tag; opened is false for an empty element ("/>"). Quotes
    // count wherever they stand: the parser fails on a quote anywhere but at a value's start.
    size_t Tag(size_t i, bool& opened)
    {
        while (i < text_.size() && !broken_)
        {
            const unsigned char c = At(i);
            if (c == '"' || c == '\'')
                i = Quoted(i + 1, c);
            else if (c == '/' && At(i + 1) == '>')
                return i + 2;
            else if (c == '>')
            {
                opened = true;
                return i + 1;
            }
            else
                ++i;
        }
        return text_.size();
    }

    // An XML declaration: only version, encoding and standalone have their quoted values read as
    // such; any other word is skipped up to a space or '>'.
    size_t Declaration(size_t i)
    {
        while (i < text_.size() && !broken_)
        {
            if (At(i) == '>')
                return i + 1;
            i = SkipSpace(i);
            if (StartsWith(i, "version", true) || StartsWith(i, "encoding", true) ||
                StartsWith(i, "standalone", true))
            {
                while (NameChar(At(i)))
                    ++i;
                i = SkipSpace(i);
                if (At(i) != '=')
                    return text_.size(); // the parser stops here
                i = SkipSpace(i + 1);
                const unsigned char c = At(i);
                if (c == '"' || c == '\'')
                    i = Quoted(i + 1, c);
                else
                    while (i < text_.size() && !Space(At(i)) && At(i) != '/' && At(i) != '>')
                    {
                        if (At(i) == '"' || At(i) == '\'')
                            return text_.size();
                        ++i;
                    }
            }
            else
            {
                if (i >= text_.size())
                    return i;
                while (i < text_.size() && At(i) != '>' && !Space(At(i)))
                    ++i;
            }
        }
        return text_.size();
    }

    std::string_view text_;
    int depth_ = 0;
    bool broken_ = false;
    size_t brokenAt_ = 0;
};
} // namespace

bool Within(std::string_view text, int limit, std::string* error)
{
    return Scanner(text).Run(limit, error);
}
} // namespace XmlDepth
