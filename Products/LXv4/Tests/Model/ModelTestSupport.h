#pragma once

// XML in and out of text, a temporary HOME with the XDG folders, the string and file services installed, the
// "prefs", "bin" and "userres" aliases inside it, a host whose mode and libraries a test sets, and a log that
// records its lines.

#include "Testing/CapturingTrace.h"
#include "Testing/TempHome.h"
#include "Framework/Path.h"
#include "Framework/SetupData.h"
#include "Framework/Trace.h"
#include "Model/Control/ControlRoom.h"
#include "Model/LayerList.h"
#include "Model/MasterControl.h"
#include "Model/Preferences.h"
#include "Model/VisualLibrary.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"
#include "Model/PropertyList.h"
#include "Model/VisualLibraryElement.h"
#include "Services/Channel.h"
#include "Services/ControllerSource.h"
#include "System/StringService.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace modeltest
{
// The identifiers of the variables a property list tells its observers of, in order.
struct ChangeRecorder : Observer
{
    std::vector<int> ids;
    void ObserverUpdate(Observable&, ObservableData* data) override
    {
        if (auto* e = dynamic_cast<PropertyChangedEvent*>(data))
            ids.push_back(e->GetVariable().GetID());
    }
};

// The root of a piece of XML; a parse error fails the test.
inline TiXmlElement Parse(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    EXPECT_FALSE(document.Error()) << text;
    return *document.RootElement();
}

inline std::string Print(const TiXmlElement& element)
{
    std::string text;
    text << element;
    return text;
}

using ::CapturingTrace;

// Library objects are opaque to the model: tests hand it the addresses of these records.
struct FakeEffect
{
    std::wstring name;
    std::vector<float> defaults;
};

inline Effect* AsEffect(FakeEffect& e)
{
    return reinterpret_cast<Effect*>(&e);
}
inline Transition* AsTransition(FakeEffect& e)
{
    return reinterpret_cast<Transition*>(&e);
}
struct FakeVisual
{
    std::wstring path;
};
inline VisualSource* AsVisual(FakeVisual& v)
{
    return reinterpret_cast<VisualSource*>(&v);
}

class TestHost : public ModelHost
{
public:
    int mode = 0;
    bool groupActive[PropertyGroup_Count] = {true, true, true, true, true, true, true};
    std::vector<FakeEffect*> effects;
    std::vector<FakeEffect*> transitions;
    std::vector<Transition*> GetTransitions() override
    {
        std::vector<Transition*> all;
        for (FakeEffect* t : transitions)
            all.push_back(AsTransition(*t));
        return all;
    }
    std::map<std::wstring, std::unique_ptr<FakeVisual>> visuals;
    int idleCalls = 0;
    int kills = 0;

    int GetMode() override { return mode; }
    bool IsPropertyGroupActive(int group) override
    {
        return mode == 0 || (group >= 0 && group < PropertyGroup_Count && groupActive[group]);
    }
    void DoIdle() override { ++idleCalls; }
    Effect* FindEffect(const std::wstring& name) override
    {
        for (FakeEffect* e : effects)
            if (e->name == name)
                return AsEffect(*e);
        return nullptr;
    }
    Transition* FindTransition(const std::wstring& name) override
    {
        for (FakeEffect* e : transitions)
            if (e->name == name)
                return AsTransition(*e);
        return nullptr;
    }
    std::wstring GetEffectName(const Effect* e) override
    {
        return reinterpret_cast<const FakeEffect*>(e)->name;
    }
    std::wstring GetTransitionName(const Transition* t) override
    {
        return reinterpret_cast<const FakeEffect*>(t)->name;
    }
    int GetEffectParameterCount(const Effect* e) override
    {
        return static_cast<int>(reinterpret_cast<const FakeEffect*>(e)->defaults.size());
    }
    float GetEffectParameterDefault(const Effect* e, int i) override
    {
        return reinterpret_cast<const FakeEffect*>(e)->defaults[i];
    }
    int GetTransitionParameterCount(const Transition* t) override
    {
        return static_cast<int>(reinterpret_cast<const FakeEffect*>(t)->defaults.size());
    }
    float GetTransitionParameterDefault(const Transition* t, int i) override
    {
        return reinterpret_cast<const FakeEffect*>(t)->defaults[i];
    }
    // Every stored path opens: the library hands out one record per path.
    VisualSource* GetVisual(const std::wstring& path) override
    {
        auto& slot = visuals[path];
        if (!slot)
            slot = std::make_unique<FakeVisual>(FakeVisual{path});
        return AsVisual(*slot);
    }
    std::wstring GetVisualPath(const VisualSource* v) override
    {
        return reinterpret_cast<const FakeVisual*>(v)->path;
    }
    void KillLayer(Layer& layer) override
    {
        ++kills;
        layer.Kill();
    }
};

// A controller source of class "test" named "0" whose channels tests set directly.
class TestSource : public ControllerSource
{
public:
    TestSource() : ControllerSource(L"test", L"0") {}
    bool IsRunning() override { return true; }
    Channel* GetChannel(const std::wstring& channelName) override
    {
        auto& slot = channels[channelName];
        if (!slot)
            slot = std::make_unique<Channel>(channelName);
        return slot.get();
    }
    void Trigger(double) override
    {
        for (auto& c : channels)
            c.second->Trigger();
    }
    std::map<std::wstring, std::unique_ptr<Channel>> channels;
};

// Lets the model's singletons and host go, in the order they depend on each other.
inline void ResetModel()
{
    // The master section's variables follow nodes of the control tree: it goes first.
    T_Singleton<MasterControl>::Reset();
    T_Singleton<Preferences>::Reset();
    T_Singleton<VisualLibrary>::Reset();
    T_Singleton<LayerList>::Reset();
    T_Singleton<Project>::Reset();
    T_Singleton<ControlRoom>::Reset();
    T_Singleton<SetupData>::Reset();
    VisualLibraryElement::Instance().Clear();
    ModelHost::Install(nullptr);
}

class ModelTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        if (HasFatalFailure())
            return;
        std::filesystem::create_directories(home_ + "/bin");
        std::filesystem::create_directories(home_ + "/.local/share/Zentil/Morvane");
        Path::SetAlias(L"bin", Wide(home_ + "/bin").c_str());
        Path::SetAlias(L"userres", Wide(home_ + "/.local/share/Zentil/Morvane").c_str());
        trace_ = new CapturingTrace;
        Trace::Install(trace_);
        host_ = new TestHost;
        ModelHost::Install(host_);
    }

    void TearDown() override
    {
        ResetModel();
        Trace::Uninstall();
        TempHomeTest::TearDown();
    }

    static std::string Narrow(const std::wstring& text) { return StringService::Convert(text); }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteFile(const std::string& path, const std::string& bytes) { WriteText(path, bytes); }

    CapturingTrace* trace_ = nullptr;
    TestHost* host_ = nullptr;
};
} // namespace modeltest
