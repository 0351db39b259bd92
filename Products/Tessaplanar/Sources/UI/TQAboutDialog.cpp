/*
 * Fills an about box in its constructor from the application's name and version and a text
 * resource; Launch then shows it modally and returns its result.
 */
#include "UI/TQAboutDialog.h"

#include "Application/ApplicationInfo.h"
#include "LibBase/System/Debug/TQLog.h"
#include "ui_TQAboutDialog.h"

#include <QFile>
#include <QTextStream>

TQAboutDialog::TQAboutDialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui_TQAboutDialog>())
{
    ui->setupUi(this);
    QObject::connect(ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
    const QString name = QString::fromUtf8(ApplicationInfo::applicationName_.c_str());
    const QString version = QString::fromUtf8(ApplicationInfo::versionString_.c_str());
    setWindowTitle("About " + name + " " + version);
    ui->infoLabel->setText(name);
    ui->labelVersion->setText("Version " + version);
    QFile team(":/text/Docs/team.txt");
    if (!team.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        TQ::TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"team.txt could not be read");
        return;
    }
    QTextStream in(&team);
    in.setCodec("UTF-8");
    ui->labelCopyRight->setText(in.readLine(512).remove('"'));
    ui->labelTeam->setText(in.readLine(512).remove('"'));
}

// Defined here because the unique_ptr needs the complete Ui_TQAboutDialog to delete it.
TQAboutDialog::~TQAboutDialog() = default;

int TQAboutDialog::Launch()
{
    setModal(true);
    return exec();
}
