#include "ExpectedReport.h"
#include "JourneyFixture.h"

#include "shell/AppPaths.h"
#include "shell/DriveList.h"
#include "shell/FileHelpers.h"
#include "shell/Grid.h"
#include "shell/ScanSession.h"
#include "shell/frmMainMenu.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace telva::test {
namespace {

const QString kCatalogue = QStringLiteral("TLV-0042");

QStringList TopLevelTexts(const QTreeWidget* tree)
{
    QStringList texts;
    for (int i = 0; tree != nullptr && i < tree->topLevelItemCount(); ++i)
        texts.append(tree->topLevelItem(i)->text(0));
    return texts;
}

class WholeScanJourney : public JourneyTest {
protected:
    QString DriveText() const { return DriveList::DriveText(disc_->Root()); }

    // From the main menu: the client by part of its name, the catalogue number, Scan Disc.
    QWidget* OpenScanSetUp()
    {
        auto* menu = WaitForScreen<frmMainMenu>();
        if (menu == nullptr)
            return nullptr;
        auto* clientBox = Find<QComboBox>(menu, "cmbClientName");
        clientBox->setFocus();
        QTest::keyClicks(clientBox, QStringLiteral("north"));
        EXPECT_EQ(clientBox->currentText(), QStringLiteral("Northwind Discs"));
        QTest::keyClicks(Find<QLineEdit>(menu, "txtCatNo"), kCatalogue);
        EXPECT_EQ(Session().CatalogueNumber, kCatalogue);
        if (!Click(menu, "cmdScanDisc"))
            return nullptr;
        return WaitForWindow(QStringLiteral("frmScanDisc"));
    }

    // Selects the rows of these files on a review screen; each selection ticks its row.
    void SelectFiles(QWidget* screen, const char* gridName, const QStringList& listed)
    {
        auto* grid = Find<Grid>(screen, gridName);
        ASSERT_NE(grid, nullptr);
        for (const QString& path : listed) {
            const int row = GridRowOf(grid, 1, path);
            ASSERT_GE(row, 0) << path.toStdString() << " is not listed; rows: "
                              << Column(grid, 1).join(QLatin1Char('|')).toStdString();
            ClickRow(grid, row);
        }
    }
    QString SummaryCount(QWidget* summary, const char* name) const
    {
        auto* label = Find<QLabel>(summary, name);
        return label == nullptr ? QString() : label->text();
    }
    ReportPlaceholders Placeholders() const
    {
        // The self-extracting program's size is that of the machine's unzipsfx.
        const QString setup = disc_->Listed(QStringLiteral("SETUP.EXE"));
        return {QDir::toNativeSeparators(disc_->Root()).toUpper(),
                QDir::toNativeSeparators(HomeFolder()).toUpper(),
                {{QStringLiteral("SETUP.EXE (") + FileSizeText(setup) + QLatin1Char(')'),
                  QStringLiteral("SETUP.EXE (@SFX_SIZE@)")}}};
    }
};

TEST_P(WholeScanJourney, CatalogueEnteredOnTheScreensThenOneDiscScannedToItsReports)
{
    StartProgram();
    EnterCatalogueThroughScreens();

    // The operator's settings: the fixture disc as the default drive, reports of all files.
    SetOptions(WaitForScreen<frmMainMenu>(), DriveText(), true, true);

    QWidget* scanDisc = OpenScanSetUp();
    ASSERT_NE(scanDisc, nullptr);
    messages_.Clear();
    EXPECT_EQ(Find<QComboBox>(scanDisc, "Drive1")->currentText(), DriveText());
    for (const char* kind : {"chkEXEFiles", "chkVideoFiles", "chkAudioFiles", "chkImageFiles", "chkTextFiles",
                             "chkOtherFiles"}) {
        auto* box = Find<QCheckBox>(scanDisc, kind);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isChecked()) << kind;
    }
    ASSERT_TRUE(Click(scanDisc, "cmdNext"));

