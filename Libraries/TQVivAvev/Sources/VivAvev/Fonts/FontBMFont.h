#pragma once

#include "GPU/Common/Vector4DF.h"
#include "GPU/Renderer/Renderer.h"
#include "LibBase/System/FileSystem/Path.h"

#include <QFile>
#include <QString>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace VivAvev
{

namespace GPU = TQ::GPU;
class VivAvevRenderer;
class MeshSprites;

// One glyph of a bitmap font: its rectangle on its page, offsets, advance and kerning pairs
// (second character, amount).
struct SCharDescr
{
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t xOffset = 0, yOffset = 0, xAdvance = 0, page = 0;
    uint32_t channelMask = 0;
    std::vector<int32_t> kerning;
};

enum EFontTextEncoding
{
    EFontTextEncoding_None = 0,
    EFontTextEncoding_Utf8 = 1,
    EFontTextEncoding_Utf16 = 2,
};

// A bitmap font in the AngelCode BMFont format, drawn as sprites with the pool's font program.
// Coordinates are pixels of the viewport, y growing upwards; y is the baseline of the first line.
// Main thread only.
class FontBMFont
{
public:
    enum Align
    {
        Align_Left = 0,
        Align_Center = 1,
        Align_Right = 2,
        Align_Justify = 3,
    };
    static constexpr int kSprites = 256;
    static constexpr int kTextBuffer = 1024;

    FontBMFont();
    ~FontBMFont();
    FontBMFont(const FontBMFont&) = delete;
    FontBMFont& operator=(const FontBMFont&) = delete;

    // A text description from a Qt resource or file path; 0 (nothing loaded) when it cannot be
    // opened, -1 when the sprite batch cannot be made.
    int InitQt(QString& resource, const TQ::Path* path, const boost::intrusive_ptr<GPU::Renderer>& renderer,
               VivAvevRenderer* owner);
    // A text or binary ("BMF") description file.
    int Init(const TQ::Path* fontFile, const TQ::Path* path,
             const boost::intrusive_ptr<GPU::Renderer>& renderer, VivAvevRenderer* owner);
    // A text description held in memory whose every page is `page`.
    int InitHardcoded(const char* text, GPU::Texture2D* page,
                      const boost::intrusive_ptr<GPU::Renderer>& renderer, VivAvevRenderer* owner);
    void Destroy();

    void SetTextEncoding(EFontTextEncoding e) { encoding_ = e; }
    const SCharDescr* GetChar(int id) const;
    float AdjustForKerningPairs(int first, int second) const;
    float GetTextWidth(const char* text, int count) const;
    int GetTextLength(const char* text) const;
    int GetTextChar(const char* text, int pos, int* next) const;
    int FindTextChar(const char* text, int start, int count, int ch) const;
    void SetHeight(float h);
    float GetHeight() const { return float(lineHeight) * scale; }
    float GetBottomOffset() const { return float(base - lineHeight) * scale; }
    float GetTopOffset() const { return float(base) * scale; }
    void PreparePixelPerfectOutput() { scale = 1.0f; }
    void PrepareEffect() {}

    void Write(float x, float y, float z, int count, unsigned align, const char* format, ...);
    void WriteML(float x, float y, float z, int count, unsigned align, const char* format, ...);
    void WriteBox(float x, float y, float z, float width, int count, unsigned mode, const char* format, ...);

    // The position of the next tab stop after pen x (every 22 units from 0).
    static float NextTabStop(float x);
    // Draw calls made by the writes since the font was made (a full batch is one call).
    int GetDrawCallCount() const { return drawCalls_; }
    // The sprite batch the last draw wrote (null when the font could not make one).
    MeshSprites* GetSprites() const { return sprites_.get(); }

    // Filled by the loaders.
    int16_t lineHeight = 0;
    int16_t base = 0;
    int16_t scaleW = 0, scaleH = 0;
    SCharDescr defaultChar;
    bool hasOutline = false;
    ::GPU::Vector4DF colour{1, 1, 1, 1};
    float scale = 1.0f;
    std::map<int32_t, std::unique_ptr<SCharDescr>> chars;
    std::vector<GPU::Texture2D*> pages;
    TQ::Path path;

    void internalSetPageCount(int count);
    // Loads page `id` from a file beside the description (through the owner's texture pool).
    void internalLoadPage(int id, const std::string& file, const TQ::Path& loaderPath);
    void internalSetPage(int id, GPU::Texture2D* texture);

private:
    int createSprites();
    void bindCommon(const boost::intrusive_ptr<GPU::Renderer>& renderer, VivAvevRenderer* owner);
    void begin();
    // Formats into text_ and begins drawing; the characters to draw: count, or all when not positive.
    int formatText(int count, const char* format, va_list args);
    void internalWrite(float x, float y, float z, const char* text, int count, float spacing);
    void writeML(float x, float y, float z, const char* text, int count, unsigned align);
    void writeBox(float x, float y, float z, float width, const char* text, int count, unsigned mode);
    void flush(int sprites);

    EFontTextEncoding encoding_ = EFontTextEncoding_None;
    boost::intrusive_ptr<GPU::Renderer> renderer_;
    VivAvevRenderer* owner_ = nullptr;
    std::unique_ptr<MeshSprites> sprites_;
    GPU::ShaderProgram* program_ = nullptr;
    char text_[kTextBuffer] = {};
    int drawCalls_ = 0;
};

// Reads a font description into a font; lives for one initialisation.
class FontBMFontLoader
{
public:
    FontBMFontLoader(std::FILE* file, FontBMFont* font, const TQ::Path& path)
        : file_(file), font_(font), path_(path)
    {
    }
    virtual ~FontBMFontLoader() = default;
    virtual int Load() = 0;
    virtual int LoadFromQFile(QFile&) { return 0; }
    virtual int LoadFromString(const char*, GPU::Texture2D*) { return 0; }

protected:
    void addChar(int id, int x, int y, int w, int h, int xoffset, int yoffset, int xadvance, int page,
                 int channel);
    void addKerningPair(int first, int second, int amount);

    std::FILE* file_;
    FontBMFont* font_;
    TQ::Path path_;
    int outlineThickness_ = 0;
};

class FontBMFontLoaderTextFormat : public FontBMFontLoader
{
public:
    using FontBMFontLoader::FontBMFontLoader;
    int Load() override;
    int LoadFromQFile(QFile& file) override;
    int LoadFromString(const char* text, GPU::Texture2D* page) override;
    // One line of the description; `page` replaces the files of "page" lines when given.
    void interpretLine(const std::string& line, GPU::Texture2D* page, bool usePage);
};

class FontBMFontLoaderBinaryFormat : public FontBMFontLoader
{
public:
    using FontBMFontLoader::FontBMFontLoader;
    int Load() override;
};

// The program's one font, from the compiled-in resource ":/data/fonttest.fnt".
class FontPool
{
public:
    ~FontPool() { Destroy(); }
    int Init(VivAvevRenderer& owner, const boost::intrusive_ptr<GPU::Renderer>& renderer);
    void Destroy() { font.reset(); }
    std::unique_ptr<FontBMFont> font;
};

} // namespace VivAvev
