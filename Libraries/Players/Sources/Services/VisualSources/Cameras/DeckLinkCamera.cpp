/*
 * Captures from a card through a callback object and shows the result as a bitmap. Frames pass
 * from the card's thread to a ready buffer, and a trigger copies the newest one into the buffer
 * that is shown. A signal change takes the same road: the callback only notes the wanted mode and
 * colour space, and the next trigger restarts the capture in them. Starts and stops asked from
 * outside go through a relay to the main thread, one at a time under startStopMutex_. Code that
 * needs both picture mutexes takes frameLockMutex_ before flipMutex_.
 */
#include "Services/VisualSources/Cameras/DeckLinkCamera.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "Framework/Breakpad.h"
#include "Framework/SetupData.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/Cameras/CaptureCardRules.h"
#include "Services/VisualSources/Threading/MainThreadRequestMailbox.h"
#include "System/StringService.h"

namespace
{
void handleCardRequest(MovieThreaderMessage& message);

// Made during static initialisation, so on the main thread: the relay's main thread.
MainThreadRequestMailbox cardRelay(&handleCardRequest);
} // namespace

// The input callback: the card's thread copies each frame into the write buffer and flips it with
// the ready one; the worker copies the ready frame into the use buffer.
class DeckLinkCamera::CVideoDelegate : public CaptureCardCallback
{
public:
    // No lock is needed for this reset, as no other thread knows the object yet.
    explicit CVideoDelegate(DeckLinkCamera& camera) : camera_(camera) { reset(); }

    int AddRef() override { return references_.fetch_add(1) + 1; }
    int Release() override
    {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const int left = references_.fetch_sub(1) - 1;
        if (left == 0)
            delete this;
        return left;
    }
    int VideoInputFormatChanged(unsigned events, const CaptureCardMode& mode, unsigned flags) override;
    int VideoInputFrameArrived(const CaptureCardFrame& frame) override;

    // Under frameLockMutex_ and flipMutex_: three new empty bitmaps, no buffers.
    void reset()
    {
        writeBuffer_ = {};
        spareBuffer_ = {};
        useBuffer_ = {};
        writeBitmap_.reset(ZelBitmap::CreateBitmap());
        readyBitmap_.reset(ZelBitmap::CreateBitmap());
        useBitmap_.reset(ZelBitmap::CreateBitmap());
    }
    // Under frameLockMutex_ and flipMutex_.
    void swapUseFrame()
    {
        // Before the first flip after a reset there is nothing to copy, and the use bitmap stays
        // empty.
        const unsigned char* ready = readyBitmap_->GetDataPtr();
        if (!ready || readyBitmap_->GetType() == ZBT_None)
            return;
        const std::size_t bytes = static_cast<std::size_t>(readyBitmap_->GetRowBytes()) *
                                  static_cast<std::size_t>(readyBitmap_->GetHeight());
        // The buffer only grows. Growing may move it, which is why SetContent has to follow the
        // copy and point the bitmap at the memory again.
        if (useBuffer_.size() < bytes)
            useBuffer_.resize(bytes);
        std::memcpy(useBuffer_.data(), ready, bytes);
        useBitmap_->SetContent(readyBitmap_->GetWidth(), readyBitmap_->GetHeight(), useBuffer_.data(),
                               readyBitmap_->GetType(), readyBitmap_->GetRowBytes(), false);
    }
    // Under frameLockMutex_.
    ZelBitmap* useBitmap() const { return useBitmap_.get(); }

private:
    ~CVideoDelegate() override = default;

    // Starts at 1 for the camera's own reference, which the camera's destructor gives back.
    std::atomic<int> references_{1};
    // A plain reference, so the camera must outlive the card's calls: its destructor stops the
    // streams and clears the callback before it lets go of the delegate.
    DeckLinkCamera& camera_;
    std::vector<unsigned char> writeBuffer_; // the card's thread
    std::vector<unsigned char> spareBuffer_; // under flipMutex_
    std::vector<unsigned char> useBuffer_;   // under frameLockMutex_
    std::unique_ptr<ZelBitmap> writeBitmap_; // the card's thread
    std::unique_ptr<ZelBitmap> readyBitmap_; // under flipMutex_
    std::unique_ptr<ZelBitmap> useBitmap_;   // under frameLockMutex_
};

