#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../Effects/FxTestSupport.h"

class FXCore;

// The effect tests' ground: the services a description reader needs (strings, files, resources),
// a render-target pool for the renderer, a folder for description files, and helpers that read
// and run descriptions.
class ShaderFXTest : public FxTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the test's folder; returns its full path.
    std::wstring Write(const std::string& name, const std::string& text);
    // Reads one description file with the loader's reader.
    std::shared_ptr<FXCore> Load(const std::wstring& path);
    // The log lines written since the last call.
    std::vector<std::wstring> TakeLines();

    std::filesystem::path folder_;
    size_t seen_ = 0;
};

// The program folder's copy of our shipped descriptions.
std::wstring ProgramResources();
