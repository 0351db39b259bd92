#pragma once

// A window test over a private dummy JACK server ("jackd -d dummy", named after the test process,
// at jackRate()), whose "system" ports Morvane's JACK driver plays to; skipped where jackd is
// missing or does not start.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Testing/DummyJackServer.h"
#include "WindowSession.h"

namespace windowtest
{
template <class Base> class WithJackServer : public Base
{
protected:
    void SetUp() override
    {
        const std::string shared = DummyJackServer::EnterPrivateDevShm();
        if (!shared.empty())
            std::printf("the JACK server shares the machine's /dev/shm (%s)\n", shared.c_str());
        Base::SetUp();
        if (this->IsSkipped())
            return;
        server_name_ = "morvane-test-" + std::to_string(getpid());
        this->env_.push_back("JACK_DEFAULT_SERVER=" + server_name_);
        this->env_.push_back("JACK_NO_AUDIO_RESERVATION=1");
        if (!jackd_.Start(server_name_, jackRate(), this->home_ + "/jackd.txt", &this->env_))
            GTEST_SKIP() << "jackd is not installed";
        for (int i = 0; i < 50 && jackPorts().find("system:playback_1") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (jackPorts().find("system:playback_1") == std::string::npos)
            GTEST_SKIP() << "the JACK dummy server does not start here: " << jackd_.Log();
    }
    void TearDown() override
    {
        Base::TearDown();
        // The server ends only once it has let go of the killed program's clients (a restarted
        // program is not this test's child, and the server notices a client's end late): a server
        // asked to end while it still writes to a gone client dies without leaving JACK's registry.
        for (int i = 0; i < 50 && hasClients(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        jackd_.Stop();
    }
    virtual int jackRate() const { return 44100; }
    std::string jack(const std::string& command) const
    {
        return "HOME='" + this->home_ + "' JACK_DEFAULT_SERVER=" + server_name_ + " " + command;
    }
    std::string jackPorts() const { return CaptureOutput(jack("jack_lsp 2>/dev/null")); }
    // The lines of "jack_lsp" that are Morvane's own output ports, as PortAudio names them for its
    // JACK client.
    std::vector<std::string> morvaneOutputs() const
    {
        std::vector<std::string> outputs;
        std::istringstream lines(jackPorts());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Morvane", 0) == 0 && line.find("out") != std::string::npos)
                outputs.push_back(line);
        return outputs;
    }
    // Whether Morvane plays to the server (its client has output ports), waited for.
    bool playing(bool wanted, int seconds) const
    {
        for (int i = 0; i <= seconds * 5; ++i)
        {
            if (morvaneOutputs().empty() != wanted)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }
    // Ports of any client but the server's own.
    bool hasClients() const
    {
        std::istringstream ports(jackPorts());
        for (std::string port; std::getline(ports, port);)
            if (!port.empty() && port.rfind("system:", 0) != 0)
                return true;
        return false;
    }

    std::string server_name_;
    DummyJackServer jackd_;
};
} // namespace windowtest
