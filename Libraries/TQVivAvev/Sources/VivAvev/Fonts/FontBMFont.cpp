/*
 * Loads bitmap fonts described by text or binary BMFont data and draws text as textured quads. An
 * Init function binds the renderer and owner, lets a loader fill the metrics, characters, kerning
 * and pages, then makes the sprite mesh. The public write calls format into one shared buffer,
 * select the font program, and pass single lines to internalWrite, which batches glyphs by page.
 * Text is handled as one byte per character, and y grows upwards, so later lines have smaller y.
 */
#include "VivAvev/Fonts/FontBMFont.h"

#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/Debug/TQStringConvert.h"
#include "Model/TQText.h"
#include "VivAvev/Meshes/Meshes.h"
#include "VivAvev/Shaders/ShaderProgramPool.h"
#include "VivAvev/Textures/TexturePool.h"
#include "VivAvev/VivAvevRenderer.h"

#include <QTextStream>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace VivAvev
{

using TQ::TQLog;

FontBMFont::FontBMFont() = default;

FontBMFont::~FontBMFont()
{
    Destroy();
}

void FontBMFont::Destroy()
{
    chars.clear();
    // Pages hold counted references, so they are released before the list is cleared. The program
    // is borrowed from the shader pool and only forgotten.
    for (auto*& p : pages)
        GPU::ReleaseReference(p);
    pages.clear();
    sprites_.reset();
    path = TQ::Path();
    renderer_.reset();
    program_ = nullptr;
}

// Has to run before a loader, because loading a page reaches the texture pool through owner_.
// Without an owner or shader pool there is no program, and begin then selects nothing.
void FontBMFont::bindCommon(const boost::intrusive_ptr<GPU::Renderer>& renderer, VivAvevRenderer* owner)
{
    renderer_ = renderer;
    owner_ = owner;
    program_ = owner && owner->shaderPool ? owner->shaderPool->GetFontProgram() : nullptr;
}

int FontBMFont::createSprites()
{
    sprites_ = std::make_unique<MeshSprites>();
    sprites_->Create(renderer_, kSprites, true);
    if (!sprites_->mesh)
    {
        // A null sprites_ is what internalWrite tests, so a font whose mesh failed draws nothing
        // instead of writing into missing memory.
        sprites_.reset();
        return -1;
    }
    return 0;
}

int FontBMFont::InitQt(QString& resource, const TQ::Path* p,
                       const boost::intrusive_ptr<GPU::Renderer>& renderer, VivAvevRenderer* owner)
{
    bindCommon(renderer, owner);
    if (p)
        path = *p;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // The loader gets the resource's own path so that page images are looked up beside it.
    FontBMFontLoaderTextFormat loader(nullptr, this, TQ::Path(resource.toStdWString()));
    loader.LoadFromQFile(file);
    return createSprites();
}

int FontBMFont::Init(const TQ::Path* fontFile, const TQ::Path* p,
                     const boost::intrusive_ptr<GPU::Renderer>& renderer, VivAvevRenderer* owner)
{
    bindCommon(renderer, owner);
    if (p)
        path = *p;
    if (!fontFile)
        return -1;
    const std::string narrow = TQ::TQText::EncodeUtf8(fontFile->GetPath());
    std::FILE* file = std::fopen(narrow.c_str(), "rb");
    if (!file)
        return -1;
    char magic[3] = {};
    // The first three bytes choose the loader. The file is then rewound, since both loaders read
    // from the start and the binary one checks the header again. Both also close the file, so it
    // must not be closed here.
    const bool binary = std::fread(magic, 1, 3, file) == 3 && std::memcmp(magic, "BMF", 3) == 0;
    std::rewind(file);
    int result;
    if (binary)
        result = FontBMFontLoaderBinaryFormat(file, this, *fontFile).Load();
    else
        result = FontBMFontLoaderTextFormat(file, this, *fontFile).Load();
    // The sprites are made even after a failed load. Their failure gives -1; otherwise the
    // loader's result is returned.
    if (createSprites() < 0)
        return -1;
    return result;
}

int FontBMFont::InitHardcoded(const char* text, GPU::Texture2D* page,
                              const boost::intrusive_ptr<GPU::Renderer>& renderer, VivAvevRenderer* owner)
{
    bindCommon(renderer, owner);
    FontBMFontLoaderTextFormat loader(nullptr, this, TQ::Path());
    // The texture given here is used for each page line in the text, and no image file is opened.
    loader.LoadFromString(text, page);
    return createSprites();
}

// Drops the old pages and makes empty slots. The page functions ignore an id outside these slots,
// so the count must be set before any page arrives.
void FontBMFont::internalSetPageCount(int count)
{
    for (auto*& p : pages)
        GPU::ReleaseReference(p);
    pages.assign(size_t(std::max(0, count)), nullptr);
}

void FontBMFont::internalSetPage(int id, GPU::Texture2D* texture)
{
    if (id < 0 || size_t(id) >= pages.size())
        return;
    GPU::ReplaceReference(pages[size_t(id)], texture);
}

void FontBMFont::internalLoadPage(int id, const std::string& file, const TQ::Path& loaderPath)
{
    if (id < 0 || size_t(id) >= pages.size())
        return;
    // Only a plain file name beside the description: a name that climbs out of its folder or
    // names another place is not followed.
    const std::wstring name = TQ::TQText::DecodeUtf8(file);
    if (name.empty() || name.find(L"..") != std::wstring::npos || name.find(L'/') != std::wstring::npos ||
        name.find(L'\\') != std::wstring::npos)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Failed to load font page '%ls' (%X)", name.c_str(),
                       unsigned(-3));
        return;
    }
    std::wstring directory = loaderPath.GetDirectory();
    if (!directory.empty() && directory.back() != L'/')
        directory += L'/';
    // A directory ":/data" and the name "a.png" give ":/data/a.png".
    const std::wstring full = directory + name;
    if (!owner_ || !owner_->texturePool)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Failed to load font page '%ls' (%X)", full.c_str(),
                       unsigned(-10));
        return;
    }
    GPU::ZEL_GPU_DESC_TEXTURE desc{0, 0, GPU::ZEL_GPU_FORMAT_RGBA8, 0, 0, 0, 0};
    GPU::Texture2D* texture = nullptr;
    const int result =
        owner_->texturePool->CreateTexture2DFromQtResource(desc, QString::fromStdWString(full), &texture);
    if (result < 0 || !texture)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Failed to load font page '%ls' (%X)", full.c_str(),
                       unsigned(result));
        return;
    }
    // The new texture arrives with a reference that the slot takes over, hence the plain
    // assignment. On the failure paths above the slot keeps what it had.
    GPU::ReleaseReference(pages[size_t(id)]);
    pages[size_t(id)] = texture;
}

