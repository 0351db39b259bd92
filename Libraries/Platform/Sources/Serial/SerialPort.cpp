/*
 * Finds USB serial ports through sysfs, drives an opened one with termios and poll, and provides a
 * pseudo-terminal pair to stand in for a device. ListUsbPorts combines ReadUsbId with link
 * resolution to choose a path, and Port::Open pairs the tty's descriptor with an eventfd. Reading
 * relies on the tty being non-blocking, while WriteAll makes it blocking for its duration, so the
 * two should not overlap. Wake touches only the eventfd, which is why another thread can call it
 * during a wait.
 */
#include "Serial/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace PlatformSerial
{
namespace
{
std::string errorText()
{
    return std::strerror(errno);
}

// The entries of a folder, sorted; none when it cannot be read.
std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.')
                names.emplace_back(e->d_name);
        closedir(dir);
    }
    // readdir promises no order; sorting makes the first match in ListUsbPorts repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string canonical(const std::string& path)
{
    // With a null buffer realpath allocates the result, hence the free below. A path that does not
    // resolve, a dangling link included, gives an empty string, which callers take as no device.
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string out = resolved;
    std::free(resolved);
    return out;
}

// Unix98 pseudo-terminal slaves have majors 136 to 143.
bool isPseudoTerminal(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}
} // namespace

std::string SystemRoot()
{
    const char* root = std::getenv("MRV_SERIAL_ROOT");
    return root ? root : "";
}

bool ReadUsbId(const std::string& tty, UsbId& id, const std::string& root)
{
    // Both paths are resolved before the prefix test, because the class entry's link leads
    // elsewhere in the tree.
    const std::string sys = canonical(root + "/sys");
    std::string folder = canonical(root + "/sys/class/tty/" + tty + "/device");
    // The interface, then the device: the first folder on the way up that names both identifiers.
    while (!folder.empty() && !sys.empty() && folder.size() > sys.size() && folder.rfind(sys, 0) == 0)
    {
        std::ifstream vendor(folder + "/idVendor"), product(folder + "/idProduct");
        if (vendor && product && (vendor >> std::hex >> id.vendor) && (product >> std::hex >> id.product))
            return true;
        // Climbs one level, from 1-1/1-1:1.0/ttyUSB0 to 1-1/1-1:1.0 and then 1-1. The size test in
        // the loop ends the climb at sys itself.
        folder = folder.substr(0, folder.rfind('/'));
    }
    return false;
}

std::vector<std::string> ListUsbPorts(const std::vector<UsbId>& ids, const std::string& root)
{
    const std::string devices = root + "/dev", byId = root + "/dev/serial/by-id";
    std::vector<std::string> ports;
    for (const std::string& tty : entries(root + "/sys/class/tty"))
    {
        UsbId id;
        if (!ReadUsbId(tty, id, root) || std::find(ids.begin(), ids.end(), id) == ids.end())
            continue;
        const std::string node = devices + "/" + tty, device = canonical(node);
        if (device.empty())
            continue;
        std::string path = node;
        for (const std::string& name : entries(byId))
            if (canonical(byId + "/" + name) == device)
            {
                path = byId + "/" + name;
                break;
            }
        ports.push_back(path);
    }
    // Sorted again because stable names need not follow the order of the tty names.
    std::sort(ports.begin(), ports.end());
    return ports;
}

std::vector<std::string> SplitPortList(const std::string& text)
{
    std::vector<std::string> ports;
    std::size_t from = 0;
    while (from <= text.size())
    {
        // A missing colon counts as one at the end of the text. "a::b" gives "a", skips the empty
        // piece at 2, gives "b" from 3, then from becomes 5 and the loop ends.
        const std::size_t colon = std::min(text.find(':', from), text.size());
        if (colon > from)
            ports.push_back(text.substr(from, colon - from));
        from = colon + 1;
    }
    return ports;
}

bool SamePort(const std::string& a, const std::string& b)
{
    const std::string first = canonical(a);
    // Identical text matches even if the path does not exist; two different unresolvable paths do
    // not match.
    return a == b || (!first.empty() && first == canonical(b));
}

std::unique_ptr<Port> Port::Open(const std::string& path, std::string& error)
{
    // O_NONBLOCK also keeps open from waiting for a modem's carrier signal.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        error = errorText();
        return nullptr;
    }
    const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0)
    {
        error = errorText();
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<Port>(new Port(fd, wake, path));
}

Port::Port(int fd, int wakeFd, std::string path)
    : fd_(fd), wakeFd_(wakeFd), pseudoTerminal_(isPseudoTerminal(fd)), path_(std::move(path))
{
}

Port::~Port()
{
    close(fd_);
    close(wakeFd_);
}

