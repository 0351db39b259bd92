#pragma once

#include "Model/TQExternalSourceManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace TQ
{

class TQSyphonServerDirectory;
class TQSyphonSource;

// Keeps one TQSyphonSource per frame-sharing server of the companion program, listed again every
// application tick. Main thread only.
class TQSyphonManager : public TQExternalSourceManager
{
public:
    explicit TQSyphonManager(TQInputSourcePool& pool);
    ~TQSyphonManager() override;

    // False (logged) when the graphics interface is not OpenGL or the directory cannot be had.
    bool Init(TQ::GPU::GPUService* service) override;
    void Destroy() override;
    // The scan: sources for new servers, removal of vanished ones.
    void Trigger() override;

    // The sources of that process id by zone id: those named "_<pid>_<zone>" that the process
    // itself publishes (zone ids 0 and 0xFFFFFFFF left out; of two servers with one zone id the
    // first in UUID order). No references added.
    void GetVirtualScreenSyphonSourceWithPID(unsigned long long pid,
                                             std::map<unsigned int, TQSyphonSource*>& zones);
    // Grows by one after every scan that added or removed a source; -1 before the first.
    int32_t GetChangeCounter() const { return changeCounter_; }
    const std::map<std::string, TQSyphonSource*>& GetSources() const { return sources_; }

private:
    std::map<std::string, TQSyphonSource*> sources_; // one reference each
    std::unique_ptr<TQSyphonServerDirectory> directory_;
    int32_t changeCounter_ = -1;
    std::unique_ptr<std::string> serverNameFilter_; // always null here
    std::unique_ptr<std::string> appNameFilter_;
};

} // namespace TQ
