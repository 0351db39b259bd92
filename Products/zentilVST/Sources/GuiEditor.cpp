/*
 * Shows the plug-in's X11 window and turns mouse input into volume changes, with a thread of its
 * own for events and drawing. Opening creates the connection and window before that thread starts,
 * and closing joins it before they are destroyed. Parameter changes and network events only update
 * the values guarded by mutex_ and set dirty_; the thread repaints on its next pass. The observed
 * source has a separate mutex, because it is attached and detached independently of the window.
 */
#include "GuiEditor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "NetworkProcess.h"

namespace
{
unsigned long pixel(Display* d, unsigned rgb)
{
    XColor c;
    // X colour channels have 16 bits; multiplying by 257 spreads 8 bits over the full range, so
    // 0xff becomes 65535 and 0x80 becomes 0x8080.
    c.red = static_cast<unsigned short>(((rgb >> 16) & 0xff) * 257);
    c.green = static_cast<unsigned short>(((rgb >> 8) & 0xff) * 257);
    c.blue = static_cast<unsigned short>((rgb & 0xff) * 257);
    c.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &c);
    return c.pixel;
}

void fill(Display* d, Drawable w, GC gc, unsigned rgb, const GuiEditor::Box& b)
{
    XSetForeground(d, gc, pixel(d, rgb));
    XFillRectangle(d, w, gc, b.left, b.top, static_cast<unsigned>(b.right - b.left),
                   static_cast<unsigned>(b.bottom - b.top));
}

void text(Display* d, Drawable w, GC gc, unsigned rgb, int x, int y, const char* s)
{
    XSetForeground(d, gc, pixel(d, rgb));
    // The y coordinate is the baseline of the text, not its top, which is why callers pass values
    // near the bottom of a box.
    XDrawString(d, w, gc, x, y, s, static_cast<int>(std::strlen(s)));
}
} // namespace

GuiEditor::GuiEditor(AudioEffectX* effect) : AEffEditor(effect), version_(effect->getVendorVersion())
{
    // An ERect runs top, left, bottom, right, so the height comes before the width.
    rect_ = {0, 0, kHeight, kWidth};
}

GuiEditor::~GuiEditor()
{
    // The thread uses this object's members, so it has to end before they are destroyed.
    close();
    std::lock_guard<std::mutex> lock(sourceMutex_);
    if (source_)
        source_->RemoveObserver(this);
}

void GuiEditor::DoConnectObserver(SimpleObservable* source)
{
    {
        std::lock_guard<std::mutex> lock(sourceMutex_);
        source_ = source;
    }
    // Called after the lock is released, so that a callback needing sourceMutex_ does not wait for
    // this thread.
    source->AddObserver(this);
}

void GuiEditor::RemoveObservable(SimpleObservable* source)
{
    std::lock_guard<std::mutex> lock(sourceMutex_);
    // Forgetting the source keeps the destructor from calling one that has gone; a notice from
    // some other source changes nothing.
    if (source_ == source)
        source_ = nullptr;
}

void GuiEditor::convertFloatToString(float value, char* out)
{
    // The fraction is cut off, not rounded. The caller supplies the space, and 16 characters hold
    // any int.
    std::sprintf(out, "%d", static_cast<int>(value));
}

bool GuiEditor::IsOpen()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

float GuiEditor::GetVolumeControlValue()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return volumeValue_;
}

bool GuiEditor::open(void* parentWindow)
{
    // Opening again replaces the former window. It also joins the old thread, since assigning to a
    // std::thread that is still joinable ends the program.
    close();
    Display* d = XOpenDisplay(nullptr);
    if (!d)
    {
        std::fprintf(stderr, "Zentil Connect: no X display for the editor\n");
        return false;
    }
    Window parent = parentWindow ? reinterpret_cast<Window>(parentWindow) : DefaultRootWindow(d);
    Window w = XCreateSimpleWindow(d, parent, 0, 0, kWidth, kHeight, 0, 0, pixel(d, kPanelColour));
    XSelectInput(d, w, ExposureMask | ButtonPressMask | ButtonMotionMask | StructureNotifyMask);
    XMapWindow(d, w);
    XFlush(d);
    display_ = d;
    window_ = w;

    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The control shows the parameter's initial value until the next change reaches it.
        volumeValue_ = 0.8f;
        midiLamp_ = 0;
        // The connection count is kept up to date while the window is closed, so the lamp is right
        // from the first picture.
        connectionLamp_ = connections_ > 0 ? 1 : 0;
        about_ = false;
        dirty_ = true;
        open_ = true;
    }
    // Must be set before the thread starts, or its loop could end at once. The display and window
    // are stored earlier for the same reason: the thread reads them without a lock.
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
}

