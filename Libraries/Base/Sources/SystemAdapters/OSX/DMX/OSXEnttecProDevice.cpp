/*
 * Speaks the widget's framed messages over a serial port and turns the DMX it reports into stored
 * slots. handshake() runs while the port is being opened and uses the blocking pair sendData() and
 * receiveData(). Afterwards the listener thread runs listen(), which feeds raw bytes to consume(),
 * a state machine that keeps its place between reads and hands each complete message to one of the
 * two apply methods. Those write into listener_, from which the control tick takes the levels.
 */
#include "SystemAdapters/OSX/DMX/OSXEnttecProDevice.h"

#include "Framework/Trace.h"
#include "Serial/SerialPort.h"
#include "SystemAdapters/OSX/DMX/DMXSerial.h"

namespace
{
constexpr unsigned char kStart = 0x7E;
constexpr unsigned char kEnd = 0xE7;
// Reads spent looking for a reply's start byte (about ten seconds while the port is silent), and
// on the rest of a message once it started.
constexpr int kStartBudget = 10000;
constexpr int kRestBudget = 1000;
} // namespace

// The last of the four texts belongs to a failed restore of the port settings in Close(); being
// null, it keeps that failure out of the log.
OSXEnttecProDevice::OSXEnttecProDevice(const std::wstring& name, const std::wstring& portPath)
    : SerialDMXDevice(name, portPath, "Enttec DMX",
                      {L"%ls error: Couldn't open VCP port: %ls",
                       L"%ls error: Couldn't set VCP port \"%ls\" attributes",
                       L"%ls error: exception opening VCP port \"%ls\"", nullptr})
{
}

OSXEnttecProDevice::~OSXEnttecProDevice()
{
    // The listener thread runs this class's listen() on this class's parser fields, so it has to
    // be joined here, while they still exist, and not in the base destructor.
    Close();
}

int OSXEnttecProDevice::GetFirmwareVersion(unsigned& version) const
{
    if (!initialised_)
        return -1;
    // Low byte first: bytes 0x44 and 0x01 give 0x0144, which is 324.
    version = widgetParameters_[0] | widgetParameters_[1] << 8;
    return 0;
}

// Init() calls this with the port open and initialised_ still false; returning false makes it drop
// the port again.
bool OSXEnttecProDevice::handshake()
{
    const wchar_t* base = baseName_.c_str();
    const wchar_t* path = portPath_.c_str();
    const unsigned char noUserConfiguration[2] = {0, 0};
    if (sendData(kLabelGetWidgetParameters, noUserConfiguration, 2) != 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"%ls error: failed sending GET_WIDGET_PARAMS on VCP port \"%ls\" attributes", base,
                       path);
        return false;
    }
    // Can block for about ten seconds on a silent port. widgetParameters_ changes only if a whole
    // reply arrives.
    if (receiveData(kLabelGetWidgetParameters, widgetParameters_, 5) != 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"%ls error: failed reading GET_WIDGET_PARAMS_REPLY on VCP port \"%ls\" attributes",
                       base, path);
        return false;
    }
    const unsigned char onChangeOnly = 1;
    // No reply is awaited: the handshake succeeds once these bytes are written.
    if (sendData(kLabelReceiveDMXOnChange, &onChangeOnly, 1) != 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"%ls error: failed sending RECEIVE_DMX_ON_CHANGE on VCP port \"%ls\" attributes",
                       base, path);
        return false;
    }
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls driver opened successfully on VCP port: \"%ls\"", base,
                   path);
    return true;
}

int OSXEnttecProDevice::sendData(int label, const unsigned char* bytes, int count)
{
    // Tests port_ and not initialised_, because the handshake sends before initialised_ is set.
    if (!port_ || count < 0 || count > kMaxMessageLength)
        return -1;
    // The parameter request, label 3 with two zero bytes, goes out as 7E 03 02 00 00 00 E7. A
    // count of 600 is split into 0x58, 0x02.
    std::vector<unsigned char> message = {kStart, static_cast<unsigned char>(label),
                                          static_cast<unsigned char>(count & 0xFF),
                                          static_cast<unsigned char>(count >> 8)};
    message.insert(message.end(), bytes, bytes + count);
    message.push_back(kEnd);
    const bool sent = port_->WriteAll(message.data(), static_cast<long>(message.size()));
    port_->DiscardOutput();
    return sent ? 0 : -1;
}

