#pragma once

#include "UI/TQEditorViewWidget.h"

class TQOutputEditorController;

// The output editor's view: the current group's canvas with its surfaces.
class TQOutputEditorWidget : public TQEditorViewWidget
{
public:
    explicit TQOutputEditorWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : TQEditorViewWidget(parent, flags)
    {
        backgroundColour = Qt::black;
    }
    void Init(TQOutputEditorController* controller);

private:
    TQOutputEditorController* controller_ = nullptr;
};