// Null for a character the font lacks; measuring and drawing then both use defaultChar, so widths
// agree with what is drawn.
const SCharDescr* FontBMFont::GetChar(int id) const
{
    auto found = chars.find(id);
    return found == chars.end() ? nullptr : found->second.get();
}

float FontBMFont::AdjustForKerningPairs(int first, int second) const
{
    const SCharDescr* c = GetChar(first);
    if (!c)
        return 0.0f;
    // The list is flat: second character, amount, second character, amount. With {65, -2} and a
    // scale of 0.5, a following 65 moves the pen by -1. The first match wins.
    for (size_t i = 0; i + 1 < c->kerning.size(); i += 2)
        if (c->kerning[i] == second)
            return float(c->kerning[i + 1]) * scale;
    return 0.0f;
}

// Adds up advances, not glyph widths, with kerning between neighbours: advances of 10 and 8 with a
// kerning of -1 give 17 at scale 1. A count of 0 or less measures up to the terminator.
float FontBMFont::GetTextWidth(const char* text, int count) const
{
    if (!text)
        return 0.0f;
    if (count <= 0)
        count = GetTextLength(text);
    float width = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const int ch = GetTextChar(text, i, nullptr);
        const SCharDescr* c = GetChar(ch);
        if (!c)
            c = &defaultChar;
        width += float(c->xAdvance) * scale;
        if (i + 1 < count)
            width += AdjustForKerningPairs(ch, GetTextChar(text, i + 1, nullptr));
    }
    return width;
}

int FontBMFont::GetTextLength(const char* text) const
{
    return text ? int(std::strlen(text)) : 0;
}

