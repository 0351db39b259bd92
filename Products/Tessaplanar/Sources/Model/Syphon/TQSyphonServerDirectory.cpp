/*
 * Turns the list from FrameSharing::ListServers into records, filtered by exact name. Nothing is
 * kept between calls, so each result is a snapshot and a listed server may be gone before a client
 * opens it.
 */
#include "Model/Syphon/TQSyphonServerDirectory.h"

#include "FrameSharing/FrameSharing.h"

namespace TQ
{

std::unique_ptr<TQSyphonServerDirectory> TQSyphonServerDirectory::Create()
{
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<TQSyphonServerDirectory>(new TQSyphonServerDirectory());
}

std::vector<TQSyphonServerInfo> TQSyphonServerDirectory::ServersMatching(const std::string* name,
                                                                         const std::string* appName) const
{
    std::vector<TQSyphonServerInfo> servers;
    for (const FrameSharing::ServerDescription& s : FrameSharing::ListServers())
    {
        if ((name && s.name != *name) || (appName && s.appName != *appName))
            continue;
        TQSyphonServerInfo info;
        // The object's name holds the user and the server's random id; a server made again gets
        // another one.
        info.uuid = s.objectName.size() > 1 && s.objectName[0] == '/' ? s.objectName.substr(1) : s.objectName;
        info.name = s.name;
        info.appName = s.appName;
        // Kept whole, for opening: "/abc" gives the UUID "abc" but the object name "/abc".
        info.objectName = s.objectName;
        info.publisherPid = s.pid;
        info.publisherStartTime = s.startTime;
        servers.push_back(std::move(info));
    }
    return servers;
}

} // namespace TQ
