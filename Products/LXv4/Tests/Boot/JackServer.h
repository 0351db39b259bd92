#pragma once

// A window test over a private dummy JACK server ("jackd -d dummy", named after the test process),
// whose "system" ports Morvane's JACK driver plays to; skipped where jackd is missing or does not
// start.

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "WindowSession.h"

namespace windowtest
{
template <class Base> class WithJackServer : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped())
            return;
        server_name_ = "morvane-test-" + std::to_string(getpid());
        this->env_.push_back("JACK_DEFAULT_SERVER=" + server_name_);
        this->env_.push_back("JACK_NO_AUDIO_RESERVATION=1");
        jackd_ =
            spawn({"jackd", "--no-realtime", "-n", server_name_, "-d", "dummy", "-r", "44100", "-p", "512"},
                  this->env_, this->home_ + "/jackd.txt");
        if (!jackd_)
            GTEST_SKIP() << "jackd is not installed";
        for (int i = 0; i < 50 && jackPorts().find("system:playback_1") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (jackPorts().find("system:playback_1") == std::string::npos)
            GTEST_SKIP() << "the JACK dummy server does not start here: "
                         << ReadWholeFile(this->home_ + "/jackd.txt");
    }
    void TearDown() override
    {
        Base::TearDown();
        if (jackd_ > 0)
        {
            kill(jackd_, SIGTERM);
            waitpid(jackd_, nullptr, 0);
        }
    }
    std::string jack(const std::string& command) const
    {
        return "HOME='" + this->home_ + "' JACK_DEFAULT_SERVER=" + server_name_ + " " + command;
    }
    std::string jackPorts() const { return CaptureOutput(jack("jack_lsp 2>/dev/null")); }

    std::string server_name_;
    pid_t jackd_ = 0;
};
} // namespace windowtest
