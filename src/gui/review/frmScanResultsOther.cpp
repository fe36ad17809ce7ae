/*
 * Fills a grid with the scan's external files and lets the operator sort them, open them or copy
 * their paths. A fill reads the session's list, gathers rows as tab-separated text, writes them to
 * the grid in blocks, then sorts by file name and works out the two sizes for the line above. The
 * fill runs once from the constructor and again with a filter text. Opening by menu or double
 * click goes through one method, which also ticks the row.
 */
#include "review/frmScanResultsOther.h"

#include "scan/ImageDrive.h"
#include "shell/FileHelpers.h"
#include "shell/ScanSession.h"
#include "shell/SmallWindows.h"
#include "shell/Twips.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace telva {
namespace {

constexpr int kBatchRows = 500;
// In twips, like the other placements here; Px turns them into pixels.
constexpr int kGridWidth = 8895;
constexpr int kExtensionWidth = 1000;
constexpr double kMegabyte = 1024.0 * 1024.0;

} // namespace

// The controls come first because the fill ends by writing into lblFileDetails_.
frmScanResultsOther::frmScanResultsOther(QWidget* parent) : ReviewScreen(kExternalReview, parent)
{
    BuildControls();
    BuildExternalGrid(QString());
}

void frmScanResultsOther::BuildControls()
{
    QWidget* body = Body();
    ResultsGrid()->setGeometry(Px(GridLeft), Px(GridTop), Px(kGridWidth), ContentBottom() - Px(GridTop));

    // The result line is cut to 3000 twips, and the size text takes the remaining 5895 of the
    // grid's 8895 on the same line.
    const QRect result = ResultComment()->geometry();
    lblFileDetails_ = new QLabel(body);
    lblFileDetails_->setObjectName(QStringLiteral("lblFileDetails"));
    lblFileDetails_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblFileDetails_->setGeometry(Px(GridLeft + 3000), result.top(), Px(kGridWidth - 3000), result.height());
    ResultComment()->setGeometry(result.left(), result.top(), Px(3000), result.height());

    // Built, and kept hidden: nothing on the screen shows them.
    lblExtensionLimiter_ = new QLabel(QStringLiteral("Limit By Extension"), body);
    lblExtensionLimiter_->setObjectName(QStringLiteral("lblExtensionLimiter"));
    txtExtensionLimiter_ = new QLineEdit(body);
    txtExtensionLimiter_->setObjectName(QStringLiteral("txtExtensionLimiter"));
    cmdGo_ = new QPushButton(QStringLiteral("Go"), body);
    cmdGo_->setObjectName(QStringLiteral("cmdGo"));
    // The casts give the list one element type; three different pointer classes would not deduce.
    for (QWidget* hidden : {static_cast<QWidget*>(lblExtensionLimiter_), static_cast<QWidget*>(txtExtensionLimiter_),
                            static_cast<QWidget*>(cmdGo_)})
        hidden->hide();
    connect(txtExtensionLimiter_, &QLineEdit::returnPressed, this,
            [this] { BuildExternalGrid(txtExtensionLimiter_->text()); });
    connect(cmdGo_, &QPushButton::clicked, this, [this] { BuildExternalGrid(txtExtensionLimiter_->text()); });

    AddContextItem(QStringLiteral("mnuContextOpenWithDefaultViewer"), QStringLiteral("&Open With Default Viewer"),
                   [this] { OpenSelectedFile(); });
    AddContextSeparator(QStringLiteral("mnuContextDash"));
    AddContextItem(QStringLiteral("mnuContextAddPathToClipboard"), QStringLiteral("Copy &Path to Clipboard"),
                   [this] { CopyPathToClipboard(); });
}

QString frmScanResultsOther::ExternalSizeText(qint64 bytes)
{
    // Nearest whole kilobyte, halves to the even neighbour.
    qint64 kilobytes = bytes / 1024;
    // 1536 bytes leave 512 over an odd 1 and give "2 KB"; 2560 leave 512 over an even 2 and stay
    // "2 KB". A file of up to 512 bytes shows "0 KB".
    const qint64 rest = bytes % 1024;
    if (rest > 512 || (rest == 512 && kilobytes % 2 == 1))
        ++kilobytes;
    return QString::number(kilobytes) + QStringLiteral(" KB");
}

