#pragma once

#include "UI/FixedDPIFontDialog.h"

class wxSpinCtrl;

// Asks for the number of columns and rows of the matrix banks. Loaded by the caller from
// "ID_MATRIX_SIZE_DIALOG"; the limits are the spin controls' ranges and the project's own. GUI
// thread only.
class MatrixSizeDialog : public FixedDPIFontDialog
{
public:
    MatrixSizeDialog() = default;

    void Init(int columns, int rows);
    int GetWidth() const;
    int GetHeight() const;

private:
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);

    wxSpinCtrl* columns_ = nullptr;
    wxSpinCtrl* rows_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