int FontBMFont::GetTextChar(const char* text, int pos, int* next) const
{
    if (next)
        *next = pos + 1;
    // Without the cast a byte such as 0xE9 could become negative and miss its entry, which is
    // stored under 233.
    return static_cast<unsigned char>(text[pos]);
}

int FontBMFont::FindTextChar(const char* text, int start, int count, int ch) const
{
    for (int i = start; i < count; ++i)
        if (GetTextChar(text, i, nullptr) == ch)
            return i;
    return -1;
}

void FontBMFont::SetHeight(float h)
{
    // With a line height of 32, asking for 16 gives a scale of 0.5. Before a line height is loaded
    // the call changes nothing, which also avoids a division by zero.
    if (lineHeight != 0)
        scale = h / float(lineHeight);
}

float FontBMFont::NextTabStop(float x)
{
    // Stops are multiples of 22 counted from 0, not from the start of the line, and the result
    // lies beyond x: 21 gives 22, and 22 gives 44.
    return float((int(x) / 22 + 1) * 22);
}

void FontBMFont::begin()
{
    if (!renderer_ || !program_)
        return;
    renderer_->SetShaderProgram(program_);
    renderer_->ApplyShaderParameters();
}

// Uploads the vertices and draws the first sprites of the batch. The caller then resets its own
// count, and the same buffer is filled again from the front.
void FontBMFont::flush(int sprites)
{
    if (sprites <= 0 || !sprites_)
        return;
    sprites_->UpdateSpriteData();
    sprites_->Render(renderer_, sprites);
    ++drawCalls_;
}

// Draws one line with y as its baseline. Tabs move the pen, other bytes become one quad each, and
// a batch ends when the page changes, the buffer is full or the text is done. The font program
// must already be selected; spacing is added after each space.
void FontBMFont::internalWrite(float x, float y, float z, const char* text, int count, float spacing)
{
    if (!sprites_ || !renderer_)
        return;
    // The extra reference keeps the caller's blend state alive while another one is set; it is
    // restored and released at the end.
    GPU::BlendState* kept = renderer_->GetBlendSate();
    if (kept)
        kept->AddRef();
    if (renderer_->blendPool)
        renderer_->SetBlendState(renderer_->blendPool->entries[1]);
    float penX = x;
    // The font measures downwards from the top of the line. With y 100, base 26, offset 5, height
    // 20 and scale 1, the top is 126 and the glyph covers 121 down to 101.
    const float top = y + float(base) * scale;
    int boundPage = -1;
    int written = 0;
    VERTEX_3P4C2T* v = sprites_->GetSpriteDataColored();
    for (int i = 0; i < count; ++i)
    {
        const int ch = static_cast<unsigned char>(text[i]);
        if (ch == '\t')
        {
            int n = -1;
            if (i + 4 < count && text[i + 1] == '{')
            {
                // The closing brace may stand at most four places after the opening one, so three
                // digits fit. "\t{150}" sets the pen to x + 150 whatever was written before it,
                // while "\t{1500}" goes to the next stop and its braces are drawn as text.
                const int end = std::min(i + 6, count);
                for (int j = i + 2; j < end; ++j)
                    if (text[j] == '}')
                    {
                        n = std::atoi(std::string(text + i + 2, size_t(j - i - 2)).c_str());
                        // Moves to the brace, so that the loop continues with the character after
                        // it.
                        i = j;
                        break;
                    }
            }
            penX = (n >= 1 && n <= 64000) ? x + float(n) : NextTabStop(penX);
            continue;
        }
        const SCharDescr* c = GetChar(ch);
        if (!c)
            c = &defaultChar;
        if (c->page != boundPage)
        {
            // Glyphs of another page: what is written so far is drawn with its own page first.
            flush(written);
            written = 0;
            boundPage = c->page;
            GPU::Texture2D* page =
                c->page >= 0 && size_t(c->page) < pages.size() ? pages[size_t(c->page)] : nullptr;
            renderer_->SetResource(0u, page);
        }
        if (written == kSprites)
        {
            flush(written);
            written = 0;
        }
        const float left = penX + float(c->xOffset) * scale;
        const float right = left + float(c->width) * scale;
        const float glyphTop = top - float(c->yOffset) * scale;
        const float bottom = glyphTop - float(c->height) * scale;
        // Texture coordinates are fractions of the page: x 64 and width 16 on a page 256 wide give
        // 0.25 to 0.3125. A size of zero, as before any description is loaded, gives 0 instead of
        // a division by zero.
        const float u0 = scaleW ? float(c->x) / float(scaleW) : 0.0f;
        const float u1 = scaleW ? float(c->x + c->width) / float(scaleW) : 0.0f;
        const float v0 = scaleH ? float(c->y) / float(scaleH) : 0.0f;
        const float v1 = scaleH ? float(c->y + c->height) / float(scaleH) : 0.0f;
        VERTEX_3P4C2T* q = v + 4 * written;
        auto corner = [&](VERTEX_3P4C2T& o, float px, float py, float u, float tv)
        {
            o.x = px;
            o.y = py;
            o.z = z;
            o.r = colour.x;
            o.g = colour.y;
            o.b = colour.z;
            o.a = colour.w;
            o.u = u;
            o.v = tv;
        };
        // Corners run from the lower left around to the upper left. v1 belongs to the bottom,
        // because page rows count downwards while y goes up.
        corner(q[0], left, bottom, u0, v1);
        corner(q[1], right, bottom, u1, v1);
        corner(q[2], right, glyphTop, u1, v0);
        corner(q[3], left, glyphTop, u0, v0);
        ++written;
        // Kerning needs a following character, and after the last glyph the pen is no longer used.
        if (i + 1 < count)
        {
            penX += float(c->xAdvance) * scale;
            if (ch == ' ')
                penX += spacing;
            penX += AdjustForKerningPairs(ch, static_cast<unsigned char>(text[i + 1]));
        }
    }
    flush(written);
    renderer_->SetBlendState(kept);
    if (kept)
        kept->Release();
}

