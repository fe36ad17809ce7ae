/*
 * Lists the stored applications in a two-column grid whose first column holds the id at zero
 * width, and lets the operator add, edit or delete them. ShowFilesInDB rebuilds the grid from the
 * database, and editing and deleting read the id back from the current row. Adding and editing
 * build a new entry window, give it this list as its return screen, show it in place of the list
 * and hide the list, which stays alive meanwhile. On its way back the entry screen calls
 * InitializeForm, which reloads the rows. A close that is not part of a switch between screens
 * ends the process.
 */
#include "maintenance/frmFileControl.h"

#include "maintenance/ApplicationRecords.h"
#include "maintenance/MaintenanceScreen.h"
#include "maintenance/frmFileEntry.h"
#include "maintenance/frmOwnerEntry.h"
#include "shell/Grid.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace telva {
namespace {

constexpr int kNameColumnWidth = 7505;

} // namespace

frmFileControl::frmFileControl(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmFileControl"));
    QWidget* area = SetUpMaintenanceScreen(this, QStringLiteral("TELVA - Application Control"));

    gridFiles_ = Named(new Grid(area), "gridFiles");
    gridFiles_->setGeometry(PxRect(120, 600, 7800, 4500));

    QWidget* strip = MakeButtonStrip(area, 8010, 600, 1365, 4500);
    auto* add = MakePictureButton(strip, "cmdAddRecord", QStringLiteral("Add Record"), QStringLiteral("record-add"),
                                  PictureButton::Hover::Face, 0);
    cmdDeleteRecord_ = MakePictureButton(strip, "cmdDeleteRecord", QStringLiteral("Delete Record"),
                                         QStringLiteral("record-delete"), PictureButton::Hover::Face, 1);
    cmdEditRecord_ = MakePictureButton(strip, "cmdEditRecord", QStringLiteral("Edit Record"),
                                       QStringLiteral("record-edit"), PictureButton::Hover::Face, 2);
    auto* owners = MakePictureButton(strip, "cmdOwners", QStringLiteral("Edit Owners"), QStringLiteral("owners"),
                                     PictureButton::Hover::Face, 3);

    MakeBottomSeparator(area);
    auto* back = Named(new QPushButton(QStringLiteral("< &Back"), area), "cmdPrevious");
    back->setGeometry(PxRect(BackButtonLeft, BottomButtonTop, BottomButtonWidth, BottomButtonHeight));

    mnuFileGridContext_ = Named(new QMenu(QStringLiteral("File Grid Context Menu"), this), "mnuFileGridContext");
    QAction* editItem = mnuFileGridContext_->addAction(QStringLiteral("&Edit Record"));
    editItem->setObjectName(QStringLiteral("mnuEditRecord"));
    QAction* deleteItem = mnuFileGridContext_->addAction(QStringLiteral("&Delete Record"));
    deleteItem->setObjectName(QStringLiteral("mnuDeleteRecord"));

    connect(add, &QPushButton::clicked, this, &frmFileControl::AddRecord);
    // A delete reloads the list without switching this button off, so it can still be enabled once
    // the last row has gone. HasRows then stops the click from reading the id of a row that does
    // not exist.
    connect(cmdDeleteRecord_, &QPushButton::clicked, this, [this] {
        if (HasRows())
            DeleteSelectedRecord();
    });
    connect(cmdEditRecord_, &QPushButton::clicked, this, [this] {
        if (HasRows())
            EditSelectedRecord();
    });
    connect(owners, &QPushButton::clicked, this, &frmFileControl::EditOwners);
    connect(back, &QPushButton::clicked, this, &frmFileControl::Back);
    connect(editItem, &QAction::triggered, this, [this] {
        if (HasRows())
            EditSelectedRecord();
    });
    connect(deleteItem, &QAction::triggered, this, [this] {
        // The grid's rows are checked here too: an empty list has no row to delete.
        if (HasRows())
            DeleteSelectedRecord();
    });
    connect(gridFiles_, &Grid::Click, this, &frmFileControl::OnGridClick);
    connect(gridFiles_, &Grid::DblClick, this, [this] {
        if (HasRows())
            EditSelectedRecord();
    });
    // While the left button is held, the current row follows the drag, because edit and delete
    // work on Row and not on RowSel. Dragging from row 2 to row 4 gives a RowSel of 4, so Row
    // becomes 4; a negative RowSel is ignored.
    connect(gridFiles_, &Grid::MouseMove, this, [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, int, int) {
        if (buttons.testFlag(Qt::LeftButton) && gridFiles_->RowSel() >= 0 && gridFiles_->RowSel() != gridFiles_->Row())
            gridFiles_->SetRow(gridFiles_->RowSel());
    });
    connect(gridFiles_, &Grid::MouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { OnGridMouseUp(button, x, y); });

    // Runs last, since it fills the grid and switches off two buttons that must exist by now.
    InitializeForm();
}

frmFileControl::~frmFileControl()
{
    // The entry and owners screens are windows of their own that go back to this list.
    delete entry_;
    // Both windows are made without a parent, so Qt does not delete them along with this one. If
    // one has already closed and deleted itself, its QPointer is null and the delete does nothing.
    delete owners_;
}

frmFileEntry* frmFileControl::EntryScreen() const
{
    return entry_;
}

bool frmFileControl::HasRows() const
{
    return gridFiles_->Rows() > 0;
}