// Clears open_ first, so that late parameter and network updates are dropped, then stops the
// thread and only then destroys what it draws on. The join is made without holding mutex_, which
// the thread may need to finish its pass. It must be called from another thread, as a thread
// cannot join itself. A second call finds nothing to join or destroy.
void GuiEditor::close()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = false;
    }
    running_ = false;
    if (thread_.joinable())
        thread_.join();
    if (display_)
    {
        Display* d = static_cast<Display*>(display_);
        XDestroyWindow(d, window_);
        XCloseDisplay(d);
        display_ = nullptr;
        window_ = 0;
    }
}

void GuiEditor::setParameter(int index, float)
{
    if (index != 0)
        return;
    // The passed value is ignored in favour of what the effect now holds, and it is read before
    // locking so that no effect code runs under mutex_.
    float value = effect_->getParameter(0);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_)
        return;
    volumeValue_ = value;
    dirty_ = true;
}

void GuiEditor::valueChanged(int tag, float value)
{
    if (tag != 0)
        return;
    // Done before locking, because the effect or host may respond by calling setParameter here,
    // which takes the same non-recursive mutex.
    effect_->setParameterAutomated(0, value);
    std::lock_guard<std::mutex> lock(mutex_);
    volumeValue_ = value;
    dirty_ = true;
}

void GuiEditor::ObserverUpdate(SimpleObservable*, SimpleObservableData* data)
{
    const NetworkProcessEvent* e = static_cast<const NetworkProcessEvent*>(data);
    if (!e)
        return;
    // Stored before the check for an open window, so that the count stays current for the next
    // opening.
    if (e->type == NetworkProcessEvent::kConnections)
        connections_ = e->value;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_)
        return;
    switch (e->type)
    {
    case NetworkProcessEvent::kMidiActivity:
        midiLamp_ = 1;
        break;
    case NetworkProcessEvent::kMidiIdle:
        midiLamp_ = 0;
        break;
    case NetworkProcessEvent::kConnections:
        connectionLamp_ = e->value != 0 ? 1 : 0;
        break;
    default:
        // Other events change nothing visible and so cause no repaint.
        return;
    }
    dirty_ = true;
}

void GuiEditor::press(int x, int y)
{
    bool about;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        about = about_;
    }
    // While the about page shows, a click anywhere only closes it and does not reach the controls
    // beneath.
    if (about)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        about_ = false;
        dirty_ = true;
        return;
    }
    if (kAboutArea.contains(x, y))
    {
        std::lock_guard<std::mutex> lock(mutex_);
        about_ = true;
        dirty_ = true;
        return;
    }
    if (kVolume.contains(x, y))
    {
        // The lowest pixel row gives step 0 and the top row the last step, hence the - 1. With a
        // box 201 pixels high and 101 steps, a click 50 rows above the lowest gives 50 / 200 * 100
        // = 25, a volume of 0.25.
        const int height = kVolume.bottom - kVolume.top - 1;
        int step =
            static_cast<int>(std::lround(double(kVolume.bottom - 1 - y) / height * (kVolumeSteps - 1)));
        valueChanged(0, static_cast<float>(step) / (kVolumeSteps - 1));
    }
}

