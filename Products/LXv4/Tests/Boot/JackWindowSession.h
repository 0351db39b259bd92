/*
 * Starts a dummy-driver jackd once the base window test is set up, then polls its port list until
 * the first playback port appears, skipping the test if it never does. The server name links the
 * pieces: jackd is started under it, and env_ and the commands built by jack() carry it. TearDown
 * ends the base session before the server.
 */
#pragma once

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "WindowSession.h"

namespace windowtest
{
// Morvane beside a private dummy JACK server of the test's own (jackd2's example clients reach it
// through jack()).
class JackWindowTest : public MorvaneWindowTest
{
protected:
    void SetUp() override
    {
        MorvaneWindowTest::SetUp();
        if (IsSkipped())
            return;
        // Process 4321 gets "morvane-test-4321", so test processes running at once do not share a
        // server.
        server_name_ = "morvane-test-" + std::to_string(getpid());
        env_.push_back("JACK_DEFAULT_SERVER=" + server_name_);
        env_.push_back("JACK_NO_AUDIO_RESERVATION=1");
        jackd_ =
            spawn({"jackd", "--no-realtime", "-n", server_name_, "-d", "dummy", "-r", "44100", "-p", "512"},
                  env_, home_ + "/jackd.txt");
        if (!jackd_)
            GTEST_SKIP() << "jackd is not installed";
        // Up to 50 waits of 200 ms, about 10 seconds plus the time the listings take.
        for (int i = 0; i < 50 && jackPorts().find("system:playback_1") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (jackPorts().find("system:playback_1") == std::string::npos)
            GTEST_SKIP() << "the JACK dummy server does not start here: "
                         << ReadWholeFile(home_ + "/jackd.txt");
    }
    void TearDown() override
    {
        MorvaneWindowTest::TearDown();
        // GoogleTest runs TearDown after a skipped SetUp too, when jackd_ may still be 0; kill()
        // with 0 would signal the test's own process group.
        if (jackd_ > 0)
        {
            kill(jackd_, SIGTERM);
            // Blocks until the server has exited and reaps it, so no zombie is left.
            waitpid(jackd_, nullptr, 0);
        }
    }
    // The shell applies these assignments to the first simple command only, not to later ones in a
    // pipeline or list.
    std::string jack(const std::string& command) const
    {
        return "HOME='" + home_ + "' JACK_DEFAULT_SERVER=" + server_name_ + " " + command;
    }
    std::string jackPorts() const { return CaptureOutput(jack("jack_lsp 2>/dev/null")); }

    std::string server_name_;
    pid_t jackd_ = 0;
};

} // namespace windowtest