void frmFileControl::ShowFilesInDB()
{
    const maintenance::LoadResult<maintenance::NameRecord> records = maintenance::ListApplications();
    // A failed load leaves the grid with the rows it had before.
    if (records.Failure) {
        ShowFailure(maintenance::OperationFailureMessage(*records.Failure));
        return;
    }
    if (!records.Rows.isEmpty()) {
        gridFiles_->Clear();
        gridFiles_->SetRows(0);
        gridFiles_->SetCols(2);
        gridFiles_->SetRedraw(false);
        for (const maintenance::NameRecord& record : records.Rows) {
            // The count before growing is the index of the new row: with three rows present, the
            // fourth record goes into row 3.
            const int row = gridFiles_->Rows();
            gridFiles_->SetRows(row + 1);
            gridFiles_->SetTextMatrix(row, 0, record.Id);
            gridFiles_->SetTextMatrix(row, 1, record.Name);
        }
        gridFiles_->SetRedraw(true);
        // Zero width hides the id but keeps it readable for DeleteSelectedRecord and
        // EditSelectedRecord.
        gridFiles_->SetColWidth(0, 0);
        gridFiles_->SetColWidth(1, kNameColumnWidth);
        gridFiles_->SetRow(0);
    } else {
        gridFiles_->SetRows(0);
    }
    gridFiles_->SetColAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
}

void frmFileControl::InitializeForm()
{
    // The reload leaves the delete and edit buttons as they were, so they are switched off
    // separately here; OnGridClick turns them on again once a row is clicked.
    ShowFilesInDB();
    cmdDeleteRecord_->setEnabled(false);
    cmdEditRecord_->setEnabled(false);
}

void frmFileControl::DeleteSelectedRecord()
{
    if (ShowMessage(QStringLiteral("Are you sure you want to delete this record?"), MessageIcon::Warning,
                    MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    // The id decides which record goes, so two applications with the same name are not confused.
    // On failure the list is not reloaded.
    if (const std::optional<maintenance::DbFailure> failure
        = maintenance::DeleteApplication(gridFiles_->TextMatrix(gridFiles_->Row(), 0))) {
        ShowFailure(maintenance::OperationFailureMessage(*failure));
        return;
    }
    ShowFilesInDB();
}

frmFileEntry* frmFileControl::NewEntryScreen()
{
    // At most one entry screen exists at a time, so an earlier one goes first. The new one deletes
    // itself when closed, and entry_ then turns null by itself.
    delete entry_;
    auto* entry = new frmFileEntry(nullptr);
    entry->setAttribute(Qt::WA_DeleteOnClose);
    entry->SetReturnScreen(this);
    entry_ = entry;
    return entry;
}

void frmFileControl::AddRecord()
{
    frmFileEntry* entry = NewEntryScreen();
    entry->PrepareToAdd();
    ShowInPlaceOf(this, entry);
    entry->FirstField()->setFocus(Qt::OtherFocusReason);
    // Hidden and not closed: closeEvent could end the process, and the entry screen needs this
    // window to return to.
    hide();
}

void frmFileControl::EditSelectedRecord()
{
    const QString appId = gridFiles_->TextMatrix(gridFiles_->Row(), 0);
    // Loaded before the entry screen is made, so a failure leaves the operator on the list with
    // nothing to undo.
    const maintenance::ApplicationLoad load = maintenance::LoadApplication(appId);
    if (load.Failure) {
        ShowFailure(maintenance::OperationFailureMessage(*load.Failure));
        return;
    }
    // The entry screen fills its owner lists as it is made, so the owner can be chosen.
    frmFileEntry* entry = NewEntryScreen();
    if (!load.Application.Found)
        ShowMessage(QStringLiteral("Record no longer exists"), MessageIcon::Warning);
    // Runs for a missing record too: the screen then opens in edit mode with empty fields and
    // keeps the id.
    entry->PrepareToEdit(appId, load.Application);
    ShowInPlaceOf(this, entry);
    hide();
}

void frmFileControl::EditOwners()
{
    // Works like NewEntryScreen: the previous owners window goes first, and the new one deletes
    // itself on closing and returns to this list.
    delete owners_;
    auto* owners = new frmOwnerEntry(nullptr);
    owners->setAttribute(Qt::WA_DeleteOnClose);
    owners->SetReturnScreen(this);
    owners_ = owners;
    ShowInPlaceOf(this, owners);
    hide();
}

void frmFileControl::Back()
{
    ReturnToMainMenu(this);
}

void frmFileControl::OnGridClick()
{
    if (!HasRows())
        return;
    if (!cmdDeleteRecord_->isEnabled())
        cmdDeleteRecord_->setEnabled(true);
    if (!cmdEditRecord_->isEnabled())
        cmdEditRecord_->setEnabled(true);
}

void frmFileControl::OnGridMouseUp(Qt::MouseButton button, int x, int y)
{
    // The popup wants screen coordinates, while x and y are taken as relative to the grid, hence
    // the mapping.
    if (button == Qt::RightButton && HasRows())
        mnuFileGridContext_->popup(gridFiles_->mapToGlobal(QPoint(x, y)));
}

void frmFileControl::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // Switching screens can close this window as well, and the process must survive that.
    if (!ClosingForSwitch(this))
        Desktop().EndProcess(0);
}

} // namespace telva
