/*
 * Shows the engine's pictures in three kinds of window: the master output, the layer strip
 * previews and the visual preview. The Update methods reduce or convert a picture into a buffer,
 * swap or move it into a shared slot under a mutex and post at most one pending repaint through
 * CallAfter. The paint handlers, on the GUI thread, then draw the newest slot. The Update side
 * learns window sizes and counts from atomics written by the GUI side and leaves the window
 * pointers to posted lambdas and paint handlers. Destroy handlers null those pointers, so each use
 * checks them first.
 */
#include "UI/Displayers/DisplayerServiceWX.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/window.h>

#include "Application/TextureToBitmapManager.h"
#include "Framework/TimeService.h"
#include "Framework/ZelBitmap.h"
#include "Tools/AlphaBackgroundProvider.h"
#include "Framework/Trace.h"
#include "UI/ThemeManager.h"

namespace
{
// Serves both as the "realize" handler and as a direct call. The data pointer is the wxWindow
// itself; while it has no drawing window there is nothing to make native.
void paintOnItsOwn(GtkWidget* widget, gpointer data)
{
    auto* window = static_cast<wxWindow*>(data);
    if (GdkWindow* drawn = window->GTKGetDrawingWindow())
        gdk_window_ensure_native(drawn);
    (void)widget;
}
} // namespace

void DisplayerServiceWX::PaintOnItsOwn(wxWindow& window)
{
    // A window drawn inside its parent's native window makes the toolkit draw every window around
    // it at each repaint (the splitters, the panels, the frame: their paint handlers all run, for
    // the preview's area); one with its own native window is exposed alone.
    GtkWidget* widget = window.GetHandle();
    if (!widget)
        return;
    // Realized again after a move to another top-level window: native again.
    if (!g_object_get_data(G_OBJECT(widget), "morvane-paints-alone"))
    {
        // The mark on the widget keeps a second call for the same window from connecting the
        // handler twice.
        g_object_set_data(G_OBJECT(widget), "morvane-paints-alone", &window);
        // Connected "after" because the widget's own realize handler has to create the GdkWindow
        // first.
        g_signal_connect_after(widget, "realize", G_CALLBACK(paintOnItsOwn), &window);
    }
    // A widget that is already realized has sent its signal, so the work is done directly.
    if (gtk_widget_get_realized(widget))
        paintOnItsOwn(widget, &window);
}

DisplayerServiceWX::DisplayerServiceWX() = default;

DisplayerServiceWX::~DisplayerServiceWX()
{
    // The windows can outlive the service, and handlers left bound would call into a destroyed
    // object.
    bindVisual(false);
    if (master_)
    {
        master_->Unbind(wxEVT_PAINT, &DisplayerServiceWX::onMasterPaint, this);
        master_->Unbind(wxEVT_DESTROY, &DisplayerServiceWX::onMasterDestroy, this);
    }
    for (wxWindow* preview : previews_)
        if (preview)
        {
            preview->Unbind(wxEVT_PAINT, &DisplayerServiceWX::onPreviewPaint, this);
            preview->Unbind(wxEVT_DESTROY, &DisplayerServiceWX::onPreviewDestroy, this);
        }
}

// The old window is released before the new one is taken. Null is allowed and leaves the service
// without a master.
void DisplayerServiceWX::SetMasterDisplayer(wxWindow* window)
{
    if (master_)
    {
        master_->Unbind(wxEVT_PAINT, &DisplayerServiceWX::onMasterPaint, this);
        master_->Unbind(wxEVT_DESTROY, &DisplayerServiceWX::onMasterDestroy, this);
    }
    master_ = window;
    if (!master_)
        return;
    // With this style the toolkit does not erase the background before the paint event, which
    // avoids flicker. The paint handler must therefore cover the whole client area.
    master_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    PaintOnItsOwn(*master_);
    master_->Bind(wxEVT_PAINT, &DisplayerServiceWX::onMasterPaint, this);
    master_->Bind(wxEVT_DESTROY, &DisplayerServiceWX::onMasterDestroy, this);
    master_->Refresh();
}