int DeckLinkCamera::CVideoDelegate::VideoInputFrameArrived(const CaptureCardFrame& frame)
{
    // Read once, so that the size check, the repairs and the bitmap type of one frame all follow
    // the same answer.
    const ColorSpaceSupport colourSpace = camera_.currentColorSpace_.load();
    const bool bgra = colourSpace == CSS_RGB;
    // A width of 1920 needs rows of at least 7680 bytes in BGRA and 3840 in 4:2:2. Longer rows are
    // copied with their padding, and the bitmap is told the full row length.
    const int rowBytes = frame.rowBytes;
    const int height = frame.height;
    // A frame whose rows cannot hold its pixels is dropped rather than read past its end.
    if (!frame.bytes || rowBytes <= 0 || height <= 0 || frame.width <= 0 ||
        static_cast<long long>(frame.width) * (bgra ? 4 : 2) > rowBytes)
        return CaptureCard::kOK;
    const std::size_t bytes = static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height);
    if (writeBuffer_.size() < bytes)
        writeBuffer_.resize(bytes);
    std::memcpy(writeBuffer_.data(), frame.bytes, bytes);
    // Deinterlace sets the alpha of BGRA lines itself but leaves an odd height untouched, so odd
    // frames come this way to have their alpha repaired.
    if (height % 2 != 0 || !camera_.lineDoubling_.load())
    {
        if (bgra)
            CaptureCardRules::OpaqueIfNoAlpha(writeBuffer_.data(), rowBytes, height);
    }
    else
    {
        CaptureCardRules::Deinterlace(writeBuffer_.data(), rowBytes, height, bgra,
                                      camera_.keepEvenLines_.load());
    }
    writeBitmap_->SetContent(frame.width, height, writeBuffer_.data(), bgra ? ZBT_ARGB : ZBT_UYVY, rowBytes,
                             false);
    {
        // Buffer and bitmap change places together, because each bitmap points into its own
        // buffer; swapping vectors keeps their storage where it is, so those pointers stay good.
        // Copying and line doubling are done before the lock, which covers just the swaps.
        std::lock_guard<std::mutex> lock(camera_.flipMutex_);
        writeBuffer_.swap(spareBuffer_);
        writeBitmap_.swap(readyBitmap_);
    }
    // Counted after the flip, so a trigger that sees the new number finds the frame ready.
    camera_.arrivedCount_.fetch_add(1);
    return CaptureCard::kOK;
}

int DeckLinkCamera::CVideoDelegate::VideoInputFormatChanged(unsigned events, const CaptureCardMode& mode,
                                                            unsigned flags)
{
    // With both flags set, 4:2:2 wins; with neither, the change is refused before anything is
    // stored.
    ColorSpaceSupport detected;
    if (flags & CaptureCard::DetectedYCbCr422)
        detected = CSS_YUV;
    else if (flags & CaptureCard::DetectedRGB444)
        detected = CSS_RGB;
    else
        return CaptureCard::kFail;
    const bool modeChanged =
        (events & (CaptureCard::DisplayModeChanged | CaptureCard::FieldDominanceChanged)) != 0;
    std::lock_guard<std::mutex> lock(camera_.flipMutex_);
    // The mode whose colour support is judged below: the new one after a mode change, otherwise
    // the one in use.
    int looked = camera_.currentFormatIndex_.load();
    if (modeChanged)
    {
        // A mode the camera does not list cannot be captured in: the camera stays in its own
        // until the signal comes back to one it lists.
        const int index = camera_.GetFormatIndex(mode.code);
        if (index < 0)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Camera %ls: the signal changed to a mode it does not list (%ls)",
                           camera_.GetName().c_str(), StringService::Convert(mode.name).c_str());
            return CaptureCard::kFail;
        }
        // Stored before the colour space is judged, so a refusal further down turns away the
        // colour space and not the mode.
        camera_.wantedFormatIndex_ = index;
        looked = index;
    }
    // Without this event the wanted colour space stays as it was, whatever the flags say.
    if (!(events & CaptureCard::ColorspaceChanged))
        return CaptureCard::kOK;
    const ColorSpaceSupport support = camera_.GetColorSpaceSupport(looked);
    if (support != detected && support != CSS_Both)
        return CaptureCard::kFail;
    // A colour space the card refused for this mode at the last start is not asked for again.
    if (looked == camera_.currentFormatIndex_.load() && detected == camera_.refusedColorSpace_)
        return CaptureCard::kFail;
    camera_.wantedColorSpace_ = detected;
    return CaptureCard::kOK;
}