// Splits at line feeds and aligns each line by its own width. An empty line draws nothing but
// still moves down: "a\n\nb" with a line height of 16 writes at y and y - 32.
void FontBMFont::writeML(float x, float y, float z, const char* text, int count, unsigned align)
{
    int start = 0;
    while (start < count)
    {
        int end = FindTextChar(text, start, count, '\n');
        if (end < 0)
            end = count;
        const int length = end - start;
        float lx = x;
        if (align == Align_Center || align == Align_Right)
        {
            // An empty line must not be measured, since GetTextWidth takes a count of 0 as the
            // whole remaining text.
            const float w = length > 0 ? GetTextWidth(text + start, length) : 0.0f;
            lx = align == Align_Center ? x - w / 2 : x - w;
        }
        internalWrite(lx, y, z, text + start, length, 0.0f);
        y -= float(lineHeight) * scale;
        start = end + 1;
    }
}

// Fills lines greedily with whole words. With a width of 100, a space of 5 and words of 40, 40 and
// 30, the first two make 85; the third would make 120, so it starts the next line.
void FontBMFont::writeBox(float x, float y, float z, float width, const char* text, int count, unsigned mode)
{
    const float spaceWidth = GetTextWidth(" ", 1);
    int pos = 0;
    while (pos < count)
    {
        const int lineStart = pos;
        int lineEnd = pos;
        int words = 0;
        float current = 0.0f;
        bool soft = false;
        for (;;)
        {
            const int wordStart = pos;
            int wordEnd = pos;
            while (wordEnd < count && text[wordEnd] != ' ' && text[wordEnd] != '\n')
                ++wordEnd;
            const float wordWidth =
                wordEnd > wordStart ? GetTextWidth(text + wordStart, wordEnd - wordStart) : 0.0f;
            if (wordEnd > wordStart)
                ++words;
            const float gap = words > 1 ? spaceWidth : 0.0f;
            // The first word of a line is accepted even when wider than the box; otherwise it
            // would be put off to the next line forever.
            if (words == 1 || current + gap + wordWidth <= width)
            {
                current += gap + wordWidth;
                // lineEnd stays behind the last accepted word, so the space or line feed after it
                // is not drawn.
                lineEnd = wordEnd;
                pos = wordEnd;
                if (pos >= count || text[pos] == '\n')
                {
                    if (pos < count)
                        ++pos; // the line feed
                    break;
                }
                ++pos; // one space after the word
            }
            else
            {
                // The word begins the next line; one space before it is skipped.
                soft = true;
                pos = wordStart;
                if (pos == lineStart)
                    ++pos; // never stand still on a line that takes nothing
                break;
            }
        }
        float lx = x;
        float spacing = 0.0f;
        if (mode == Align_Center)
            lx = x + (width - current) / 2;
        else if (mode == Align_Right)
            lx = x + width - current;
        else if (mode == Align_Justify && soft)
            spacing = words >= 3 ? (width - current) / float(words - 2) : (width - current);
        internalWrite(lx, y, z, text + lineStart, lineEnd - lineStart, spacing);
        y -= float(lineHeight) * scale;
    }
}

