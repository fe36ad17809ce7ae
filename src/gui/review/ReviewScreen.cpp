#include "review/ReviewScreen.h"

#include "scan/ScanWizard.h"
#include "shell/Artwork.h"
#include "shell/Exit.h"
#include "shell/FileHelpers.h"
#include "shell/Grid.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/SmallWindows.h"
#include "shell/Twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace telva {

namespace {

// Listed rows gathered before they go to the grid as one block; progress is shown once per full
// block instead of once per file.
constexpr int kBatchRows = 500;
// Both sizes are in twips and go through Px or PxRect before they reach a widget.
constexpr int kWindowWidth = 9435;
constexpr int kWindowHeight = 5910;

QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

// Column widths are set in twips while a pixmap measures itself in pixels. A null picture still
// gets 240 twips, so its column keeps a visible width.
int PictureTwips(const QPixmap& picture)
{
    return picture.isNull() ? 240 : picture.width() * TwipsPerPixel;
}

} // namespace

QPixmap ReviewScreen::ZipPicture()
{
    return Artwork(QStringLiteral("zip.png"));
}
QPixmap ReviewScreen::HiddenPicture()
{
    return Artwork(QStringLiteral("hidden.png"));
}
QPixmap ReviewScreen::TickPicture()
{
    return Artwork(QStringLiteral("tick.png"));
}

ReviewScreen::ReviewScreen(const ReviewKind& kind, QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      kind_(kind)
{
    // BuildFrame asks Artwork for the banner, so the resources are loaded before it runs.
    LoadResources();
    setObjectName(Latin(kind.ScreenName));
    setWindowTitle(Latin(kind.Caption));
    BuildFrame();
    FixScreenSize(this);
}

ReviewScreen::~ReviewScreen() = default;

void ReviewScreen::BuildFrame()
{
    menu_ = BuildMenuBar(this, MenuBarKind::OtherScreen);
    connect(menu_.FileExit, &QAction::triggered, this, [] { ExitApplication(); });

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("picBackground"));
    setCentralWidget(body_);

    picBanner_ = new QLabel(body_);
    picBanner_->setObjectName(QStringLiteral("picBanner"));
    picBanner_->setPixmap(Artwork(QStringLiteral("banner.png")));
    picBanner_->setGeometry(PxRect(0, 0, kWindowWidth, 1260));

    lblResultComment_ = new QLabel(body_);
    lblResultComment_->setObjectName(QStringLiteral("lblResultComment"));
    QFont bold = lblResultComment_->font();
    bold.setBold(true);
    lblResultComment_->setFont(bold);
    lblResultComment_->setGeometry(PxRect(GridLeft, 1290, 4500, 255));

    grid_ = new Grid(body_);
    grid_->setObjectName(Latin(kind_.GridName));
    grid_->setGeometry(PxRect(GridLeft, GridTop, GridWidth, GridHeight));

    lblCurrentPath_ = new QLabel(body_);
    lblCurrentPath_->setObjectName(QStringLiteral("lblCurrentPath"));
    QFont small = lblCurrentPath_->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    lblCurrentPath_->setFont(small);

    linSeparator_ = new QFrame(body_);
    linSeparator_->setObjectName(QStringLiteral("linSeparator"));
    linSeparator_->setFrameShape(QFrame::HLine);
    linSeparator_->setFrameShadow(QFrame::Sunken);

    cmdPrevious_ = new QPushButton(QStringLiteral("< &Back"), body_);
    cmdPrevious_->setObjectName(QStringLiteral("cmdPrevious"));
    cmdNext_ = new QPushButton(QStringLiteral("&Next >"), body_);
    cmdNext_->setObjectName(QStringLiteral("cmdNext"));
    connect(cmdPrevious_, &QPushButton::clicked, this, &ReviewScreen::Back);
    connect(cmdNext_, &QPushButton::clicked, this, &ReviewScreen::Next);

    // The lower strip is placed from the bottom of the design area under the menu bar.
    const int bodyHeight = Px(kWindowHeight);
    const int buttonHeight = Px(345);
    // Each position below derives from this one. In twips the buttons start at 5910 - 345 - 90 =
    // 5475, the separator at 5370 and the path label at 5145, so moving the buttons moves the
    // whole strip, and ContentBottom with it.
    const int buttonTop = bodyHeight - buttonHeight - Px(90);
    cmdPrevious_->setGeometry(Px(GridLeft), buttonTop, Px(1215), buttonHeight);
    cmdNext_->setGeometry(Px(kWindowWidth - 120 - 1215), buttonTop, Px(1215), buttonHeight);
    linSeparator_->setGeometry(Px(GridLeft), buttonTop - Px(105), Px(kWindowWidth - 2 * GridLeft), 2);
    lblCurrentPath_->setGeometry(Px(GridLeft), buttonTop - Px(105) - Px(225), Px(kWindowWidth - 2 * GridLeft), Px(210));

    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName(Latin(kind_.ContextMenuName));

    connect(grid_, &Grid::EnterCell, this, &ReviewScreen::OnEnterCell);
    connect(grid_, &Grid::MouseMove, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, int, int) { OnMouseMove(buttons); });
    connect(grid_, &Grid::MouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { OnMouseUp(button, x, y); });
    connect(grid_, &Grid::DblClick, this, &ReviewScreen::OnDblClick);
}

