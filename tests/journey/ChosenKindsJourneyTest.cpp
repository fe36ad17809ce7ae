#include "ExpectedReport.h"
#include "JourneyFixture.h"
#include "shell/DriveList.h"
#include "shell/FileHelpers.h"
#include "shell/Grid.h"
#include "shell/GridModel.h"
#include "shell/ScanSession.h"
#include "shell/frmMainMenu.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace telva::test {
namespace {

const QString kCatalogue = QStringLiteral("TLV-0043");
const char* const kAllKinds[]
    = {"chkEXEFiles", "chkVideoFiles", "chkAudioFiles", "chkImageFiles", "chkTextFiles", "chkOtherFiles"};

// A scan of some kinds only: the wizard passes over the screens of the kinds not chosen,
// forward and back, and a new scan from the set-up screen starts its screens afresh.
class ChosenKindsJourney : public JourneyTest {
protected:
    void ChooseKinds(QWidget* scanDisc, const QStringList& kinds)
    {
        for (const char* name : kAllKinds) {
            auto* box = Find<QCheckBox>(scanDisc, name);
            ASSERT_NE(box, nullptr);
            if (box->isChecked() != kinds.contains(QLatin1String(name)))
                ClickOption(box);
            EXPECT_EQ(box->isChecked(), kinds.contains(QLatin1String(name))) << name;
        }
    }
    bool Ticked(QWidget* screen, const char* gridName, const QString& listed) const
    {
        auto* grid = Find<Grid>(screen, gridName);
        const int row = GridRowOf(grid, 1, listed);
        return row >= 0 && !grid->Model()->Picture(row, grid->Cols() - 1).isNull();
    }
    void Select(QWidget* screen, const char* gridName, const QString& listed)
    {
        auto* grid = Find<Grid>(screen, gridName);
        const int row = GridRowOf(grid, 1, listed);
        ASSERT_GE(row, 0) << listed.toStdString();
        ClickRow(grid, row, 2);
    }
    // Next or Back on a screen, and the screen that comes on view.
    QWidget* Move(QWidget* from, const char* button, const QString& to)
    {
        if (!Click(from, button))
            return nullptr;
        QWidget* shown = WaitForWindow(to);
        EXPECT_FALSE(from->isVisible() && from != shown) << from->objectName().toStdString() << " stayed on view";
        return shown;
    }
};

TEST_P(ChosenKindsJourney, OnlyAudioAndTextThenImagesAddedOnASecondScan)
{
    StartProgram();
    EnterCatalogueThroughScreens();
    auto* menu = WaitForScreen<frmMainMenu>();
    ASSERT_NE(menu, nullptr);

    // Scan Disc refuses to go on without a catalogue number.
    auto* clientBox = Find<QComboBox>(menu, "cmbClientName");
    clientBox->setFocus();
    QTest::keyClicks(clientBox, QStringLiteral("Oak"));
    ASSERT_EQ(Session().CurrentClientName, QStringLiteral("Oakley Media"));
    messages_.Clear();
    ASSERT_TRUE(Click(menu, "cmdScanDisc"));
    EXPECT_EQ(messages_.Texts(), QStringList {QStringLiteral("You must enter a catalogue number.")});
    QTest::keyClicks(Find<QLineEdit>(menu, "txtCatNo"), kCatalogue);
    messages_.Clear();
    ASSERT_TRUE(Click(menu, "cmdScanDisc"));
    QWidget* scanDisc = WaitForWindow(QStringLiteral("frmScanDisc"));
    ASSERT_NE(scanDisc, nullptr);
    // No default drive has been set in Options on this machine: no drive letter is made up.
    EXPECT_TRUE(messages_.Texts().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    auto* drives = Find<QComboBox>(scanDisc, "Drive1");
    const int disc = drives->findText(DriveList::DriveText(disc_->Root()));
    ASSERT_GE(disc, 0);
    drives->setCurrentIndex(disc);

    // Nothing ticked: refused, the screen stays.
    messages_.Clear();
    ChooseKinds(scanDisc, {});
    ASSERT_TRUE(Click(scanDisc, "cmdNext"));
    EXPECT_EQ(messages_.Texts(), QStringList {QStringLiteral("You must select something to scan.")});
    EXPECT_TRUE(scanDisc->isVisible());

    // Audio and text: the applications and video screens are passed over.
    ChooseKinds(scanDisc, {QStringLiteral("chkAudioFiles"), QStringLiteral("chkTextFiles")});
    messages_.Clear();
    QWidget* audio = Move(scanDisc, "cmdNext", QStringLiteral("frmScanResultsAudio"));
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(VisibleWindow(QStringLiteral("frmScanResultsEXEs")), nullptr);
    const QString song = disc_->Listed(QStringLiteral("Music/Song.mp3"));
    const QString notes = disc_->Listed(QStringLiteral("Docs/notes.txt"));
    Select(audio, "gridAudioResults", song);
    EXPECT_TRUE(Ticked(audio, "gridAudioResults", song));

    // Forward past images to text, back to audio as it was, forward past external files.
    QWidget* text = Move(audio, "cmdNext", QStringLiteral("frmScanResultsText"));
    ASSERT_NE(text, nullptr);
    Select(text, "gridTextResults", notes);
    ASSERT_EQ(Move(text, "cmdPrevious", QStringLiteral("frmScanResultsAudio")), audio);
    EXPECT_TRUE(Ticked(audio, "gridAudioResults", song));
    ASSERT_EQ(Move(audio, "cmdNext", QStringLiteral("frmScanResultsText")), text);
    EXPECT_TRUE(Ticked(text, "gridTextResults", notes));
    QWidget* summary = Move(text, "cmdNext", QStringLiteral("frmScanSummary"));
    ASSERT_NE(summary, nullptr);
    const QList<std::pair<const char*, const char*>> firstCounts = {
        {"lblAudioTotal", "2"}, {"lblAudioChecked", "1"}, {"lblTextTotal", "9"},     {"lblTextChecked", "1"},
        {"lblVideoTotal", "0"}, {"lblImagesTotal", "0"},  {"lblExternalTotal", "0"},
    };
    for (const auto& [name, value] : firstCounts)
        EXPECT_EQ(Find<QLabel>(summary, name)->text(), QLatin1String(value)) << name;

    // Back all the way: text, audio, then the set-up screen with the choices as they were.
    ASSERT_EQ(Move(summary, "cmdPrevious", QStringLiteral("frmScanResultsText")), text);
    ASSERT_EQ(Move(text, "cmdPrevious", QStringLiteral("frmScanResultsAudio")), audio);
    ASSERT_EQ(Move(audio, "cmdPrevious", QStringLiteral("frmScanDisc")), scanDisc);
    EXPECT_TRUE(Find<QCheckBox>(scanDisc, "chkAudioFiles")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(scanDisc, "chkTextFiles")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(scanDisc, "chkImageFiles")->isChecked());

    // A second scan with images too: its screens are new, nothing ticked on them.
    ChooseKinds(scanDisc,
                {QStringLiteral("chkAudioFiles"), QStringLiteral("chkImageFiles"), QStringLiteral("chkTextFiles")});
    audio = Move(scanDisc, "cmdNext", QStringLiteral("frmScanResultsAudio"));
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(Ticked(audio, "gridAudioResults", song));
    QWidget* images = Move(audio, "cmdNext", QStringLiteral("frmScanResultsImages"));
    ASSERT_NE(images, nullptr);
    Select(images, "gridImageResults", disc_->Listed(QStringLiteral("Pics/photo.bmp")));
    text = Move(images, "cmdNext", QStringLiteral("frmScanResultsText"));
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(Ticked(text, "gridTextResults", notes));
    summary = Move(text, "cmdNext", QStringLiteral("frmScanSummary"));
    ASSERT_NE(summary, nullptr);
    const QList<std::pair<const char*, const char*>> secondCounts = {
        {"lblAudioTotal", "2"},    {"lblAudioChecked", "0"}, {"lblImagesTotal", "5"},
        {"lblImagesChecked", "1"}, {"lblTextTotal", "9"},    {"lblTextChecked", "0"},
    };
    for (const auto& [name, value] : secondCounts)
        EXPECT_EQ(Find<QLabel>(summary, name)->text(), QLatin1String(value)) << name;

    // A new scan does not empty the log of checked files: the first scan's two stay in it,
    // and the counts keep them out of the report.
    EXPECT_EQ(Session().CheckedFilesLog.Count(), 3U);

    // The plain report of the checked files; executables were not chosen, so the report's
    // matching runs when it is written.
    ClickOption(Find<QAbstractButton>(summary, "optText"));
    messages_.Clear();
    ASSERT_TRUE(Click(summary, "cmdPrintReport"));
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    const QString written
        = QDir(HomeFolder()).filePath(QStringLiteral("reports/") + kCatalogue + QStringLiteral(".txt"));
    ASSERT_TRUE(QFile::exists(written));
    ReportPlaceholders placeholders {
        QDir::toNativeSeparators(disc_->Root()), QDir::toNativeSeparators(HomeFolder()), {}};
    for (const QString& made :
         {QStringLiteral("SETUP.EXE"), QStringLiteral("Music/Song.mp3"), QStringLiteral("Pics/photo.bmp")}) {
        const QString name = FileNameFromPath(disc_->Listed(made));
        placeholders.texts.append(
            {QDir::separator() + name + QStringLiteral(" (") + FileSizeText(disc_->Real(made)) + QLatin1Char(')'),
             QDir::separator() + name + QStringLiteral(" (@SIZE@)")});
    }
    const QString difference = CompareWithExpected(written, QStringLiteral("chosen_kinds.txt"), placeholders);
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
    EXPECT_EQ(Find<QLabel>(summary, "lblUnlicensedTotal")->text(), QStringLiteral("2"));
    EXPECT_EQ(Find<QLabel>(summary, "lblLicensedTotal")->text(), QStringLiteral("1"));

    ASSERT_TRUE(Click(summary, "cmdFinish"));
    menu = WaitForScreen<frmMainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Find<QComboBox>(menu, "cmbClientName")->currentText(), QStringLiteral("Oakley Media"));

    // The next scan starts from the set-up screen as it was left; its Back forgets it, and
    // the one after starts from the load step with every kind ticked.
    EXPECT_TRUE(Find<QLineEdit>(menu, "txtCatNo")->text().isEmpty());
    QTest::keyClicks(Find<QLineEdit>(menu, "txtCatNo"), kCatalogue);
    ASSERT_TRUE(Click(menu, "cmdScanDisc"));
    QWidget* again = WaitForWindow(QStringLiteral("frmScanDisc"));
    ASSERT_EQ(again, scanDisc);
    EXPECT_FALSE(Find<QCheckBox>(again, "chkEXEFiles")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(again, "chkImageFiles")->isChecked());
    ASSERT_TRUE(Click(again, "cmdPrevious"));
    menu = WaitForScreen<frmMainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Session().CurrentClientName, QStringLiteral("Oakley Media"));
    auto* box = Find<QComboBox>(menu, "cmbClientName");
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("Oak"));
    QTest::keyClicks(Find<QLineEdit>(menu, "txtCatNo"), kCatalogue);
    ASSERT_TRUE(Click(menu, "cmdScanDisc"));
    QWidget* fresh = WaitForWindow(QStringLiteral("frmScanDisc"));
    ASSERT_NE(fresh, nullptr);
    for (const char* name : kAllKinds)
        EXPECT_TRUE(Find<QCheckBox>(fresh, name)->isChecked()) << name;
    EXPECT_FALSE(desktop_.Ended());
}

