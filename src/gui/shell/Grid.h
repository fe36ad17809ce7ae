#pragma once

#include "shell/GridModel.h"
#include "shell/Twips.h"

#include <QPixmap>
#include <QString>
#include <QTableView>

namespace telva {

// The table every list of files or records is shown in. Rows and columns are numbered from 0;
// with FixedRows 1, row 0 is the header row (drawn as the view's fixed horizontal header) and
// the data rows are 1 .. Rows() - 1; with FixedRows 0 every row is a data row. Addresses out of
// range are ignored by setters and read as empty text or -1.
//
// The current cell (Row, Col) may be any cell, the header's included ("no file selected").
// Every change of it raises LeaveCell (while the old cell is still current) and EnterCell (once
// the new one is); IsCodeMove() tells, inside those handlers, whether the move came from a
// method call (SetRow, SetCol) rather than from the operator's click or key. Structural changes
// (SetRows, SetCols, RemoveItem, Clear, Sort) keep Row and Col where they are, clamped to the
// new shape, and raise no cell events.
//
// Widths and positions are in twips (shell/Twips.h); mouse positions in the events
// are pixels relative to the grid, so they go straight to mapToGlobal for a pop-up menu.
class Grid final : public QTableView {
    Q_OBJECT

public:
    static constexpr int DefaultColWidth = 1500;

    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // Shape. SetRows(0) removes every row, SetRows(1) keeps only row 0 (the bare header when
    // FixedRows is 1); new rows are empty. A new grid has 0 rows, 1 column and no fixed row.
    [[nodiscard]] int Rows() const;
    void SetRows(int rows);
    [[nodiscard]] int Cols() const;
    void SetCols(int cols);
    [[nodiscard]] int FixedRows() const;
    void SetFixedRows(int fixedRows); // 0 or 1

    [[nodiscard]] QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    [[nodiscard]] QString Text() const; // the current cell's
    void SetText(const QString& text);
    // Inserts a row at `index` (appends when -1) from tab-separated cells; cells beyond Cols
    // are dropped.
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int row);
    // Empties every cell's text and picture; rows, columns and widths stay.
    void Clear();

    // Current cell and the other corner of the selected range. Setting Row or Col collapses the
    // selection to the current cell; set RowSel and ColSel afterwards to widen it. The selected
    // rows are highlighted whole.
    [[nodiscard]] int Row() const { return row_; }
    void SetRow(int row);
    [[nodiscard]] int Col() const { return col_; }
    void SetCol(int col);
    [[nodiscard]] int RowSel() const { return rowSel_; }
    void SetRowSel(int row);
    [[nodiscard]] int ColSel() const { return colSel_; }
    void SetColSel(int col);
    // Text of the selected range: rows separated by carriage returns, cells by tabs. Writing
    // fills the range from the block's top-left; lines or cells beyond the range are dropped,
    // cells the block does not reach keep their text; a final carriage return ends the last
    // line rather than starting an empty one.
    [[nodiscard]] QString Clip() const;
    void SetClip(const QString& block);

    [[nodiscard]] int TopRow() const; // first visible data row
    void SetTopRow(int row);

    // Width in twips; 0 hides the column, which keeps its text.
    [[nodiscard]] int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    [[nodiscard]] Qt::Alignment ColAlignment(int col) const;
    void SetColAlignment(int col, Qt::Alignment alignment); // also the header cell's

    // Picture of the current cell; a null pixmap removes it.
    [[nodiscard]] QPixmap CellPicture() const;
    void SetCellPicture(const QPixmap& picture);
    [[nodiscard]] Qt::Alignment CellPictureAlignment() const;
    void SetCellPictureAlignment(Qt::Alignment alignment);

    // Stable sort of the selected rows (Row .. RowSel; all data rows when Row equals RowSel) by
    // the current column. Generic order: a text that is wholly a number compares as a number and
    // comes before every other text; other texts compare without regard to case. Numeric order:
    // the number at the start of the text, 0 when there is none. Descending orders reverse the
    // comparison, so equal keys keep their order in both directions.
    void Sort(GridSortOrder order);

    // The cell under the pointer at the last mouse event: row 0 over the header, -1 off any cell.
    [[nodiscard]] int MouseRow() const { return mouseRow_; }
    [[nodiscard]] int MouseCol() const { return mouseCol_; }

    [[nodiscard]] QString ToolTipText() const;
    void SetToolTipText(const QString& text);

    // Off while a screen fills the grid: nothing is painted and all changes reach the view as
    // one model reset when it is turned on again. Mouse clicks do not move the current cell
    // meanwhile.
    [[nodiscard]] bool Redraw() const { return redraw_; }
    void SetRedraw(bool redraw);

    // The current cell's rectangle inside the grid, in twips; reading it scrolls the cell into
    // view first, so an edit box placed there is on screen.
    [[nodiscard]] int CellLeft();
    [[nodiscard]] int CellTop();
    [[nodiscard]] int CellWidth();
    [[nodiscard]] int CellHeight();

    // True while EnterCell or LeaveCell are raised for a move made by a method call.
    [[nodiscard]] bool IsCodeMove() const { return codeMove_; }

    [[nodiscard]] GridModel* Model() const { return model_; }

Q_SIGNALS:
    void Click();
    void DblClick();
    void EnterCell();
    void LeaveCell();
    void GotFocus();
    // Character code of a typed key: printable characters, Enter 13, Backspace 8, Escape 27.
    void KeyPress(int ch);
    // Qt key code of a released key.
    void KeyUp(int key, Qt::KeyboardModifiers modifiers);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyboardSearch(const QString& search) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class MoveSource { Code, Operator };

    [[nodiscard]] QRect CellRect();
    void MoveCurrent(int row, int col, MoveSource source);
    void ExtendSelection(int rowSel, int colSel);
    void ClampCurrent();
    void TrackMouse(QPoint gridPos, bool overHeader);
    void HandlePress(Qt::MouseButton button, bool overHeader);
    void HandleRelease(QMouseEvent* event, QPoint gridPos);
    [[nodiscard]] bool Live() const;
    void SyncView();
    void SyncHeader();
    void SyncColumns();
    void SyncCurrent();
    void ApplyTopRow(int row);
    [[nodiscard]] int VisibleColumnFrom(int col, int step) const;
    [[nodiscard]] int PageRows() const;

    GridModel* model_ = nullptr;
    std::vector<int> colWidths_ {-1};
    int row_ = 0;
    int col_ = 0;
    int rowSel_ = 0;
    int colSel_ = 0;
    int mouseRow_ = -1;
    int mouseCol_ = -1;
    int pendingTopRow_ = -1;
    bool redraw_ = true;
    bool codeMove_ = false;
    bool leftPressed_ = false;
    bool pressedOnCell_ = false;
    bool suppressClick_ = false;
    QString toolTip_;
};

} // namespace telva