int ReviewScreen::ContentBottom() const
{
    return lblCurrentPath_->geometry().top() - 2;
}

// While the grid has no fixed row, as during FillGrid, every row counts as no data row and the
// result is empty. Only paths changed by escaping are in listedByShown_; for the others the shown
// text is itself the listed path.
QString ReviewScreen::RowPath(int row) const
{
    if (row < grid_->FixedRows() || row >= grid_->Rows() || grid_->FixedRows() == 0)
        return {};
    const QString shown = grid_->TextMatrix(row, 1);
    return listedByShown_.value(shown, shown);
}

// Remembers the pair only when escaping changed something, which keeps the map small. A fill has
// to put its paths into column 1 through this method, or RowPath would return the escaped text as
// if it were the file's path.
QString ReviewScreen::ShownPath(const QString& listed)
{
    QString shown = EscapeControlCharacters(listed);
    if (shown != listed)
        listedByShown_.insert(shown, listed);
    return shown;
}

// The reached file is kept in playing_ because the returned reference points into it; the next
// call replaces it, so a caller must not hold the old reference across that call.
const QString& ReviewScreen::ReachForPlaying(const QString& listed)
{
    playing_ = ReachedFile(Session(), listed);
    return playing_.Path();
}

QString ReviewScreen::CurrentPath() const
{
    return RowPath(grid_->Row());
}

// A fill that lists nothing leaves neither a header nor a fixed row, so both conditions fail then.
bool ReviewScreen::HasRows() const
{
    return grid_->FixedRows() == 1 && grid_->Rows() > 1;
}

// Needs the column count set beforehand, since the tick column is the last one: column 4 when
// there are five. Column 1 holds the path and gets width 0, which hides it from the operator but
// leaves it readable for RowPath.
void ReviewScreen::SetColumnWidths()
{
    const int last = grid_->Cols() - 1;
    grid_->SetColWidth(0, PictureTwips(ZipPicture()) + 80);
    grid_->SetColWidth(1, 0);
    grid_->SetColWidth(2, kind_.NameWidth);
    grid_->SetColWidth(3, kind_.SizeWidth);
    grid_->SetColWidth(last, PictureTwips(TickPicture()));
}