// The other end of a scan: File > Exit on a review screen, with the video player holding a
// clip. The players let go, the extract folder is emptied, the process ends.
TEST_P(ChosenKindsJourney, ExitFromAReviewScreenEmptiesTheExtractFolder)
{
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"),
                        {QStringLiteral("Oakley Media")}),
              QString());
    StartProgram();
    auto* menu = WaitForScreen<frmMainMenu>();
    ASSERT_NE(menu, nullptr);
    auto* clientBox = Find<QComboBox>(menu, "cmbClientName");
    clientBox->setFocus();
    QTest::keyClicks(clientBox, QStringLiteral("Oak"));
    QTest::keyClicks(Find<QLineEdit>(menu, "txtCatNo"), kCatalogue);
    ASSERT_TRUE(Click(menu, "cmdScanDisc"));
    QWidget* scanDisc = WaitForWindow(QStringLiteral("frmScanDisc"));
    ASSERT_NE(scanDisc, nullptr);
    auto* drives = Find<QComboBox>(scanDisc, "Drive1");
    drives->setCurrentIndex(drives->findText(DriveList::DriveText(disc_->Root())));
    ChooseKinds(scanDisc, {QStringLiteral("chkVideoFiles"), QStringLiteral("chkImageFiles")});
    // The video player is left holding a clip.
    QWidget* video = Move(scanDisc, "cmdNext", QStringLiteral("frmScanResultsVideo"));
    ASSERT_NE(video, nullptr);
    Select(video, "gridVideoResults", disc_->Listed(QStringLiteral("Video/clip.avi")));
    EXPECT_TRUE(Ticked(video, "gridVideoResults", disc_->Listed(QStringLiteral("Video/clip.avi"))));
    QWidget* images = Move(video, "cmdNext", QStringLiteral("frmScanResultsImages"));
    ASSERT_NE(images, nullptr);
    const QString extract = QDir(HomeFolder()).filePath(QStringLiteral("extract"));
    ASSERT_FALSE(QDir(extract).isEmpty());
    const QString archived
        = FixtureDisc::RealBelow(QDir::toNativeSeparators(extract), QStringLiteral("Extras/bundle.zip/images/Pic.jpg"));
    Select(images, "gridImageResults", archived);
    EXPECT_TRUE(Ticked(images, "gridImageResults", archived));

    auto* exit = images->findChild<QAction*>(QStringLiteral("mnuFileExit"));
    ASSERT_NE(exit, nullptr);
    ASSERT_TRUE(exit->isEnabled());
    messages_.Clear();
    exit->trigger();
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(desktop_.ExitCodes(), QList<int> {0});
    EXPECT_TRUE(QFileInfo(extract).isDir());
    EXPECT_TRUE(QDir(extract).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ChosenKindsJourney, ::testing::ValuesIn(DatabaseEngines()), EngineParamName);

} // namespace
} // namespace telva::test