int OSXEnttecProDevice::receiveData(int label, unsigned char* bytes, int count)
{
    if (!port_)
        return -1;
    PlatformSerial::Port& port = *port_;
    std::string error;
    unsigned char byte = 0;
    // Bytes skipped on the way to a start byte spend this budget just as empty waits do, so
    // unrelated traffic uses it up as well as silence.
    int budget = kStartBudget;
    // Gives 1 with the value in `byte`, 0 when the budget is spent or a stop was requested, and -1
    // on a read error, which it has logged.
    const auto read = [&](int& from) -> int
    {
        switch (DMXSerial::ReadByte(port, byte, from, error, stopFlag()))
        {
        case DMXSerial::ReadResult::Byte:
            return 1;
        case DMXSerial::ReadResult::Error:
            Trace::UserLog(__FILE_NAME__, __LINE__, L"EntTecPro device: got error %s", error.c_str());
            return -1;
        default:
            return 0;
        }
    };
    if (label != 0)
    {
        bool found = false, haveStart = false;
        while (!found)
        {
            // A start byte found where a label was expected may itself open the message, so it
            // isn't read again. In 7E 7E 03 the second 7E becomes the start and 03 is still
            // recognised as its label.
            if (!haveStart)
            {
                const int r = read(budget);
                if (r < 0)
                    return -1;
                if (r == 0)
                {
                    if (!stopped())
                        Trace::UserLog(__FILE_NAME__, __LINE__,
                                       L"EnttecPro device: could not read a frame start byte, port: %ls",
                                       portPath_.c_str());
                    return -1;
                }
                if (byte != kStart)
                    continue;
            }
            int rest = kRestBudget;
            if (read(rest) <= 0)
                return -1;
            found = byte == label;
            haveStart = byte == kStart;
        }
    }
    // One budget for length, data and end byte. The longest message takes 2 + 600 + 1 = 603 reads,
    // which leaves 397 for empty waits.
    int rest = kRestBudget;
    unsigned char lengthBytes[2];
    for (unsigned char& b : lengthBytes)
    {
        if (read(rest) != 1)
            return -1;
        b = byte;
    }
    const int length = lengthBytes[0] | lengthBytes[1] << 8;
    // A reply longer than asked for is accepted and cut to `count` at the end; a shorter one is
    // refused, so the final copy can't run past the data.
    if (length > kMaxMessageLength || length < count)
        return -1;
    std::vector<unsigned char> data(static_cast<std::size_t>(length));
    int got = 0;
    while (got < length && read(rest) == 1)
        data[static_cast<std::size_t>(got++)] = byte;
    if (got != length)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"EnttecPro device: bytes_read (%d) != length (%d)", got,
                       length);
        return -1;
    }
    if (read(rest) != 1)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"EnttecPro device: bytes_read (%d) != 1", 0);
        return -1;
    }
    if (byte != kEnd)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"EnttecPro device: byte != 0xE7");
        return -1;
    }
    // The caller's buffer is written only now, after the end byte matched; a failed call leaves it
    // untouched.
    std::copy(data.begin(), data.begin() + count, bytes);
    return 0;
}

void OSXEnttecProDevice::listen()
{
    PlatformSerial::Port& port = *port_;
    port.DiscardOutput();
    // A listener started again must not continue a message that the previous run left half read.
    state_ = ParseState::Start;
    unsigned char buffer[1024];
    runListener(
        [&]
        {
            std::string error;
            const long n = port.Read(buffer, sizeof buffer, error);
            // With nothing to read, the thread sleeps until the port has something or is woken.
            // Returning true leads back to the loop in runListener(), which tests the stop
            // request; a port that is gone falls through to the failure below.
            if (n == 0 && port.Wait(-1) != PlatformSerial::WaitResult::Gone)
                return true;
            if (n <= 0)
                return false;
            for (long i = 0; i < n; ++i)
                consume(buffer[i]);
            return true;
        });
}