// Formats into the buffer shared by the write calls, cutting text that is too long, so each call
// overwrites the previous text. A positive count is taken as it is and must not exceed the
// formatted length; 0 or less means all of it.
int FontBMFont::formatText(int count, const char* format, va_list args)
{
    std::vsnprintf(text_, sizeof text_, format, args);
    begin();
    return count > 0 ? count : int(std::strlen(text_));
}

void FontBMFont::Write(float x, float y, float z, int count, unsigned align, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    count = formatText(count, format, args);
    va_end(args);
    if (align == Align_Center || align == Align_Right)
    {
        const float w = GetTextWidth(text_, count);
        x = align == Align_Center ? x - w / 2 : x - w;
    }
    // Line feeds are not split here; they are looked up like other characters.
    internalWrite(x, y, z, text_, count, 0.0f);
}

void FontBMFont::WriteML(float x, float y, float z, int count, unsigned align, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    count = formatText(count, format, args);
    va_end(args);
    writeML(x, y, z, text_, count, align);
}

void FontBMFont::WriteBox(float x, float y, float z, float width, int count, unsigned mode,
                          const char* format, ...)
{
    va_list args;
    va_start(args, format);
    count = formatText(count, format, args);
    va_end(args);
    writeBox(x, y, z, width, text_, count, mode);
}

// Loaders

static uint32_t channelMask(int channel)
{
    // Only a single channel has a mask; a combination such as 15 gives 0.
    switch (channel)
    {
    case 1:
        return 0x00010000;
    case 2:
        return 0x00000100;
    case 4:
        return 0x00000001;
    case 8:
        return 0x01000000;
    default:
        return 0;
    }
}

void FontBMFontLoader::addChar(int id, int x, int y, int w, int h, int xoffset, int yoffset, int xadvance,
                               int page, int channel)
{
    SCharDescr c;
    c.x = int16_t(x);
    c.y = int16_t(y);
    c.width = int16_t(w);
    c.height = int16_t(h);
    c.xOffset = int16_t(xoffset);
    c.yOffset = int16_t(yoffset);
    c.xAdvance = int16_t(xadvance);
    c.page = int16_t(page);
    c.channelMask = channelMask(channel);
    if (id == -1)
        font_->defaultChar = c;
    else if (id >= 0 && !font_->chars.count(id))
        font_->chars[id] = std::make_unique<SCharDescr>(c);
}

void FontBMFontLoader::addKerningPair(int first, int second, int amount)
{
    // Text is read as bytes, so a larger first character could never match. The pair is stored
    // with its first character, so characters must be loaded before kerning; a pair for an unknown
    // one is dropped.
    if (first < 0 || first > 255)
        return;
    auto found = font_->chars.find(first);
    if (found == font_->chars.end())
        return;
    found->second->kerning.push_back(second);
    found->second->kerning.push_back(amount);
}

namespace
{

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The tokens of one line: skip blanks; a quoted token runs to the next quote (inclusive); any
// other to the next blank or '='.
size_t skipBlanks(const std::string& s, size_t p)
{
    while (p < s.size() && isSpace(s[p]))
        ++p;
    return p;
}

size_t tokenEnd(const std::string& s, size_t p)
{
    if (p < s.size() && s[p] == '"')
    {
        const size_t q = s.find('"', p + 1);
        return q == std::string::npos ? s.size() : q + 1;
    }
    while (p < s.size() && !isSpace(s[p]) && s[p] != '=')
        ++p;
    return p;
}

} // namespace

