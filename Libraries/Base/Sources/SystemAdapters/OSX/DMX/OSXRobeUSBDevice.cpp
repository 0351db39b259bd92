/*
 * Speaks the interface's checksummed packets over a serial port and stores the DMX frames it
 * delivers. Packet() builds what sendData() writes, and receiveData() searches for one command's
 * packet and verifies both of its checks. handshake() uses them during opening to stop DMX input
 * and read the interface's information. listen() then uses them on the listener thread to start
 * input, store frames in listener_ and stop input before the thread ends.
 */
#include "SystemAdapters/OSX/DMX/OSXRobeUSBDevice.h"

#include "Framework/Trace.h"
#include "Serial/SerialPort.h"
#include "SystemAdapters/OSX/DMX/DMXSerial.h"

namespace
{
constexpr unsigned char kStart = 0xA5;
// Reads spent looking for a packet's start byte (about a second while the port is silent), and on
// the rest of a packet once it started.
constexpr int kStartBudget = 1000;
constexpr int kRestBudget = 1000;
} // namespace

// The first two texts, for a failed open and failed terminal settings, are null, so Init() adds no
// line of its own for them.
OSXRobeUSBDevice::OSXRobeUSBDevice(const std::wstring& name, const std::wstring& portPath)
    : SerialDMXDevice(name, portPath, "Robe DMX",
                      {nullptr, nullptr, L"%ls: exception opening \"%ls\"",
                       L"OSXRobeUSBDevice: tcsetattr failed in Close"})
{
}

OSXRobeUSBDevice::~OSXRobeUSBDevice()
{
    // Joins the listener thread while this class's listen() can still run; the base destructor
    // would be too late.
    Close();
}

int OSXRobeUSBDevice::GetFirmwareVersion(unsigned& version) const
{
    if (!initialised_)
        return -1;
    // The second byte of the information reply, the one handshake() logs as the software version.
    version = widgetInformation_[1];
    return 0;
}

// Command 20 without data becomes A5 14 00 00 B9 72: the first four bytes add up to B9, and all
// five to 0x172, of which the low byte is kept.
std::vector<unsigned char> OSXRobeUSBDevice::Packet(int command, const unsigned char* bytes, int count)
{
    std::vector<unsigned char> packet = {kStart, static_cast<unsigned char>(command),
                                         static_cast<unsigned char>(count & 0xFF),
                                         static_cast<unsigned char>((count >> 8) & 0xFF)};
    packet.push_back(static_cast<unsigned char>(packet[0] + packet[1] + packet[2] + packet[3]));
    // Commands without data pass a null pointer, which must not be used as a range.
    if (count > 0)
        packet.insert(packet.end(), bytes, bytes + count);
    // Covers the header check byte too, so receiveData() has to add it as well.
    unsigned sum = 0;
    for (unsigned char b : packet)
        sum += b;
    packet.push_back(static_cast<unsigned char>(sum));
    return packet;
}

int OSXRobeUSBDevice::sendData(int command, const unsigned char* bytes, int count)
{
    // The length field has two bytes, so 0xFFFF is the most it can carry.
    if (!port_ || count < 0 || count > 0xFFFF)
        return -1;
    const std::vector<unsigned char> packet = Packet(command, bytes, count);
    return port_->WriteAll(packet.data(), static_cast<long>(packet.size())) ? 0 : -1;
}

// The two failure codes matter to listen(): -2 ends its reading for good, while -1 costs one
// packet.
int OSXRobeUSBDevice::receiveData(int command, unsigned char* bytes, unsigned capacity, unsigned& count)
{
    count = 0;
    if (!port_)
        return -1;
    PlatformSerial::Port& port = *port_;
    std::string error;
    unsigned char byte = 0;
    bool readError = false;
    // False alone doesn't tell why no byte came; readError separates a failed port from a spent
    // budget or a stop request.
    const auto read = [&](int& budget)
    {
        const DMXSerial::ReadResult r = DMXSerial::ReadByte(port, byte, budget, error, stopFlag());
        readError = r == DMXSerial::ReadResult::Error;
        return r == DMXSerial::ReadResult::Byte;
    };
    // The search below consumes the start byte, yet the header check includes it, so it is filled
    // in beforehand.
    unsigned char header[5] = {kStart, 0, 0, 0, 0};
    // `rest` isn't renewed between candidates for the command byte. A 512-byte frame found at once
    // takes 1 + 3 + 512 + 1 = 517 of its 1000 reads.
    int budget = kStartBudget, rest = kRestBudget;
    if (command != 0)
    {
        bool haveStart = false;
        for (;;)
        {
            if (!haveStart)
            {
                if (!read(budget))
                {
                    if (readError)
                        return -2;
                    if (!stopped())
                        Trace::UserLog(__FILE_NAME__, __LINE__,
                                       L"Robe USB-DMX device: could not read a frame start byte, port: %ls",
                                       portPath_.c_str());
                    return -1;
                }
                if (byte != kStart)
                    continue;
            }
            if (!read(rest))
                return readError ? -2 : -1;
            if (byte == command)
                break;
            // In A5 A5 05 the second A5 is kept as a possible start, so command 5 is still found.
            haveStart = byte == kStart;
        }
    }
    header[1] = byte;
    for (int i = 2; i < 5; ++i)
    {
        if (!read(rest))
            return readError ? -2 : -1;
        header[i] = byte;
    }
    // Checked before the length is used, since a damaged length would misplace everything after
    // it. For command 5 with 512 bytes, A5 + 05 + 00 + 02 gives AC.
    if (static_cast<unsigned char>(header[0] + header[1] + header[2] + header[3]) != header[4])
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Robe DMX-USB: CRC Header error in RobeUSB");
        return -1;
    }
    const unsigned length = header[2] | header[3] << 8;
    // The data stays unread here; the next search passes over it while looking for a start byte.
    if (length > capacity)
        return -1;
    unsigned sum = header[0] + header[1] + header[2] + header[3] + header[4];
    for (unsigned i = 0; i < length; ++i)
    {
        if (!read(rest))
            return readError ? -2 : -1;
        // Goes straight into the caller's buffer, before the data check. After a failure the
        // buffer may hold part of a bad packet, and `count` is still 0.
        bytes[i] = byte;
        sum += byte;
    }
    if (!read(rest))
        return readError ? -2 : -1;
    if (static_cast<unsigned char>(sum) != byte)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Robe DMX-USB: CRC error in RobeUSB");
        return -1;
    }
    count = length;
    return 0;
}

