/*
 * Shows a column and a row count in two spin controls and ends with OK or Cancel. The numbers live
 * in the controls alone, so the caller reads them through GetWidth and GetHeight after the modal
 * loop ends and before destroying the dialog.
 */
#include "UI/MatrixSizeDialog.h"

#include <wx/spinctrl.h>
#include <wx/xrc/xmlres.h>

// clang-format off
wxBEGIN_EVENT_TABLE(MatrixSizeDialog, FixedDPIFontDialog)
    EVT_BUTTON(wxID_OK, MatrixSizeDialog::onOk)
    EVT_BUTTON(wxID_CANCEL, MatrixSizeDialog::onCancel)
wxEND_EVENT_TABLE()
    // clang-format on

    void MatrixSizeDialog::Init(int columns, int rows)
{
    columns_ = XRCCTRL(*this, "ID_HORIZONTAL", wxSpinCtrl);
    rows_ = XRCCTRL(*this, "ID_VERTICAL", wxSpinCtrl);
    if (columns_)
        columns_->SetValue(columns);
    if (rows_)
        rows_->SetValue(rows);
}

int MatrixSizeDialog::GetWidth() const
{
    // Zero means that Init has not run or the control was not found.
    return columns_ ? columns_->GetValue() : 0;
}

int MatrixSizeDialog::GetHeight() const
{
    return rows_ ? rows_->GetValue() : 0;
}

void MatrixSizeDialog::onOk(wxCommandEvent&)
{
    EndModal(wxID_OK);
}

void MatrixSizeDialog::onCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