void GuiEditor::run()
{
    Display* d = static_cast<Display*>(display_);
    bool dragging = false;
    while (running_)
    {
        // Handles all waiting events before drawing once, so a quick drag does not cost one
        // repaint for each movement.
        while (XPending(d))
        {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == Expose)
            {
                std::lock_guard<std::mutex> lock(mutex_);
                dirty_ = true;
            }
            else if (e.type == ButtonPress && e.xbutton.button == Button1)
            {
                // Movement changes the volume only if the button went down inside the control.
                // During a drag only the height counts, so the pointer may drift sideways, while
                // positions above or below the box are ignored.
                dragging = kVolume.contains(e.xbutton.x, e.xbutton.y);
                press(e.xbutton.x, e.xbutton.y);
            }
            else if (e.type == MotionNotify && dragging && e.xmotion.y >= kVolume.top &&
                     e.xmotion.y < kVolume.bottom)
                press(kVolume.left, e.xmotion.y);
        }
        draw();
        // Limits the loop to one pass every 15 milliseconds or so, which is also about how long a
        // change or a request to stop may wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

void GuiEditor::draw()
{
    float volume;
    int midi, lamp, count = connections_;
    bool about;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!dirty_)
            return;
        // Cleared under the same lock that copies the values, so a change arriving during the
        // drawing sets it again and is painted next time. The slow X calls then run without
        // blocking other threads.
        dirty_ = false;
        volume = volumeValue_;
        midi = midiLamp_;
        lamp = connectionLamp_;
        about = about_;
    }
    Display* d = static_cast<Display*>(display_);
    // Drawn off screen and copied whole, so that the window never shows half a picture.
    Pixmap w =
        XCreatePixmap(d, window_, kWidth, kHeight, static_cast<unsigned>(DefaultDepth(d, DefaultScreen(d))));
    GC gc = XCreateGC(d, w, 0, nullptr);
    if (about)
    {
        fill(d, w, gc, 0x182838, {0, 0, kWidth, kHeight});
        text(d, w, gc, 0xffffff, 24, 40, "Zentil Connect");
        text(d, w, gc, 0xc0c8d0, 24, 60, "streams this track's audio and MIDI to Morvane");
        char version[32];
        // The last two digits are dropped: 1000 gives "v0.10" and 10203 gives "v1.02".
        std::snprintf(version, sizeof version, "v%d.%02d", version_ / 10000, (version_ / 100) % 100);
        const int left = kWidth * 77 / 100, top = kHeight * 81 / 100;
        const int width = 6 * static_cast<int>(std::strlen(version)); // the server's "fixed" font
        // Centres the text in 130 pixels from left, but moves it back if needed so that it ends at
        // least 6 pixels before the window's edge. For "v0.10" the width is 5 * 6 = 30, so it
        // begins at left + 50 if that fits.
        text(d, w, gc, 0xffffff, std::min(left + (130 - width) / 2, kWidth - width - 6), top + 12, version);
    }
    else
    {
        fill(d, w, gc, kPanelColour, {0, 0, kWidth, kHeight});
        text(d, w, gc, 0xffffff, kAboutArea.left, kAboutArea.bottom - 4, "Zentil Connect");
        text(d, w, gc, 0xffffff, kVolume.left - 8, kVolume.top - 6, "volume");
        fill(d, w, gc, 0x202830, kVolume);
        const int height = kVolume.bottom - kVolume.top;
        // Rounded to the same steps the mouse can choose, so the bar agrees with a click. A volume
        // of 0.8 with 101 steps is step 80, which fills 160 pixels of a box 200 high, measured up
        // from the bottom.
        const int step = static_cast<int>(std::lround(volume * (kVolumeSteps - 1)));
        const int level = height * step / (kVolumeSteps - 1);
        fill(d, w, gc, 0xd0d8e0,
             {kVolume.left + 3, kVolume.bottom - level, kVolume.right - 3, kVolume.bottom});
        fill(d, w, gc, lamp ? kLampOnColour : kLampOffColour, kConnectionLamp);
        fill(d, w, gc, midi ? kMidiOnColour : kLampOffColour, kMidiLamp);
        text(d, w, gc, 0x000000, kCountLabel.left, kCountLabel.bottom - 3, "number of connections : ");
        char number[16];
        convertFloatToString(static_cast<float>(count), number);
        fill(d, w, gc, kPanelColour, kCountDisplay);
        text(d, w, gc, 0x000000, kCountDisplay.left + 4, kCountDisplay.bottom - 3, number);
        text(d, w, gc, 0xffffff, kMidiLamp.left - 26, kMidiLamp.bottom - 3, "MIDI");
    }
    XCopyArea(d, w, window_, gc, 0, 0, kWidth, kHeight, 0, 0);
    // The pixmap and its context are made anew for each picture and must be freed each time, and
    // the flush sends the finished copy to the server without delay.
    XFreeGC(d, gc);
    XFreePixmap(d, w);
    XFlush(d);
}
