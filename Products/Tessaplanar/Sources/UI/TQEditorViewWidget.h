#pragma once

#include "VivAvev/DisplaySettingsOutputGenerator/QtRendererWidget.h"

namespace TQ
{
class TQEditor;
}

// An editor's view: the native window the engine draws the editor into. It registers itself as the
// editor's view and tells the editor its size; mouse and key handling belong to each editor.
class TQEditorViewWidget : public VivAvev::QtRendererWidget
{
public:
    explicit TQEditorViewWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : VivAvev::QtRendererWidget(parent, flags)
    {
    }
    // From now on the engine draws this editor here (once it starts with the document's settings).
    void BindEditor(TQ::TQEditor* editor);
    // The engine draws the widget: its own paint event paints nothing more.
    void EngineIsLaunched() { skipBackgroundPainting = true; }
    bool IsEngineDrawing() const { return skipBackgroundPainting; }
    TQ::TQEditor* GetEditor() const { return editor_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TQ::TQEditor* editor_ = nullptr;
};
