#pragma once

// A JACK server of the test's own on the dummy driver ("jackd --no-realtime -d dummy"), under the
// name the test gives (JACK_DEFAULT_SERVER for its clients), its output in a file.
//
// Stop the server only once its clients are gone: a server asked to end while it still writes to a
// client that was killed dies of SIGPIPE before it leaves JACK's registry in /dev/shm. The registry
// holds eight servers and a stale entry is reclaimed only by a server of the same name, so after a
// few such ends no JACK server starts on the machine at all. Stop says when a server ended so.

#include <string>
#include <sys/types.h>
#include <vector>

class DummyJackServer
{
public:
    DummyJackServer() = default;
    DummyJackServer(const DummyJackServer&) = delete;
    DummyJackServer& operator=(const DummyJackServer&) = delete;
    ~DummyJackServer() { Stop(); }

    // False when jackd is not installed or cannot be run. The environment is the given one
    // ("NAME=value" entries), or the process's own when none is given; JACK_NO_AUDIO_RESERVATION
    // is added either way (no D-Bus device reservation for a dummy driver).
    bool Start(const std::string& name, int rate, const std::string& logPath,
               const std::vector<std::string>* environment = nullptr);
    // SIGTERM, then SIGKILL when the server has not ended within five seconds.
    void Stop();

    const std::string& Name() const { return name_; }
    pid_t Pid() const { return pid_; }
    // What the server printed so far (for the message of a test that skips or fails).
    std::string Log() const;

    static bool Installed();

    // Moves this process into a user and mount namespace of its own with an empty /dev/shm, so
    // that the servers and clients it starts share a JACK registry with nobody (one left full by
    // servers that died elsewhere stops every server). Call it first in the test, while the
    // process has a single thread. The process stays there for its later tests; run by root, every
    // user and group keeps its id inside. Empty when done, else why not (the test goes on with the
    // machine's /dev/shm).
    static std::string EnterPrivateDevShm();

private:
    std::string name_;
    std::string log_;
    pid_t pid_ = 0;
};
