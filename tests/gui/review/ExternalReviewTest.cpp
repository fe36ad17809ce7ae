// The external files screen: its own fill, the size line, opening and ticking, the sorts
// with the shared flag and the hidden extension filter.
#include "ReviewFixture.h"
#include "review/frmScanResultsOther.h"
#include "shell/FileHelpers.h"
#include "shell/Grid.h"
#include "shell/ScanSession.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace telva;
using namespace telva::test;

namespace {

// Drives the external files screen through its grid, labels and hidden controls, and compares what
// it shows with files made for the test. Files have to be added before Open, because opening the
// screen fills the grid from what is listed at that moment. From then on the tests act as an
// operator would, with row clicks, header clicks and keys, and read back grid columns, label texts
// and the tick count. Ticks are also written to the session's CheckedFilesLog, which outlives a
// refill of the grid, so screen count and log count can differ.
class ExternalReviewTest : public ReviewFixture {
protected:
    frmScanResultsOther* Open()
    {
        auto* screen = Show<frmScanResultsOther>(WizardStep::External);
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    // The label is looked up by object name at any depth below the screen. The name must exist,
    // because the result is used without a null check.
    static QString Text(QWidget* screen, const char* label)
    {
        return screen->findChild<QLabel*>(QLatin1String(label))->text();
    }
    // Length without blocks, so that megabytes cost nothing.
    QString AddSparseExternal(const QString& relative, qint64 length)
    {
        // AddExternal creates and lists the file first, and only then is it stretched. ReadWrite
        // keeps the existing content where WriteOnly would truncate it, and resize fills the added
        // length with zeros.
        const QString listed = AddExternal(relative);
        QFile file(listed);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.resize(length));
        return listed;
    }
};

TEST_F(ExternalReviewTest, ListsNameSizeAndExtensionAndComparesTheirSizeWithTheDrive)
{
    AddExternal(QStringLiteral("DOCS/MANUAL.PDF"), QByteArray(2048, 'p'));
    AddExternal(QStringLiteral("DOCS/LETTER.DOC"), QByteArray(300, 'd'));
    AddSparseExternal(QStringLiteral("DATA/TRACKS.BIN"), 3 * 1024 * 1024 + 1536);
    const QString gone = AddExternal(QStringLiteral("DATA/GONE.DAT"), QByteArray(5 * 1024 * 1024, 'g'));
    // The path stays listed while the file is gone. Its 5 MiB must appear neither in the grid nor
    // in either total.
    ASSERT_TRUE(QFile::remove(gone));
    // Files of a known kind count for the drive only.
    MakeFile(QStringLiteral("PICS/PHOTO.JPG"), QByteArray(1024 * 1024, 'j'));
    frmScanResultsOther* screen = Open();
    Grid* grid = screen->ResultsGrid();

    // Row 0 is the header, so three files give four rows.
    ASSERT_EQ(grid->Rows(), 4) << "the file gone since the scan is not listed";
    EXPECT_EQ(grid->Cols(), 6);
    EXPECT_EQ(grid->TextMatrix(0, 4), QStringLiteral("File Ext."));
    EXPECT_EQ(Column(grid, 2),
              (QStringList {QStringLiteral("LETTER.DOC"), QStringLiteral("MANUAL.PDF"), QStringLiteral("TRACKS.BIN")}));
    // Sizes are rounded to whole kilobytes: 300 bytes become 0 KB, and 3 MiB plus 1536 bytes are
    // 3073.5 KB, shown as 3074.
    EXPECT_EQ(Column(grid, 3),
              (QStringList {QStringLiteral("0 KB"), QStringLiteral("2 KB"), QStringLiteral("3074 KB")}));
    EXPECT_EQ(Column(grid, 4), (QStringList {QStringLiteral("DOC"), QStringLiteral("PDF"), QStringLiteral("BIN")}));
    EXPECT_EQ(grid->ColWidth(2), 5610);
    EXPECT_EQ(grid->ColWidth(3), 1400);
    EXPECT_EQ(grid->ColWidth(4), 1000);
    // The mask drops the vertical part of the alignment, so only right alignment is demanded.
    EXPECT_EQ(grid->ColAlignment(3) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(Text(screen, "lblResultComment"), QStringLiteral("3 unknown files found"));
    EXPECT_EQ(SummaryLabel("lblExternalTotal"), QStringLiteral("3"));
    // 2048 + 300 + 3 MiB + 1536 bytes listed; the drive adds the photo's 1 MiB.
    EXPECT_EQ(Text(screen, "lblFileDetails"),
              QStringLiteral("External Files 3.00 MB / Total Files (Uncompressed) 4.00 MB"));
    // Checks the fixture's own files against the second figure on the size line: 4198188 bytes are
    // 4.00 MB after rounding, so a stray file on the drive would show up here.
    EXPECT_EQ(FolderSize(Session().ScanDrive), 2048 + 300 + 3 * 1024 * 1024 + 1536 + 1024 * 1024);
}

// Ticking follows the attempt to open, not its result. A row opened twice counts once, and a row
// whose open fails is ticked and logged just the same.
TEST_F(ExternalReviewTest, OpeningAFileTicksItOnceEvenWithoutAProgram)
{
    const QString pdf = AddExternal(QStringLiteral("MANUAL.PDF"), QByteArray(2048, 'p'));
    const QString doc = AddExternal(QStringLiteral("NOTES.DOC"), QByteArray(300, 'd'));
    frmScanResultsOther* screen = Open();
    Grid* grid = screen->ResultsGrid();

    ClickRow(grid, 1);
    EXPECT_EQ(Text(screen, "lblCurrentPath"), pdf);
    EXPECT_EQ(screen->CheckedCount(), 0) << "selecting only shows the path";
    EXPECT_TRUE(desktop_.Opened().isEmpty());

    // Two double-clicks reach the desktop twice but leave a single tick. The log count of 2
    // further down, for two different files, confirms that the repeat added no entry.
    DoubleClickRow(grid, 1);
    DoubleClickRow(grid, 1);
    ASSERT_EQ(desktop_.Opened().size(), 2);
    EXPECT_EQ(desktop_.Opened().front(), QUrl::fromLocalFile(pdf));
    EXPECT_TRUE(Ticked(grid, 1));
    EXPECT_EQ(screen->CheckedCount(), 1);

    desktop_.openSucceeds = false;
    ClickRow(grid, 2);
    screen->findChild<QAction*>(QStringLiteral("mnuContextOpenWithDefaultViewer"))->trigger();
    EXPECT_EQ(messages_.LastText(), QStringLiteral("No program is associated with this file-extension."));
    EXPECT_TRUE(Ticked(grid, 2));
    EXPECT_EQ(screen->CheckedCount(), 2);
    ASSERT_EQ(Session().CheckedFilesLog.Count(), 2U);
    EXPECT_EQ(Session().CheckedFilesLog.Entries().at(0).Description, pdf + QStringLiteral(" (2 KB)"));
    EXPECT_EQ(Session().CheckedFilesLog.Entries().at(1).Description, doc + QStringLiteral(" (0 KB)"));
    EXPECT_EQ(Session().CheckedFilesLog.Entries().at(1).Kind, QStringLiteral("External"));

    // The checked total on the summary is read only after leaving the screen with Next.
    screen->Next();
    EXPECT_EQ(SummaryLabel("lblExternalChecked"), QStringLiteral("2"));
}

// The fill and the sorts move the current cell themselves; only the operator's selection
// names a file on the path line.
TEST_F(ExternalReviewTest, ThePathLineShowsOnlyTheFileTheOperatorSelected)
{
    AddExternal(QStringLiteral("B.ZZZ"), QByteArray(9000, 'x'));
    const QString first = AddExternal(QStringLiteral("A.MMM"), QByteArray(1000, 'x'));
    const QString third = AddExternal(QStringLiteral("C.AAA"), QByteArray(3000, 'x'));
    frmScanResultsOther* screen = Open();
    Grid* grid = screen->ResultsGrid();
    EXPECT_EQ(Text(screen, "lblCurrentPath"), QString()) << "nobody selected a file yet";

    // Sorting by size gives A (1 KB), C (3 KB), B (9 KB). That order is why Key_Down from row 1
    // lands on C.AAA below and not on B.ZZZ.
    ClickHeader(grid, 3);
    EXPECT_EQ(Text(screen, "lblCurrentPath"), QString());

    ClickRow(grid, 1);
    EXPECT_EQ(Text(screen, "lblCurrentPath"), first);
    // Moving by keyboard counts as a selection just as a click does, so the path line has to
    // follow it.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(Text(screen, "lblCurrentPath"), third);
    ClickHeader(grid, 2);
    EXPECT_EQ(Text(screen, "lblCurrentPath"), third) << "a sort moves no selection";
}

// Each click on the extension or name header uses the shared direction and then flips it. Clicks
// one to three sort ascending, descending, ascending, so the name sort that follows as the fourth
// runs descending and gives C, B, A.
TEST_F(ExternalReviewTest, ExtensionAndNameSortsShareOneDirection)
{
    AddExternal(QStringLiteral("B.ZZZ"), QByteArray(9000, 'x'));
    AddExternal(QStringLiteral("A.MMM"), QByteArray(1000, 'x'));
    AddExternal(QStringLiteral("C.AAA"), QByteArray(3000, 'x'));
    frmScanResultsOther* screen = Open();
    Grid* grid = screen->ResultsGrid();
    ClickHeader(grid, 4);
    EXPECT_EQ(Column(grid, 4), (QStringList {QStringLiteral("AAA"), QStringLiteral("MMM"), QStringLiteral("ZZZ")}));
    ClickHeader(grid, 4);
    EXPECT_EQ(Column(grid, 4), (QStringList {QStringLiteral("ZZZ"), QStringLiteral("MMM"), QStringLiteral("AAA")}));
    ClickHeader(grid, 4);
    ClickHeader(grid, 2);
    EXPECT_EQ(Column(grid, 2),
              (QStringList {QStringLiteral("C.AAA"), QStringLiteral("B.ZZZ"), QStringLiteral("A.MMM")}))
        << "after three extension sorts the shared flag says descending";
    ClickHeader(grid, 3);
    EXPECT_EQ(Column(grid, 3), (QStringList {QStringLiteral("1 KB"), QStringLiteral("3 KB"), QStringLiteral("9 KB")}));
    // After a sort the current row is the header row, so no file is current.
    EXPECT_EQ(grid->Row(), 0);
}

TEST_F(ExternalReviewTest, TheHiddenExtensionFilterListsOnlyMatchingPathsAndCountsAll)
{
    AddExternal(QStringLiteral("MANUAL.PDF"), QByteArray(1024 * 1024, 'p'));
    AddExternal(QStringLiteral("GUIDE.pdf"), QByteArray(1024 * 1024, 'p'));
    AddExternal(QStringLiteral("NOTES.DOC"), QByteArray(1024 * 1024, 'd'));
    frmScanResultsOther* screen = Open();
    Grid* grid = screen->ResultsGrid();
    // Ticks GUIDE.pdf, first in name order, so that the refill below has a tick to drop.
    DoubleClickRow(grid, 1);
    ASSERT_EQ(screen->CheckedCount(), 1);

    auto* filter = screen->findChild<QLineEdit*>(QStringLiteral("txtExtensionLimiter"));
    auto* go = screen->findChild<QPushButton*>(QStringLiteral("cmdGo"));
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(go, nullptr);
    // The filter controls exist but stay hidden. Text and clicks can still be sent to them from
    // code, which is how the test reaches the filter.
    EXPECT_TRUE(filter->isHidden());
    EXPECT_TRUE(go->isHidden());
    EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("lblExtensionLimiter"))->isHidden());