namespace
{
void handleCardRequest(MovieThreaderMessage& message)
{
    DeckLinkCamera::ProcessThreadMessage(message);
}
} // namespace

DeckLinkCamera::DeckLinkCamera(const std::wstring& name, std::shared_ptr<CaptureCardDevice> device)
    : Camera(name), device_(std::move(device))
{
    // A null device is accepted: it gives an empty identifier and no input, and t_Start then
    // refuses to start.
    deviceId_ = device_ ? device_->GetId() : std::string();
    hasInput_ = device_ && device_->HasInput();
    if (!hasInput_)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"DeckLink device %ls is no DeckLinkInput", name.c_str());
    if (!device_ || !device_->HasAttributes())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Could not obtain the IDeckLinkAttributes interface");
    }
    else
    {
        bool detects = false;
        // Set again after a failed call, so that nothing the card may have written to the variable
        // counts.
        if (!device_->GetFlag(CaptureCard::kFormatDetection, detects))
            detects = false;
        supportsFormatDetection_ = detects;
        std::int64_t connections = 0;
        if (!device_->GetInt(CaptureCard::kVideoInputConnections, connections))
            connections = 0;
        inputConnections_ = connections;
    }
    hasConfiguration_ = device_ && device_->HasConfiguration();
    if (!hasConfiguration_)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Could not obtain the IDeckLinkConfiguration interface");
    if (hasInput_)
        setSupportedFormats();

    // The connection chosen in the menu, which a card (or its driver) may not keep from one run to
    // the next: it comes back on its first one.
    unsigned connection = GetConnection();
    // Tells the mode check further down whether the user's stored connection is in force. If it
    // is, the mode gives way to the connection; if not, the connection gives way to the mode.
    bool connectionKept = false;
    unsigned char stored[4] = {};
    unsigned size = sizeof stored;
    if (SetupData::Instance()->Read(connectionKey().c_str(), stored, size))
    {
        std::uint32_t kept = 0;
        if (size == sizeof stored)
            std::memcpy(&kept, stored, sizeof kept);
        // The stored value must be a single bit the card offers. kept & (kept - 1) clears the
        // lowest bit: 2 & 1 is 0 and passes, 3 & 2 is 2 and fails. A zero, also left by a value of
        // the wrong length, already fails against inputConnections_.
        const bool listed = size == sizeof stored && (inputConnections_ & kept) && (kept & (kept - 1)) == 0;
        if (listed && (kept == connection || (hasConfiguration_ && takeConnection(kept))))
        {
            connection = kept;
            connectionKept = true;
        }
        else
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Camera %ls cannot take its picture from the stored connection %ls", name.c_str(),
                           GetInputType(kept).c_str());
    }

    // Set back to the capacity, since the read before this one may have changed it.
    size = sizeof stored;
    if (SetupData::Instance()->Read(settingKey().c_str(), stored, size))
    {
        std::uint32_t code = 0;
        if (size == sizeof stored)
            std::memcpy(&code, stored, sizeof code);
        if (size != sizeof stored || !selectMode(code))
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Camera %ls: the stored display mode is not listed",
                           name.c_str());
    }
    else if (!formats_.empty())
    {
        // Reached only when no mode is stored. The mode the card is set to comes first, then the
        // first one the connection carries, then the first in the list.
        const int index = modeForConnection(connection);
        setFormatIndex(index >= 0 ? index : 0);
    }
    // A mode kept from an analogue input while the card is set to a digital one (or the other way
    // round): a connection chosen after the mode takes a mode it carries, as it did when it was
    // chosen; otherwise the card takes the picture from the first connection that carries the mode.
    const int selected = currentFormatIndex_.load();
    // A connection of 0 means that the card did not tell, so there is nothing to compare the mode
    // with.
    if (selected >= 0 && connection && !CarriesMode(selected, connection))
    {
        const int carried = connectionKept ? modeForConnection(connection) : -1;
        if (carried >= 0)
            setFormatIndex(carried);
        else
            for (unsigned bit = 1; bit != 0; bit <<= 1)
                if ((inputConnections_ & bit) && CarriesMode(selected, bit))
                {
                    // Bits are tried from 1 upwards. With connections 2 and 16 and a mode carried
                    // by 16 alone, 2 is passed over and 16 is asked for. The search ends at that
                    // connection even when the card refuses it.
                    if (!takeConnection(bit))
                        logRefusedConnection(bit);
                    break;
                }
    }
    delegate_ = new CVideoDelegate(*this);
}