// Takes one byte at a time because a read can end anywhere within a message; state_, label_,
// length_ and data_ carry the rest over to the next read.
void OSXEnttecProDevice::consume(unsigned char byte)
{
    switch (state_)
    {
    case ParseState::Start:
        if (byte == kStart)
            state_ = ParseState::Label;
        break;
    case ParseState::Label:
        label_ = byte;
        // Messages with other labels aren't skipped by their length: the parser goes back to
        // looking for the next 0x7E. A repeated start byte stays in this state, as it may open the
        // real message.
        if (byte == kLabelChangeOfState || byte == kLabelReceivedDMX)
            state_ = ParseState::LengthLow;
        else if (byte != kStart)
            state_ = ParseState::Start;
        break;
    case ParseState::LengthLow:
        length_ = byte;
        state_ = ParseState::LengthHigh;
        break;
    case ParseState::LengthHigh:
        length_ |= byte << 8;
        data_.clear();
        // Bounds what data_ can grow to before any data is taken.
        if (length_ > (label_ == kLabelChangeOfState ? kMaxChangeLength : kMaxMessageLength))
            state_ = ParseState::Start;
        else
            state_ = length_ == 0 ? ParseState::End : ParseState::Data;
        break;
    case ParseState::Data:
        data_.push_back(byte);
        if (static_cast<int>(data_.size()) == length_)
            state_ = ParseState::End;
        break;
    case ParseState::End:
        // Set before the end byte is checked: if a start byte stands in its place, the message is
        // dropped but the next one is picked up from its label.
        state_ = byte == kStart ? ParseState::Label : ParseState::Start;
        if (byte != kEnd)
            break;
        if (label_ == kLabelChangeOfState)
            applyChangeOfState();
        else
            applyReceivedFrame();
        break;
    }
}

void OSXEnttecProDevice::applyChangeOfState()
{
    // The first changed block (slots of 8), a 40-bit mask of changed slots from there, then one
    // value per set bit, in mask order.
    constexpr std::size_t kValues = 6;
    // One block byte and five mask bytes have to be present before the mask is read.
    if (data_.size() < kValues)
        return;
    const int block = data_[0];
    std::size_t next = kValues;
    for (int bit = 0; bit < 40; ++bit)
    {
        if (!(data_[static_cast<std::size_t>(1 + bit / 8)] & (1 << bit % 8)))
            continue;
        // A short message runs out of values; another start code means the rest of the message
        // holds no DMX levels.
        if (next >= data_.size())
            break;
        // Block 2 with bit 1 set is slot 2 * 8 + 1 = 17.
        const int slot = block * 8 + bit;
        // Taken even when the slot turns out to be out of range, so that later values stay matched
        // to their bits.
        const unsigned char value = data_[next++];
        if (slot == 0 && value != 0)
            break;
        // The mask reaches past the last slot; those changes have nowhere to go.
        if (slot <= kSlotCount)
            listener_.Store(slot, value);
    }
    // Also reached when the values ran out early, so the changes stored up to then still count.
    listener_.FrameDone();
}

void OSXEnttecProDevice::applyReceivedFrame()
{
    // A whole frame: the receive status, the start code, then the slots from 1. Frames the widget
    // flags as overrun, and those of another start code, carry no levels.
    if (data_.size() < 2 || data_[0] != 0 || data_[1] != 0)
        return;
    // A message of 600 bytes would give 598 slots, hence the limit. A short frame of 25 bytes sets
    // slots 1 to 23 and leaves the others at their last values.
    const std::size_t slots = std::min<std::size_t>(data_.size() - 2, kSlotCount);
    for (std::size_t i = 0; i < slots; ++i)
        listener_.Store(static_cast<int>(i + 1), data_[i + 2]);
    listener_.FrameDone();
}
