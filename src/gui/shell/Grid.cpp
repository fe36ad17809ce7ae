/*
 * Shows a GridModel in a table view and keeps the current cell, the selection range and the column
 * widths itself. Setters and input handlers change that state first, and the Sync methods then
 * push it into the header, the columns and the selection model. While redraw is off the pushes
 * wait; turning it on ends the model's batch and syncs the whole view. Mouse and key events, the
 * header's through an event filter, become moves of the current cell and signals for the screens.
 * Grid rows count the fixed row, view rows do not: the two differ by FixedRows().
 */
#include "shell/Grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace telva {

namespace {

// Draws a cell's text as usual and its picture, if any, at the cell's picture alignment.
class GridCellDelegate final : public QStyledItemDelegate {
public:
    explicit GridCellDelegate(QObject* parent) : QStyledItemDelegate(parent) { }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QVariant picture = index.data(GridModel::PictureRole);
        if (!picture.isValid())
            return;
        const auto pixmap = picture.value<QPixmap>();
        const auto alignment = index.data(GridModel::PictureAlignmentRole).value<Qt::Alignment>();
        // alignedRect works in logical pixels, hence the device independent size; with the raw
        // size a picture made for a 2x screen would be placed as if twice as large.
        const QRect target
            = QStyle::alignedRect(option.direction, alignment, pixmap.deviceIndependentSize().toSize(), option.rect);
        // Keeps a picture larger than its cell from being painted over the neighbours; save and
        // restore stop the clip from reaching the next cell.
        painter->save();
        painter->setClipRect(option.rect);
        painter->drawPixmap(target, pixmap);
        painter->restore();
    }
};

} // namespace

Grid::Grid(QWidget* parent) : QTableView(parent), model_(new GridModel(this))
{
    setModel(model_);
    setItemDelegate(new GridCellDelegate(this));
    setEditTriggers(NoEditTriggers);
    // The grid keeps its own current cell and selection and hands them to the view, so the
    // view's own mouse and key selection is off.
    setSelectionMode(NoSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);

    const int rowHeight = fontMetrics().height() + 4;
    QHeaderView* rowsHeader = verticalHeader();
    rowsHeader->hide();
    rowsHeader->setMinimumSectionSize(1);
    rowsHeader->setDefaultSectionSize(rowHeight);
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView* header = horizontalHeader();
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(Px(DefaultColWidth));
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->viewport()->setMouseTracking(true);
    header->viewport()->installEventFilter(this);
    viewport()->setMouseTracking(true);

    SyncView();
}

Grid::~Grid() = default;

int Grid::Rows() const
{
    return model_->Rows();
}

void Grid::SetRows(int rows)
{
    model_->SetRows(rows);
    ClampCurrent();
    SyncView();
}

int Grid::Cols() const
{
    return model_->Cols();
}

void Grid::SetCols(int cols)
{
    model_->SetCols(cols);
    // Added columns start at -1, the mark for the default width, and removed ones forget theirs;
    // the size has to match Cols() before SyncColumns indexes it.
    colWidths_.resize(static_cast<size_t>(model_->Cols()), -1);
    ClampCurrent();
    SyncView();
}

int Grid::FixedRows() const
{
    return model_->FixedRows();
}

void Grid::SetFixedRows(int fixedRows)
{
    if (fixedRows != 0 && fixedRows != 1)
        return;
    model_->SetFixedRows(fixedRows);
    // The current row keeps its number but now falls on another view row, so the view's current
    // index and selection are set again.
    SyncView();
}

QString Grid::TextMatrix(int row, int col) const
{
    return model_->Text(row, col);
}

void Grid::SetTextMatrix(int row, int col, const QString& text)
{
    model_->SetText(row, col, text);
}

QString Grid::Text() const
{
    return model_->Text(row_, col_);
}

void Grid::SetText(const QString& text)
{
    model_->SetText(row_, col_, text);
}

// row_ is not moved along with the inserted row: with row_ 2 and an insert at 1, row_ stays 2 and
// now names what was row 1. The view shifts its own selection on insert, so SyncCurrent puts it
// back on row_. An index equal to Rows() appends.
void Grid::AddItem(const QString& item, int index)
{
    if (index > Rows())
        return;
    model_->InsertRow(index < 0 ? Rows() : index, item);
    if (Live()) {
        SyncHeader();
        SyncCurrent();
    }
}