DeckLinkCamera::~DeckLinkCamera()
{
    if (device_ && hasInput_)
    {
        // The stop is called directly instead of being posted. It must come before the callback is
        // cleared and the device let go, as the streams call into the delegate and through it into
        // this camera.
        if (captureStarted_)
            t_Stop();
        device_->SetCallback(nullptr);
    }
    device_.reset();
    delegate_->Release();
}

std::wstring DeckLinkCamera::settingKey() const
{
    // Built from the name and not from the device, so cameras whose names agree in the first 256
    // characters share one stored mode.
    std::wstring key = L"cam:" + GetName().substr(0, 256) + L":decklinkmode";
    return key;
}

std::wstring DeckLinkCamera::connectionKey() const
{
    return L"cam:" + GetName().substr(0, 256) + L":decklinkconnection";
}

void DeckLinkCamera::setSupportedFormats()
{
    // Both lists are cleared and filled in step, one entry in each per mode; GetFormatIndex relies
    // on their equal length.
    modeNames_.clear();
    formats_.clear();
    std::vector<CaptureCardMode> modes;
    if (!device_->GetDisplayModes(modes))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Could not get the IDeckLinkDisplayModeIterator interface");
        return;
    }
    const wchar_t* name = GetName().c_str();
    for (const CaptureCardMode& mode : modes)
    {
        int yuv = 0, argb = 0;
        // A question the card cannot answer empties the whole list, while a mode it answers "not
        // supported" for is only left out.
        if (!device_->DoesSupportVideoMode(mode.code, CaptureCard::kPixelYUV, yuv) ||
            !device_->DoesSupportVideoMode(mode.code, CaptureCard::kPixelARGB, argb))
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Failed to get information if display mode is supported for camera %ls", name);
            modeNames_.clear();
            formats_.clear();
            return;
        }
        // The cast carries the number over, so both enumerations must number their values alike: 0
        // none, 1 RGB, 2 YUV, 3 both.
        const auto support = static_cast<ColorSpaceSupport>(CaptureCardRules::ColourSupportOf(yuv, argb));
        if (support == CSS_None)
            continue;
        const int fieldKind = CaptureCardRules::FieldKindOf(mode.fieldDominance);
        if (fieldKind < 0)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Unknown field dominace mode for camera %ls", name);
            continue;
        }
        if (mode.frameDuration <= 0 || mode.timeScale <= 0)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Failed to get frame rate of display mode for camera %ls", name);
            modeNames_.clear();
            formats_.clear();
            return;
        }
        if (mode.width <= 0 || mode.height <= 0)
            continue;
        const std::wstring modeName = StringService::Convert(mode.name);
        modeNames_.push_back({mode.code, modeName});
        // The third value is the length of a frame in seconds, not a rate: 1001 over 30000 gives
        // about 0.0334.
        formats_.push_back({mode.code, modeName, static_cast<double>(mode.frameDuration) / mode.timeScale,
                            mode.width, mode.height, fieldKind, support, mode.connections});
    }
}

int DeckLinkCamera::GetFormatIndex(std::uint32_t mode) const
{
    // The bound comes from modeNames_ and the lookup from formats_, which works while the two are
    // the same length. The first entry wins if a code is listed twice.
    for (std::size_t i = 0; i < modeNames_.size(); ++i)
        if (formats_[i].mode == mode)
            return static_cast<int>(i);
    return -1;
}

