/*
 * Lets the operator edit grid cells through a single line edit laid over the current cell. Key
 * presses and double clicks in the grid open it with PlaceGridEditor; the event filter passes its
 * keys to GridEditorKey, which gives the focus back to the grid, and the grid's GotFocus or
 * LeaveCell signal then commits the text. The box's visibility is what tells whether an edit is in
 * progress, so code that changes rows commits or hides it first. A marker in each row records how
 * it stands against the database: editing and adding set it, SaveRows passes it on, and Load
 * resets it.
 */
#include "maintenance/GridEditor.h"

#include "maintenance/MaintenanceScreen.h"
#include "maintenance/SaveMarker.h"
#include "shell/Grid.h"
#include "shell/Services.h"
#include "shell/SmallWindows.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace telva {
namespace {

using maintenance::MarkerInsert;
using maintenance::MarkerOriginal;
using maintenance::MarkerUpdate;

constexpr int kNameColumnWidth = 7240;
constexpr int kEditorInset = 8; // twips, so the box sits inside the cell's grid lines

} // namespace

void PlaceGridEditor(Grid* grid, QLineEdit* editor, int charCode)
{
    if (grid == nullptr || editor == nullptr)
        return;
    if (charCode >= 0 && charCode <= 32) {
        editor->setText(grid->Text());
        // QLineEdit limits the position to the text's length, so 1000 puts the caret at the end of
        // any shorter text.
        editor->setCursorPosition(1000);
    } else {
        editor->setText(QString(QChar(charCode)));
        editor->setCursorPosition(1);
    }
    QWidget* window = editor->parentWidget();
    QPoint gridOrigin = grid->pos();
    // mapTo works only towards an ancestor. Without one, the grid's own position is used, which is
    // right when grid and box share a parent.
    if (window != nullptr && window->isAncestorOf(grid))
        gridOrigin = grid->mapTo(window, QPoint(0, 0));
    const int left = grid->CellLeft();
    const int top = grid->CellTop();
    // The inset can push the size of a hidden or very small cell below zero: a width of 0 gives
    // -8, which the std::max below turns into 0.
    const int width = grid->CellWidth() - kEditorInset;
    const int height = grid->CellHeight() - kEditorInset;
    editor->setGeometry(gridOrigin.x() + Px(left), gridOrigin.y() + Px(top), std::max(0, Px(width)),
                        std::max(0, Px(height)));
    editor->raise();
    editor->setVisible(true);
    editor->setFocus(Qt::OtherFocusReason);
}

void GridEditorKey(Grid* grid, QLineEdit* editor, int keyCode)
{
    if (grid == nullptr || editor == nullptr)
        return;
    switch (keyCode) {
    case KeyEscape:
        // The box is hidden before the focus moves, because the grid's GotFocus handler commits a
        // box that is still visible; the other order would store the text Escape is meant to drop.
        editor->setVisible(false);
        grid->setFocus(Qt::OtherFocusReason);
        return;
    case KeyEnter:
        // Nothing is copied here: the commit happens in the handler GridEditing connects to the
        // grid's GotFocus.
        grid->setFocus(Qt::OtherFocusReason);
        return;
    case KeyUp:
    case KeyDown:
    case KeyRight:
        break;
    default:
        return;
    }
    grid->setFocus(Qt::OtherFocusReason);
    // Pending events are handled while the edited cell is still current, so the text is committed
    // there before the row or column changes.
    QCoreApplication::processEvents();
    if (keyCode == KeyUp) {
        // Fixed header rows are never entered: with one of them, Up moves from row 2 to row 1 and
        // then stays.
        if (grid->Row() > grid->FixedRows())
            grid->SetRow(grid->Row() - 1);
    } else if (keyCode == KeyDown) {
        if (grid->Row() < grid->Rows() - 1)
            grid->SetRow(grid->Row() + 1);
    } else {
        for (int col = grid->Col() + 1; col < grid->Cols(); ++col) {
            // Columns of width 0 are hidden and skipped. In a client or owner grid, Right from
            // column 1 finds only the hidden marker column and stays where it is.
            if (grid->ColWidth(col) != 0) {
                grid->SetCol(col);
                break;
            }
        }
    }
}