void DisplayerServiceWX::AddPreviewDisplayer(wxWindow* window)
{
    // Adding a window twice would give it two layer indexes and bind its handlers twice.
    if (!window || std::find(previews_.begin(), previews_.end(), window) != previews_.end())
        return;
    {
        // The position in previews_ is the layer index, and the pictures and dirty flags use the
        // same index. They grow under the lock because UpdateLayerPreviews and
        // repaintLayerPreviews access them under it.
        std::lock_guard<std::mutex> lock(layerMutex_);
        previews_.push_back(window);
        layerPictures_.resize(previews_.size());
        layerDirty_.resize(previews_.size(), false);
    }
    const wxColour background = ThemeManager::Instance()->GetColor(kThemeColorPreviewBackground);
    window->SetBackgroundColour(background.IsOk() ? background : *wxBLACK);
    window->SetBackgroundStyle(wxBG_STYLE_PAINT);
    PaintOnItsOwn(*window);
    // Bound handlers run before the window's own event table: the picture is painted here.
    window->Bind(wxEVT_PAINT, &DisplayerServiceWX::onPreviewPaint, this);
    window->Bind(wxEVT_DESTROY, &DisplayerServiceWX::onPreviewDestroy, this);
    // The count is published after the slots exist, so that a delivery which sees the new count
    // finds room for its picture.
    previewCount_.store(static_cast<int>(previews_.size()));
    readPreviewSize();
}

void DisplayerServiceWX::readPreviewSize()
{
    // Every preview window has the size of the first: the strips are alike.
    for (wxWindow* preview : previews_)
        if (preview)
        {
            // Windows already destroyed are null entries, so the first live one gives the size.
            const wxSize size = preview->GetClientSize();
            previewWidth_.store(std::max(0, size.x));
            previewHeight_.store(std::max(0, size.y));
            return;
        }
}

void DisplayerServiceWX::NotifyResize()
{
    if (master_)
    {
        // At least 1, so that a window collapsed to nothing still gives a usable reduction size.
        targetWidth_.store(std::max(1, master_->GetClientSize().x));
        targetHeight_.store(std::max(1, master_->GetClientSize().y));
    }
    readPreviewSize();
    if (master_)
        master_->Refresh();
    // Refresh(false) asks for no background erase, since the handler paints the full area itself.
    for (wxWindow* preview : previews_)
        if (preview)
            preview->Refresh(false);
}

void DisplayerServiceWX::NotifyShownOnScreen()
{
    // Without a window of its own the master is handed over as before (its first frame is logged).
    masterOnScreen_.store(!master_ || master_->IsShownOnScreen());
    bool any = false;
    // One visible preview is enough. After a hit the short circuit spares the remaining windows
    // the query.
    for (wxWindow* preview : previews_)
        any = any || (preview && preview->IsShownOnScreen());
    previewsOnScreen_.store(any);
}

GPU::Vector2DI DisplayerServiceWX::GetLayerPreviewPictureSize()
{
    return GPU::Vector2DI(previewWidth_.load(), previewHeight_.load());
}