DeckLinkCamera::ColorSpaceSupport DeckLinkCamera::GetColorSpaceSupport(int index) const
{
    // An index outside the list counts as a mode that takes no colour space.
    const FormatData* format = formatAt(index);
    return format ? format->colourSupport : CSS_None;
}

DeckLinkCamera::ColorSpaceSupport DeckLinkCamera::GetColorSpaceSupport() const
{
    return GetColorSpaceSupport(currentFormatIndex_.load());
}

// Makes a mode the current one with everything that hangs on it. Once the camera is built its
// callers hold flipMutex_, because the format callback uses the wanted index and the refused
// colour space under that mutex.
void DeckLinkCamera::setFormatIndex(int index)
{
    currentFormatIndex_ = index;
    // Wanted follows current, or the next trigger would see a difference and restart the capture
    // in the old mode.
    wantedFormatIndex_ = index;
    // A refusal belongs to the mode it was given for, so a new mode starts without one.
    refusedColorSpace_ = CSS_None;
    const FormatData* format = formatAt(index);
    if (!format)
        return;
    // Kind 0 doubles the even lines, kind 1 the odd ones, and kind 2 is progressive and needs no
    // doubling. This replaces whatever SetDeInterlacing chose for the mode before.
    const int kind = format->fieldKind;
    const bool doubling = kind != 2;
    keepEvenLines_ = kind == 0;
    lineDoubling_ = doubling;
    Camera::SetDeInterlacing(doubling);
}

bool DeckLinkCamera::CarriesMode(int index, unsigned connection) const
{
    const FormatData* format = formatAt(index);
    // A zero on either side matches: an unknown connection, or a mode carried by all of them.
    // Otherwise the bits must meet: a mode with 16 does not fit connection 2.
    return format && (connection == 0 || format->connections == 0 || (format->connections & connection));
}

int DeckLinkCamera::modeForConnection(unsigned connection) const
{
    // What the card is set to is preferred over the order of the list, provided that mode is
    // listed and the connection carries it.
    std::uint32_t current = kUnknownMode;
    if (hasInput_ && device_->GetCurrentMode(current))
    {
        const int index = GetFormatIndex(current);
        if (index >= 0 && CarriesMode(index, connection))
            return index;
    }
    for (int i = 0; i < static_cast<int>(formats_.size()); ++i)
        if (CarriesMode(i, connection))
            return i;
    return -1;
}

bool DeckLinkCamera::selectMode(std::uint32_t mode)
{
    const int index = GetFormatIndex(mode);
    if (index >= 0)
        setFormatIndex(index);
    return index >= 0;
}

void DeckLinkCamera::SetDeInterlacing(bool on)
{
    // The lock keeps the two flags in step with setFormatIndex, which writes the same pair. The
    // frame callback reads lineDoubling_ without it, so the change shows from the next frame that
    // is tested.
    std::lock_guard<std::mutex> lock(flipMutex_);
    lineDoubling_ = on;
    Camera::SetDeInterlacing(on);
}

const DeckLinkCamera::FormatData* DeckLinkCamera::formatAt(int index) const
{
    return index >= 0 && index < static_cast<int>(formats_.size()) ? &formats_[index] : nullptr;
}

int DeckLinkCamera::GetWidth()
{
    const FormatData* format = formatAt(currentFormatIndex_.load());
    return format ? format->width : 0;
}

int DeckLinkCamera::GetHeight()
{
    const FormatData* format = formatAt(currentFormatIndex_.load());
    return format ? format->height : 0;
}

std::uint32_t DeckLinkCamera::GetMode() const
{
    const FormatData* format = formatAt(currentFormatIndex_.load());
    return format ? format->mode : kUnknownMode;
}

void DeckLinkCamera::SetMode(std::uint32_t mode)
{
    if (mode == GetMode())
        return;
    // A mode the card does not list would leave the camera unable to start, now and at the next
    // run: it is not taken.
    if (GetFormatIndex(mode) < 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Camera %ls does not list that display mode",
                       GetName().c_str());
        return;
    }
    // Noted before the stop, which clears the flag.
    const bool started = captureStarted_;
    onStop();
    {
        // Taken only after the stop, so that it is not held while the card shuts its streams down:
        // the card's callbacks take it too.
        std::lock_guard<std::mutex> lock(flipMutex_);
        setFormatIndex(GetFormatIndex(mode));
    }
    unsigned char bytes[4];
    std::memcpy(bytes, &mode, sizeof bytes);
    SetupData::Instance()->Save(settingKey().c_str(), bytes, sizeof bytes);
    if (started)
        onStart();
}