void Grid::RemoveItem(int row)
{
    if (!model_->RemoveRow(row))
        return;
    // Done even while redraw is off, so that row_ and rowSel_ name an existing row as long as
    // there is one.
    ClampCurrent();
    if (Live()) {
        SyncHeader();
        SyncCurrent();
    }
}

void Grid::Clear()
{
    model_->ClearCells();
}

void Grid::SetRow(int row)
{
    if (row < 0 || row >= Rows())
        return;
    MoveCurrent(row, col_, MoveSource::Code);
}

void Grid::SetCol(int col)
{
    if (col < 0 || col >= Cols())
        return;
    MoveCurrent(row_, col, MoveSource::Code);
}

void Grid::SetRowSel(int row)
{
    if (row < 0 || row >= Rows())
        return;
    ExtendSelection(row, colSel_);
}

void Grid::SetColSel(int col)
{
    if (col < 0 || col >= Cols())
        return;
    ExtendSelection(rowSel_, col);
}

QString Grid::Clip() const
{
    return model_->Block(std::min(row_, rowSel_), std::min(col_, colSel_), std::max(row_, rowSel_),
                         std::max(col_, colSel_));
}

void Grid::SetClip(const QString& block)
{
    model_->WriteBlock(std::min(row_, rowSel_), std::min(col_, colSel_), std::max(row_, rowSel_),
                       std::max(col_, colSel_), block);
}

int Grid::TopRow() const
{
    if (!Live() && pendingTopRow_ >= 0)
        return pendingTopRow_;
    if (model_->rowCount() == 0)
        return FixedRows();
    // Scrolling goes by whole rows, so the bar's value is the first visible view row: value 4 with
    // a fixed row means grid row 5.
    return verticalScrollBar()->value() + FixedRows();
}

void Grid::SetTopRow(int row)
{
    if (row < FixedRows() || row >= Rows())
        return;
    if (!Live()) {
        pendingTopRow_ = row;
        return;
    }
    ApplyTopRow(row);
}

void Grid::ApplyTopRow(int row)
{
    // Rows just added are laid out lazily; the scroll range has to know them first.
    executeDelayedItemsLayout();
    updateGeometries();
    verticalScrollBar()->setValue(row - FixedRows());
}

int Grid::ColWidth(int col) const
{
    if (col < 0 || col >= Cols())
        return -1;
    const int width = colWidths_[static_cast<size_t>(col)];
    return width < 0 ? DefaultColWidth : width;
}

void Grid::SetColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        return;
    // Any negative width becomes -1, which ColWidth reads as DefaultColWidth; 0 stays 0 and hides
    // the column.
    colWidths_[static_cast<size_t>(col)] = std::max(twips, -1);
    if (Live())
        SyncColumns();
}

Qt::Alignment Grid::ColAlignment(int col) const
{
    return model_->ColAlignment(col);
}

void Grid::SetColAlignment(int col, Qt::Alignment alignment)
{
    model_->SetColAlignment(col, alignment);
}

QPixmap Grid::CellPicture() const
{
    return model_->Picture(row_, col_);
}

void Grid::SetCellPicture(const QPixmap& picture)
{
    model_->SetPicture(row_, col_, picture);
}

Qt::Alignment Grid::CellPictureAlignment() const
{
    return model_->PictureAlignment(row_, col_);
}

void Grid::SetCellPictureAlignment(Qt::Alignment alignment)
{
    model_->SetPictureAlignment(row_, col_, alignment);
}

void Grid::Sort(GridSortOrder order)
{
    if (row_ == rowSel_)
        model_->Sort(FixedRows(), Rows() - 1, col_, order);
    else
        model_->Sort(std::min(row_, rowSel_), std::max(row_, rowSel_), col_, order);
    if (Live())
        SyncCurrent();
}

QString Grid::ToolTipText() const
{
    return toolTip_;
}

void Grid::SetToolTipText(const QString& text)
{
    toolTip_ = text;
    model_->SetToolTip(text);
    setToolTip(text);
}

void Grid::SetRedraw(bool redraw)
{
    // Calls do not nest: after two calls with false a single true turns drawing on again.
    if (redraw == redraw_)
        return;
    redraw_ = redraw;
    if (!redraw) {
        setUpdatesEnabled(false);
        model_->BeginBatch();
        return;
    }
    // redraw_ is already true here, as SyncView does nothing otherwise. The batch ends first
    // because the model reset makes the view drop its current index and selection, which SyncView
    // then sets anew.
    model_->EndBatch();
    SyncView();
    if (pendingTopRow_ >= 0) {
        const int row = pendingTopRow_;
        pendingTopRow_ = -1;
        if (row < Rows())
            ApplyTopRow(row);
    }
    // Comes last, so that the half-synced states before it are not painted.
    setUpdatesEnabled(true);
}

