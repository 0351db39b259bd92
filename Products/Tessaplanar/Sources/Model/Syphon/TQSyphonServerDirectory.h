#pragma once

#include <memory>
#include <string>
#include <vector>

namespace TQ
{

// One server as the directory describes it.
struct TQSyphonServerInfo
{
    std::string uuid; // unique for the server's life
    std::string name;
    std::string appName;
    std::string objectName; // what a client opens
    // The process that publishes it, as the object's header says (not its name, which any
    // program may choose).
    int64_t publisherPid = 0;
    uint64_t publisherStartTime = 0;
};

// The directory of frame-sharing servers of this user, seen the way the Syphon framework shows them:
// servers matched by server name and application name. Main thread only.
class TQSyphonServerDirectory
{
public:
    // The directory of this user's servers (it needs nothing to be opened, so it is never null).
    static std::unique_ptr<TQSyphonServerDirectory> Create();

    // The live servers, oldest first, whose name equals `name` (any name when null) and whose
    // application name equals `appName` (any application when null).
    std::vector<TQSyphonServerInfo> ServersMatching(const std::string* name,
                                                    const std::string* appName) const;

private:
    TQSyphonServerDirectory() = default;
};

} // namespace TQ
