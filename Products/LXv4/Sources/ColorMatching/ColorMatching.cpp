/*
 * Converts sRGB colours to a display's colours through a 3D table computed with Little CMS.
 * DisplayProfile fetches the ICC bytes from X11 and BuildTable samples the transform on a regular
 * grid. From there the table takes one of two paths: CreateColorMatchingObjects turns it into a 3D
 * texture with its shader and program, or PictureMatcher interpolates in it on the processor. Both
 * paths rely on the same table order, with red varying slowest and blue fastest, so a change to
 * that order must be made in BuildTable, TexelsFromTable and PictureMatcher::Apply together.
 */
#include "ColorMatching.h"

#include "Framework/ZelBitmap.h"
#include "GPUService/BitmapTexture3D.h"
#include "GPUService/Shader.h"
#include "GPUService/ShaderFactory.h"
#include "GPUService/ShaderProgram.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <lcms2.h>
#include <wx/display.h>
#include <wx/window.h>

#include <algorithm>
#include <locale>
#include <memory>
#include <sstream>

namespace ColorMatching
{

namespace
{

// The texels and the bitmap of the last lookup texture made: the texture keeps a pointer to its
// bitmap, so both live until the next table replaces them.
struct LookupStore
{
    std::vector<uint8_t> texels;
    std::unique_ptr<ZelBitmap> bitmap;
};
// The function's static object lives until the program ends, so the bitmap outlasts the call that
// made the texture.
LookupStore& Store()
{
    static LookupStore store;
    return store;
}

// Little CMS handles are plain void pointers, so the deleters let unique_ptr release them on every
// return path; unique_ptr does not call them for null.
struct ProfileCloser
{
    void operator()(void* p) const { cmsCloseProfile(p); }
};
struct TransformCloser
{
    void operator()(void* p) const { cmsDeleteTransform(p); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformCloser>;

// Formats a number for shader text. The classic locale guarantees a decimal point; a user locale
// with a decimal comma would break the shader's syntax.
std::wstring Number(double value)
{
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Replaces the first occurrence of `what` in `text`.
void ReplaceFirst(std::wstring& text, const std::wstring& what, const std::wstring& with)
{
    const size_t at = text.find(what);
    if (at != std::wstring::npos)
        text.replace(at, what.size(), with);
}

} // namespace

std::vector<uint8_t> DisplayProfile(int displayIndex)
{
    std::vector<uint8_t> bytes;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return bytes;
    // Monitor 0 uses the name without a suffix, monitor 2 uses "_ICC_PROFILE_2".
    const std::string name =
        displayIndex > 0 ? "_ICC_PROFILE_" + std::to_string(displayIndex) : std::string("_ICC_PROFILE");
    // True asks only for an existing atom, so a name nobody has published gives None and is not
    // created on the server.
    const Atom atom = XInternAtom(display, name.c_str(), True);
    if (atom != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A profile is at most a few megabytes: ask for 16 MB (in 32-bit units).
        if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 4L << 20, False, AnyPropertyType,
                               &type, &format, &count, &after, &data) == Success &&
            data && format == 8)
            bytes.assign(data, data + count);
        // Xlib allocated this buffer, so it is freed even when its format was rejected and nothing
        // was copied.
        if (data)
            XFree(data);
    }
    XCloseDisplay(display);
    return bytes;
}

bool BuildTable(const std::vector<uint8_t>& displayProfile, std::vector<uint16_t>& table, int N)
{
    // A single grid point would make the divisor n - 1 below zero.
    if (N < 2)
        return false;
    const Profile source(cmsCreate_sRGBProfile());
    const Profile target(
        displayProfile.empty()
            ? cmsCreate_sRGBProfile()
            : cmsOpenProfileFromMem(displayProfile.data(), cmsUInt32Number(displayProfile.size())));
    if (!source || !target)
        return false;
    // The rendering intent is the one named in the display profile's header.
    const Transform transform(cmsCreateTransform(source.get(), TYPE_RGB_16, target.get(), TYPE_RGB_16,
                                                 cmsGetHeaderRenderingIntent(target.get()), 0));
    if (!transform)
        return false;
    const size_t n = size_t(N);
    std::vector<uint16_t> input(n * n * n * 3);
    size_t k = 0;
    // The loop nesting sets the table order: blue advances with each entry, red only after n * n
    // entries.
    for (size_t r = 0; r < n; ++r)
        for (size_t g = 0; g < n; ++g)
            for (size_t b = 0; b < n; ++b)
                for (size_t c : {r, g, b})
                    input[k++] = uint16_t((c * 65535 + (n - 1) / 2) / (n - 1));
    table.assign(input.size(), 0);
    // The count is in pixels, not in values: 32768 for N = 32, while each vector holds three times
    // as many.
    cmsDoTransform(transform.get(), input.data(), table.data(), cmsUInt32Number(n * n * n));
    return true;
}

std::vector<uint8_t> TexelsFromTable(const std::vector<uint16_t>& table, int N)
{
    const size_t n = size_t(N);
    std::vector<uint8_t> texels(n * n * n * 4, 0);
    // A table too short for N gives texels that are all zero, alpha included, instead of reading
    // past its end.
    if (table.size() < n * n * n * 3)
        return texels;
    // Truncates rather than rounds: 65535 becomes 255 and 32768 becomes 127.
    const auto byte = [](uint16_t v) { return uint8_t(float(v) / 65535.0f * 255.0f); };
    for (size_t z = 0; z < n; ++z)
        for (size_t y = 0; y < n; ++y)
            for (size_t x = 0; x < n; ++x)
            {
                // The two indexes run in opposite directions, because x is the fastest axis of the
                // texture but red the slowest of the table. For N = 32, texel (1, 0, 0) is the
                // second texel and takes entry 1024, one step of red.
                const uint16_t* entry = &table[3 * (z + n * y + n * n * x)];
                uint8_t* texel = &texels[4 * (x + n * y + n * n * z)];
                texel[2] = byte(entry[0]);
                texel[1] = byte(entry[1]);
                texel[0] = byte(entry[2]);
                texel[3] = 255;
            }
    return texels;
}

std::wstring ShaderSource()
{
    // The table is on unit 1, whose sampler the renderer binds by its name "texture_1".
    std::wstring text = L"SAMPLER_0_2D_NPOT;\n"
                        L"SAMPLER_1_3D;\n"
                        L"#define lut texture_1\n"
                        L"void main()\n"
                        L"{\n"
                        L"    vec4 rawColor = TEX_0_2D_NPOT(gl_TexCoord[0].xy);";
    text += L"\n";
    text += L"    gl_FragColor = texture3D(lut, <scale>f * rawColor.rgb + <offset>f);\n"
            L"}\n";
    const double N = kGridPoints;
    // For 32 points the scale is 0.96875 and the offset 0.015625. Full intensity is then looked up
    // at 0.984375, the middle of the last texel; without this the linear filter would not line up
    // with the grid points.
    ReplaceFirst(text, L"<scale>", Number((N - 1.0) / N));
    ReplaceFirst(text, L"<offset>", Number(0.5 / N));
    return text;
}

bool CreateColorMatchingObjects(const wxWindow& window, GPU::Renderer& renderer,
                                boost::scoped_ptr<GPU::PixelShader>& shader,
                                boost::scoped_ptr<GPU::ShaderProgram>& program,
                                boost::scoped_ptr<GPU::BitmapTexture3D>& lookup)
{
    std::vector<uint8_t> profile;
    // The window is consulted only while the lookup holder is empty. A caller that wants the table
    // of another display must empty that holder first.
    if (!lookup)
    {
        const int display = wxDisplay::GetFromWindow(&window);
        if (display == wxNOT_FOUND)
            return false;
        profile = DisplayProfile(display);
    }
    return CreateColorMatchingObjects(profile, renderer, shader, program, lookup);
}

bool CreateColorMatchingObjects(const std::vector<uint8_t>& displayProfile, GPU::Renderer& renderer,
                                boost::scoped_ptr<GPU::PixelShader>& shader,
                                boost::scoped_ptr<GPU::ShaderProgram>& program,
                                boost::scoped_ptr<GPU::BitmapTexture3D>& lookup)
{
    constexpr int N = kGridPoints;
    if (!lookup)
    {
        std::vector<uint16_t> table;
        if (!BuildTable(displayProfile, table, N))
            return false;
        auto texels = std::make_unique<LookupStore>();
        texels->texels = TexelsFromTable(table, N);
        texels->bitmap = std::make_unique<ZelBitmap>();
        // The volume is passed as a flat picture of N * N rows, its N slices stacked one below
        // another: 32 by 1024 pixels with 128 bytes per row.
        texels->bitmap->SetContent(N, N * N, texels->texels.data(), ZBT_ARGB, N * 4, false);
        lookup.reset(GPU::BitmapTexture3D::CreateFromBitmap(renderer, *texels->bitmap,
                                                            GPU::Vector3DI(N, N, N), GPU::TCF_RGBA32, 0));
        // Moving keeps the addresses of the texel buffer and the bitmap, so the pointers handed
        // out above remain valid in the store.
        Store() = std::move(*texels);
    }
    if (!lookup || lookup->GetStatus() != 0)
        return false;
    if (shader && program)
        return true;
    std::wstring source = ShaderSource();
    // The new shader and program are built in local owners and handed over only after both
    // succeed, so a failure leaves the caller's pair untouched.
    std::unique_ptr<GPU::PixelShader> newShader(
        ShaderFactory::CreatePixelShader(renderer, source, ShaderFactory::defaultPixelShaderProfile_));
    if (!newShader || newShader->GetStatus() != 0)
        return false;
    std::unique_ptr<GPU::ShaderProgram> newProgram(ShaderFactory::CreateShaderProgram(*newShader));
    if (!newProgram || newProgram->GetStatus() != 0)
        return false;
    shader.reset(newShader.release());
    program.reset(newProgram.release());
    return true;
}

// Precomputes, for each of the 256 byte values, where it falls between two grid points, so Apply
// needs no division to place a pixel.
PictureMatcher::PictureMatcher(std::vector<uint16_t> table, int N) : table_(std::move(table)), n_(size_t(N))
{
    const size_t last = n_ - 1;
    for (int v = 0; v < 256; ++v)
    {
        // Grid point i stands for the byte value 255 i / (N - 1).
        const size_t scaled = size_t(v) * last * 256 / 255;
        size_t low = scaled / 256;
        uint16_t weight = uint16_t(scaled % 256);
        // Byte 255 lands exactly on the last point, which has no upper neighbour. It is expressed
        // as the point before it with full weight, so Apply can read the upper corner without a
        // bounds check.
        if (low >= last)
        {
            low = last - 1;
            weight = 256;
        }
        lower_[v] = uint8_t(low);
        weight_[v] = weight;
    }
}

std::unique_ptr<PictureMatcher> PictureMatcher::ForWindow(const wxWindow& window)
{
    const int display = wxDisplay::GetFromWindow(&window);
    if (display == wxNOT_FOUND)
        return nullptr;
    const std::vector<uint8_t> profile = DisplayProfile(display);
    std::vector<uint16_t> table;
    if (profile.empty() || !BuildTable(profile, table))
        return nullptr;
    return std::make_unique<PictureMatcher>(std::move(table));
}

void PictureMatcher::Apply(uint8_t* rgb, size_t pixels) const
{
    if (n_ < 2 || table_.size() < n_ * n_ * n_ * 3)
        return;
    const size_t nn = n_ * n_;
    for (size_t p = 0; p < pixels; ++p, rgb += 3)
    {
        // All three inputs are read before the loop below overwrites the pixel in place.
        const size_t r = lower_[rgb[0]], g = lower_[rgb[1]], b = lower_[rgb[2]];
        const uint32_t wr = weight_[rgb[0]], wg = weight_[rgb[1]], wb = weight_[rgb[2]];
        const uint16_t* corner = &table_[(nn * r + n_ * g + b) * 3];
        // Distances in table values from a grid point to its next neighbour along red, green and
        // blue.
        const size_t dr = nn * 3, dg = n_ * 3, db = 3;
        for (int c = 0; c < 3; ++c)
        {
            const uint16_t* e = corner + c;
            // Along blue, then green, then red; weights in 1/256.
            const uint64_t b00 = uint64_t(e[0]) * (256 - wb) + uint64_t(e[db]) * wb;
            const uint64_t b01 = uint64_t(e[dg]) * (256 - wb) + uint64_t(e[dg + db]) * wb;
            const uint64_t b10 = uint64_t(e[dr]) * (256 - wb) + uint64_t(e[dr + db]) * wb;
            const uint64_t b11 = uint64_t(e[dr + dg]) * (256 - wb) + uint64_t(e[dr + dg + db]) * wb;
            const uint64_t g0 = b00 * (256 - wg) + b01 * wg;
            const uint64_t g1 = b10 * (256 - wg) + b11 * wg;
            const uint64_t value = g0 * (256 - wr) + g1 * wr; // 16-bit value times 2^24
            // To a byte, rounded: value / 2^24 * 255 / 65535 = value / (2^24 * 257).
            const uint64_t scale = uint64_t(257) << 24;
            // Adding half the divisor rounds to nearest. An interpolated 65535 gives exactly 255.
            // The sums need 64 bits, since three weights of up to 256 enlarge a 16-bit value to as
            // much as 40 bits.
            rgb[c] = uint8_t(std::min<uint64_t>(255, (value + scale / 2) / scale));
        }
    }
}

} // namespace ColorMatching