// Works in pixels relative to the grid. The header cell lies in the header widget and is not
// scrolled to; a data cell is scrolled into view first, which is why the method is not const. A
// hidden column gives width 0, and a grid without cells an empty rectangle.
QRect Grid::CellRect()
{
    if (Rows() == 0 || Cols() == 0)
        return {};
    executeDelayedItemsLayout();
    if (row_ < FixedRows()) {
        QHeaderView* header = horizontalHeader();
        const QRect area = header->geometry();
        const int width = header->isSectionHidden(col_) ? 0 : header->sectionSize(col_);
        return {area.x() + header->sectionViewportPosition(col_), area.y(), width, area.height()};
    }
    const int viewRow = row_ - FixedRows();
    scrollTo(model_->index(viewRow, col_));
    // The whole cell, its grid lines included, as an edit box laid over it expects.
    const QRect rect(columnViewportPosition(col_), rowViewportPosition(viewRow),
                     isColumnHidden(col_) ? 0 : columnWidth(col_), rowHeight(viewRow));
    return rect.translated(viewport()->geometry().topLeft());
}

int Grid::CellLeft()
{
    return TwipsOf(CellRect().x());
}

int Grid::CellTop()
{
    return TwipsOf(CellRect().y());
}

int Grid::CellWidth()
{
    return TwipsOf(CellRect().width());
}

int Grid::CellHeight()
{
    return TwipsOf(CellRect().height());
}

// A move to the cell that is already current only collapses the selection and raises neither
// signal. Otherwise state and view are updated between the two signals, so an EnterCell handler
// reads the new cell.
void Grid::MoveCurrent(int row, int col, MoveSource source)
{
    if (row == row_ && col == col_) {
        ExtendSelection(row, col);
        return;
    }
    // A handler may itself call SetRow and come back in here; restoring the outer value keeps
    // IsCodeMove() right for the rest of the outer move.
    const bool outerCodeMove = codeMove_;
    codeMove_ = source == MoveSource::Code;
    Q_EMIT LeaveCell();
    // A LeaveCell handler may have reshaped the grid.
    if (row < Rows() && col < Cols()) {
        row_ = row;
        col_ = col;
        rowSel_ = row;
        colSel_ = col;
        if (Live())
            SyncCurrent();
        Q_EMIT EnterCell();
    }
    codeMove_ = outerCodeMove;
}

void Grid::ExtendSelection(int rowSel, int colSel)
{
    rowSel_ = rowSel;
    colSel_ = colSel;
    if (Live())
        SyncCurrent();
}

// An empty grid clamps to 0 rather than -1, so row_ can equal Rows() then and users of it still
// have to check. With row_ 4, SetRows(3) leaves row_ at 2.
void Grid::ClampCurrent()
{
    const int lastRow = std::max(Rows() - 1, 0);
    const int lastCol = std::max(Cols() - 1, 0);
    row_ = std::min(row_, lastRow);
    rowSel_ = std::min(rowSel_, lastRow);
    col_ = std::min(col_, lastCol);
    colSel_ = std::min(colSel_, lastCol);
}

bool Grid::Live() const
{
    return redraw_;
}

void Grid::SyncView()
{
    if (!Live())
        return;
    SyncHeader();
    SyncColumns();
    SyncCurrent();
}

void Grid::SyncHeader()
{
    horizontalHeader()->setVisible(FixedRows() == 1 && Rows() >= 1);
}

void Grid::SyncColumns()
{
    for (int col = 0; col < Cols(); ++col) {
        const int twips = ColWidth(col);
        if (twips == 0) {
            setColumnHidden(col, true);
            continue;
        }
        setColumnHidden(col, false);
        // A narrow width that comes out as 0 pixels is still shown with 1, since only 0 twips
        // means hidden.
        setColumnWidth(col, std::max(1, Px(twips)));
    }
}

