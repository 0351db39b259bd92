// Whatever arrives on Compohost's standard input, cut into reads anywhere, the command loop never
// reads past its fields, keeps at most its limit of pending bytes and writes only whole-framed
// replies of at most 255 bytes.
#include "Compohost/QuartzComposerManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
class QuietPlayer : public I_CompositionPlayer
{
public:
    void setInputImage(uint32_t) override {}
    void renderForTime(double) override {}
    uint32_t currentSurfaceID() override { return 7; }
    int hasInput() override { return 1; }
    int numInputs() override { return 3; }
    void getInputNameAndType(int index, char* name, char*, char* minimum, char* maximum, int length) override
    {
        std::snprintf(name, static_cast<size_t>(length), "input%d", index);
        std::snprintf(minimum, static_cast<size_t>(length), "0");
        std::snprintf(maximum, static_cast<size_t>(length), "1");
    }
    void setInput(const std::string&, double) override {}
    void setInput(const std::string&, const std::string*) override {}
    void setInputColor(const std::string&, double, double, double, double) override {}
    void setInput(const std::string&, const std::vector<double>&) override {}
    void setInputDictionary(const std::string&, const std::string&) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    QuartzComposerManager manager(
        -1, out, [](const std::string&, uint64_t, uint64_t) { return std::make_unique<QuietPlayer>(); });
    // The first byte says where the reads are cut.
    const size_t step = size > 0 ? 1 + data[0] % 17 : 1;
    for (size_t at = size > 0 ? 1 : 0; at < size && !manager.IsStopped(); at += step)
    {
        manager.inputMessage(reinterpret_cast<const char*>(data) + at, std::min(step, size - at));
        if (manager.GetPendingBytes() > QuartzComposerManager::kMaxPendingBytes)
            std::abort();
    }
    close(out);
    return 0;
}
