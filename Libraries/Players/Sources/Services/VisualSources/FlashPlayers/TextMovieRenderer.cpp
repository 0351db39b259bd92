/*
 * Paints one text look over the caller's pixel memory, which a Cairo surface wraps without
 * copying. The picture starts black, gets its grey box if one is asked for, then the text, which
 * Pango wraps to the box width and which is shrunk to fit when no size is set. The luma alpha step
 * works on the raw bytes, so it comes after Cairo has finished. Nothing is kept between calls.
 */
#include "Services/VisualSources/FlashPlayers/TextMovieRenderer.h"

#include <algorithm>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <string>

#include "Files/Utf8.h"
#include "Services/VisualSources/FlashPlayers/LumaAlpha.h"

namespace
{
// Takes each wchar_t as one whole code point, which holds where wchar_t has 32 bits, as on Linux.
std::string utf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        Utf8::Append(out, static_cast<char32_t>(c));
    return out;
}

// The layout's ink size in pixels at a font size.
void layoutAt(PangoLayout* layout, PangoFontDescription* font, double size, int& width, int& height)
{
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    width = logical.width;
    height = logical.height;
}
} // namespace

int TextMovieRowBytes(int width)
{
    return cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
}

bool DrawTextMovie(const TextMovieLook& look, unsigned char* pixels, int width, int height, int rowBytes)
{
    // Memory laid out with another stride is refused before Cairo sees it; a width of 1920 needs
    // 7680 bytes a row.
    if (!pixels || width <= 0 || height <= 0 || rowBytes != TextMovieRowBytes(width))
        return false;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, rowBytes);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        // A failed surface is still an object with a reference to give back.
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    // At least one pixel each way, since the layout width and the fitting below need a positive
    // box.
    const int boxWidth = std::max(1, look.boxWidth);
    const int boxHeight = std::max(1, look.boxHeight);
    // On whole pixels, so that the box has sharp edges.
    const int left = look.boxX - boxWidth / 2;
    // The halving drops the remainder: a height of 101 centred on 200 runs from 150 up to 251.
    const int top = look.boxY - boxHeight / 2;
    if (look.backgroundLuminance > 0)
    {
        const double grey = std::min(255, look.backgroundLuminance) / 255.0;
        cairo_set_source_rgba(cr, grey, grey, grey, 1);
        cairo_rectangle(cr, left, top, boxWidth, boxHeight);
        cairo_fill(cr);
    }

    if (!look.text.empty())
    {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        const std::string text = utf8(look.text);
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
        pango_layout_set_width(layout, boxWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, utf8(look.font.empty() ? L"DejaVu Sans" : look.font).c_str());
        pango_font_description_set_style(font, look.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

        int textWidth = 0;
        int textHeight = 0;
        // A set size is used as it is and never fitted. Otherwise fitting starts at half the box
        // height or the cap: a box 200 high with a cap of 60 starts at 60, not 100.
        double size = look.textSize > 0 ? look.textSize : boxHeight / 2.0;
        if (look.textSize <= 0 && look.maxAutoSize > 0)
            size = std::min(size, static_cast<double>(look.maxAutoSize));
        layoutAt(layout, font, size, textWidth, textHeight);
        // Fit to the box: shrink until the wrapped text stands inside it.
        for (int step = 0; look.textSize <= 0 && step < 8 && (textHeight > boxHeight || textWidth > boxWidth);
             ++step)
        {
            // The tighter direction decides: text 200 high in a box of 100 takes size 50 to 25.
            // The factor 0.95 makes a step shrink noticeably even when the overflow is tiny. After
            // eight steps, whatever still sticks out is cut by the clip.
            const double scale = std::min(boxHeight / static_cast<double>(std::max(1, textHeight)),
                                          boxWidth / static_cast<double>(std::max(1, textWidth)));
            size = std::max(1.0, size * std::min(0.95, scale));
            layoutAt(layout, font, size, textWidth, textHeight);
        }

        cairo_save(cr);
        cairo_rectangle(cr, left, top, boxWidth, boxHeight);
        cairo_clip(cr);
        // A negative zoom counts as zero; the text is then skipped while the box behind it stays.
        const double zoom = std::max(0.0, look.zoom) / 100.0;
        cairo_translate(cr, left + boxWidth / 2.0, top + boxHeight / 2.0);
        cairo_scale(cr, zoom, zoom);
        // The layout is as wide as the box and centres its own lines, so only the height uses the
        // measured text.
        cairo_translate(cr, -boxWidth / 2.0, -textHeight / 2.0);
        cairo_set_source_rgba(cr, ((look.colour >> 16) & 0xFF) / 255.0, ((look.colour >> 8) & 0xFF) / 255.0,
                              (look.colour & 0xFF) / 255.0, 1);
        if (zoom > 0.0)
            pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
        pango_font_description_free(font);
        g_object_unref(layout);
    }
    cairo_destroy(cr);
    // Pending drawing must reach the memory before the bytes are touched directly.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (look.lumaAlpha)
        ApplyLumaAlpha(pixels, width, height, rowBytes);
    return true;
}
