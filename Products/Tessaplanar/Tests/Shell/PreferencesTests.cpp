// The preferences and their dialog.
#include "Application/TQPreferences.h"
#include "ShellTestSupport.h"
#include "UI/TQPreferencesDialog.h"
#include "ui_TQPreferencesDialog.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace
{

TEST(PreferencesTest, MissingKeysReadTrueAndTheValuesGoBackUnderTheirKeys)
{
    ShellTest::App();
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    TQPreferences prefs;
    // All three start false, so the true values checked below must come from ReadSettings and not
    // from the constructor's defaults.
    prefs.autoRelocateGUI = prefs.launchAtStartup = prefs.multiSampling = false;
    {
        QSettings empty(file, QSettings::IniFormat);
        prefs.ReadSettings(&empty);
    }
    EXPECT_TRUE(prefs.autoRelocateGUI && prefs.launchAtStartup && prefs.multiSampling);

    prefs.autoRelocateGUI = false;
    prefs.multiSampling = false;
    {
        // A QSettings object writes its changes out at the latest when it is destroyed, so the
        // inner scope puts the values in the file before it is opened again.
        QSettings store(file, QSettings::IniFormat);
        prefs.WriteSettings(&store);
    }
    QSettings store(file, QSettings::IniFormat);
    // The keys are not spelled like the fields: autRelocateGUI and multisampling. Changing a key
    // would orphan the stored value, and since a missing key reads true, a switched-off option
    // would come back on.
    EXPECT_EQ(store.value("autRelocateGUI").toString(), "false");
    EXPECT_EQ(store.value("launchAtStartup").toString(), "true");
    EXPECT_EQ(store.value("multisampling").toString(), "false");
    TQPreferences again;
    again.ReadSettings(&store);
    EXPECT_FALSE(again.autoRelocateGUI);
    EXPECT_TRUE(again.launchAtStartup);
    EXPECT_FALSE(again.multiSampling);

    // The GPU id is held, replaced and dropped; never stored.
    uint32_t length = 7;
    // The length starts at 7 to show that it is overwritten with 0 when no id is held.
    EXPECT_EQ(prefs.GetPreferredGPUID(length), nullptr);
    EXPECT_EQ(length, 0u);
    prefs.SetPreferredGPUID(std::make_unique<uint8_t[]>(4), 4);
    // The array is moved in, so the preferences own it; the second call replaces the first id and
    // its length, giving 2 and not 4.
    prefs.SetPreferredGPUID(std::make_unique<uint8_t[]>(2), 2);
    EXPECT_NE(prefs.GetPreferredGPUID(length), nullptr);
    EXPECT_EQ(length, 2u);
    prefs.Destroy();
    EXPECT_EQ(prefs.GetPreferredGPUID(length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(store.allKeys().size(), 3);
}

TEST(PreferencesDialogTest, ShowsTwoBoxesWhoseChangesTakeEffectAtOnceAndStayOnCancel)
{
    ShellTest::App();
    ShellTest::Document doc;
    TQPreferences prefs;
    doc.manager->SetMultiSampled(true);
    doc.manager->SetAnimationsEnabled(true);
    TQPreferencesDialog dialog(nullptr, nullptr);
    Ui_TQPreferencesDialog* ui = dialog.GetForm();
    EXPECT_EQ(dialog.windowTitle(), "Preferences");

    // Nothing to edit yet: nothing shown.
    EXPECT_FALSE(dialog.Open());
    EXPECT_FALSE(dialog.isVisible());

    // Open refuses until this call has supplied both the manager and the preferences.
    dialog.InitialInit(doc.manager.get(), &prefs);
    ASSERT_TRUE(dialog.Open());
    EXPECT_TRUE(dialog.isModal());
    EXPECT_TRUE(ui->chkMultiSampling->isVisible());
    EXPECT_TRUE(ui->chkMoveGUI->isVisible());
    // isHidden is true only for a widget hidden explicitly, so it tells these boxes from ones that
    // are invisible merely because their parent is.
    EXPECT_TRUE(ui->chkAnimations->isHidden());
    EXPECT_TRUE(ui->chkLaunchFullscreenAtStartup->isHidden());
    // The hidden boxes still carry the current values, and loading changed nothing.
    EXPECT_TRUE(ui->chkAnimations->isChecked());
    EXPECT_TRUE(ui->chkLaunchFullscreenAtStartup->isChecked());
    EXPECT_TRUE(doc.manager->IsMultiSampled() && doc.manager->AreAnimationsEnabled());

    // A click reaches both the manager and the preferences immediately, without waiting for OK.
    ui->chkMultiSampling->click();
    EXPECT_FALSE(doc.manager->IsMultiSampled());
    EXPECT_FALSE(prefs.multiSampling);
    ui->chkMoveGUI->click();
    EXPECT_FALSE(prefs.autoRelocateGUI);
    // Cancel only closes the dialog; nothing is rolled back, so the three options keep their
    // clicked values.
    ui->cancelButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(doc.manager->IsMultiSampled());
    EXPECT_FALSE(prefs.multiSampling);
    EXPECT_FALSE(prefs.autoRelocateGUI);

    // A second opening reloads the boxes from the values as they are now.
    doc.manager->SetMultiSampled(true);
    prefs.autoRelocateGUI = true;
    ASSERT_TRUE(dialog.Open());
    EXPECT_TRUE(ui->chkMultiSampling->isChecked());
    EXPECT_TRUE(ui->chkMoveGUI->isChecked());
    // The preference was false from the earlier click. Loading the box from the manager's true
    // switches it on, and that change is stored like a user's click.
    EXPECT_TRUE(prefs.multiSampling) << "loading the box stores the manager's option";
    ui->okButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
