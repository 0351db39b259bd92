#pragma once

// The document, a Qt application and the log, as the shell's tests need them.

#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "PerformanceDisplays.h"

#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/Debug/TQStringConvert.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ShellTest
{

// One Qt application for the whole test program, on the offscreen platform (no X server needed).
inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "TQShellTests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = []
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// A document on machines without X: one display per size.
struct Document
{
    explicit Document(std::vector<std::pair<int, int>> sizes = {{800, 600}})
        : displays(std::move(sizes)), manager(std::make_unique<TQ::TQOutputManager>())
    {
        manager->Init(&displays);
        manager->DisplayHasReconfigured();
    }
    TQ::TQOutputGroup* FirstGroup() const
    {
        return manager->GetOutputGroups().empty() ? nullptr : manager->GetOutputGroups().begin()->second;
    }
    // The groups in order, made up to n (a group of its own, 800 x 600, for each one missing).
    std::vector<TQ::TQOutputGroup*> Groups(size_t n)
    {
        while (manager->GetOutputGroups().size() < n)
        {
            const unsigned int id = manager->CreateNewOutputGroup(true, false);
            manager->SetOutputGroupResolution(id, 800, 600, true, 0);
        }
        std::vector<TQ::TQOutputGroup*> out;
        for (const auto& [id, g] : manager->GetOutputGroups())
            out.push_back(g);
        return out;
    }
    // A new rotated-rectangle surface in the group; its output side.
    TQ::TQVirtualScreenOutput* AddSurface(TQ::TQOutputGroup* group)
    {
        // The id comes back as an int; drawn ids use all 32 bits.
        const auto id = static_cast<unsigned int>(
            manager->CreateNewVirtualScreen(group->GetId(), TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE));
        return group->GetVirtualScreenOutput(id);
    }

    TQ::OffscreenDisplays displays;
    std::unique_ptr<TQ::TQOutputManager> manager;
};

// Collects the user log while it lives.
struct LogCapture
{
    LogCapture()
    {
        previous = TQ::TQLog::SetSink([this](const char*, int, const std::wstring& m)
                                      { lines.push_back(TQ::TQStringConvert::Convert(m)); });
    }
    ~LogCapture() { TQ::TQLog::SetSink(previous); }
    bool Has(const std::string& text) const
    {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;
    TQ::TQLog::Sink previous;
};

} // namespace ShellTest