void frmScanResultsOther::BuildExternalGrid(const QString& extensionFilter)
{
    Grid* grid = ResultsGrid();
    ResetCheckedCount();
    int listed = 0;
    int batch = 0;
    double totalMegabytes = 0;
    // A tab parts the columns and a carriage return ends a row. The heading travels as row 0 of
    // the first block, so later blocks hold files only.
    QString block = QStringLiteral("\tPath\tFile Name\tFile Size\tFile Ext.\r");

    grid->SetRedraw(false);
    grid->SetRows(0);
    grid->SetFixedRows(0);
    grid->SetCols(6);
    grid->Clear();
    SetColumnWidths();
    grid->SetColWidth(4, kExtensionWidth);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    const SessionList& files = Session().ExternalFiles;
    const qsizetype last = files.EntryCount() - 1;
    int firstEmptyRow = 0;
    for (qsizetype index = 0; index <= last; ++index) {
        const QString path = files.At(index);
        // A negative length drops the entry from both the list and the total; an empty file has
        // length 0 and is listed.
        const qint64 length = path.isEmpty() ? -1 : PresentFileLength(Session(), path);
        if (length >= 0) {
            totalMegabytes += static_cast<double>(length) / kMegabyte;
            // The text is matched against the end of the path, not the extension alone: "txt" also
            // lists a file named "notestxt".
            if (extensionFilter.isEmpty() || path.endsWith(extensionFilter, Qt::CaseInsensitive)) {
                const QString shown = ShownPath(path);
                block += FileStatus(Session(), path) + QLatin1Char('\t') + shown + QLatin1Char('\t')
                    + FileNameFromPath(shown) + QLatin1Char('\t') + ExternalSizeText(length) + QLatin1Char('\t')
                    + FileExtension(shown) + QLatin1Char('\r');
                ++listed;
                ++batch;
                if (batch == 125 || batch == 250 || batch == 375)
                    QCoreApplication::processEvents();
            }
        }
        // The last entry flushes whatever is left, even when the filter rejected it.
        if (index == last || batch == kBatchRows) {
            if (last > 499)
                ShowProgress(FillProgressValue(index, last), FillProgressText(listed, last, " external files..."));
            if (!block.isEmpty()) {
                // Row 0 is the heading, so file n sits in row n. With 1200 files listed, the
                // blocks cover rows 0 to 500, 501 to 1000 and 1001 to 1200; the selection must
                // span exactly the block's rows before SetClip.
                grid->SetRows(listed + 1);
                grid->SetRow(firstEmptyRow);
                grid->SetCol(0);
                grid->SetRowSel(listed);
                grid->SetColSel(4);
                grid->SetClip(block);
                firstEmptyRow = listed + 1;
            }
            QCoreApplication::processEvents();
            block.clear();
            batch = 0;
        }
    }
    QGuiApplication::restoreOverrideCursor();
    for (int col : {1, 2, 4})
        grid->SetColAlignment(col, Qt::AlignLeft | Qt::AlignVCenter);
    grid->SetColAlignment(3, Qt::AlignRight | Qt::AlignVCenter);

    // With no file listed the heading goes too; otherwise it is fixed, which keeps it apart from
    // the rows sorted below.
    if (grid->Rows() <= 1)
        grid->SetRows(0);
    else
        grid->SetFixedRows(1);
    CloseProgress();
    WriteResultCount(listed);
    if (listed > 0) {
        grid->SetRow(1);
        grid->SetCol(2);
        grid->Sort(GridSortOrder::GenericAscending);
    }
    // Placed after the sort, when the rows have their final order.
    PlaceStatusPictures();
    SelectNoFile();
    grid->SetRedraw(true);

    // An empty drive text would make the folder walk start in the working folder.
    const QString drive = Session().ScanDrive;
    // An open image supplies its own total; otherwise the drive's folder is measured again on each
    // fill.
    const double driveBytes = Session().Image ? double(Session().Image->TotalBytes())
        : drive.isEmpty()                     ? 0.0
                                              : FolderSize(drive);
    const double driveMegabytes = driveBytes / kMegabyte;
    lblFileDetails_->setText(QStringLiteral("External Files ") + QString::number(totalMegabytes, 'f', 2)
                             + QStringLiteral(" MB / ") + QStringLiteral("Total Files (Uncompressed) ")
                             + QString::number(driveMegabytes, 'f', 2) + QStringLiteral(" MB"));
}

void frmScanResultsOther::OpenSelectedFile()
{
    const QString path = CurrentPath();
    if (path.isEmpty())
        return;
    // Taken before the program starts, so the tick goes to the opened file's row even if the
    // current row moves meanwhile.
    const int row = ResultsGrid()->Row();
    OpenWithDefaultProgram(path);
    TickRow(row);
    ResultsGrid()->SetCol(0);
}

// Only the operator's clicks, keys and drags select; the fill's and the sorts' own moves
// leave the path line as it was.
void frmScanResultsOther::SelectRow(int row)
{
    CurrentPathLabel()->setText(EscapeControlCharacters(RowPath(row)));
}

void frmScanResultsOther::DoubleClickRow(int /*row*/)
{
    OpenSelectedFile();
}

void frmScanResultsOther::SortByHeader(int col)
{
    // Sizes need their own sort because as text "10 KB" comes before "9 KB". Columns 0 and 1 fall
    // through to the file name sort.
    if (col == 3) {
        SortBySize(3);
        SelectNoFile();
    } else {
        // Extension and file name share one direction flag.
        SortByName(col == 4 ? 4 : 2);
    }
}

// Activation changes arrive on gaining and on losing the window; only the gain moves the focus to
// Next.
void frmScanResultsOther::changeEvent(QEvent* event)
{
    ReviewScreen::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        NextButton()->setFocus();
}

} // namespace telva