int GridEditorKeyOf(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyEnter;
    case Qt::Key_Escape:
        return KeyEscape;
    case Qt::Key_Up:
        return KeyUp;
    case Qt::Key_Right:
        return KeyRight;
    case Qt::Key_Down:
        return KeyDown;
    // GridEditorKey ignores 0, and the event filter then leaves the key to the line edit, so
    // typing, Left and Backspace work as usual.
    default:
        return 0;
    }
}

GridEditing::GridEditing(Grid* grid, QLineEdit* editor, EditableGrid kind, QObject* parent)
    : QObject(parent), grid_(grid), editor_(editor), kind_(kind)
{
    editor_->setFrame(false);
    editor_->setVisible(false);
    // The filter sees the editor's keys before QLineEdit does, which lets it take Enter, Escape
    // and the arrows away from it.
    editor_->installEventFilter(this);

    connect(grid_, &Grid::KeyPress, this, &GridEditing::OnGridKeyPress);
    connect(grid_, &Grid::DblClick, this, &GridEditing::OnDoubleClick);
    connect(grid_, &Grid::GotFocus, this, [this] {
        // A name grid without rows has no cell to take the text, so the commit is left out there.
        if (!IsNameGrid() || HasDataRows())
            CommitGridEditor();
    });
    connect(grid_, &Grid::LeaveCell, this, &GridEditing::CommitGridEditor);
    connect(grid_, &Grid::MouseMove, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, int, int) { OnMouseMove(buttons); });
    connect(grid_, &Grid::Click, this, &GridEditing::OnClick);
}

void GridEditing::SetButtons(QAbstractButton* deleteButton, QAbstractButton* saveButton)
{
    deleteButton_ = deleteButton;
    saveButton_ = saveButton;
}

int GridEditing::MarkerColumn() const
{
    // Name grids have one text column between id and marker, the components grid has two.
    return IsNameGrid() ? 2 : 3;
}

QString GridEditing::SaveMarker(int row) const
{
    return grid_->TextMatrix(row, MarkerColumn());
}

void GridEditing::SetSaveMarker(int row, const QString& marker)
{
    grid_->SetTextMatrix(row, MarkerColumn(), marker);
}

bool GridEditing::HasDataRows() const
{
    return grid_->Rows() > grid_->FixedRows();
}

void GridEditing::MarkCurrentRow()
{
    // Only "Original" is replaced. A row marked "Insert" keeps its marker however often it is
    // edited, since the database has no record yet that an update could change.
    if (HasDataRows() && SaveMarker(grid_->Row()) == MarkerOriginal())
        SetSaveMarker(grid_->Row(), MarkerUpdate());
}

void GridEditing::CommitGridEditor()
{
    // Several signals can ask for the same commit; once the first has hidden the box, the later
    // calls end here.
    if (!editor_->isVisible())
        return;
    grid_->SetText(editor_->text());
    editor_->setVisible(false);
}

void GridEditing::EditCurrentRow()
{
    if (!HasDataRows())
        return;
    // The column is set first because PlaceGridEditor reads text and position from the current
    // cell. The code 32 keeps the existing text instead of replacing it.
    grid_->SetCol(1);
    PlaceGridEditor(grid_, editor_, 32);
    MarkCurrentRow();
}

void GridEditing::OnGridKeyPress(int charCode)
{
    // An empty grid has no cell to edit.
    if (!HasDataRows())
        return;
    if (IsNameGrid()) {
        // The edit goes to the row where the selection ends, which can differ from the current row
        // after a drag.
        grid_->SetRow(grid_->RowSel());
        grid_->SetCol(1);
        PlaceGridEditor(grid_, editor_, charCode);
        MarkCurrentRow();
        return;
    }
    // Only columns 1 and 2 hold editable text; from the id or marker column the edit moves to
    // column 1.
    if (grid_->Col() != 1 && grid_->Col() != 2)
        grid_->SetCol(1);
    PlaceGridEditor(grid_, editor_, charCode);
}