    // The mixed case matches both .PDF and .pdf, so the comparison ignores case. The comment label
    // counts the 2 listed files while the size line still adds up 3 files of 1 MiB.
    filter->setText(QStringLiteral(".Pdf"));
    go->click();
    EXPECT_EQ(Column(grid, 2), (QStringList {QStringLiteral("GUIDE.pdf"), QStringLiteral("MANUAL.PDF")}));
    EXPECT_EQ(Text(screen, "lblResultComment"), QStringLiteral("2 unknown files found"));
    EXPECT_TRUE(Text(screen, "lblFileDetails").startsWith(QStringLiteral("External Files 3.00 MB /")));
    EXPECT_EQ(screen->CheckedCount(), 0) << "a new fill counts afresh";
    EXPECT_FALSE(Ticked(grid, 1));
    EXPECT_EQ(Session().CheckedFilesLog.Count(), 1U) << "the log keeps what was ticked";

    filter->setText(QStringLiteral("DOC"));
    // Return in the filter field starts the same fill as the button. The new text replaces the
    // earlier filter, and it matches without a leading dot.
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(Column(grid, 2), (QStringList {QStringLiteral("NOTES.DOC")}));
}

TEST_F(ExternalReviewTest, MoreThanFiveHundredFilesReportEveryBatch)
{
    // The number is padded to four digits, giving FILE0000 to FILE1000, so the names are distinct
    // and of equal length.
    for (int i = 0; i < 1001; ++i)
        AddExternal(QStringLiteral("F/FILE%1.XYZ").arg(i, 4, 10, QLatin1Char('0')));
    // The watcher has to exist before Open, since the progress updates are sent during the fill.
    ProgressWatcher progress;
    frmScanResultsOther* screen = Open();
    Grid* grid = screen->ResultsGrid();
    ASSERT_EQ(grid->Rows(), 1002);
    const QStringList names = Column(grid, 2);
    // A set drops duplicates, so 1001 distinct names in 1001 rows prove that no file was skipped
    // or repeated at a batch border.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 1001);
    // Updates come after 500 and 1000 files and once more for the single file left over. The
    // percentage stays at 100 for that last one.
    const std::vector<std::pair<int, QString>> expected {
        {50, QStringLiteral("Processed 500 of 1000 external files...")},
        {100, QStringLiteral("Processed 1000 of 1000 external files...")},
        {100, QStringLiteral("Processed 1001 of 1000 external files...")}};
    EXPECT_EQ(progress.Updates, expected);
    EXPECT_EQ(progress.Appearances, 1);
}

TEST_F(ExternalReviewTest, ActivationGivesNextTheFocus)
{
    AddExternal(QStringLiteral("A.PDF"), "a");
    frmScanResultsOther* screen = Open();
    screen->activateWindow();
    auto* next = screen->findChild<QPushButton*>(QStringLiteral("cmdNext"));
    // Window activation arrives through the event loop, so the focus is polled instead of checked
    // at once.
    EXPECT_TRUE(QTest::qWaitFor([next] { return next->hasFocus(); }));
}

} // namespace
