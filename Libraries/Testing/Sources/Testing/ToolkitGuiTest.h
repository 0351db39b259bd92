#pragma once

// Tests with real toolkit windows on a private X server. Header only: a test that includes it links
// the toolkit (mrv_wx) itself.

#include <gtest/gtest.h>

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
    wxApp::SetInstance(new wxApp());
    return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
}

// A test suite whose tests use real toolkit windows: a private X server with the given screens and
// the toolkit started on it, once for the suite. Tests are skipped when either cannot start.
class ToolkitGuiTest : public ::testing::Test
{
protected:
    static void StartToolkit(const std::vector<std::string>& screens, const char* program)
    {
        server_ = new XvfbServer(screens);
        toolkit_ = StartToolkitOn(*server_, program);
    }
    static void StopToolkit()
    {
        if (toolkit_)
            wxEntryCleanup();
        toolkit_ = false;
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        if (!server_->Ok() || !toolkit_)
            GTEST_SKIP() << "no X server or toolkit";
    }

    static inline XvfbServer* server_ = nullptr;
    static inline bool toolkit_ = false;
};