bool OSXRobeUSBDevice::handshake()
{
    const wchar_t* base = baseName_.c_str();
    const wchar_t* path = portPath_.c_str();
    port_->DiscardOutput();
    // A failure here is only logged; whether the interface answers the information request decides
    // the handshake.
    if (sendData(PACKET_DMXSTOP, nullptr, 0) != 0)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error sending PACKET_DMXSTOP to %ls on \"%ls\".", base,
                       path);
    port_->DiscardOutput();
    if (sendData(PACKET_INFO_REQUEST, nullptr, 0) != 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error sending data to %ls on \"%ls\".", base, path);
        return false;
    }
    // Read into more room than the reply needs, so that a reply of another size is told apart
    // from one that never came.
    unsigned char reply[DMXDevice::kSlotCount];
    unsigned length = 0;
    // Packets of other commands that arrive first are passed over, within the read budgets.
    if (receiveData(PACKET_INFO, reply, sizeof reply, length) != 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error receiving data to %ls on \"%ls\".", base, path);
        return false;
    }
    if (length != sizeof widgetInformation_)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Error receiving widget parameters to %ls on \"%ls\". The parameter structure size "
                       L"is not valid.",
                       base, path);
        return false;
    }
    // Copied only once the size matched, so a refused reply doesn't overwrite what was known
    // before.
    std::copy(reply, reply + sizeof widgetInformation_, widgetInformation_);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls on port %ls information:", base, path);
    const wchar_t* const kLines[5] = {L"  HARDWARE VERSION: %d", L"  SOFTWARE VERSION: %d",
                                      L"  EEPROM VERSION: %d", L"  CODE LO: %d", L"  CODE HI: %d"};
    for (int i = 0; i < 5; ++i)
        Trace::UserLog(__FILE_NAME__, __LINE__, kLines[i], widgetInformation_[i]);
    return true;
}

void OSXRobeUSBDevice::listen()
{
    PlatformSerial::Port& port = *port_;
    const wchar_t* base = baseName_.c_str();
    const wchar_t* path = portPath_.c_str();
    port.DiscardOutput();
    // Sent from the listener thread, so input begins only when something is there to read it. If
    // it fails, the loop still runs.
    if (sendData(PACKET_DMXIN, nullptr, 0) != 0)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error sending PACKET_DMXIN to %ls on \"%ls\".", base, path);
    unsigned char frame[kSlotCount];
    const bool gone = runListener(
        [&]
        {
            // Sleeps while the desk sends nothing, rather than spending a read budget and logging
            // each second.
            const PlatformSerial::WaitResult ready = port.Wait(-1);
            // Neither result means data is waiting; going back to the loop lets it test the stop
            // request.
            if (ready == PlatformSerial::WaitResult::Woken || ready == PlatformSerial::WaitResult::Timeout)
                return true;
            unsigned count = 0;
            // A vanished port is given the code of a read error, so both leave through the same
            // branch.
            const int result = ready == PlatformSerial::WaitResult::Gone
                                   ? -2
                                   : receiveData(PACKET_DMXINDATA, frame, sizeof frame, count);
            if (result == 0)
            {
                // The packet's data begins with slot 1, with no start code before it. Slots beyond
                // `count` keep their last values.
                for (unsigned i = 0; i < count; ++i)
                    listener_.Store(static_cast<int>(i + 1), frame[i]);
                listener_.FrameDone();
            }
            else if (result == -2)
                return false;
            else if (!listener_.StopRequested())
                Trace::UserLog(__FILE_NAME__, __LINE__,
                               L"Error receiving PACKET_DMXINDATA to %ls on \"%ls\".", base, path);
            return true;
        });
    // Close() joins this thread before it restores and drops the port, so the packet still finds
    // the port open. With the interface gone there is nobody to send to.
    if (!gone && sendData(PACKET_DMXSTOP, nullptr, 0) != 0)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error sending PACKET_DMXSTOP to %ls on \"%ls\".", base,
                       path);
}