// Reads a tag and its key=value pairs, then acts on the tag. "char id=65 x=10" gives the tag
// "char" with id 65 and x 10. Reading stops at the first malformed pair but keeps those before it,
// and a repeated key keeps its first value.
void FontBMFontLoaderTextFormat::interpretLine(const std::string& line, GPU::Texture2D* page, bool usePage)
{
    size_t p = skipBlanks(line, 0);
    const size_t tagEnd = tokenEnd(line, p);
    const std::string tag = line.substr(p, tagEnd - p);
    std::map<std::string, std::string> values;
    p = tagEnd;
    for (;;)
    {
        p = skipBlanks(line, p);
        if (p >= line.size())
            break;
        const size_t keyEnd = tokenEnd(line, p);
        const std::string key = line.substr(p, keyEnd - p);
        p = skipBlanks(line, keyEnd);
        if (p >= line.size() || line[p] != '=')
            break;
        p = skipBlanks(line, p + 1);
        if (p >= line.size())
            break;
        const size_t valueEnd = tokenEnd(line, p);
        values.emplace(key, line.substr(p, valueEnd - p));
        // An empty value, as in "id==5", ends the line, because the next round would start at the
        // same place.
        if (valueEnd == p)
            break;
        p = valueEnd;
    }
    auto number = [&](const char* key) -> int
    {
        auto found = values.find(key);
        // A missing key counts as 0, and so does a value that does not start with a number.
        return found == values.end() ? 0 : int(std::strtol(found->second.c_str(), nullptr, 10));
    };
    // hasOutline below depends on this value, so the info line has to come before the common line.
    if (tag == "info")
        outlineThickness_ = int16_t(number("outline"));
    else if (tag == "common")
    {
        font_->lineHeight = int16_t(number("lineHeight"));
        font_->base = int16_t(number("base"));
        font_->scaleW = int16_t(number("scaleW"));
        font_->scaleH = int16_t(number("scaleH"));
        // A broken description cannot make the loader allocate without bound.
        font_->internalSetPageCount(std::min(std::max(number("pages"), 0), 256));
        font_->hasOutline = number("packed") != 0 && outlineThickness_ != 0;
    }
    else if (tag == "char")
        addChar(number("id"), number("x"), number("y"), number("width"), number("height"), number("xoffset"),
                number("yoffset"), number("xadvance"), number("page"), number("chnl"));
    else if (tag == "kerning")
        addKerningPair(number("first"), number("second"), number("amount"));
    else if (tag == "page")
    {
        const int id = number("id");
        if (usePage)
        {
            if (page)
                font_->internalSetPage(id, page);
            return;
        }
        auto found = values.find("file");
        // The value is still in its quotes, which are cut off below. The size test keeps the
        // length size - 2 from wrapping around.
        if (found == values.end() || found->second.size() < 2)
            return;
        font_->internalLoadPage(id, found->second.substr(1, found->second.size() - 2), path_);
    }
}

int FontBMFontLoaderTextFormat::Load()
{
    if (!file_)
        return -1;
    std::string line;
    int c;
    while ((c = std::fgetc(file_)) != EOF)
    {
        if (c == '\n')
        {
            interpretLine(line, nullptr, false);
            line.clear();
        }
        else
            line += char(c);
    }
    // The last line counts even without a line feed. A carriage return needs no care, as it is
    // skipped as a blank.
    if (!line.empty())
        interpretLine(line, nullptr, false);
    std::fclose(file_);
    file_ = nullptr;
    return 0;
}

int FontBMFontLoaderTextFormat::LoadFromQFile(QFile& file)
{
    QTextStream stream(&file);
    while (!stream.atEnd())
        interpretLine(stream.readLine().toStdString(), nullptr, false);
    file.close();
    return 0;
}

int FontBMFontLoaderTextFormat::LoadFromString(const char* text, GPU::Texture2D* page)
{
    if (!text || !*text)
        return 0;
    // The first character is skipped (descriptions written into the code start with a line feed);
    // text after the last line feed is not read.
    const std::string all(text + 1);
    size_t start = 0;
    for (size_t nl = all.find('\n'); nl != std::string::npos; nl = all.find('\n', start))
    {
        interpretLine(all.substr(start, nl - start), page, true);
        start = nl + 1;
    }
    return 0;
}