void ReviewScreen::FillGrid()
{
    Grid* grid = grid_;
    checkedCount_ = 0;
    int listed = 0;
    int batch = 0;
    grid->SetRedraw(false);
    if (kind_.HideGridWhileFilling)
        grid->hide();
    grid->SetRows(0);
    grid->SetFixedRows(0);
    grid->SetCols(5);
    SetColumnWidths();

    QString block = QStringLiteral("\tPath\tFile Name\tFile Size\r");
    int firstEmptyRow = 0;
    const SessionList& found = Session().FoundFiles;
    const bool skip = kind_.SkipWhenNothingScanned && Session().FilesScanned == 0;
    const qsizetype last = found.EntryCount() - 1;
    for (qsizetype index = 0; !skip && index <= last; ++index) {
        const QString path = found.At(index);
        if (!path.isEmpty() && kind_.Lists != nullptr && kind_.Lists(path)) {
            const QString shown = ShownPath(path);
            block += FileStatus(Session(), path) + QLatin1Char('\t') + shown + QLatin1Char('\t')
                + FileNameFromPath(shown) + QLatin1Char('\t') + ListedFileSizeText(Session(), found, index)
                + QLatin1Char('\r');
            ++listed;
            ++batch;
        }
        if (batch == kBatchRows || index == last) {
            if (batch == kBatchRows)
                ShowProgress(FillProgressValue(index, last), FillProgressText(index, last));
            if (!block.isEmpty()) {
                grid->SetRows(listed + 1);
                grid->SetRow(firstEmptyRow);
                grid->SetCol(0);
                grid->SetRowSel(listed);
                grid->SetColSel(3);
                grid->SetClip(block);
                firstEmptyRow = listed + 1;
            }
            QCoreApplication::processEvents();
            block.clear();
            batch = 0;
        }
    }
    if (skip || grid->Rows() == 0) {
        // Nothing scanned: the header alone, as the loop would have left it.
        grid->SetRows(1);
        grid->SetRow(0);
        grid->SetCol(0);
        grid->SetClip(block);
    }
    CloseProgress();

    if (grid->Rows() <= 1)
        grid->SetRows(0);
    else
        grid->SetFixedRows(1);
    WriteResultCount(listed);
    if (listed > 0) {
        grid->SetRow(1);
        grid->SetCol(2);
        grid->Sort(GridSortOrder::GenericAscending);
        grid->SetColAlignment(2, Qt::AlignLeft | Qt::AlignVCenter);
    }
    PlaceStatusPictures();
    SelectNoFile();
    grid->SetRedraw(true);
    if (kind_.HideGridWhileFilling)
        grid->show();
}

void ReviewScreen::WriteResultCount(int listed)
{
    listed_ = listed;
    lblResultComment_->setText(QString::number(listed) + Latin(kind_.FoundText));
    Wizard().SetSummaryLabel(Latin(kind_.TotalLabel), QString::number(listed));
}

// Replaces the words Zip and Hidden in column 0 with pictures; any other status stays as text. It
// moves the current cell from row to row, so FillGrid calls SelectNoFile afterwards.
void ReviewScreen::PlaceStatusPictures()
{
    Grid* grid = grid_;
    if (grid->FixedRows() != 1)
        return;
    const QPixmap zip = ZipPicture();
    const QPixmap hidden = HiddenPicture();
    for (int row = 1; row < grid->Rows(); ++row) {
        const QString status = grid->TextMatrix(row, 0);
        const bool isZip = status == QLatin1String("Zip");
        if (!isZip && status != QLatin1String("Hidden"))
            continue;
        grid->SetTextMatrix(row, 0, QString());
        grid->SetRow(row);
        grid->SetCol(0);
        grid->SetCellPicture(isZip ? zip : hidden);
        grid->SetCellPictureAlignment(Qt::AlignCenter);
    }
}

void ReviewScreen::SelectNoFile()
{
    if (grid_->Rows() == 0)
        return;
    grid_->SetRow(0);
    grid_->SetCol(0);
}

// The picture in the last column is itself the record that a row is ticked. A second call finds it
// there and neither counts nor logs the file again. The current row moves to the given one even
// when nothing is ticked, unless it is no data row.
bool ReviewScreen::TickRow(int row)
{
    Grid* grid = grid_;
    if (RowPath(row).isEmpty())
        return false;
    grid->SetRow(row);
    grid->SetCol(grid->Cols() - 1);
    bool ticked = false;
    if (grid->CellPicture().isNull()) {
        grid->SetCellPicture(TickPicture());
        grid->SetCellPictureAlignment(Qt::AlignCenter);
        ++checkedCount_;
        AddCheckedFile(grid->TextMatrix(row, 1) + QStringLiteral(" (") + grid->TextMatrix(row, 3) + QLatin1Char(')'),
                       Latin(kind_.KindWord));
        ticked = true;
    }
    grid->SetCol(0);
    return ticked;
}

void ReviewScreen::ShowRowPath(int row)
{
    const QString path = RowPath(row);
    grid_->SetToolTipText(ArchiveToolTip(path));
    lblCurrentPath_->setText(EscapeControlCharacters(path));
}

QAction* ReviewScreen::AddContextItem(const QString& objectName, const QString& text, std::function<void()> action)
{
    QAction* item = contextMenu_->addAction(text);
    item->setObjectName(objectName);
    // With the screen as context object the connection ends when the screen is destroyed, so the
    // stored action cannot run on a dead screen.
    connect(item, &QAction::triggered, this, [action = std::move(action)] { action(); });
    return item;
}

void ReviewScreen::AddContextSeparator(const QString& objectName)
{
    QAction* dash = contextMenu_->addSeparator();
    dash->setObjectName(objectName);
}

