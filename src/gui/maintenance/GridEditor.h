#pragma once

#include "maintenance/DbFailure.h"
#include "maintenance/NameRecords.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QKeyEvent;
class QLineEdit;

namespace telva {

class Grid;

// Key codes GridEditorKey acts on, as the editor's key-down reports them.
enum GridEditorKeyCode : int { KeyEnter = 13, KeyEscape = 27, KeyUp = 38, KeyRight = 39, KeyDown = 40 };

// Opens the edit box over the grid's current cell. A character code from 0 to 32 (control
// characters, space) edits the cell's text with the caret at its end; a printable character
// replaces the whole text. The box sits inside the cell's grid lines and takes the focus.
void PlaceGridEditor(Grid* grid, QLineEdit* editor, int charCode);
// The edit box's own keys, before the screen handles them: Escape drops the text, Enter
// commits it, Up, Down and Right commit and then move one cell where there is one.
void GridEditorKey(Grid* grid, QLineEdit* editor, int keyCode);
// The code GridEditorKey knows a key by; 0 for every other key.
int GridEditorKeyOf(const QKeyEvent& event);

enum class EditableGrid { Clients, Owners, Components };

// The in-place editing of one of the three editable grids: its events, its hidden SaveMarker
// column, adding and deleting rows, and for clients and owners the load and the save of all rows.
//
// Columns: 0 the record's id (hidden), then the visible text column(s), then the marker
// (hidden). The components grid has a header row.
class GridEditing final : public QObject {
    Q_OBJECT

public:
    GridEditing(Grid* grid, QLineEdit* editor, EditableGrid kind, QObject* parent);

    // The buttons that follow whether the grid has rows (clients and owners); either may be null.
    void SetButtons(QAbstractButton* deleteButton, QAbstractButton* saveButton);

    [[nodiscard]] int MarkerColumn() const;
    [[nodiscard]] QString SaveMarker(int row) const;
    void SetSaveMarker(int row, const QString& marker);
    // "Original" becomes "Update" on the current row, if the grid has rows.
    void MarkCurrentRow();
    [[nodiscard]] bool HasDataRows() const;

    // Copies the edit box's text into the current cell and hides it, if it is open.
    void CommitGridEditor();
    // Clients and owners: opens the name of the current row for editing and marks it.
    void EditCurrentRow();

    // Clients and owners: an empty row marked "Insert", scrolled to the top, made current and
    // opened for editing.
    void AddRow();
    // Components: an empty row marked "Insert" at the end; it is neither made current nor opened.
    void AddComponentRow();
    // Clients and owners, after the question: a saved row is deleted from the database at once
    // (deleteRecord with its id), then the row leaves the grid. False when the operator said No
    // or the delete failed (its message is shown).
    bool DeleteCurrentRow(const std::function<std::optional<maintenance::DbFailure>(const QString& id)>& deleteRecord);

    // Clients and owners: fills the grid from the query's rows, every one "Original"; on a
    // failure shows "Error number N occurred in Module <module>." and leaves the grid as it was.
    bool Load(const maintenance::LoadResult<maintenance::NameRecord>& records, const QString& module);

    struct SaveTexts {
        QString Progress;  // "Saving Client Information..."
        QString Updated;   // "Clients updated in TELVA database"
        QString Module;    // of the reload: "ShowDBClients"
    };
    // Clients and owners: writes every "Insert" and "Update" row, one statement each, with the
    // progress window after rows 11, 21, ...; then reloads and shows the "updated" message. A
    // failing row stops the save with its message; the rows keep their markers.
    bool SaveRows(std::unique_ptr<maintenance::NameWriter> (*makeWriter)(),
                  const std::function<maintenance::LoadResult<maintenance::NameRecord>()>& load,
                  const SaveTexts& texts);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool IsNameGrid() const { return kind_ != EditableGrid::Components; }
    void ApplyLayout();
    void UpdateButtons();
    void OnGridKeyPress(int charCode);
    void OnDoubleClick();
    void OnMouseMove(Qt::MouseButtons buttons);
    void OnClick();

    QPointer<Grid> grid_;
    QPointer<QLineEdit> editor_;
    EditableGrid kind_;
    QPointer<QAbstractButton> deleteButton_;
    QPointer<QAbstractButton> saveButton_;
};

} // namespace telva
