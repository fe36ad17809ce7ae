/*
 * Lists the licenses of the session's current client in a grid, with the id in a zero-width first
 * column, and lets the operator add, edit or delete them. The constructor sets only the heading
 * and the buttons; the rows come from DisplayLicenseDetails, which must be called separately.
 * Client code and name are read from the session on use, so after a change of client both
 * InitializeForm and DisplayLicenseDetails have to run again. Adding and editing open a new entry
 * window in place of this one, which is hidden and kept as the screen to return to.
 */
#include "maintenance/frmLicenseControl.h"

#include "maintenance/LicenceRecords.h"
#include "maintenance/MaintenanceScreen.h"
#include "maintenance/frmLicenseEntry.h"
#include "shell/Grid.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace telva {
namespace {

constexpr int kNameColumnWidth = 7500;

} // namespace

frmLicenseControl::frmLicenseControl(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmLicenseControl"));
    QWidget* area = SetUpMaintenanceScreen(this, QStringLiteral("TELVA - License Control"));

    MakeHeading(area, QString(), 120, 600, 7800);
    gridLicenses_ = Named(new Grid(area), "gridLicenses");
    gridLicenses_->setGeometry(PxRect(120, 960, 7800, 4140));

    QWidget* strip = MakeButtonStrip(area, 8010, 960, 1365, 4140);
    auto* add = MakePictureButton(strip, "cmdAddRecord", QStringLiteral("Add Record"), QStringLiteral("record-add"),
                                  PictureButton::Hover::Face, 0);
    cmdDeleteRecord_ = MakePictureButton(strip, "cmdDeleteRecord", QStringLiteral("Delete Record"),
                                         QStringLiteral("record-delete"), PictureButton::Hover::Face, 1);
    cmdEditRecord_ = MakePictureButton(strip, "cmdEditRecord", QStringLiteral("Edit Record"),
                                       QStringLiteral("record-edit"), PictureButton::Hover::Face, 2);

    MakeBottomSeparator(area);
    auto* back = Named(new QPushButton(QStringLiteral("< &Back"), area), "cmdPrevious");
    back->setGeometry(PxRect(BackButtonLeft, BottomButtonTop, BottomButtonWidth, BottomButtonHeight));

    mnuLicenseGridContext_ = Named(new QMenu(QStringLiteral("License Context Menu"), this), "mnuLicenseGridContext");
    QAction* editItem = mnuLicenseGridContext_->addAction(QStringLiteral("Edit &Record"));
    editItem->setObjectName(QStringLiteral("mnuEditRecord"));
    QAction* deleteItem = mnuLicenseGridContext_->addAction(QStringLiteral("&Delete Record"));
    deleteItem->setObjectName(QStringLiteral("mnuDeleteRecord"));

    connect(add, &QPushButton::clicked, this, &frmLicenseControl::AddRecord);
    connect(cmdEditRecord_, &QPushButton::clicked, this, &frmLicenseControl::EditRecord);
    connect(cmdDeleteRecord_, &QPushButton::clicked, this, &frmLicenseControl::ConfirmDelete);
    connect(back, &QPushButton::clicked, this, &frmLicenseControl::Back);
    connect(editItem, &QAction::triggered, this, &frmLicenseControl::EditRecord);
    connect(deleteItem, &QAction::triggered, this, &frmLicenseControl::ConfirmDelete);
    connect(gridLicenses_, &Grid::DblClick, this, &frmLicenseControl::EditRecord);
    // Switches on Edit alone; Delete is switched on by OnGridMouseUp.
    connect(gridLicenses_, &Grid::Click, this, [this] {
        if (HasRows() && !cmdEditRecord_->isEnabled())
            cmdEditRecord_->setEnabled(true);
    });
    // Edit and delete work on Row, so a drag with the left button has to move it along: from row 1
    // to row 3, RowSel is 3 and Row is set to 3. A negative RowSel is ignored.
    connect(gridLicenses_, &Grid::MouseMove, this, [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, int, int) {
        if (buttons.testFlag(Qt::LeftButton) && gridLicenses_->RowSel() >= 0
            && gridLicenses_->RowSel() != gridLicenses_->Row())
            gridLicenses_->SetRow(gridLicenses_->RowSel());
    });
    connect(gridLicenses_, &Grid::MouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { OnGridMouseUp(button, x, y); });

    InitializeForm();
}

// The entry window has no parent, so Qt does not delete it with this one. If it has already closed
// and deleted itself, entry_ is null and the delete does nothing.
frmLicenseControl::~frmLicenseControl()
{
    // The entry screen is a window of its own that goes back to this list.
    delete entry_;
}

frmLicenseEntry* frmLicenseControl::EntryScreen() const
{
    return entry_;
}

bool frmLicenseControl::HasRows() const
{
    return gridLicenses_->Rows() > 0;
}

void frmLicenseControl::DisplayLicenseDetails()
{
    const maintenance::LoadResult<maintenance::NameRecord> licences
        = maintenance::ListClientLicences(Session().CurrentClientCode);
    // The grid keeps its earlier rows when the load fails.
    if (licences.Failure) {
        ShowFailure(maintenance::OperationFailureMessage(*licences.Failure));
        return;
    }
    if (!licences.Rows.isEmpty()) {
        gridLicenses_->Clear();
        gridLicenses_->SetRedraw(false);
        gridLicenses_->SetRows(0);
        gridLicenses_->SetCols(2);
        for (const maintenance::NameRecord& licence : licences.Rows)
            gridLicenses_->AddItem(licence.Id + QLatin1Char('\t') + licence.Name);
        // The hidden id is what ConfirmDelete, DeleteSelectedLicense and EditSelectedLicense read
        // from the current row.
        gridLicenses_->SetColWidth(0, 0);
        gridLicenses_->SetColWidth(1, kNameColumnWidth);
        gridLicenses_->SetRow(0);
        // Drawing resumes only after the widths and the current row are set, so the half-built
        // grid is not painted.
        gridLicenses_->SetRedraw(true);
    } else {
        gridLicenses_->SetRows(0);
        QCoreApplication::processEvents();
    }
    gridLicenses_->SetColAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
}

