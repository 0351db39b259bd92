#pragma once

// Tests with real toolkit windows on a private X server. Header only: a test that includes it links
// the toolkit (mrv_wx) itself.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "Testing/XvfbServer.h"

// Points the toolkit at the server and starts it with `program` as its only argument; false when the
// server or the toolkit did not start. Once per process: the toolkit starts only once.
inline bool StartToolkitOn(const XvfbServer& server, const char* program)
{
    if (!server.Ok())
        return false;
    setenv("DISPLAY", server.Name().c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    // The toolkit keeps the argument vector for the whole run.
    static std::string name;
    static int argc;
    static char* argv[2];
    name = program;
    argc = 1;
    argv[0] = name.data();
    argv[1] = nullptr;
    // A toolkit assertion is written to the test's output and the test goes on, as the program goes
    // on with them turned off: the toolkit's own handler waits on a modal dialog nobody answers.
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString& function, const wxString& condition,
           const wxString& message)
        {
            std::fprintf(stderr, "%s(%d): toolkit assertion \"%s\" failed in %s(): %s\n",
                         file.utf8_str().data(), line, condition.utf8_str().data(),
                         function.utf8_str().data(), message.utf8_str().data());
        });
    wxApp::SetInstance(new wxApp());
    return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
}

// The private X server of the process with the toolkit started on it, as the first caller asked
// (its screens, `program` as the only argument); later callers asking for the same screens share
// it. The toolkit starts only once per process, so the toolkit suites of one test program ask for
// the same screens: a caller asking for others gets nullptr and a failure of its test (under
// CTest, where each test has a process of its own, it would pass). Any caller gets nullptr when
// the server or the toolkit did not start. The server ends with the process.
inline const XvfbServer* SharedToolkit(const std::vector<std::string>& screens, const char* program)
{
    static const std::vector<std::string> first = screens;
    static XvfbServer* server = []
    {
        auto* made = new XvfbServer(first);
        std::atexit([] { delete server; });
        return made;
    }();
    static const bool started = StartToolkitOn(*server, program);
    if (!started)
        return nullptr;
    if (screens != first)
    {
        auto list = [](const std::vector<std::string>& s)
        {
            std::string text;
            for (const std::string& screen : s)
                text += (text.empty() ? "" : " ") + screen;
            return text;
        };
        ADD_FAILURE() << program << " asks for the screens " << list(screens)
                      << ", but the toolkit of this test program runs on " << list(first)
                      << ": the toolkit suites of one program share their screens";
        return nullptr;
    }
    return server;
}

// A test suite whose tests use real toolkit windows on the process's shared server (see
// SharedToolkit). Tests are skipped when it cannot start, and fail when an earlier suite of the
// same process started it on other screens.
class ToolkitGuiTest : public ::testing::Test
{
protected:
    static void StartToolkit(const std::vector<std::string>& screens, const char* program)
    {
        const XvfbServer* shared = SharedToolkit(screens, program);
        toolkit_ = shared != nullptr;
        server_ = shared ? shared : &Unstarted();
    }
    // The toolkit and its server stay for the next suite of the process.
    static void StopToolkit() { toolkit_ = false; }
    void SetUp() override
    {
        if (!server_->Ok() || !toolkit_)
            GTEST_SKIP() << "no X server or toolkit for these screens in this process";
    }

    static inline const XvfbServer* server_ = nullptr;
    static inline bool toolkit_ = false;

private:
    // What server_ points at when the suite has none.
    static const XvfbServer& Unstarted()
    {
        static const XvfbServer none;
        return none;
    }
};