// The pictures arrive as one bitmap of equal tiles, row by row, with tile k belonging to layer k.
// The present array must hold at least the clamped count of entries.
void DisplayerServiceWX::UpdateLayerPreviews(const ZelBitmap& pictures, const GPU::Vector2DI& tile,
                                             const bool* present, int count)
{
    count = std::min(count, previewCount_.load());
    if (count <= 0 || !present)
        return;
    // The spare list only grows, so its pixel buffers are reused from one delivery to the next.
    if (static_cast<int>(layerSpare_.size()) < count)
        layerSpare_.resize(static_cast<size_t>(count));
    const int stride = pictures.GetRowBytes();
    const unsigned char* bgra = pictures.GetDataPtr();
    // Converted here, outside the lock, into the spare pictures; only the swap is locked.
    for (int k = 0; k < count; ++k)
    {
        LayerPicture& spare = layerSpare_[static_cast<size_t>(k)];
        // With 4 columns and tiles of 80 x 45, for example, tile 6 lies in column 2 of row 1, so
        // it starts at x = 160, y = 45.
        const int x0 = (k % kLayerPreviewColumns) * tile.x;
        const int y0 = (k / kLayerPreviewColumns) * tile.y;
        if (!present[k] || !bgra || tile.x <= 0 || tile.y <= 0 || x0 + tile.x > pictures.GetWidth() ||
            y0 + tile.y > pictures.GetHeight() || stride < pictures.GetWidth() * 4)
        {
            // An absent layer, or a tile that does not lie wholly inside the bitmap, becomes a
            // picture of width 0. It is swapped in like the others, and the paint handler then
            // shows plain background.
            spare.width = spare.height = 0;
            spare.rgb.clear();
            continue;
        }
        spare.width = tile.x;
        spare.height = tile.y;
        spare.rgb.resize(static_cast<size_t>(tile.x) * static_cast<size_t>(tile.y) * 3);
        for (int y = 0; y < tile.y; ++y)
        {
            const unsigned char* row = bgra + static_cast<size_t>(y0 + y) * static_cast<size_t>(stride) +
                                       static_cast<size_t>(x0) * 4;
            unsigned char* out = spare.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(tile.x) * 3;
            for (int x = 0; x < tile.x; ++x, row += 4, out += 3)
            {
                // The source bytes are blue, green, red, alpha; wxImage wants red, green, blue.
                // Alpha is dropped.
                out[0] = row[2];
                out[1] = row[1];
                out[2] = row[0];
            }
        }
    }
    bool queue = false;
    {
        std::lock_guard<std::mutex> lock(layerMutex_);
        // Limited once more under the lock, where the real number of slots can be read.
        const int n = std::min(count, static_cast<int>(layerPictures_.size()));
        for (int k = 0; k < n; ++k)
        {
            LayerPicture& shown = layerPictures_[static_cast<size_t>(k)];
            LayerPicture& spare = layerSpare_[static_cast<size_t>(k)];
            // A picture that did not change (an empty layer, a still, an effect's icon) needs no
            // repaint.
            if (spare.width == shown.width && spare.height == shown.height && spare.rgb == shown.rgb)
                continue;
            // The swap moves no pixels and hands the old buffer back as the next spare.
            std::swap(shown, spare);
            layerDirty_[static_cast<size_t>(k)] = true;
            queue = true;
        }
        if (queue)
        {
            // With a repaint already queued, setting the dirty flags is enough: the pending call
            // picks them up.
            queue = !layerRepaintQueued_;
            layerRepaintQueued_ = true;
        }
    }
    // Counts deliveries, including those in which no picture changed.
    layerDelivered_.fetch_add(1);
    if (queue && wxTheApp)
        wxTheApp->CallAfter([this] { repaintLayerPreviews(); });
}

