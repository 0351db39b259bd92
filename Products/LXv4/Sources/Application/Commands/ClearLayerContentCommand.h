#pragma once

#include <string>

#include "Application/Commands/Command.h"

class Layer;

// Clears a running layer's effect (ClearLayerEffectCommand) or visual (ClearLayerVisualCommand);
// a layer with nothing to clear reports no change. Undo and Redo swap the kept name or path with
// the layer's current one. UI thread only.
class ClearLayerEffectCommand : public Command
{
public:
    explicit ClearLayerEffectCommand(Layer& layer) : layer_(&layer) {}
    void Execute(CommandError& error) override;
    bool CanUndo() const override { return true; }
    void Undo() override;
    void Redo() override { Undo(); }
    const wchar_t* GetName() const override { return L"Clear Effect"; }

private:
    Layer* layer_;
    std::wstring saved_;
};

class ClearLayerVisualCommand : public Command
{
public:
    explicit ClearLayerVisualCommand(Layer& layer) : layer_(&layer) {}
    void Execute(CommandError& error) override;
    bool CanUndo() const override { return true; }
    void Undo() override;
    void Redo() override { Undo(); }
    const wchar_t* GetName() const override { return L"Clear Visual"; }

private:
    Layer* layer_;
    std::wstring saved_;
};