bool Port::setBlocking(bool blocking)
{
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0)
        return false;
    return fcntl(fd_, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

bool Port::ConfigureRaw(unsigned baud, SetupStep& failed, std::string& error)
{
    // Reads errno, so it has to run directly after the call that failed.
    const auto fail = [&](SetupStep step)
    {
        failed = step;
        error = errorText();
        return false;
    };
    failed = SetupStep::None;
    if (!setBlocking(true))
        return fail(SetupStep::Blocking);
    termios old{};
    if (tcgetattr(fd_, &old) != 0)
        return fail(SetupStep::GetAttributes);
    // Saved before anything is changed, so RestoreSettings can undo the setup even when a later
    // step fails.
    savedSettings_.assign(reinterpret_cast<unsigned char*>(&old), reinterpret_cast<unsigned char*>(&old + 1));
    saved_ = true;
    termios raw{};
    raw.c_cflag = CREAD | CLOCAL;
    cfmakeraw(&raw);
    // The character size is a multi-bit field: it must be cleared before CS8 is put in.
    raw.c_cflag &= ~(CRTSCTS | CSIZE | PARENB | CSTOPB);
    raw.c_cflag |= CS8 | CREAD | CLOCAL;
    raw.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With a minimum of 0, a read without data could return 0, which Read reports as end of file.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (cfsetospeed(&raw, static_cast<speed_t>(baud)) != 0)
        return fail(SetupStep::OutputSpeed);
    if (cfsetispeed(&raw, static_cast<speed_t>(baud)) != 0)
        return fail(SetupStep::InputSpeed);
    if (tcsetattr(fd_, TCSANOW, &raw) != 0)
        return fail(SetupStep::SetAttributes);
    if (!setBlocking(false))
        return fail(SetupStep::NonBlocking);
    return true;
}

bool Port::RestoreSettings()
{
    if (!saved_)
        return true;
    termios old{};
    std::memcpy(&old, savedSettings_.data(), sizeof old);
    return tcsetattr(fd_, TCSAFLUSH, &old) == 0;
}

long Port::Read(unsigned char* bytes, long capacity, std::string& error)
{
    const ssize_t n = read(fd_, bytes, static_cast<size_t>(capacity));
    if (n > 0)
        return static_cast<long>(n);
    // An interrupted read counts as no data yet, so the caller simply waits again.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 0;
    // End of file: the device is gone, which the caller treats as an error.
    error = n == 0 ? std::string("end of file") : errorText();
    return -1;
}

bool Port::WriteAll(const unsigned char* bytes, long count)
{
    if (!setBlocking(true))
        return false;
    bool ok = true;
    long done = 0;
    while (ok && done < count)
    {
        const ssize_t n = write(fd_, bytes + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A partial write only advances the offset: if 6 of 10 bytes go out, the next round writes
        // 4 from offset 6.
        ok = n > 0;
        done += ok ? n : 0;
    }
    if (ok)
        tcdrain(fd_);
    // setBlocking comes first so that the port is switched back even when the write failed.
    return setBlocking(false) && ok;
}

void Port::DiscardOutput()
{
    if (!pseudoTerminal_)
        tcflush(fd_, TCOFLUSH);
}

WaitResult Port::Wait(int milliseconds)
{
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    int n = 0;
    do
        n = poll(fds, 2, milliseconds);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return WaitResult::Gone;
    // The wake is tested before the data, so steady input cannot hold it back; unread bytes stay
    // queued and the next wait reports them.
    if (fds[1].revents & POLLIN)
    {
        eventfd_t value = 0;
        // Reading resets the counter to zero, so several wakes before one wait end only that wait.
        eventfd_read(wakeFd_, &value);
        return WaitResult::Woken;
    }
    // Tested before the hang-up, so bytes that arrived before the device went can still be read.
    if (fds[0].revents & POLLIN)
        return WaitResult::Readable;
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
        return WaitResult::Gone;
    return WaitResult::Timeout;
}

bool Port::WaitForWake(int milliseconds)
{
    // The tty is left out because a hung-up descriptor would make poll return at once, turning the
    // wait into a busy loop.
    pollfd p = {wakeFd_, POLLIN, 0};
    int n = 0;
    do
        n = poll(&p, 1, milliseconds);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    eventfd_t value = 0;
    eventfd_read(wakeFd_, &value);
    return true;
}

void Port::Wake()
{
    // The count stays until a wait reads it, so a wake sent before the wait begins is not lost.
    eventfd_write(wakeFd_, 1);
}

PseudoTerminal::PseudoTerminal()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Returning early leaves slave_ at -1, so Ok() is false, and the destructor closes whatever
    // was opened.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        return;
    char name[128] = {};
    if (ptsname_r(master_, name, sizeof name) != 0)
        return;
    slavePath_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        return;
    termios raw{};
    tcgetattr(slave_, &raw);
    // A terminal's default line mode would echo the master's bytes back and hold input until a
    // newline.
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    // Lets Write and Read below do their waiting in poll, with limits of their own.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal()
{
    if (slave_ >= 0)
        close(slave_);
    if (master_ >= 0)
        close(master_);
}

// Keeps trying, in pauses of up to 10 ms, while the terminal's buffer is full, so a large write
// needs something reading the slave. Other errors end it silently.
void PseudoTerminal::Write(const std::vector<unsigned char>& bytes) const
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        else
        {
            pollfd p = {master_, POLLOUT, 0};
            poll(&p, 1, 10);
        }
    }
}

std::vector<unsigned char> PseudoTerminal::Read(std::size_t atLeast, int milliseconds) const
{
    std::vector<unsigned char> out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Can return more than atLeast, as one read takes up to 1024 bytes, or fewer when time runs
    // out. With atLeast 0 it returns empty without reading.
    while (out.size() < atLeast)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // The remainder is cut to whole milliseconds, so less than one left ends the wait.
        if (left.count() <= 0)
            break;
        pollfd p = {master_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        unsigned char buffer[1024];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0)
            out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}
} // namespace PlatformSerial
