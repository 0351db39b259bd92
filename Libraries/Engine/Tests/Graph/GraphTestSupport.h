#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Graph/Base/GraphElement.h"
#include "Graph/Base/GraphInitParams.h"
#include "Graph/SimpleElements/BitmapPin.h"

// An element that writes every call into a shared journal as "<name>.<call>".
class JournalElement : public GraphElement
{
public:
    JournalElement(const std::wstring& name, std::vector<std::wstring>& journal, bool terminal = false)
        : GraphElement(name), name_(name), journal_(journal), terminal_(terminal)
    {
    }

    BitmapPin& AddInput()
    {
        auto* pin = new BitmapPin(*this, PD_Input);
        Insert(pin);
        return *pin;
    }
    BitmapPin& AddOutput()
    {
        auto* pin = new BitmapPin(*this, PD_Output);
        Insert(pin);
        return *pin;
    }

    bool Init(GraphInitParams&) override
    {
        Note(L"Init");
        return initResult;
    }
    void Close() override
    {
        Note(L"Close");
        if (onClose)
            onClose();
    }
    bool Start(double& time) override
    {
        startTimes.push_back(&time);
        Note(L"Start");
        return startResult;
    }
    void Stop() override { Note(L"Stop"); }
    void BeforeFrame(double& elapsed) override
    {
        lastElapsed = elapsed;
        Note(L"BeforeFrame");
    }
    void ProcessFrame() override
    {
        Note(L"ProcessFrame");
        ++frames;
        if (onProcess)
            onProcess();
    }
    void AfterFrame() override { Note(L"AfterFrame"); }
    bool IsTerminal() override { return terminal_; }
    void ClearState() override
    {
        Note(L"ClearState");
        GraphElement::ClearState();
    }

    bool initResult = true;
    bool startResult = true;
    int frames = 0;
    double lastElapsed = -1.0;
    std::vector<double*> startTimes;
    std::function<void()> onProcess;
    std::function<void()> onClose;

private:
    void Note(const wchar_t* call) { journal_.push_back(name_ + L"." + call); }

    std::wstring name_;
    std::vector<std::wstring>& journal_;
    bool terminal_;
};