// Runs on the GUI thread through CallAfter and turns dirty flags into refreshes.
void DisplayerServiceWX::repaintLayerPreviews()
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<bool> dirty;
    {
        std::lock_guard<std::mutex> lock(layerMutex_);
        // Flags and queue mark are taken and reset under one lock. A delivery that comes later
        // sets its flags again and queues a new call, so no change is lost between the two.
        dirty.swap(layerDirty_);
        // The swap left layerDirty_ empty; it needs one entry per slot again before the next
        // delivery writes to it.
        layerDirty_.assign(dirty.size(), false);
        layerRepaintQueued_ = false;
    }
    // A hidden window drops its flag without harm, because its picture stays in the slot and is
    // drawn when the window is next painted.
    for (size_t k = 0; k < dirty.size() && k < previews_.size(); ++k)
        if (dirty[k] && previews_[k] && previews_[k]->IsShownOnScreen())
            previews_[k]->Refresh(false);
    layerGuiNanoseconds_.fetch_add(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

void DisplayerServiceWX::onPreviewPaint(wxPaintEvent& event)
{
    const auto start = std::chrono::steady_clock::now();
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window)
        return;
    // The paint DC is made before anything else is decided, since a paint handler has to create
    // one even if it draws little.
    wxPaintDC dc(window);
    const wxSize size = window->GetClientSize();
    // An unknown window gives previews_.size(), which fails the bound check below and ends in
    // plain background.
    const size_t k =
        static_cast<size_t>(std::find(previews_.begin(), previews_.end(), window) - previews_.begin());
    wxImage picture;
    {
        std::lock_guard<std::mutex> lock(layerMutex_);
        if (k < layerPictures_.size() && layerPictures_[k].width > 0)
        {
            const LayerPicture& shown = layerPictures_[k];
            // Create(..., false) skips the clearing, as the copy fills each byte. Only this copy
            // is under the lock; scaling and drawing happen after it.
            picture.Create(shown.width, shown.height, false);
            std::memcpy(picture.GetData(), shown.rgb.data(), shown.rgb.size());
        }
    }
    // Catches a resize that was not announced through NotifyResize, so the next pictures come in
    // the new size.
    if (size.x > 0 && size.y > 0 && (size.x != previewWidth_.load() || size.y != previewHeight_.load()))
        readPreviewSize();
    if (!picture.IsOk() || size.x <= 0 || size.y <= 0)
    {
        const wxColour background = ThemeManager::Instance()->GetColor(kThemeColorPreviewBackground);
        dc.SetBackground(wxBrush(background.IsOk() ? background : *wxBLACK));
        dc.Clear();
    }
    else
    {
        // The picture has the window's size but for the frames read before a resize arrived.
        if (picture.GetWidth() != size.x || picture.GetHeight() != size.y)
            picture.Rescale(size.x, size.y, wxIMAGE_QUALITY_NEAREST);
        matchColours(picture, *window);
        dc.DrawBitmap(wxBitmap(picture), 0, 0);
    }
    layerGuiNanoseconds_.fetch_add(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

// Destroy events also travel up from child windows, so the event's window is compared. The entry
// is nulled and not erased, because erasing would shift the following previews to other layers.
void DisplayerServiceWX::onPreviewDestroy(wxWindowDestroyEvent& event)
{
    for (wxWindow*& preview : previews_)
        if (preview == event.GetWindow())
            preview = nullptr;
    event.Skip();
}

bool DisplayerServiceWX::Init(GPU::Renderer& renderer)
{
    return DisplayerService::Init(renderer);
}

int DisplayerServiceWX::UpdateMaster(ZelBitmap& picture)
{
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    const int stride = picture.GetRowBytes();
    const unsigned char* bgra = picture.GetDataPtr();
    // An unreadable picture, or rows shorter than four bytes a pixel, is dropped and still
    // reported as 0.
    if (!bgra || width <= 0 || height <= 0 || stride < width * 4)
        return 0;
    // fetch_add returns the count before this frame, so exactly one call sees 0 and logs. Counting
    // comes before the active test, so the first frame is noted even while the master is inactive.
    if (presented_.fetch_add(1) == 0)
    {
        firstPresent_.store(TimeService::Instance()->GetTime());
        Trace::UserLog(__FILE_NAME__, __LINE__, L"First frame on the output (%dx%d) at %.3f s", width, height,
                       firstPresent_.load());
    }
    if (!masterActive_.load())
        return 0;
    // Reduced (nearest texel) to at most the window's size into the spare picture, in the
    // read-back's own byte order, which the toolkit's drawing takes as it is (as opaque
    // premultiplied pixels); only the swap is locked.
    const int w = std::max(1, std::min(width, targetWidth_.load()));
    const int h = std::max(1, std::min(height, targetHeight_.load()));
    masterSpare_.width = w;
    masterSpare_.height = h;
    masterSpare_.bgrx.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
    {
        // Nearest row: with height 1080 reduced to 270, row 100 is read from 100 * 1080 / 270 =
        // 400. Columns work the same way. Multiplying before dividing keeps the fraction.
        const auto* row = reinterpret_cast<const uint32_t*>(bgra + static_cast<size_t>(y * height / h) *
                                                                       static_cast<size_t>(stride));
        auto* out = reinterpret_cast<uint32_t*>(masterSpare_.bgrx.data()) +
                    static_cast<size_t>(y) * static_cast<size_t>(w);
        // Opaque, whatever the output's alpha: the window shows the picture alone.
        if (w == width)
            for (int x = 0; x < w; ++x)
                out[x] = row[x] | 0xff000000u;
        else
            for (int x = 0; x < w; ++x)
                out[x] = row[x * width / w] | 0xff000000u;
    }
    bool queue = false;
    {
        std::lock_guard<std::mutex> lock(frameMutex_);
        // Three buffers rotate: spare (being filled), slot (newest) and shown (being painted). A
        // slot that was not painted in time comes back as the spare and is overwritten, so a slow
        // GUI skips frames and does not queue them.
        std::swap(masterSlot_, masterSpare_);
        masterFresh_ = true;
        queue = !repaintQueued_;
        repaintQueued_ = true;
    }
    // One repaint request in flight at a time, however fast frames come.
    if (queue && wxTheApp)
        wxTheApp->CallAfter(
            [this]
            {
                {
                    // Cleared before the refresh, so a frame that arrives from here on posts its
                    // own request.
                    std::lock_guard<std::mutex> lock(frameMutex_);
                    repaintQueued_ = false;
                }
                // The window is tested when the call runs, as it may have been destroyed after the
                // call was posted.
                if (master_)
                    master_->Refresh(false);
            });
    return 0;
}

// Nearest-texel copy to red, green and blue without alpha, never larger than the source. Unusable
// input gives an invalid wxImage, which callers can tell by IsOk.
wxImage DisplayerServiceWX::Reduce(const ZelBitmap& picture, int width, int height)
{
    const int pw = picture.GetWidth();
    const int ph = picture.GetHeight();
    const int stride = picture.GetRowBytes();
    const unsigned char* bgra = const_cast<ZelBitmap&>(picture).GetDataPtr();
    if (!bgra || pw <= 0 || ph <= 0 || stride < pw * 4)
        return wxImage();
    // Reduced here to at most the window's size: the GUI thread only scales a small picture.
    const int w = std::max(1, std::min(pw, width));
    const int h = std::max(1, std::min(ph, height));
    wxImage image(w, h, false);
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < h; ++y)
    {
        const unsigned char* row =
            bgra + static_cast<std::size_t>(y * ph / h) * static_cast<std::size_t>(stride);
        unsigned char* out = rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3;
        for (int x = 0; x < w; ++x)
        {
            const unsigned char* texel = row + static_cast<std::size_t>(x * pw / w) * 4;
            out[3 * x] = texel[2];
            out[3 * x + 1] = texel[1];
            out[3 * x + 2] = texel[0];
        }
    }
    return image;
}

// The lambda keeps a reference to queued, so the flag must be a member that lives as long as the
// service, not a local. The window comes as a pointer to member, so the lambda reads whichever
// window is set when it runs. An invalid image is accepted and empties the slot.
void DisplayerServiceWX::present(wxImage&& image, wxImage& slot, bool& queued,
                                 wxWindow* DisplayerServiceWX::*window)
{
    bool queue = false;
    {
        std::lock_guard<std::mutex> lock(frameMutex_);
        slot = std::move(image);
        queue = !queued;
        queued = true;
    }
    // One repaint request in flight at a time, however fast frames come.
    if (queue && wxTheApp)
        wxTheApp->CallAfter(
            [this, &queued, window]
            {
                {
                    std::lock_guard<std::mutex> lock(frameMutex_);
                    queued = false;
                }
                if (wxWindow* target = this->*window)
                    target->Refresh(false);
            });
}

void DisplayerServiceWX::SetVisualPreviewDisplayer(wxWindow* window)
{
    // bindVisual works on visual_, so the old window is unbound before the pointer changes and the
    // new one is bound after it.
    bindVisual(false);
    visual_ = window;
    bindVisual(true);
    if (visual_)
        visual_->Refresh();
}

void DisplayerServiceWX::bindVisual(bool bind)
{
    if (!visual_)
        return;
    if (bind)
    {
        visual_->SetBackgroundStyle(wxBG_STYLE_PAINT);
        PaintOnItsOwn(*visual_);
        visual_->Bind(wxEVT_PAINT, &DisplayerServiceWX::onVisualPaint, this);
        visual_->Bind(wxEVT_DESTROY, &DisplayerServiceWX::onVisualDestroy, this);
        // Stored at binding time so that a read-back before the first paint already uses the
        // window's size.
        visualWidth_.store(std::max(1, visual_->GetClientSize().x));
        visualHeight_.store(std::max(1, visual_->GetClientSize().y));
    }
    else
    {
        visual_->Unbind(wxEVT_PAINT, &DisplayerServiceWX::onVisualPaint, this);
        visual_->Unbind(wxEVT_DESTROY, &DisplayerServiceWX::onVisualDestroy, this);
    }
}

// Reads the texture back at the window's size and passes it on. Without a texture it empties the
// preview. A non-zero result comes from the read-back and is returned as it is.
int DisplayerServiceWX::UpdateVisualPreview(GPU::Texture2D* texture, bool alpha)
{
    if (!visualActive_.load())
        return 0;
    wxImage image;
    if (texture && renderer)
    {
        const GPU::Vector2DI size(visualWidth_.load(), visualHeight_.load());
        if (!visualReadBack_)
            visualReadBack_ = std::make_unique<TextureToBitmapManager>(*renderer);
        // One size registered: the window's, replaced when the window is resized.
        if (!(visualReadBack_->GetLargestSize() == size))
        {
            // Iterates over a copy of the sizes, because unregistering changes the manager's own
            // list.
            for (const GPU::Vector2DI registered : std::vector<GPU::Vector2DI>(visualReadBack_->GetSizes()))
                visualReadBack_->UnregisterBitmapSize(registered);
            visualReadBack_->RegisterBitmapSize(size);
        }
        // On failure the method leaves before present, so the last good picture stays on screen.
        if (const int result = visualReadBack_->Update(*texture))
            return result;
        if (ZelBitmap* picture = visualReadBack_->GetBitmap())
        {
            // The read-back is the manager's own until the next one: the background goes into it.
            if (alpha)
                AlphaBackgroundProvider::Instance()->AddBackgroundToBitmapARGB(*picture);
            image = Reduce(*picture, size.x, size.y);
        }
        visualPresented_.fetch_add(1);
    }
    else
    {
        // With nothing to show and the slot already empty, no repaint is requested. Otherwise the
        // still invalid image goes to present and clears the old picture.
        std::lock_guard<std::mutex> lock(frameMutex_);
        if (!visualFrame_.IsOk())
            return 0;
    }
    present(std::move(image), visualFrame_, visualRepaintQueued_, &DisplayerServiceWX::visual_);
    return 0;
}

void DisplayerServiceWX::Close()
{
    // The read-back manager was built on the renderer, so it goes before the base class closes.
    visualReadBack_.reset();
    DisplayerService::Close();
}

void DisplayerServiceWX::onVisualPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(visual_);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    wxImage frame;
    {
        std::lock_guard<std::mutex> lock(frameMutex_);
        // wxImage shares its data by reference count, so a real copy is made under the lock; after
        // it, the slot can be replaced while this handler scales and draws.
        frame = visualFrame_.IsOk() ? visualFrame_.Copy() : wxImage();
    }
    const wxSize size = visual_->GetClientSize();
    // The next read-back takes its size from here, which lets it follow a resized window.
    visualWidth_.store(std::max(1, size.x));
    visualHeight_.store(std::max(1, size.y));
    if (frame.IsOk() && size.x > 0 && size.y > 0)
    {
        wxImage shown = frame.Scale(size.x, size.y, wxIMAGE_QUALITY_BILINEAR);
        matchColours(shown, *visual_);
        dc.DrawBitmap(wxBitmap(shown), 0, 0);
    }
}