// Reads the header and then blocks of a type byte, a four-byte size and the data, until the file
// ends. What was loaded before an error stays in the font.
int FontBMFontLoaderBinaryFormat::Load()
{
    if (!file_)
        return -1;
    // Each exit from here on goes through this, so the file is closed exactly once.
    auto close = [this](int result)
    {
        std::fclose(file_);
        file_ = nullptr;
        return result;
    };
    unsigned char header[4];
    if (std::fread(header, 1, 4, file_) != 4 || std::memcmp(header, "BMF", 3) != 0 || header[3] != 3)
        return close(-1);
    auto u16 = [](const unsigned char* b) { return unsigned(b[0]) | (unsigned(b[1]) << 8); };
    // Values are put together byte by byte, low byte first, so neither alignment nor the machine's
    // byte order matters. The bytes FE FF give -2.
    auto s16 = [](const unsigned char* b) { return int(int16_t(uint16_t(b[0] | (b[1] << 8)))); };
    auto u32 = [](const unsigned char* b)
    { return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24); };
    for (;;)
    {
        const int type = std::fgetc(file_);
        if (type == EOF)
            return close(0);
        unsigned char sizeBytes[4];
        // A file that ends inside the size counts as finished, not as an error.
        if (std::fread(sizeBytes, 1, 4, file_) != 4)
            return close(0);
        const uint32_t size = u32(sizeBytes);
        if (type < 1 || type > 5)
        {
            TQLog::UserLog(__FILE__, __LINE__, L"Unexpected block type (%d)", type);
            return close(-1);
        }
        // A block larger than any font needs is a broken file, not a request to allocate.
        if (size > (16u << 20))
            return close(-1);
        std::vector<unsigned char> block(size);
        if (size && std::fread(block.data(), 1, size, file_) != size)
            return close(-1);
        const unsigned char* b = block.data();
        switch (type)
        {
        case 1:
            if (size > 13)
                outlineThickness_ = b[13];
            break;
        case 2:
            // Byte 10 is the last one read, hence the minimum of 11. The page count has the same
            // limit as in the text format.
            if (size >= 11)
            {
                font_->lineHeight = int16_t(u16(b));
                font_->base = int16_t(u16(b + 2));
                font_->scaleW = int16_t(u16(b + 4));
                font_->scaleH = int16_t(u16(b + 6));
                font_->internalSetPageCount(int(std::min(u16(b + 8), 256u)));
                font_->hasOutline = (b[10] & 1) && outlineThickness_ != 0;
            }
            break;
        case 3:
        {
            size_t p = 0;
            // File names follow one another, each ended by a zero byte, and their position is the
            // page id: "a.png", zero, "b.png", zero gives pages 0 and 1.
            for (int n = 0; p < size; ++n)
            {
                size_t e = p;
                while (e < size && b[e])
                    ++e;
                font_->internalLoadPage(n, std::string(reinterpret_cast<const char*>(b + p), e - p), path_);
                p = e + 1;
            }
            break;
        }
        case 4:
            // Records of 20 bytes; an incomplete one at the end is ignored. An id with all bits
            // set becomes -1 and so fills the default character.
            for (size_t p = 0; p + 20 <= size; p += 20)
                addChar(int(u32(b + p)), int(u16(b + p + 4)), int(u16(b + p + 6)), int(u16(b + p + 8)),
                        int(u16(b + p + 10)), s16(b + p + 12), s16(b + p + 14), s16(b + p + 16), b[p + 18],
                        b[p + 19]);
            break;
        case 5:
            for (size_t p = 0; p + 10 <= size; p += 10)
                addKerningPair(int(u32(b + p)), int(u32(b + p + 4)), s16(b + p + 8));
            break;
        }
    }
}

int FontPool::Init(VivAvevRenderer& owner, const boost::intrusive_ptr<GPU::Renderer>& renderer)
{
    InitVivAvevResources();
    font = std::make_unique<FontBMFont>();
    QString resource = QStringLiteral(":/data/fonttest.fnt");
    const TQ::Path empty;
    // A failure is only logged. The font object stays, so pointers to it are not null, and without
    // sprites its write calls draw nothing.
    if (font->InitQt(resource, &empty, renderer, &owner) != 0)
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"GPU::FontPool()::Error Loading Font...");
    return 1;
}

} // namespace VivAvev
