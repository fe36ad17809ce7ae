#pragma once

#include "review/ReviewKind.h"
#include "shell/FileHelpers.h"
#include "shell/Grid.h"
#include "shell/MenuBar.h"

#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <functional>

class QAction;

namespace telva {

// The frame every review screen shares (video, audio, images, text, external files).
//
// A screen derives from ReviewScreen, passes its ReviewKind, builds its viewer or player into
// Body() right of the grid (left ViewerLeft, top GridTop, up to ContentBottom(); positions in
// twips through Px), adds its context-menu items and, at the end of its constructor, fills the
// grid: FillGrid() for the four kinds of FoundFiles. A screen is created by the wizard the
// first time it is shown after a scan, so the constructor is the screen's load step.
//
// What the base does by itself:
// - the window: 9435 x 5910 twips, fixed, the banner, lblResultComment, the grid (objectName
//   from the kind, at GridLeft/GridTop, 4095 x 3015 twips until the screen resizes it),
//   lblCurrentPath under the grid, the separator, cmdPrevious ("< &Back") and cmdNext ("&Next >");
// - the common menu bar with File > Exit, and the close box, calling ExitApplication (a close
//   made by the wizard, CloseForSwitch, never does);
// - the grid's events: an operator's move of the current cell to a data row (never the
//   program's own moves) and, when DragSelects, a drag onto another row call SelectRow; a left
//   click on the header sorts through SortByHeader; a double-click on a data row calls
//   DoubleClickRow; a right click on a data row pops up ContextMenu();
// - Next and Back (the buttons): the Checked count to the summary (before the switch, or after
//   it when CheckedAfterSwitch), the hourglass during Next, Wizard().Next/Back, and the hooks
//   BeforeSwitch / AfterSwitch around the switch (the players stop there).
//
// Everything reads the path of a row from column 1; CurrentPath() is empty while no data row
// is current, and the context-menu helpers then do nothing. Column 1 shows the listed path with
// control characters escaped; RowPath gives the listed path, and files are reached through it
// (ReachedFile, ListedFileSizeText).
class ReviewScreen : public QMainWindow {
    Q_OBJECT
public:
    ~ReviewScreen() override;

    [[nodiscard]] const ReviewKind& Kind() const { return kind_; }
    [[nodiscard]] Grid* ResultsGrid() const { return grid_; }
    // Rows this screen has ticked since its grid was filled.
    [[nodiscard]] int CheckedCount() const { return checkedCount_; }
    // Rows listed by the last fill (the number in the result line).
    [[nodiscard]] int ListedCount() const { return listed_; }

    void Next();
    void Back();

    // Column 1 of a data row; empty for the header or a row out of range.
    [[nodiscard]] QString RowPath(int row) const;
    // The path of the current row when it is a data row, else empty.
    [[nodiscard]] QString CurrentPath() const;
    [[nodiscard]] bool HasRows() const;

    // The grid's pictures: status of a file from an archive or a hidden one, and the tick.
    [[nodiscard]] static QPixmap ZipPicture();
    [[nodiscard]] static QPixmap HiddenPicture();
    [[nodiscard]] static QPixmap TickPicture();

    // Layout, in twips.
    static constexpr int GridLeft = 120;
    static constexpr int GridTop = 1560;
    static constexpr int GridWidth = 4095;
    static constexpr int GridHeight = 3015;
    static constexpr int ViewerLeft = 4320; // left edge of the viewer or player
    static constexpr int ViewerWidth = 4995;

protected:
    ReviewScreen(const ReviewKind& kind, QWidget* parent);

