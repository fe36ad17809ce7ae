/*
 * Opens the real options dialog on a settings file in a temporary home and judges it by the
 * buttons selected, the messages recorded and the exact bytes left in that file. The dialog loads
 * its settings while it is constructed, so a test writes the file first and constructs the dialog
 * afterwards. OK saves the choices and also sets the report type on a summary screen that the
 * wizard already holds. The added drives, the TELVA_HOME variable and the wizard's screens outlive
 * a single test, so each has to be undone at its end.
 */
#include "shell/frmOptions.h"

#include "RecordingServices.h"
#include "ScreenRegistry.h"
#include "TestMain.h"
#include "scan/ScanWizard.h"
#include "shell/DriveList.h"
#include "shell/SmallWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace telva {
namespace {

using test::RecordingMessages;

class OptionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        // Must be set before a dialog is constructed, because the dialog finds telva.ini through
        // it.
        qputenv("TELVA_HOME", QFile::encodeName(home_.path()));
        ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("disc1")));
        ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("disc2")));
        // These strings are compared as they stand with the drive list's answer and with the bytes
        // in the settings file, so the separators have to match too.
        disc1_ = QDir::toNativeSeparators(home_.filePath(QStringLiteral("disc1")));
        disc2_ = QDir::toNativeSeparators(home_.filePath(QStringLiteral("disc2")));
        DriveList::AddDrive(disc1_);
        DriveList::AddDrive(disc2_);
    }
    void TearDown() override
    {
        // The added drives belong to the DriveList class, not to one list. Left in place, they
        // would point the next test at folders of a home that has been removed.
        DriveList::ClearAddedDrives();
        qunsetenv("TELVA_HOME");
    }

    [[nodiscard]] QString IniPath() const { return home_.filePath(QStringLiteral("telva.ini")); }
    // Replaces the whole file. It is opened without text translation, so CR LF and LF reach the
    // disk exactly as given, and it is closed when the local QFile goes out of scope.
    void PutIni(const QByteArray& bytes) const
    {
        QFile file(IniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that is missing or cannot be opened gives an empty array, the same as an empty file.
    [[nodiscard]] QByteArray Ini() const
    {
        QFile file(IniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QRadioButton* Option(QWidget& dialog, const char* name)
    {
        return dialog.findChild<QRadioButton*>(QLatin1String(name));
    }
    // A failed ASSERT here leaves only this helper; the calling test carries on with its next
    // line.
    static void Click(QWidget& dialog, const char* name)
    {
        auto* button = dialog.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static QString Drive(QWidget& dialog) { return dialog.findChild<DriveList*>(QStringLiteral("Drive1"))->Drive(); }

    QTemporaryDir home_;
    QString disc1_;
    QString disc2_;
    RecordingMessages messages_;
};

TEST_F(OptionsTest, WithoutSettingsFileSelectsNothingAndFallsBackToTheSecondDrive)
{
    frmOptions dialog;
    ASSERT_EQ(messages_.Shown().size(), 1);
    EXPECT_EQ(messages_.LastText(), QStringLiteral("Default device not currently available."));
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Error);
    // SetUp adds disc1 and then disc2; with no device stored, the later one is taken.
    EXPECT_EQ(Drive(dialog), disc2_);
    for (const char* name : {"optHTML", "optText", "optAllFiles", "optCheckedFiles"}) {
        ASSERT_NE(Option(dialog, name), nullptr) << name;
        EXPECT_FALSE(Option(dialog, name)->isChecked()) << name;
    }

    dialog.show();
    Click(dialog, "cmdOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // OK writes both report values even though no button was selected: HTML for the type and CHK
    // for the content. A file made from nothing gets plain LF line ends.
    EXPECT_EQ(Ini(), QByteArray("[Devices]\nDefaultDevice=") + QFile::encodeName(disc2_) +
                         "\n[Reports]\nDefaultReportType=HTML\nDefaultReportContent=CHK\n");
}

// One pair of stored values and the buttons that loading them must select.
struct LoadCase {
    const char* type;
    const char* content;
    const char* selectedType;    // nullptr: neither
    const char* selectedContent; // nullptr: neither
};

TEST_F(OptionsTest, LoadComparesTheUpperCasedStartOfEachValue)
{
    // Matching goes by prefix after upper-casing: "Html5" becomes HTML5, which starts with HTML,
    // and "ChKd" starts with CHK. "JSO", "TEX" and "AL" stop short of their words, so they select
    // nothing.
    const LoadCase cases[] = {
        {"HTML", "ALL", "optHTML", "optAllFiles"},
        {"text", "chk", "optText", "optCheckedFiles"},
        {"Html5", "ChKd", "optHTML", "optCheckedFiles"},
        {"json", "ALL", "optJSON", "optAllFiles"},
        {"Csv", "CHK", "optCSV", "optCheckedFiles"},
        {"JSO", "CHK", nullptr, "optCheckedFiles"},
        {"TEX", "AL", nullptr, nullptr},
        {"Nowt", "xyz", nullptr, nullptr},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.type);
        // The spaces around the first equals sign and the CR LF ends are deliberate input: the
        // drive must still be read as the bare path.
        PutIni(QByteArray("[Devices]\r\nDefaultDevice = ") + QFile::encodeName(disc1_) +
               "\r\n[Reports]\r\nDefaultReportType=" + c.type + "\r\nDefaultReportContent=" + c.content + "\r\n");
        messages_.Clear();
        frmOptions dialog;
        EXPECT_TRUE(messages_.Shown().isEmpty());
        EXPECT_EQ(Drive(dialog), disc1_);
        // Every button is compared, not just the expected one, so a second selected button fails
        // as well. The null test comes first and stands for "none selected".
        for (const char* name : {"optHTML", "optText", "optJSON", "optCSV"})
            EXPECT_EQ(Option(dialog, name)->isChecked(), c.selectedType != nullptr && qstrcmp(name, c.selectedType) == 0)
                << name;
        for (const char* name : {"optAllFiles", "optCheckedFiles"})
            EXPECT_EQ(Option(dialog, name)->isChecked(),
                      c.selectedContent != nullptr && qstrcmp(name, c.selectedContent) == 0)
                << name;
    }
}

TEST_F(OptionsTest, OkWritesTheChoicesAndKeepsTheRestOfTheFile)
{
    // Three things are covered at once: DefaultDevice is replaced where it stands, the comment,
    // Spare and [Other] stay untouched, and the absent [Reports] section is appended with the
    // file's own CR LF ends.
    PutIni("; plant\r\n[Devices]\r\nDefaultDevice=Nowt\r\nSpare=1\r\n\r\n[Other]\r\nKeep=me\r\n");
    frmOptions dialog;
    dialog.show();
    ASSERT_TRUE(dialog.findChild<DriveList*>(QStringLiteral("Drive1"))->SetDrive(disc1_));
    Option(dialog, "optText")->click();
    Option(dialog, "optAllFiles")->click();
    Click(dialog, "cmdOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Ini(), QByteArray("; plant\r\n[Devices]\r\nDefaultDevice=") + QFile::encodeName(disc1_) +
                         "\r\nSpare=1\r\n\r\n[Other]\r\nKeep=me\r\n"
                         "[Reports]\r\nDefaultReportType=TEXT\r\nDefaultReportContent=ALL\r\n");

    // The scan set-up and the dialog read the drive back.
    messages_.Clear();
    frmOptions again;
    EXPECT_TRUE(messages_.Shown().isEmpty());
    EXPECT_EQ(Drive(again), disc1_);
    EXPECT_TRUE(Option(again, "optText")->isChecked());
}

TEST_F(OptionsTest, CancelAndCloseWriteNothing)
{
    // The file says HTML and both dialogs are switched to Text before they go, so a stray save
    // would change these bytes.
    const QByteArray before = "[Reports]\nDefaultReportType=HTML\n";
    PutIni(before);
    {
        frmOptions dialog;
        dialog.show();
        Option(dialog, "optText")->click();
        Click(dialog, "cmdCancel");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        frmOptions dialog;
        dialog.show();
        Option(dialog, "optText")->click();
        dialog.close();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(Ini(), before);
}

TEST_F(OptionsTest, WriteFailureIsReportedAndTheDialogStays)
{
    // A folder in the settings file's place cannot be written.
    ASSERT_TRUE(QDir(home_.path()).mkdir(QStringLiteral("telva.ini")));
    frmOptions dialog;
    dialog.show();
    // Loading may already have shown a message of its own; clearing it makes the count of one
    // below belong to the failed save.
    messages_.Clear();
    Click(dialog, "cmdOK");
    ASSERT_EQ(messages_.Shown().size(), 1);
    EXPECT_EQ(messages_.LastText(), QStringLiteral("Could not write to TELVAConfiguration file"));
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Error);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(OptionsTest, OkSetsTheLoadedSummarysReportType)
{
    RegisterScreens();
    QWidget* summary = Wizard().Ensure(WizardStep::Summary);
    ASSERT_NE(summary, nullptr);
    auto* text = summary->findChild<QRadioButton*>(QStringLiteral("optText"));
    ASSERT_NE(text, nullptr);
    // Guards the check after OK: had Text been selected already, that check would prove nothing.
    ASSERT_FALSE(text->isChecked());

    frmOptions dialog;
    dialog.show();
    Option(dialog, "optText")->click();
    Click(dialog, "cmdOK");
    EXPECT_TRUE(text->isChecked());
    Wizard().DiscardResultScreens();
    // No event loop is running to carry out deferred deletions, so they are delivered by hand and
    // the discarded screen is gone before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The inventory types are stored beside HTML and TEXT, read back by the dialog, and ticked on
// the loaded summary and on one made afterwards.
TEST_F(OptionsTest, InventoryReportTypesRoundTrip)
{
    RegisterScreens();
    const struct {
        const char* option;
        QByteArray stored;
    } cases[] = {{"optJSON", "JSON"}, {"optCSV", "CSV"}, {"optHTML", "HTML"}};
    // The settings file lasts through all passes. HTML comes last so that it has to replace CSV;
    // on an empty file it would also be written without any choice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        QWidget* summary = Wizard().Ensure(WizardStep::Summary);
        ASSERT_NE(summary, nullptr);
        {
            // The block destroys this dialog before another one reads the file back.
            frmOptions dialog;
            dialog.show();
            Option(dialog, c.option)->click();
            Click(dialog, "cmdOK");
            ASSERT_EQ(dialog.result(), QDialog::Accepted);
        }
        // The line feeds on both sides make this match a whole line, so a longer value starting
        // with the same word would not pass.
        EXPECT_TRUE(Ini().contains(QByteArray("\nDefaultReportType=" + c.stored + '\n'))) << Ini().toStdString();
        EXPECT_TRUE(summary->findChild<QRadioButton*>(QLatin1String(c.option))->isChecked());
        frmOptions again;
        EXPECT_TRUE(Option(again, c.option)->isChecked());

        Wizard().DiscardResultScreens();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The old summary has been destroyed, so a selected button here can come only from the
        // stored setting.
        QWidget* fresh = Wizard().Ensure(WizardStep::Summary);
        ASSERT_NE(fresh, nullptr);
        EXPECT_TRUE(fresh->findChild<QRadioButton*>(QLatin1String(c.option))->isChecked());
        Wizard().DiscardResultScreens();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(OptionsTest, ShowOptionsOpensModallyAQuarterIntoTheCaller)
{
    QWidget caller;
    // With a frame that adds no border, 629 / 4 is 157 and 394 / 4 is 98 in whole numbers, so the
    // dialog belongs at 300 + 157 - 20 = 437 and 200 + 98 - 20 = 278.
    caller.setGeometry(300, 200, 629, 394);
    caller.show();
    const QRect frame = caller.frameGeometry();
    QPoint placed;
    bool modal = false;
    // ShowOptions returns only when the dialog closes, so the checks are queued beforehand and run
    // inside its event loop. The Cancel click is what lets the call return; position and modality
    // are copied out before it.
    QTimer::singleShot(0, &caller, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("frmOptions"));
        placed = dialog->pos();
        modal = dialog->isModal();
        Click(*dialog, "cmdCancel");
    });
    ShowOptions(&caller);
    EXPECT_TRUE(modal);
    // 300 twips are 20 pixels.
    EXPECT_EQ(placed, QPoint(frame.left() + frame.width() / 4 - 20, frame.top() + frame.height() / 4 - 20));
}

} // namespace
} // namespace telva
