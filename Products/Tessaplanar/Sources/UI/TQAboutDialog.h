#pragma once

#include <QDialog>

#include <memory>

class Ui_TQAboutDialog;

// The about box: the program's name and version and the two lines of ":/text/Docs/team.txt".
class TQAboutDialog : public QDialog
{
public:
    explicit TQAboutDialog(QWidget* parent = nullptr);
    ~TQAboutDialog() override;
    int Launch();

    Ui_TQAboutDialog* GetForm() const { return ui.get(); }

private:
    std::unique_ptr<Ui_TQAboutDialog> ui;
};
