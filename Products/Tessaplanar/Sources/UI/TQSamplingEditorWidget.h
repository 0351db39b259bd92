#pragma once

#include "UI/TQEditorViewWidget.h"

class TQSamplingEditorController;

// The sampling editor's view: the source picture with the surfaces' sampling shapes.
class TQSamplingEditorWidget : public TQEditorViewWidget
{
public:
    explicit TQSamplingEditorWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : TQEditorViewWidget(parent, flags)
    {
        backgroundColour = Qt::black;
    }
    void Init(TQSamplingEditorController* controller);

private:
    TQSamplingEditorController* controller_ = nullptr;
};