// The view's current index cannot lie on the header, so it is cleared when row_ is there. NoUpdate
// keeps setting it from touching the selection, which is chosen separately below as whole rows:
// with a fixed row, row_ 0 and rowSel_ 3, top is 1 and bottom 3, giving view rows 0 to 2. With
// both on row 0, top is 1 and bottom 0, and nothing is selected.
void Grid::SyncCurrent()
{
    QItemSelectionModel* selection = selectionModel();
    const int fixed = FixedRows();
    if (row_ >= fixed && row_ < Rows() && col_ < Cols())
        selection->setCurrentIndex(model_->index(row_ - fixed, col_), QItemSelectionModel::NoUpdate);
    else
        selection->clearCurrentIndex();
    const int top = std::max(std::min(row_, rowSel_), fixed);
    const int bottom = std::min(std::max(row_, rowSel_), Rows() - 1);
    if (top <= bottom && Cols() > 0) {
        selection->select(QItemSelection(model_->index(top - fixed, 0), model_->index(bottom - fixed, Cols() - 1)),
                          QItemSelectionModel::ClearAndSelect);
    } else {
        selection->clearSelection();
    }
}

// Walks from col in steps of 1 or -1 past columns of width 0 and gives -1 when it runs off either
// end, also when col starts outside the grid.
int Grid::VisibleColumnFrom(int col, int step) const
{
    for (; col >= 0 && col < Cols(); col += step) {
        if (ColWidth(col) != 0)
            return col;
    }
    return -1;
}

int Grid::PageRows() const
{
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

// Takes a position relative to the grid and must run before HandlePress, which reads mouseRow_ and
// mouseCol_.
void Grid::TrackMouse(QPoint pos, bool overHeader)
{
    if (overHeader) {
        const QPoint inHeader = horizontalHeader()->viewport()->mapFrom(this, pos);
        mouseRow_ = FixedRows() == 1 && Rows() >= 1 ? 0 : -1;
        mouseCol_ = horizontalHeader()->logicalIndexAt(inHeader.x());
        return;
    }
    const QPoint inViewport = viewport()->mapFrom(this, pos);
    const int row = rowAt(inViewport.y());
    mouseRow_ = row < 0 || row + FixedRows() >= Rows() ? -1 : row + FixedRows();
    mouseCol_ = columnAt(inViewport.x());
}

void Grid::HandlePress(Qt::MouseButton button, bool overHeader)
{
    // Set even while redraw is off: the press then moves nothing, but the release still raises
    // Click.
    leftPressed_ = button == Qt::LeftButton;
    suppressClick_ = false;
    pressedOnCell_ = false;
    if (button != Qt::LeftButton || !Live())
        return;
    if (overHeader) {
        // A header click is a sort request: the sort then covers every data row.
        ExtendSelection(row_, col_);
        return;
    }
    if (mouseRow_ >= FixedRows() && mouseRow_ >= 0 && mouseCol_ >= 0) {
        pressedOnCell_ = true;
        MoveCurrent(mouseRow_, mouseCol_, MoveSource::Operator);
    }
}

void Grid::HandleRelease(QMouseEvent* event, QPoint gridPos)
{
    Q_EMIT MouseUp(event->button(), event->modifiers(), gridPos.x(), gridPos.y());
    if (event->button() != Qt::LeftButton)
        return;
    // The flags are read and cleared before Click goes out, so a handler that opens a dialog or a
    // menu finds no press pending.
    const bool click = leftPressed_ && !suppressClick_;
    leftPressed_ = false;
    pressedOnCell_ = false;
    if (click)
        Q_EMIT Click();
}

void Grid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = viewport()->mapTo(this, event->position().toPoint());
    TrackMouse(pos, false);
    HandlePress(event->button(), false);
    event->accept();
}

void Grid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = viewport()->mapTo(this, event->position().toPoint());
    TrackMouse(pos, false);
    // Extends the range only for a drag that began on a cell, and only when the pointer reached
    // another one, so small movements do not resync the selection.
    if ((event->buttons() & Qt::LeftButton) && pressedOnCell_ && Live() && mouseRow_ >= FixedRows() && mouseCol_ >= 0
        && (mouseRow_ != rowSel_ || mouseCol_ != colSel_))
        ExtendSelection(mouseRow_, mouseCol_);
    Q_EMIT MouseMove(event->buttons(), event->modifiers(), pos.x(), pos.y());
    event->accept();
}

void Grid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = viewport()->mapTo(this, event->position().toPoint());
    TrackMouse(pos, false);
    HandleRelease(event, pos);
    event->accept();
}

