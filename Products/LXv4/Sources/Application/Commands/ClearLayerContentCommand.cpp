/*
 * Removes the effect or the visual of a layer and remembers it by name or path, not by pointer.
 * Execute stops early when there is nothing to clear; otherwise it saves the name or path before
 * clearing. Undo exchanges the saved string with the layer's current one, an empty string standing
 * for no content.
 */
#include "Application/Commands/ClearLayerContentCommand.h"

#include "Application/ApplicationHost.h"
#include "Model/Layer.h"
#include "Model/ModelHost.h"

namespace
{
std::wstring EffectName(Layer& layer)
{
    Effect* effect = layer.GetEffect();
    return effect ? ModelHost::Get().GetEffectName(effect) : std::wstring();
}

std::wstring VisualPath(Layer& layer)
{
    VisualSource* source = layer.GetSource();
    return source ? ModelHost::Get().GetVisualPath(source) : std::wstring();
}
} // namespace

void ClearLayerEffectCommand::Execute(CommandError& error)
{
    if (!layer_->GetEffect())
    {
        error = CommandError(false);
        return;
    }
    saved_ = EffectName(*layer_);
    ApplicationHost::Get().ClearLayerEffect(*layer_);
    error = CommandError(true);
}

void ClearLayerEffectCommand::Undo()
{
    // After clearing "Blur", Undo finds no effect, sets "Blur" and keeps an empty string. Redo
    // then reads "Blur", takes the clearing branch and keeps "Blur" for the next Undo.
    std::wstring current = EffectName(*layer_);
    ApplicationHost& host = ApplicationHost::Get();
    if (!saved_.empty())
        host.SetLayerEffect(*layer_, saved_);
    else
        host.ClearLayerEffect(*layer_);
    saved_ = std::move(current);
}

void ClearLayerVisualCommand::Execute(CommandError& error)
{
    if (!layer_->GetSource())
    {
        error = CommandError(false);
        return;
    }
    saved_ = VisualPath(*layer_);
    ApplicationHost::Get().ClearLayerVisual(*layer_);
    error = CommandError(true);
}

void ClearLayerVisualCommand::Undo()
{
    // Read before the layer changes, since either branch below replaces the current visual.
    std::wstring current = VisualPath(*layer_);
    ApplicationHost& host = ApplicationHost::Get();
    if (!saved_.empty())
        host.SetLayerVisual(*layer_, saved_);
    else
        host.ClearLayerVisual(*layer_);
    saved_ = std::move(current);
}
