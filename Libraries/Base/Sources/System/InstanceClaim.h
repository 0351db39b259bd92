#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

// A name that one live process of ours holds at a time on the machine (its network namespace), so
// that two runs of the program never share what the name stands for (an OSC input port). It is
// an abstract Unix-domain socket, which the system frees when the process ends however it ends;
// children started by the process do not inherit it. Claims of one name within the process
// share it. While the process holds a name, a thread of the claim answers the other runs that ask
// who holds it. Any thread.
class InstanceClaim
{
public:
    ~InstanceClaim();
    InstanceClaim(const InstanceClaim&) = delete;
    InstanceClaim& operator=(const InstanceClaim&) = delete;

    // The name, held until the claim is deleted (the last claim of it in this process). Null when
    // another live process holds it: `holder` is then that process's id, 0 when it cannot be told.
    static std::unique_ptr<InstanceClaim> Take(const std::string& name, pid_t* holder = nullptr);

private:
    explicit InstanceClaim(std::string name) : name_(std::move(name)) {}
    std::string name_;
};