void Grid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = viewport()->mapTo(this, event->position().toPoint());
    TrackMouse(pos, false);
    // Qt sends press, release, double click, release. The first release has raised Click already,
    // so suppressClick_ holds back the one the second release would raise; the next press clears
    // it.
    if (event->button() == Qt::LeftButton) {
        leftPressed_ = true;
        suppressClick_ = true;
        Q_EMIT DblClick();
    }
    event->accept();
}

bool Grid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != horizontalHeader()->viewport())
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = horizontalHeader()->viewport()->mapTo(this, mouse->position().toPoint());
        TrackMouse(pos, true);
        if (event->type() == QEvent::MouseButtonPress) {
            HandlePress(mouse->button(), true);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            HandleRelease(mouse, pos);
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            if (mouse->button() == Qt::LeftButton) {
                leftPressed_ = true;
                suppressClick_ = true;
                Q_EMIT DblClick();
            }
        } else {
            Q_EMIT MouseMove(mouse->buttons(), mouse->modifiers(), pos.x(), pos.y());
        }
        // The header neither selects, resizes nor moves sections: the screens decide.
        return true;
    }
    default:
        return QTableView::eventFilter(watched, event);
    }
}

// Navigation keys work out a target cell first and move once at the end, so each key raises at
// most one pair of cell signals. Other keys become character codes.
void Grid::keyPressEvent(QKeyEvent* event)
{
    const int fixed = FixedRows();
    const int lastRow = Rows() - 1;
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    int row = row_;
    int col = col_;
    bool navigation = true;
    switch (event->key()) {
    case Qt::Key_Up:
        if (row_ > fixed)
            row = row_ - 1;
        break;
    case Qt::Key_Down:
        if (row_ < lastRow)
            row = row_ + 1;
        break;
    case Qt::Key_Left:
        if (const int left = VisibleColumnFrom(col_ - 1, -1); left >= 0)
            col = left;
        break;
    case Qt::Key_Right:
        if (const int right = VisibleColumnFrom(col_ + 1, 1); right >= 0)
            col = right;
        break;
    case Qt::Key_Home:
        if (const int first = VisibleColumnFrom(0, 1); first >= 0)
            col = first;
        if (control && fixed <= lastRow)
            row = fixed;
        break;
    case Qt::Key_End:
        if (const int last = VisibleColumnFrom(Cols() - 1, -1); last >= 0)
            col = last;
        if (control && lastRow >= 0)
            row = lastRow;
        break;
    case Qt::Key_PageUp:
        // With row_ 12, a fixed row and 20 rows to a page, this lands on max(1, -8), the first
        // data row.
        if (row_ > fixed)
            row = std::max(fixed, row_ - PageRows());
        break;
    case Qt::Key_PageDown:
        if (row_ < lastRow)
            row = std::min(lastRow, row_ + PageRows());
        break;
    default:
        navigation = false;
        break;
    }
    if (navigation) {
        if (Rows() > 0 && Cols() > 0 && (row != row_ || col != col_))
            MoveCurrent(row, col, MoveSource::Operator);
        event->accept();
        return;
    }

    QList<int> codes;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        codes.append(13);
        break;
    case Qt::Key_Backspace:
        codes.append(8);
        break;
    case Qt::Key_Escape:
        codes.append(27);
        break;
    default:
        for (const QChar ch : event->text())
            codes.append(ch.unicode());
        break;
    }
    // Shift alone or a function key carries no text; ignoring it lets a parent widget handle it.
    if (codes.isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
    for (const int code : codes)
        Q_EMIT KeyPress(code);
}

void Grid::keyReleaseEvent(QKeyEvent* event)
{
    // A held key can send release events with each repeat; the last, real one is what raises
    // KeyUp.
    if (!event->isAutoRepeat())
        Q_EMIT KeyUp(event->key(), event->modifiers());
    QTableView::keyReleaseEvent(event);
}

void Grid::focusInEvent(QFocusEvent* event)
{
    // Skips the item view's own focus handling, which would make the first cell current.
    QAbstractScrollArea::focusInEvent(event); // NOLINT(bugprone-parent-virtual-call): skipped on purpose, see above
    viewport()->update();
    Q_EMIT GotFocus();
}

void Grid::keyboardSearch(const QString& search)
{
    // Typed characters start an edit on the screens that want one (KeyPress), never a search.
    (void)search;
}

} // namespace telva