void frmLicenseControl::InitializeForm()
{
    // The constructor keeps no pointer to the heading, so it is found by its object name. Renaming
    // that label would make findChild return null here.
    findChild<QLabel*>(QStringLiteral("lblResultComment"))
        ->setText(QStringLiteral("Licenses for ") + Session().CurrentClientName);
    cmdEditRecord_->setEnabled(false);
    cmdDeleteRecord_->setEnabled(false);
}

void frmLicenseControl::ConfirmDelete()
{
    // Reached from both the button and the context menu, so it checks for itself that there is a
    // row and that the row has an id.
    if (!HasRows() || gridLicenses_->TextMatrix(gridLicenses_->Row(), 0).isEmpty())
        return;
    // Off while the question is open and the delete runs. It comes back if rows remain, also after
    // a No or a failure, and stays off once the list is empty. Disabling a focused button takes
    // its focus away, so that is given back too.
    cmdDeleteRecord_->setEnabled(false);
    DeleteSelectedLicense();
    if (HasRows()) {
        cmdDeleteRecord_->setEnabled(true);
        cmdDeleteRecord_->setFocus(Qt::OtherFocusReason);
    }
}

void frmLicenseControl::DeleteSelectedLicense()
{
    if (ShowMessage(QStringLiteral("Are you sure you want to delete this record?"), MessageIcon::Warning,
                    MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    if (const std::optional<maintenance::DbFailure> failure
        = maintenance::DeleteLicence(gridLicenses_->TextMatrix(gridLicenses_->Row(), 0))) {
        ShowFailure(maintenance::OperationFailureMessage(*failure));
        return;
    }
    // The reload makes row 0 current, whichever row was deleted.
    DisplayLicenseDetails();
}

frmLicenseEntry* frmLicenseControl::NewEntryScreen()
{
    // An earlier entry screen goes first, so at most one exists. The new one deletes itself on
    // closing, which also turns entry_ null.
    delete entry_;
    auto* entry = new frmLicenseEntry(nullptr);
    entry->setAttribute(Qt::WA_DeleteOnClose);
    entry->SetReturnScreen(this);
    entry_ = entry;
    return entry;
}

void frmLicenseControl::AddRecord()
{
    frmLicenseEntry* entry = NewEntryScreen();
    if (!entry->PopulateFileList()) {
        // PopulateFileList returns false both for an empty list and for a failed load. After a
        // failure it would be untrue to say that there are no applications, so ListFailed
        // separates the two.
        if (!entry->ListFailed())
            ShowMessage(QStringLiteral("There are no applications in the TELVA database!"), MessageIcon::Warning);
        // The window was never shown, so no close will come to delete it.
        delete entry;
        return;
    }
    entry->PrepareToAdd(QStringLiteral("Add License for ") + Session().CurrentClientName);
    ShowInPlaceOf(this, entry);
    entry->FirstField()->setFocus(Qt::OtherFocusReason);
    hide();
}

void frmLicenseControl::EditRecord()
{
    if (!HasRows())
        return;
    // The screen and its application list are made ready first; EditSelectedLicense then takes the
    // window over.
    frmLicenseEntry* entry = NewEntryScreen();
    entry->PopulateFileList();
    EditSelectedLicense(entry);
}

// Either shows the entry window or, when the load fails, deletes it, so the caller must not use
// the pointer afterwards.
void frmLicenseControl::EditSelectedLicense(frmLicenseEntry* entry)
{
    const QString licenceId = gridLicenses_->TextMatrix(gridLicenses_->Row(), 0);
    const maintenance::LicenceLoad load = maintenance::LoadLicence(licenceId);
    if (load.Failure) {
        ShowFailure(maintenance::OperationFailureMessage(*load.Failure));
        delete entry;
        return;
    }
    // For a license that has gone, the operator gets a message and the screen still opens, without
    // stored values but with the id passed on below.
    if (load.Licence)
        entry->ShowLicence(*load.Licence);
    else
        ShowMessage(QStringLiteral("Record no longer exists"), MessageIcon::Warning);
    entry->PrepareToEdit(licenceId, QStringLiteral("Edit License for ") + Session().CurrentClientName);
    ShowInPlaceOf(this, entry);
    hide();
}

void frmLicenseControl::Back()
{
    ReturnToMainMenu(this);
}

void frmLicenseControl::OnGridMouseUp(Qt::MouseButton button, int x, int y)
{
    if (!HasRows())
        return;
    // Releasing either mouse button over a filled list enables Delete; the right one opens the
    // menu as well.
    cmdDeleteRecord_->setEnabled(true);
    if (button == Qt::RightButton)
        mnuLicenseGridContext_->popup(gridLicenses_->mapToGlobal(QPoint(x, y)));
}

void frmLicenseControl::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // During a switch between screens the process has to go on, so only other closes end it.
    if (!ClosingForSwitch(this))
        Desktop().EndProcess(0);
}

} // namespace telva