void DisplayerServiceWX::onVisualDestroy(wxWindowDestroyEvent& event)
{
    if (event.GetWindow() == visual_)
        visual_ = nullptr;
    event.Skip();
}

void DisplayerServiceWX::onMasterPaint(wxPaintEvent&)
{
    wxPaintDC dc(master_);
    {
        // The newest picture becomes the painted one; the engine fills the other next.
        std::lock_guard<std::mutex> lock(frameMutex_);
        if (masterFresh_)
        {
            // masterShown_ is touched only here, so it can be read after the lock is released.
            // Without a fresh frame the same picture is painted again, for example after the
            // window was uncovered.
            std::swap(masterShown_, masterSlot_);
            masterFresh_ = false;
        }
    }
    const wxSize size = master_->GetClientSize();
    targetWidth_.store(std::max(1, size.x));
    targetHeight_.store(std::max(1, size.y));
    const wxColour theme = ThemeManager::Instance()->GetColor(kThemeColorPreviewBackground);
    const wxColour background = theme.IsOk() ? theme : *wxBLACK;
    const MasterPicture& picture = masterShown_;
    if (picture.width <= 0 || picture.height <= 0 || size.x <= 0 || size.y <= 0)
    {
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        dc.SetTextForeground(wxColour(93, 97, 107));
        const wxString text = wxS("no output");
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, (size.x - extent.x) / 2, (size.y - extent.y) / 2);
        return;
    }
    // The smaller of the two ratios makes the picture fit both ways. A 400 x 200 picture in an 800
    // x 600 window gets min(2, 3) = 2, so it is drawn 800 x 400 at (0, 100), with bars 100 high
    // above and below.
    const double scale =
        std::min(static_cast<double>(size.x) / picture.width, static_cast<double>(size.y) / picture.height);
    const int w = std::max(1, static_cast<int>(picture.width * scale));
    const int h = std::max(1, static_cast<int>(picture.height * scale));
    const wxRect shown((size.x - w) / 2, (size.y - h) / 2, w, h);
    // Only the bars beside the picture are cleared: the picture covers the rest.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    // GetBottom and GetRight give the last pixel inside the rectangle, hence the + 1 and - 1 for
    // the bars. Here the lower bar starts at 499 + 1 = 500 and is 600 - 499 - 1 = 100 high.
    dc.DrawRectangle(0, 0, size.x, shown.y);
    dc.DrawRectangle(0, shown.GetBottom() + 1, size.x, size.y - shown.GetBottom() - 1);
    dc.DrawRectangle(0, shown.y, shown.x, h);
    dc.DrawRectangle(shown.GetRight() + 1, shown.y, size.x - shown.GetRight() - 1, h);
    // The matcher has to be looked up before the choice below, because only an unmatched picture
    // may be drawn straight from its bytes.
    if (!matcherLooked_)
        matchColours(*master_);
    wxGraphicsContext* context = dc.GetGraphicsContext();
    auto* cairo = context ? static_cast<cairo_t*>(context->GetNativeContext()) : nullptr;
    if (!matcher_ && cairo)
    {
        // Drawn straight from the picture's bytes: no conversion, no copy.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            const_cast<unsigned char*>(picture.bgrx.data()), CAIRO_FORMAT_ARGB32, picture.width,
            picture.height, picture.width * 4);
        // The surface borrows the bytes of masterShown_, which therefore must not change until the
        // surface is released. Save and restore keep the translation, scale and source out of the
        // DC's later drawing.
        cairo_save(cairo);
        cairo_translate(cairo, shown.x, shown.y);
        if (w != picture.width || h != picture.height)
            cairo_scale(cairo, static_cast<double>(w) / picture.width,
                        static_cast<double>(h) / picture.height);
        cairo_set_source_surface(cairo, surface, 0, 0);
        // The filter belongs to the source pattern, so it can be set only after the source
        // surface. The rectangle is given in picture pixels, as the scale is already in effect.
        cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_BILINEAR);
        cairo_rectangle(cairo, 0, 0, picture.width, picture.height);
        cairo_fill(cairo);
        cairo_restore(cairo);
        cairo_surface_destroy(surface);
        return;
    }
    // In the display's colours: converted to red, green and blue bytes first.
    wxImage image(picture.width, picture.height, false);
    unsigned char* rgb = image.GetData();
    const unsigned char* texel = picture.bgrx.data();
    for (size_t k = 0, n = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height); k < n;
         ++k, texel += 4, rgb += 3)
    {
        // Same byte order as in the layer tiles; the fourth byte is skipped.
        rgb[0] = texel[2];
        rgb[1] = texel[1];
        rgb[2] = texel[0];
    }
    if (w != picture.width || h != picture.height)
        image.Rescale(w, h, wxIMAGE_QUALITY_BILINEAR);
    matchColours(image, *master_);
    dc.DrawBitmap(wxBitmap(image), shown.x, shown.y);
}

void DisplayerServiceWX::matchColours(const wxWindow& window)
{
    if (!matcherLooked_)
    {
        // Set before the lookup and kept even when the result is null, so a display without a
        // matcher is not looked up again at each paint. The window that asks first decides for all
        // previews.
        matcherLooked_ = true;
        matcher_ = ColorMatching::PictureMatcher::ForWindow(window);
        if (matcher_)
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                           L"Previews are shown in the colours of the display's profile");
    }
}

void DisplayerServiceWX::matchColours(wxImage& picture, const wxWindow& window)
{
    // Makes sure the lookup has happened, then changes the pixels in place. Without a matcher the
    // picture stays as it is.
    matchColours(window);
    if (matcher_ && picture.IsOk())
        matcher_->Apply(picture.GetData(), size_t(picture.GetWidth()) * size_t(picture.GetHeight()));
}

void DisplayerServiceWX::onMasterDestroy(wxWindowDestroyEvent& event)
{
    if (event.GetWindow() == master_)
        master_ = nullptr;
    // Skipped so that other handlers of the destroy event still run.
    event.Skip();
}