    // The window's content: the screen's own controls go here.
    [[nodiscard]] QWidget* Body() const { return body_; }
    [[nodiscard]] QLabel* ResultComment() const { return lblResultComment_; }
    [[nodiscard]] QLabel* CurrentPathLabel() const { return lblCurrentPath_; }
    // The text a grid shows for a listed path, control characters escaped; RowPath gives the
    // listed path back.
    QString ShownPath(const QString& listed);
    // A path a player can open for the listed file, valid until the next file is played.
    const QString& ReachForPlaying(const QString& listed);
    [[nodiscard]] QPushButton* PreviousButton() const { return cmdPrevious_; }
    [[nodiscard]] QPushButton* NextButton() const { return cmdNext_; }
    [[nodiscard]] const MenuBarActions& Menu() const { return menu_; }
    // Pixel row inside Body() where the grid and viewer area ends (lblCurrentPath follows).
    [[nodiscard]] int ContentBottom() const;

    // The grid fill from FoundFiles for the screen's kind, 500 rows a block; CheckedCount
    // starts again at 0, the result line and the summary's Found label are written, the rows
    // are in ascending file-name order and no file is selected.
    void FillGrid();
    // The pieces of the fill that the external screen's own fill shares.
    void SetColumnWidths();
    void WriteResultCount(int listed);
    void PlaceStatusPictures();
    void SelectNoFile(); // the header's first cell becomes current
    void ResetCheckedCount() { checkedCount_ = 0; }

    // Ticks a data row once: the tick picture in the last column, CheckedCount + 1 and one
    // CheckedFilesLog entry (path, " (", column 3, ")", the kind word). True when this call
    // ticked it; false when it was ticked already or is no data row. Column 0 is current after.
    bool TickRow(int row);
    // lblCurrentPath and the grid's tool tip (the archive form) for a row.
    void ShowRowPath(int row);

    // The context menu of the screen; items act on the current row.
    [[nodiscard]] QMenu* ContextMenu() const { return contextMenu_; }
    QAction* AddContextItem(const QString& objectName, const QString& text, std::function<void()> action);
    void AddContextSeparator(const QString& objectName);
    // Clipboard emptied, the current row's path put on it as text.
    void CopyPathToClipboard() const;
    // OpenWithDefaultProgram with the current row's path.
    void OpenWithDefaultViewer() const;

    // The sort flags: true when the next click sorts descending.
    [[nodiscard]] bool NameSortDescending() const { return nameDescending_; }
    [[nodiscard]] bool SizeSortDescending() const { return sizeDescending_; }
    // Sorts all data rows by a column and flips the flag that was used.
    void SortByName(int col = 2);
    void SortBySize(int col = 3);

    // The screen's action for a row the operator selected (a data row).
    virtual void SelectRow(int row) = 0;
    // Double-click on a data row; nothing by default.
    virtual void DoubleClickRow(int row);
    // Left click on header cell `col` (the grid has rows): size column numeric, any other by
    // name; afterwards the header cell is current after a size sort (any sort when
    // HeaderCurrentAfterAnySort).
    virtual void SortByHeader(int col);
    // Every move of the current cell, the program's too (after the selection action).
    virtual void CurrentCellChanged();
    // Around the wizard switch of Next (forward) and Back.
    virtual void BeforeSwitch(bool forward);
    virtual void AfterSwitch(bool forward);

    void closeEvent(QCloseEvent* event) override;

private:
    QHash<QString, QString> listedByShown_;
    ReachedFile playing_;
    void BuildFrame();
    void OnEnterCell();
    void OnMouseMove(Qt::MouseButtons buttons);
    void OnMouseUp(Qt::MouseButton button, int x, int y);
    void OnDblClick();
    void WriteCheckedCount() const;

    const ReviewKind& kind_;
    MenuBarActions menu_;
    QPointer<QWidget> body_;
    QPointer<QLabel> picBanner_;
    QPointer<QLabel> lblResultComment_;
    QPointer<Grid> grid_;
    QPointer<QLabel> lblCurrentPath_;
    QPointer<QFrame> linSeparator_;
    QPointer<QPushButton> cmdPrevious_;
    QPointer<QPushButton> cmdNext_;
    QPointer<QMenu> contextMenu_;
    int checkedCount_ = 0;
    int listed_ = 0;
    bool nameDescending_ = false;
    bool sizeDescending_ = false;
};

} // namespace telva