void GridEditing::OnDoubleClick()
{
    switch (kind_) {
    case EditableGrid::Clients:
        EditCurrentRow();
        break;
    case EditableGrid::Owners:
        break;
    case EditableGrid::Components:
        if (HasDataRows()) {
            if (grid_->Col() != 1 && grid_->Col() != 2)
                grid_->SetCol(1);
            PlaceGridEditor(grid_, editor_, 32);
        }
        break;
    }
}

void GridEditing::OnMouseMove(Qt::MouseButtons buttons)
{
    if (!IsNameGrid() || !buttons.testFlag(Qt::LeftButton))
        return;
    // While the left button is held, the current row follows the end of the selection, so a drag
    // doesn't leave a range of rows selected.
    if (grid_->RowSel() != grid_->Row() && grid_->RowSel() >= 0)
        grid_->SetRow(grid_->RowSel());
}

void GridEditing::OnClick()
{
    // The client screen disables Delete after its first load, and a click in the grid is one way
    // to enable it again.
    if (IsNameGrid() && HasDataRows() && deleteButton_ != nullptr && !deleteButton_->isEnabled())
        deleteButton_->setEnabled(true);
}

bool GridEditing::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first: while the editor is being destroyed its events still pass
    // here, and it is no QLineEdit any more.
    if (event->type() != QEvent::KeyPress || watched != editor_)
        return QObject::eventFilter(watched, event);
    const int keyCode = GridEditorKeyOf(*static_cast<QKeyEvent*>(event));
    GridEditorKey(grid_, editor_, keyCode);
    if (IsNameGrid())
        MarkCurrentRow();
    switch (keyCode) {
    case KeyEnter:
        // The owners' editor lets Enter through, as it always did; it changes nothing there.
        return kind_ != EditableGrid::Owners;
    case KeyEscape:
    case KeyUp:
    case KeyDown:
    case KeyRight:
        // True ends the event here, so the line edit doesn't act on the key as well.
        return true;
    default:
        return false;
    }
}