unsigned DeckLinkCamera::GetConnection() const
{
    std::int64_t connection = 0;
    if (!hasConfiguration_)
        return 0;
    // The 0 given on failure reads as "unknown" to CarriesMode, which then lets every listed mode
    // through.
    if (!device_->GetConfigInt(CaptureCard::kVideoInputConnections, connection))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed to get connection for camera %ls",
                       GetName().c_str());
        return 0;
    }
    return static_cast<unsigned>(connection);
}

// Needs a device with a configuration. SetConnection checks for it, and in the constructor a
// connection other than 0 already proves it, since GetConnection gives 0 without one.
bool DeckLinkCamera::takeConnection(unsigned connection)
{
    if (!device_->SetConfigInt(CaptureCard::kVideoInputConnections, connection))
        return false;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Camera %ls takes its picture from %ls", GetName().c_str(),
                   GetInputType(connection).c_str());
    // Whether the card finds the format by itself may differ between its digital and analogue
    // inputs.
    bool detects = false;
    // If the card does not answer, the earlier value stays.
    if (device_->HasAttributes() && device_->GetFlag(CaptureCard::kFormatDetection, detects))
        supportsFormatDetection_ = detects;
    return true;
}

void DeckLinkCamera::logRefusedConnection(unsigned connection) const
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed to set connection '%ls' for camera %ls",
                   GetInputType(connection).c_str(), GetName().c_str());
}

void DeckLinkCamera::SetConnection(unsigned connection)
{
    if (!hasConfiguration_)
        return;
    if (!takeConnection(connection))
    {
        logRefusedConnection(connection);
        return;
    }
    // Kept as the mode is, as the bit's bytes in memory order.
    const std::uint32_t kept = connection;
    unsigned char bytes[4];
    std::memcpy(bytes, &kept, sizeof bytes);
    SetupData::Instance()->Save(connectionKey().c_str(), bytes, sizeof bytes);
    // A mode the new connection also carries stays, and the capture runs on without a restart.
    if (CarriesMode(currentFormatIndex_.load(), connection))
        return;
    // The mode picked here is not saved. At the next run the constructor finds one again from the
    // stored connection, if the stored mode does not fit it.
    const int index = modeForConnection(connection);
    if (index < 0)
        return;
    const bool started = captureStarted_;
    onStop();
    {
        std::lock_guard<std::mutex> lock(flipMutex_);
        setFormatIndex(index);
    }
    if (started)
        onStart();
}

std::wstring DeckLinkCamera::GetInputType(unsigned connection)
{
    // Names single bits only: 0 or a set such as 3 gives "Unknown".
    switch (connection)
    {
    case CaptureCard::SDI:
        return L"SDI In";
    case CaptureCard::HDMI:
        return L"HDMI In";
    case CaptureCard::OpticalSDI:
        return L"Optical SDI In";
    case CaptureCard::Component:
        return L"Component In";
    case CaptureCard::Composite:
        return L"Composite In";
    case CaptureCard::SVideo:
        return L"S-Video In";
    default:
        return L"Unknown";
    }
}

