// framesharing list                    one published server per line
// framesharing grab NAME OUT.png       the server's current frame as a PNG file
// framesharing publish NAME W H SECONDS  publishes a test pattern (x, y, frame) until the time is up
//                                        or SIGTERM or SIGINT comes (the server is removed either way)

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FrameSharing/FrameSharing.h"
#include "Framework/ZelBitmap.h"
#include "Services/VisualSources/ImageLoaders/PNGWriter.h"

namespace
{
// The type the language lets a signal handler write; volatile makes the publish loop read it
// afresh each round.
volatile std::sig_atomic_t stopAsked = 0;

void askStop(int)
{
    // Only the flag is set here. The loop in publish sees it and returns normally, so the server's
    // destructor runs.
    stopAsked = 1;
}

int usage()
{
    // Returns the exit code as well, so callers can simply return usage().
    std::fprintf(stderr, "usage: framesharing list\n"
                         "       framesharing grab NAME OUT.png\n"
                         "       framesharing publish NAME WIDTH HEIGHT SECONDS\n");
    return 2;
}

std::string fourcc(uint32_t code)
{
    std::string text(4, ' ');
    // The lowest byte becomes the first character: 0x42475241 gives "ARGB".
    for (int i = 0; i < 4; ++i)
        text[static_cast<size_t>(i)] = static_cast<char>((code >> (8 * i)) & 0xFF);
    return text;
}

int list()
{
    // With no servers nothing is printed and the result is still success.
    for (const auto& server : FrameSharing::ListServers())
        std::printf("%08x \"%s\" app \"%s\" pid %lld %dx%d %s frame %llu\n", server.id, server.name.c_str(),
                    server.appName.c_str(), static_cast<long long>(server.pid), server.width, server.height,
                    fourcc(server.pixelFormat).c_str(), static_cast<unsigned long long>(server.frameCounter));
    return 0;
}

int grab(const std::string& name, const std::string& file)
{
    auto client = FrameSharing::Client::Open(name);
    if (!client)
        return 1;
    // The visit tells the publisher someone is listening; wait a little for a fresh frame.
    uint64_t first = client->GetFrameCounter();
    // Waits at most 200 times 5 ms, about a second. If the counter has not moved by then, the read
    // below takes whatever frame the server holds.
    for (int i = 0; i < 200 && client->GetFrameCounter() == first; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    uint64_t frame = 0;
    if (!client->ReadFrame(pixels, width, height, &frame))
    {
        std::fprintf(stderr, "framesharing: no frame from \"%s\"\n", name.c_str());
        return 1;
    }
    // ReadFrame supplies the size, so the bitmap can be made only after it succeeds. Its space
    // must be allocated before rows are copied to GetDataPtr(), one by one because the row lengths
    // may differ.
    ZelBitmap bitmap(width, height, ZBT_ARGB);
    bitmap.allocateSpace();
    for (int y = 0; y < height; ++y)
        std::memcpy(bitmap.GetDataPtr() + static_cast<size_t>(y) * static_cast<size_t>(bitmap.GetRowBytes()),
                    pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4,
                    static_cast<size_t>(width) * 4);
    if (!PNGWriter::Write(bitmap, true, file))
    {
        std::fprintf(stderr, "framesharing: cannot write %s\n", file.c_str());
        return 1;
    }
    // The number comes from ReadFrame and so belongs to the picture written, not to the counter
    // polled earlier.
    std::printf("frame %llu %dx%d\n", static_cast<unsigned long long>(frame), width, height);
    return 0;
}

int publish(const std::string& name, int width, int height, double seconds)
{
    // A reader that is done ends the publisher early; the loop ends and the server goes with it.
    std::signal(SIGTERM, askStop);
    // Both handlers are in place before the server exists, so a signal during its creation also
    // leads to the normal way out.
    std::signal(SIGINT, askStop);
    auto server = FrameSharing::Server::Create(name, "framesharing");
    if (!server)
        return 1;
    std::printf("%08x\n", server->GetId());
    // Output to a pipe is buffered, so without the flush a waiting reader would not see the id
    // until the program ends.
    std::fflush(stdout);
    // A steady clock keeps the duration right when the system time is changed.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (uint32_t frame = 1; !stopAsked && std::chrono::steady_clock::now() < end; ++frame)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* p =
                    &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                            4];
                // Each value wraps at 256: pixel x 300, y 2 of frame 257 holds 44, 2, 1, 255. A
                // reader can thus check the position of a pixel and tell successive frames apart.
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = static_cast<uint8_t>(frame);
                p[3] = 255;
            }
        server->PublishFrame(pixels.data(), width, height, width * 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0)
        return list();
    if (argc == 4 && std::strcmp(argv[1], "grab") == 0)
        return grab(argv[2], argv[3]);
    if (argc == 6 && std::strcmp(argv[1], "publish") == 0)
    {
        // atoi turns text that is not a number into 0, which the lower limit then refuses. The
        // limits also bound the pixel buffer, at 8192 x 8192 x 4 bytes.
        int width = std::atoi(argv[3]);
        int height = std::atoi(argv[4]);
        if (width < 1 || height < 1 || width > 8192 || height > 8192)
            return usage();
        return publish(argv[2], width, height, std::atof(argv[5]));
    }
    return usage();
}