void GridEditing::ApplyLayout()
{
    if (IsNameGrid()) {
        // Width 0 hides the id and marker columns while their text stays readable for saving and
        // deleting.
        grid_->SetColWidth(0, 0);
        grid_->SetColWidth(1, kNameColumnWidth);
        grid_->SetColWidth(2, 0);
        grid_->SetColAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void GridEditing::UpdateButtons()
{
    const bool hasRows = HasDataRows();
    if (deleteButton_ != nullptr)
        deleteButton_->setEnabled(hasRows);
    if (saveButton_ != nullptr)
        saveButton_->setEnabled(hasRows);
}

void GridEditing::AddRow()
{
    // An open edit belongs to the row that is current now, so it is stored before the new row
    // takes over.
    CommitGridEditor();
    // Tabs separate the cells: two of them leave id and name empty and put the marker in column 2.
    grid_->AddItem(QStringLiteral("\t\t") + MarkerInsert());
    const int last = grid_->Rows() - 1;
    grid_->SetTopRow(last);
    grid_->SetRow(last);
    if (deleteButton_ != nullptr)
        deleteButton_->setEnabled(true);
    if (saveButton_ != nullptr)
        saveButton_->setEnabled(true);
    EditCurrentRow();
}

void GridEditing::AddComponentRow()
{
    // One tab more than in AddRow, as the marker is in column 3 here.
    grid_->AddItem(QStringLiteral("\t\t\t") + MarkerInsert());
}

bool GridEditing::DeleteCurrentRow(
    const std::function<std::optional<maintenance::DbFailure>(const QString& id)>& deleteRecord)
{
    if (ShowMessage(QStringLiteral("Are you sure you want to delete this record?"), MessageIcon::Warning,
                    MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return false;
    if (!HasDataRows())
        return false;
    const int row = grid_->Row();
    const QString id = grid_->TextMatrix(row, 0);
    // A row added since the last load has no id and no record behind it, so it only leaves the
    // grid. For a saved row the database comes first: if that fails, the row stays.
    if (!id.isEmpty()) {
        if (const std::optional<maintenance::DbFailure> failure = deleteRecord(id)) {
            ShowFailure(maintenance::OperationFailureMessage(*failure));
            return false;
        }
    }
    // An edit box still open belongs to the row that goes; committed later it would
    // overwrite whichever row is current then.
    editor_->setVisible(false);
    // The last remaining row is removed by setting the row count to 0 instead of calling
    // RemoveItem.
    if (grid_->Rows() < 2)
        grid_->SetRows(0);
    else
        grid_->RemoveItem(row);
    if (!HasDataRows())
        UpdateButtons();
    return true;
}

bool GridEditing::Load(const maintenance::LoadResult<maintenance::NameRecord>& records, const QString& module)
{
    if (records.Failure) {
        ShowFailure(maintenance::LoadFailureMessage(*records.Failure, module));
        return false;
    }
    // Hidden without a commit, so that old text can't end up in a newly loaded row. Unsaved
    // changes in the grid are dropped too.
    editor_->setVisible(false);
    if (grid_->Rows() > 0)
        grid_->SetRows(0);
    QCoreApplication::processEvents();
    grid_->SetCols(3);
    // Redrawing is off while the rows are filled, so the grid isn't repainted for each cell.
    grid_->SetRedraw(false);
    for (const maintenance::NameRecord& record : records.Rows) {
        const int row = grid_->Rows();
        grid_->SetRows(row + 1);
        grid_->SetTextMatrix(row, 0, record.Id);
        grid_->SetTextMatrix(row, 1, record.Name);
        grid_->SetTextMatrix(row, 2, MarkerOriginal());
    }
    grid_->SetRedraw(true);
    if (!records.Rows.isEmpty())
        grid_->SetRow(0);
    ApplyLayout();
    UpdateButtons();
    return true;
}

bool GridEditing::SaveRows(std::unique_ptr<maintenance::NameWriter> (*makeWriter)(),
                           const std::function<maintenance::LoadResult<maintenance::NameRecord>()>& load,
                           const SaveTexts& texts)
{
    // Text still in the open box is stored first; otherwise the copy of the rows below would miss
    // it.
    CommitGridEditor();
    QList<maintenance::NameRow> rows;
    rows.reserve(grid_->Rows());
    for (int row = 0; row < grid_->Rows(); ++row)
        rows.append({grid_->TextMatrix(row, 0), grid_->TextMatrix(row, 1), SaveMarker(row)});
    const maintenance::NameSaveOutcome outcome = maintenance::SaveNameGrid(
        makeWriter, rows,
        {[&](int percent) { ShowProgress(percent, texts.Progress); }, [] { QCoreApplication::processEvents(); }});
    // The progress window is closed before any message appears, on success and on failure alike.
    if (outcome.ProgressShown)
        CloseProgress();
    if (outcome.Failure) {
        if (outcome.Failure->QuoteRefused)
            ShowMessage(QStringLiteral("Can not use ' character in filenames or descriptions."), MessageIcon::Warning);
        else
            ShowFailure(maintenance::SaveFailureMessage(outcome.Failure->Database,
                                                        QStringLiteral("All fields must be completed before saving.")));
        return false;
    }
    // The reload gives inserted rows their database ids, which DeleteCurrentRow needs, and sets
    // the markers back to "Original".
    Load(load(), texts.Module);
    ShowMessage(texts.Updated, MessageIcon::Information);
    return true;
}

} // namespace telva