bool DeckLinkCamera::t_Start()
{
    if (!hasInput_)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"inputCard zero");
        return false;
    }
    // The card is asked for one definite pixel format, so neither "none" nor "both" will do here.
    const ColorSpaceSupport colourSpace = currentColorSpace_.load();
    if (colourSpace != CSS_RGB && colourSpace != CSS_YUV)
        return false;
    // The frame counts run on across restarts: the source's worker and the engine read and write
    // them while a menu restarts the capture, and a count set back under them would be overwritten
    // with the last run's, freezing the picture until the new run's frames catch it up.
    captureStarted_ = true;
    {
        // The two mutexes keep the reading side out but not the card's thread, which uses the
        // write buffer without a lock. The reset therefore has to come before the streams start.
        std::lock_guard<std::mutex> frameLock(frameLockMutex_);
        std::lock_guard<std::mutex> flipLock(flipMutex_);
        delegate_->reset();
    }
    if (!device_->SetCallback(delegate_))
        return false;
    const std::uint32_t mode = GetMode();
    // With this flag the card reports signal changes through VideoInputFormatChanged.
    const unsigned flags = supportsFormatDetection_ ? CaptureCard::kEnableFormatDetection : 0;
    auto pixelFormatOf = [](ColorSpaceSupport space)
    { return space == CSS_RGB ? CaptureCard::kPixelBGRA : CaptureCard::kPixelYUV; };
    // The colour space in use first, unless the mode takes only the other one; then the other one
    // when the mode takes it.
    const ColorSpaceSupport support = GetColorSpaceSupport();
    const ColorSpaceSupport other = colourSpace == CSS_RGB ? CSS_YUV : CSS_RGB;
    // In BGRA with a mode that takes only 4:2:2, the first request is skipped and 4:2:2 asked for
    // at once. With a mode that takes both, BGRA is tried first and 4:2:2 after a refusal. With a
    // mode that takes only BGRA, a refusal ends the start.
    const bool enabled =
        support != other && device_->EnableVideoInput(mode, pixelFormatOf(colourSpace), flags);
    if (!enabled)
    {
        if ((support != CSS_Both && support != other) ||
            !device_->EnableVideoInput(mode, pixelFormatOf(other), flags))
            return false;
        // The camera stays in the colour space the card took: wanting the refused one again
        // would restart it at every trigger.
        std::lock_guard<std::mutex> lock(flipMutex_);
        // Current and wanted move together under the lock, so the next trigger finds them equal.
        currentColorSpace_ = other;
        wantedColorSpace_ = other;
        // Noted only when the card was really asked and said no. If the mode takes just the other
        // colour space, the support check in the format callback already turns this one away.
        if (support != other)
            refusedColorSpace_ = colourSpace;
    }
    if (!device_->StartStreams() || GetWidth() <= 0 || GetHeight() <= 0)
    {
        // A start that fails after the input was enabled is undone in reverse order, also when the
        // streams run but no valid mode size is known.
        device_->StopStreams();
        device_->DisableVideoInput();
        return false;
    }
    const FormatData* format = formatAt(currentFormatIndex_.load());
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Camera %ls captures in %ls, %ls, %d x %d", GetName().c_str(),
                   format ? format->name.c_str() : L"",
                   currentColorSpace_.load() == CSS_RGB ? L"BGRA" : L"4:2:2", GetWidth(), GetHeight());
    return true;
}

void DeckLinkCamera::t_Stop()
{
    // Cleared first, so that GetBitmap gives nothing from here on.
    captureStarted_ = false;
    if (!hasInput_)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"inputCard zero");
        return;
    }
    device_->StopStreams();
    device_->DisableVideoInput();
}

bool DeckLinkCamera::postMessage(MovieThreaderMessageType type)
{
    // The message lives on this stack and its result is read right after Post, so this relies on
    // the handler having finished by the time Post returns.
    MovieThreaderMessage message(*this, type);
    cardRelay.Post(message, true);
    return message.GetBoolResult();
}

void DeckLinkCamera::ProcessThreadMessage(MovieThreaderMessage& message)
{
    // The relay is private to this code and postMessage puts the camera itself in as the source,
    // which is what makes the cast valid.
    auto* camera = static_cast<DeckLinkCamera*>(message.GetSource());
    if (!camera)
        return;
    try
    {
        switch (message.GetType())
        {
        case MTM_Init:
            message.SetBoolResult(true);
            break;
        case MTM_Start:
            message.SetBoolResult(camera->t_Start());
            break;
        case MTM_Stop:
            camera->t_Stop();
            message.SetBoolResult(true);
            break;
        // A close lands here too: it is answered with true and stops nothing.
        default:
            message.SetBoolResult(true);
            break;
        }
    }
    catch (const std::exception& error)
    {
        // Exceptions end here instead of passing into the relay. No result is set on this path, so
        // the poster reads the value the message began with.
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Exception [%s]", error.what());
        Breakpad::Dump();
    }
    catch (...)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Unknown exception");
        Breakpad::Dump();
    }
}

