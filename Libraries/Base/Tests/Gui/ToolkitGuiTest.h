#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "Testing/XvfbServer.h"

// A test suite whose tests use real toolkit windows: a private X server with the given screens and
// the toolkit started on it, once for the suite. Tests are skipped when either cannot start.
class ToolkitGuiTest : public ::testing::Test
{
protected:
    static void StartToolkit(const std::vector<std::string>& screens, const char* program)
    {
        server_ = new XvfbServer(screens);
        if (!server_->Ok())
            return;
        setenv("DISPLAY", server_->Name().c_str(), 1);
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
        toolkit_ = wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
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