    // Applications: what the catalogue entered above makes of the disc's executables.
    QWidget* applications = WaitForWindow(QStringLiteral("frmScanResultsEXEs"));
    ASSERT_NE(applications, nullptr) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Find<QLabel>(applications, "lblUnlicensedPrograms")->text(), QStringLiteral("Unlicensed Applications - 1"));
    EXPECT_EQ(Find<QLabel>(applications, "lblLicensedPrograms")->text(), QStringLiteral("Licensed Applications - 2"));
    EXPECT_EQ(Find<QLabel>(applications, "lblUnknownPrograms")->text(), QStringLiteral("Unknown Programs - 2"));
    auto* unlicensed = Find<QTreeWidget>(applications, "treUnlicensedEXEs");
    auto* licensed = Find<QTreeWidget>(applications, "treLicensedEXEs");
    EXPECT_EQ(TopLevelTexts(unlicensed), QStringList{QStringLiteral("Warez Tools")});
    EXPECT_EQ(TopLevelTexts(licensed), (QStringList{QStringLiteral("Acme Burner"), QStringLiteral("Free Viewer")}));
    auto* unknown = Find<Grid>(applications, "gridUnknownEXEs");
    ASSERT_NE(unknown, nullptr);
    QStringList unknownNames;
    for (int row = unknown->FixedRows(); row < unknown->Rows(); ++row)
        unknownNames.append(unknown->TextMatrix(row, 0) + QLatin1Char('|') + unknown->TextMatrix(row, 1));
    EXPECT_EQ(unknownNames.size(), 2) << unknownNames.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(unknownNames.join(QLatin1Char(' ')).contains(QLatin1String("MYSTERY.EXE")));
    EXPECT_TRUE(unknownNames.join(QLatin1Char(' ')).contains(QLatin1String("SETUP.EXE")));
    // The burner's own version information, read from the real PE file on the disc.
    ASSERT_NE(licensed, nullptr);
    ASSERT_GE(licensed->topLevelItemCount(), 1);
    QTreeWidgetItem* burner = licensed->topLevelItem(0);
    ASSERT_EQ(burner->childCount(), 1);
    licensed->expandItem(burner);
    licensed->scrollToItem(burner->child(0));
    QTest::mouseClick(licensed->viewport(), Qt::LeftButton, Qt::NoModifier,
                      licensed->visualItemRect(burner->child(0)).center());
    auto* info = Find<QPlainTextEdit>(applications, "txtFileInfo");
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->toPlainText().isEmpty());
    ASSERT_TRUE(Click(applications, "cmdNext"));

    // The summary: every count as the screens wrote it.
    QWidget* summary = WaitForWindow(QStringLiteral("frmScanSummary"));
    ASSERT_NE(summary, nullptr);
    const QList<std::pair<const char*, const char*>> counts = {
        {"lblUnlicensedTotal", "1"}, {"lblLicensedTotal", "2"}, {"lblUnknownTotal", "2"},
    };
    for (const auto& [name, value] : counts)
        EXPECT_EQ(SummaryCount(summary, name), QLatin1String(value)) << name;

    // Full Report, HTML and then plain text, compared line by line.
    const QString reports = QDir(HomeFolder()).filePath(QStringLiteral("reports"));
    for (const auto& [option, extension] : {std::pair{"optHTML", "html"}, std::pair{"optText", "txt"}}) {
        SCOPED_TRACE(extension);
        auto* type = Find<QAbstractButton>(summary, option);
        ASSERT_NE(type, nullptr);
        QTest::mouseClick(type, Qt::LeftButton);
        messages_.Clear();
        ASSERT_TRUE(Click(summary, "cmdPrintReport"));
        EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.Texts().join(QLatin1Char('|')).toStdString();
        const QString written = QDir(reports).filePath(kCatalogue + QLatin1Char('.') + QLatin1String(extension));
        ASSERT_TRUE(QFile::exists(written));
        ASSERT_FALSE(desktop_.Opened().isEmpty());
        EXPECT_EQ(QDir::cleanPath(desktop_.Opened().last().toLocalFile()), QDir::cleanPath(written));
        const QString difference = CompareWithExpected(
            written, QStringLiteral("whole_scan.") + QLatin1String(extension), Placeholders());
        EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
    }

    // Finish: the main menu, with the same client chosen.
    ASSERT_TRUE(Click(summary, "cmdFinish"));
    auto* menu = WaitForScreen<frmMainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Find<QComboBox>(menu, "cmbClientName")->currentText(), QStringLiteral("Northwind Discs"));
    EXPECT_EQ(Session().CurrentClientName, QStringLiteral("Northwind Discs"));

    // Reports: the viewer lists both.
    ASSERT_TRUE(Click(menu, "cmdReports"));
    QWidget* viewer = WaitForWindow(QStringLiteral("frmReportViewer"));
    ASSERT_NE(viewer, nullptr);
    auto* reportGrid = Find<Grid>(viewer, "gridReports");
    ASSERT_NE(reportGrid, nullptr);
    // The viewer lists the folder once it is on view.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reportGrid->Rows() == 2; }));
    const QString all = Column(reportGrid, 1).join(QLatin1Char('|'));
    EXPECT_TRUE(all.contains(kCatalogue + QStringLiteral(".html"), Qt::CaseInsensitive)) << all.toStdString();
    EXPECT_TRUE(all.contains(kCatalogue + QStringLiteral(".txt"), Qt::CaseInsensitive)) << all.toStdString();
    EXPECT_FALSE(desktop_.Ended());
}

INSTANTIATE_TEST_SUITE_P(Engines, WholeScanJourney, ::testing::ValuesIn(DatabaseEngines()), EngineParamName);

} // namespace
} // namespace telva::test
