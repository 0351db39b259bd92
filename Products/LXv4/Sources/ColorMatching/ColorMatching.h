#pragma once

#include <boost/scoped_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class wxWindow;

namespace GPU
{
class BitmapTexture3D;
class PixelShader;
class Renderer;
class ShaderProgram;
} // namespace GPU

// Colour matching of the GPU-drawn widgets: a 3D lookup table of the transform from sRGB to the
// profile of the display that shows a window, uploaded as a 3D texture, and the pixel shader that
// looks every widget pixel up in it (the widget's picture on unit 0, the table on unit 1). The
// display's profile is the ICC profile X11 colour managers publish on the root window
// ("_ICC_PROFILE", "_ICC_PROFILE_<n>" for monitor n); without one the table is the identity.
// GUI thread only.
namespace ColorMatching
{

// Grid points per axis of the lookup table.
constexpr int kGridPoints = 32;

// The ICC profile published for monitor `displayIndex` of the X display, empty when there is none
// (or no X display).
std::vector<uint8_t> DisplayProfile(int displayIndex);

// The table of the transform from sRGB to `displayProfile` (empty: sRGB itself): N^3 entries of
// red, green and blue (0 to 65535); entry N^2 r + N g + b is the output for the grid input (r, g, b).
// False when the profile cannot be read or gives no transform.
bool BuildTable(const std::vector<uint8_t>& displayProfile, std::vector<uint16_t>& table,
                int N = kGridPoints);

// The table as texels of the 3D texture: N^3 texels of bytes blue, green, red, alpha; texel
// (x, y, z) at x + N y + N^2 z holds entry N^2 x + N y + z, so that the texture's x, y and z are
// the input red, green and blue.
std::vector<uint8_t> TexelsFromTable(const std::vector<uint16_t>& table, int N = kGridPoints);

// The lookup shader's text: the picture's colour c is looked up at 31/32 c + 1/64, the centres of
// the first and last texels.
std::wstring ShaderSource();

// Fills the holders for the display that shows `window` (see the next form); false, holders
// unchanged, when the window is on no display.
bool CreateColorMatchingObjects(const wxWindow& window, GPU::Renderer& renderer,
                                boost::scoped_ptr<GPU::PixelShader>& shader,
                                boost::scoped_ptr<GPU::ShaderProgram>& program,
                                boost::scoped_ptr<GPU::BitmapTexture3D>& lookup);

// Makes what is missing: the lookup texture (only when its holder is empty), then the shader and its
// program (only when one of them is missing). True when all three are usable afterwards. A lookup
// texture made here stays in its holder even when the shader then fails; on failure the other
// holders keep what they had.
bool CreateColorMatchingObjects(const std::vector<uint8_t>& displayProfile, GPU::Renderer& renderer,
                                boost::scoped_ptr<GPU::PixelShader>& shader,
                                boost::scoped_ptr<GPU::ShaderProgram>& program,
                                boost::scoped_ptr<GPU::BitmapTexture3D>& lookup);

// The same conversion on the processor, for pictures the toolkit draws (the engine's previews, read
// back into images): trilinear between the table's grid points, as the texture's linear filter
// does. Read-only once made, so any thread may apply it.
class PictureMatcher
{
public:
    // Over a table of BuildTable with N grid points per axis (N at least 2, N^3 entries).
    explicit PictureMatcher(std::vector<uint16_t> table, int N = kGridPoints);
    // For the display that shows `window`; null when the window is on no display, the display
    // publishes no profile (its pictures are shown as they are) or its profile gives no transform.
    static std::unique_ptr<PictureMatcher> ForWindow(const wxWindow& window);
    // Converts `pixels` pixels of red, green and blue bytes in place.
    void Apply(uint8_t* rgb, size_t pixels) const;

private:
    std::vector<uint16_t> table_;
    size_t n_;
    // For each byte value: the lower grid point and the weight of the upper one (0 to 256).
    uint8_t lower_[256];
    uint16_t weight_[256];
};

} // namespace ColorMatching
