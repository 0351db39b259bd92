#pragma once

#include <memory>

#include <wx/bitmap.h>

class wxDC;

// A pattern repeated edge to edge into a bitmap of any requested length, built once and grown
// from its previous build; asking for a shorter one costs nothing.
class IZelExpandableBitmap
{
public:
    virtual ~IZelExpandableBitmap() = default;
    // Valid until the next call or the object's end. One object serves one pattern (and one
    // transparency setting) for its whole life.
    virtual wxBitmap* GetBitmap(int length, const wxBitmap& pattern, bool isTransparent) = 0;
};

class ZelExpandableBitmapBase : public IZelExpandableBitmap
{
public:
    wxBitmap* GetBitmap(int length, const wxBitmap& pattern, bool isTransparent) override;
    // How many times the cache was built from the pattern or grown (for the tests of its reuse).
    int GetBuildCount() const { return builds_; }
    int GetBuiltLength() const { return builtLength_; }

protected:
    explicit ZelExpandableBitmapBase(bool vertical) : vertical_(vertical) {}

private:
    wxBitmap* answer(int length);

    const bool vertical_;
    std::unique_ptr<wxBitmap> cache_;
    int builtLength_ = 0;
    int lastLength_ = 0;
    const wxBitmap* pattern_ = nullptr;
    bool transparent_ = false;
    wxBitmap view_;
    int builds_ = 0;
};

class ZelHorizontalExpandablebBitmap : public ZelExpandableBitmapBase
{
public:
    ZelHorizontalExpandablebBitmap() : ZelExpandableBitmapBase(false) {}
};

class ZelVerticalExpandablebBitmap : public ZelExpandableBitmapBase
{
public:
    ZelVerticalExpandablebBitmap() : ZelExpandableBitmapBase(true) {}
};

// Copies of pattern from (x, y) to the right until width is covered, clipped to width.
void DrawHorizontalPatternToDC(int width, wxDC& dc, const wxBitmap& pattern, int x, int y,
                               bool isTransparent);