void ReviewScreen::CopyPathToClipboard() const
{
    const QString path = CurrentPath();
    if (path.isEmpty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // The listed path is the real one, as the file system spells it.
    clipboard->setText(path);
}

void ReviewScreen::OpenWithDefaultViewer() const
{
    const QString path = CurrentPath();
    if (!path.isEmpty())
        OpenWithDefaultProgram(path);
}

// Name and size keep separate directions. Clicking name, size, then name again gives ascending,
// ascending, descending, because the size sort leaves nameDescending_ alone.
void ReviewScreen::SortByName(int col)
{
    grid_->SetCol(col);
    grid_->Sort(nameDescending_ ? GridSortOrder::GenericDescending : GridSortOrder::GenericAscending);
    nameDescending_ = !nameDescending_;
}

void ReviewScreen::SortBySize(int col)
{
    grid_->SetCol(col);
    grid_->Sort(sizeDescending_ ? GridSortOrder::NumericDescending : GridSortOrder::NumericAscending);
    sizeDescending_ = !sizeDescending_;
}

// Only column 3 sorts by size. A click on any other header, the picture columns included, sorts by
// column 2, whichever column was hit.
void ReviewScreen::SortByHeader(int col)
{
    if (col == 3) {
        SortBySize();
        SelectNoFile();
        return;
    }
    SortByName();
    if (kind_.HeaderCurrentAfterAnySort)
        SelectNoFile();
}

void ReviewScreen::DoubleClickRow(int /*row*/) { }
void ReviewScreen::CurrentCellChanged() { }
void ReviewScreen::BeforeSwitch(bool /*forward*/) { }
void ReviewScreen::AfterSwitch(bool /*forward*/) { }

// SelectRow is held back for moves made by code, otherwise the SetRow calls in TickRow or
// PlaceStatusPictures would act as operator selections. CurrentCellChanged runs for both.
void ReviewScreen::OnEnterCell()
{
    if (!grid_->IsCodeMove() && !RowPath(grid_->Row()).isEmpty())
        SelectRow(grid_->Row());
    CurrentCellChanged();
}

void ReviewScreen::OnMouseMove(Qt::MouseButtons buttons)
{
    if (!kind_.DragSelects || !(buttons & Qt::LeftButton))
        return;
    // While dragging, RowSel is the row under the drag and Row the one last selected. They are
    // equal until another row is reached, so moves within one row do nothing.
    const int end = grid_->RowSel();
    if (end == grid_->Row() || RowPath(end).isEmpty())
        return;
    grid_->SetRow(end);
    // The SetRow above is a move by code, which OnEnterCell does not treat as a selection, so the
    // row is selected here.
    SelectRow(end);
}

void ReviewScreen::OnMouseUp(Qt::MouseButton button, int x, int y)
{
    if (!HasRows())
        return;
    if (button == Qt::LeftButton && grid_->MouseRow() == 0 && grid_->MouseCol() >= 0)
        SortByHeader(grid_->MouseCol());
    else if (button == Qt::RightButton && grid_->MouseRow() >= 1)
        contextMenu_->popup(grid_->mapToGlobal(QPoint(x, y)));
}

void ReviewScreen::OnDblClick()
{
    if (HasRows() && grid_->MouseRow() >= 1 && !CurrentPath().isEmpty())
        DoubleClickRow(grid_->Row());
}

void ReviewScreen::WriteCheckedCount() const
{
    Wizard().SetSummaryLabel(Latin(kind_.CheckedLabel), QString::number(checkedCount_));
}

// The hooks and a late count run on this object after the wizard has switched, so the screen must
// outlive that call. Back uses the same hooks but leaves the summary's checked count as it was.
void ReviewScreen::Next()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (!kind_.CheckedAfterSwitch)
        WriteCheckedCount();
    BeforeSwitch(true);
    Wizard().Next(kind_.Step, this);
    AfterSwitch(true);
    if (kind_.CheckedAfterSwitch)
        WriteCheckedCount();
    QGuiApplication::restoreOverrideCursor();
}

void ReviewScreen::Back()
{
    BeforeSwitch(false);
    Wizard().Back(kind_.Step, this);
    AfterSwitch(false);
}

void ReviewScreen::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Only the operator's close ends the program; the wizard's own closes never do.
    if (!ClosingForSwitch(this))
        ExitApplication();
}

} // namespace telva