void DeckLinkCamera::DoIdle()
{
    cardRelay.DoIdle();
}

bool DeckLinkCamera::onInit()
{
    return postMessage(MTM_Init);
}

void DeckLinkCamera::onClose()
{
    postMessage(MTM_Close);
}

bool DeckLinkCamera::onStart()
{
    // Held until the request is answered, so that a start cannot fall into the middle of a stop or
    // start made by updateVideoFormat. t_Start and t_Stop must not take this mutex themselves: the
    // handler would wait for the poster, and the poster for the handler.
    std::lock_guard<std::mutex> lock(startStopMutex_);
    return postMessage(MTM_Start);
}

void DeckLinkCamera::onStop()
{
    std::lock_guard<std::mutex> lock(startStopMutex_);
    postMessage(MTM_Stop);
}

void DeckLinkCamera::onTrigger(double&, const RenderTargetProperties*)
{
    int wantedIndex;
    ColorSpaceSupport wantedColourSpace;
    {
        // Both values are copied under one lock, so they belong together. The lock ends before
        // updateVideoFormat, which takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(flipMutex_);
        wantedIndex = wantedFormatIndex_;
        wantedColourSpace = wantedColorSpace_;
    }
    if (wantedIndex != currentFormatIndex_.load() || wantedColourSpace != currentColorSpace_.load())
        updateVideoFormat(wantedIndex, wantedColourSpace);
    // Only a frame that arrived since the last take is copied into use.
    const std::uint32_t arrived = arrivedCount_.load();
    // Frames that came between two triggers count as one: with 7 arrived and 4 taken, only the
    // newest is copied and taken becomes 7. One that arrives just before the copy is shown now and
    // copied once more at the next trigger.
    if (arrived > takenCount_.load())
    {
        takenCount_ = arrived;
        swapUseFrame();
    }
}

void DeckLinkCamera::updateVideoFormat(int index, ColorSpaceSupport colourSpace)
{
    // Noted first because t_Stop clears it. A camera that was not running only takes over the new
    // settings.
    const bool started = captureStarted_;
    {
        std::lock_guard<std::mutex> lock(startStopMutex_);
        t_Stop();
    }
    {
        std::lock_guard<std::mutex> lock(flipMutex_);
        // Skipped when only the colour space changes, so that the line doubling and the noted
        // refusal for this mode survive.
        if (index != currentFormatIndex_.load())
            setFormatIndex(index);
        if (colourSpace != currentColorSpace_.load())
            currentColorSpace_ = colourSpace;
    }
    const FormatData* format = formatAt(index);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Camera %ls follows its signal: %ls, %ls", GetName().c_str(),
                   format ? format->name.c_str() : L"no mode",
                   colourSpace == CSS_RGB ? L"RGB" : L"YUV 4:2:2");
    if (!started)
        return;
    // Called directly on the triggering thread, not through the relay; the mutex keeps it apart
    // from posted starts and stops.
    std::lock_guard<std::mutex> lock(startStopMutex_);
    t_Start();
}

void DeckLinkCamera::swapUseFrame()
{
    // The same order as in t_Start. Taking the two the other way round in one place could leave
    // both threads waiting for each other.
    std::lock_guard<std::mutex> frameLock(frameLockMutex_);
    std::lock_guard<std::mutex> flipLock(flipMutex_);
    delegate_->swapUseFrame();
}

bool DeckLinkCamera::updated()
{
    // Answers true once per take: with 7 taken and 4 reported it says true, and then false until
    // another frame is taken.
    const std::uint32_t taken = takenCount_.load();
    if (taken <= reportedCount_.load())
        return false;
    reportedCount_ = taken;
    return true;
}

ZelBitmap* DeckLinkCamera::GetBitmap()
{
    // Read between Lock and Unlock (frameLockMutex_ held). A start empties the frame in use, so
    // nothing is shown until a frame of this run has been taken.
    if (arrivedCount_.load() == 0 || !delegate_ || !captureStarted_)
        return nullptr;
    // Good only until Unlock: the next take writes into the same buffer, and a restart replaces
    // the bitmap.
    ZelBitmap* bitmap = delegate_->useBitmap();
    return bitmap && bitmap->GetType() != ZBT_None ? bitmap : nullptr;
}
