/*
 * Edits one application: its fields, its owner and a grid of its components. The caller sets the
 * return screen and calls PrepareToAdd or PrepareToEdit before showing the window, and the text of
 * a hidden label then tells Save whether to add or update. Each component row carries its id and a
 * save marker in hidden columns, which Save passes on with the name and description. Save commits
 * the open cell, checks the input, stores it and returns to the list, while a failure keeps the
 * screen as it is. Deleting a stored component takes effect at once, without Save.
 */
#include "maintenance/frmFileEntry.h"

#include "maintenance/ApplicationRecords.h"
#include "maintenance/GridEditor.h"
#include "maintenance/MaintenanceScreen.h"
#include "maintenance/OwnerRecords.h"
#include "maintenance/SaveMarker.h"
#include "maintenance/frmFileControl.h"
#include "shell/Grid.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Twips.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace telva {
namespace {

constexpr int kClipboardInterval = 100; // milliseconds
constexpr int kNameWidth = 2280;
constexpr int kDescriptionWidth = 4380;

const QString kAllComponents = QStringLiteral("All application component fields must be completed before saving.");

} // namespace

frmFileEntry::frmFileEntry(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmFileEntry"));
    QWidget* area = SetUpMaintenanceScreen(this, QStringLiteral("TELVA - Application Entry"));

    // Never shown: its text is the mode itself. IsAddMode compares it with "Add", so changing the
    // word here or in PrepareToAdd means changing it there too.
    lblEditMode_ = Named(new QLabel(QStringLiteral("Add"), area), "lblEditMode");
    lblEditMode_->hide();
    lblResultComment_ = MakeHeading(area, QString(), 120, 600, 9195);

    auto* fields = Named(new QGroupBox(QStringLiteral("Application Information"), area), "fraFileEditBoxes");
    fields->setGeometry(PxRect(120, 960, 9195, 1995));
    Named(new QLabel(QStringLiteral("Application Name:"), fields), "lblAppName")
        ->setGeometry(PxRect(180, 405, 1680, 300));
    txtAppName_ = Named(new QLineEdit(fields), "txtAppName");
    txtAppName_->setGeometry(PxRect(1920, 360, 4320, 345));
    Named(new QLabel(QStringLiteral("Web License:"), fields), "lblWebLicense")
        ->setGeometry(PxRect(180, 825, 1680, 300));
    txtWebLicense_ = Named(new QLineEdit(fields), "txtWebLicense");
    txtWebLicense_->setGeometry(PxRect(1920, 780, 4320, 345));
    Named(new QLabel(QStringLiteral("App Owner:"), fields), "lblAppOwner")->setGeometry(PxRect(180, 1245, 1680, 300));
    drpOwnerName_ = Named(new QComboBox(fields), "drpOwnerName");
    drpOwnerName_->setGeometry(PxRect(1920, 1200, 4320, 360));
    // Holds the owner ids in the same order as the names in drpOwnerName_, so one index serves
    // both lists.
    drpOwnerID_ = Named(new QComboBox(fields), "drpOwnerID");
    drpOwnerID_->hide();
    lblCheckClipboard_
        = Named(new QCheckBox(QStringLiteral("Monitor Clipboard for URLs"), fields), "lblCheckClipboard");
    lblCheckClipboard_->setGeometry(PxRect(1920, 1620, 4320, 300));
    chkRequiresLicense_ = Named(new QCheckBox(fields), "chkRequiresLicense");
    chkRequiresLicense_->setGeometry(PxRect(6480, 390, 300, 300));
    chkRequiresLicense_->setChecked(true);
    lblRequiresLicense_ = Named(new QLabel(QStringLiteral("Requires License"), fields), "lblRequiresLicense");
    lblRequiresLicense_->setGeometry(PxRect(6810, 390, 2280, 300));
    chkPerProductLicense_ = Named(new QCheckBox(QStringLiteral("License Per Product"), fields), "chkPerProductLicense");
    chkPerProductLicense_->setGeometry(PxRect(6480, 810, 2610, 300));

    tmrClipboardCheck_ = Named(new QTimer(this), "tmrClipboardCheck");
    tmrClipboardCheck_->setInterval(kClipboardInterval);

    auto* components = Named(new QGroupBox(QStringLiteral("Application Components"), area), "fraAppComponents");
    components->setGeometry(PxRect(120, 3015, 9195, 2130));
    gridAppComponents_ = Named(new Grid(components), "gridAppComponents");
    gridAppComponents_->setGeometry(PxRect(120, 330, 7050, 1680));
    txtEdit_ = Named(new QLineEdit(area), "txtEdit");
    // These image buttons keep one picture each.
    QWidget* strip = MakeButtonStrip(components, 7290, 330, 1785, 1680);
    auto* add = MakePictureButton(strip, "cmdAddAppCompRecord", QStringLiteral("Add"), QStringLiteral("record-add"),
                                  PictureButton::Hover::None, 0);
    cmdDelete_ = MakePictureButton(strip, "cmdDelete", QStringLiteral("Delete"), QStringLiteral("record-delete"),
                                   PictureButton::Hover::None, 1);

    MakeBottomSeparator(area);
    auto* back = Named(new QPushButton(QStringLiteral("< &Back"), area), "cmdBack");
    back->setGeometry(PxRect(BackButtonLeft, BottomButtonTop, BottomButtonWidth, BottomButtonHeight));
    cmdSave_ = Named(new QPushButton(QStringLiteral("&Save"), area), "cmdSave");
    cmdSave_->setGeometry(PxRect(RightButtonLeft, BottomButtonTop, BottomButtonWidth, BottomButtonHeight));
    cmdSave_->setEnabled(false);

    // Needs the grid and the edit box made above, and must exist before ResetComponentsGrid runs
    // below, which sets the first row's save marker through it.
    editing_ = new GridEditing(gridAppComponents_, txtEdit_, EditableGrid::Components, this);

    // textChanged also fires when code sets the text, whereas activated and clicked fire only for
    // the operator. PrepareToEdit therefore calls EnableSave itself after filling the fields.
    connect(txtAppName_, &QLineEdit::textChanged, this, &frmFileEntry::EnableSave);
    connect(txtWebLicense_, &QLineEdit::textChanged, this, &frmFileEntry::EnableSave);
    connect(drpOwnerName_, &QComboBox::activated, this, &frmFileEntry::EnableSave);
    connect(chkRequiresLicense_, &QCheckBox::clicked, this, &frmFileEntry::EnableSave);
    // toggled fires for setChecked too, so the rule also applies when PrepareToEdit ticks the box
    // from a stored record.
    connect(chkPerProductLicense_, &QCheckBox::toggled, this, &frmFileEntry::ApplyPerProductRule);
    connect(lblCheckClipboard_, &QCheckBox::toggled, this, &frmFileEntry::MonitorClipboard);
    connect(tmrClipboardCheck_, &QTimer::timeout, this, &frmFileEntry::CheckClipboard);
    connect(add, &QPushButton::clicked, this, &frmFileEntry::AddComponent);
    connect(cmdDelete_, &QPushButton::clicked, this, &frmFileEntry::DeleteComponent);
    connect(cmdSave_, &QPushButton::clicked, this, &frmFileEntry::Save);
    connect(back, &QPushButton::clicked, this, &frmFileEntry::ReturnFromEntry);

    PopulateOwnerDropdown();
    ResetComponentsGrid();
    gridAppComponents_->SetTextMatrix(0, 3, QStringLiteral("Flag noting whether Update or Insert required"));
}

void frmFileEntry::PopulateOwnerDropdown()
{
    const maintenance::LoadResult<maintenance::NameRecord> owners = maintenance::LoadOwners();
    // After a failure both lists stay empty, so Save will stop at its owner check.
    if (owners.Failure) {
        ShowFailure(maintenance::OperationFailureMessage(*owners.Failure));
        return;
    }
    for (const maintenance::NameRecord& owner : owners.Rows) {
        // Id and name are added in the same pass; adding or sorting one list alone would pair
        // names with the wrong ids.
        drpOwnerID_->addItem(owner.Id);
        drpOwnerName_->addItem(owner.Name);
    }
    // A drop-down list starts with nothing chosen; the operator picks the owner.
    drpOwnerID_->setCurrentIndex(-1);
    // QComboBox makes the first item added to an empty list current by itself, so both lists are
    // reset after filling. Save reads an index of -1 as no owner chosen.
    drpOwnerName_->setCurrentIndex(-1);
}

QWidget* frmFileEntry::FirstField() const
{
    return txtAppName_;
}

void frmFileEntry::PrepareToAdd()
{
    lblEditMode_->setText(QStringLiteral("Add"));
    lblResultComment_->setText(QStringLiteral("Add Application"));
    // Add mode has no id to pass on. The components grid stays as the constructor left it, with
    // one empty row to fill in.
    appId_.clear();
}

void frmFileEntry::PrepareToEdit(const QString& appId, const maintenance::LoadedApplication& application)
{
    // Kept even when the load found nothing, so a later Save still addresses this id and can
    // report the record as missing.
    appId_ = appId;
    if (application.Found) {
        txtAppName_->setText(application.Fields.Name);
        txtWebLicense_->setText(application.Fields.WebLicense);
        // Long names and addresses show from their start.
        txtAppName_->setCursorPosition(0);
        txtWebLicense_->setCursorPosition(0);
        // By id, since two owners may share a name; an owner that was deleted leaves none chosen.
        if (application.OwnerName) {
            // With the ids 3, 7 and 9 in the list and owner 7 stored, the position is 1 and both
            // lists move to it. An id that is not found gives -1, which clears both.
            const int position = drpOwnerID_->findText(application.Fields.OwnerId, Qt::MatchExactly);
            drpOwnerName_->setCurrentIndex(position);
            drpOwnerID_->setCurrentIndex(position);
        }
        // Set before the per-product flag, because ticking that one makes ApplyPerProductRule tick
        // this box and lock it. In the other order a stored "not required" would undo the rule.
        chkRequiresLicense_->setChecked(application.Fields.RequiresLicense);
        chkPerProductLicense_->setChecked(application.Fields.PerMedia);
        // Filling the fields counts as changing them.
        EnableSave();
    }
    // With no components loaded, the empty row made here stays, and the operator has to fill or
    // delete it before saving.
    ResetComponentsGrid();
    if (!application.Components.isEmpty()) {
        for (const maintenance::ComponentRow& component : application.Components)
            gridAppComponents_->AddItem(component.Id + QLatin1Char('\t') + component.Name + QLatin1Char('\t')
                                        + component.Description + QLatin1Char('\t') + maintenance::MarkerUpdate());
        // The loaded rows were added below the empty row from ResetComponentsGrid. With two
        // components the grid holds heading, empty, first, second, and removing row 1 leaves
        // heading, first, second. Left in place, the empty row would make GridIsFullyPopulated
        // refuse the save.
        gridAppComponents_->RemoveItem(1);
        gridAppComponents_->SetRow(1);
    }
    lblEditMode_->setText(QStringLiteral("Edit"));
    lblResultComment_->setText(QStringLiteral("Edit Application"));
    cmdDelete_->setEnabled(true);
}

bool frmFileEntry::IsAddMode() const
{
    return lblEditMode_->text() == QLatin1String("Add");
}

void frmFileEntry::ResetComponentsGrid()
{
    // An open edit box would otherwise stay on screen above a cell that is about to be cleared.
    txtEdit_->hide();
    Grid* grid = gridAppComponents_;
    grid->Clear();
    grid->SetRows(0);
    grid->SetCols(4);
    grid->SetFixedRows(1);
    grid->SetRows(2);
    // Column 0 is the component id and column 3 the save marker; zero width keeps both out of
    // sight. The operator sees only name and description.
    grid->SetColWidth(0, 0);
    grid->SetColWidth(1, kNameWidth);
    grid->SetColWidth(2, kDescriptionWidth);
    grid->SetColWidth(3, 0);
    grid->SetTextMatrix(0, 1, QStringLiteral("File Name"));
    grid->SetTextMatrix(0, 2, QStringLiteral("File Description"));
    // The id in column 0 stays empty in this row, which is how DeleteComponent knows that there is
    // nothing stored to delete.
    editing_->SetSaveMarker(1, maintenance::MarkerInsert());
    grid->SetRow(1);
    grid->SetCol(1);
}

bool frmFileEntry::GridIsFullyPopulated() const
{
    // The heading row has text in both columns, so it passes the test. With only that row left the
    // result is true, so an application can be saved without components. A cell holding just a
    // space counts as filled.
    for (int row = 0; row < gridAppComponents_->Rows(); ++row) {
        if (gridAppComponents_->TextMatrix(row, 1).isEmpty() || gridAppComponents_->TextMatrix(row, 2).isEmpty())
            return false;
    }
    return true;
}

void frmFileEntry::AddComponent()
{
    editing_->AddComponentRow();
    // DeleteComponent switches this button off when it takes the last component, so a new row has
    // to switch it on again.
    cmdDelete_->setEnabled(true);
}

void frmFileEntry::DeleteComponent()
{
    Grid* grid = gridAppComponents_;
    if (!editing_->HasDataRows())
        return;
    if (ShowMessage(QStringLiteral("Are you sure you want to delete this component?"), MessageIcon::Warning,
                    MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    // Keeps the heading out of reach: with one fixed row, a current row of 0 becomes 1.
    const int row = std::max(grid->Row(), grid->FixedRows());
    const QString id = grid->TextMatrix(row, 0);
    // A row without an id exists only in the grid. One with an id is deleted from the database
    // right here, so leaving through Back does not restore it; if that fails, the row stays.
    if (!id.isEmpty()) {
        if (const std::optional<maintenance::DbFailure> failure = maintenance::DeleteComponent(id)) {
            ShowFailure(maintenance::OperationFailureMessage(*failure));
            return;
        }
    }
    // An edit box still open belongs to the row that goes.
    txtEdit_->hide();
    // The last component goes by cutting the grid to its fixed rows: two rows with one fixed leave
    // one component, and SetRows(1) keeps just the heading.
    if (grid->Rows() - grid->FixedRows() <= 1) {
        grid->SetRows(grid->FixedRows());
        cmdDelete_->setEnabled(false);
    } else {
        grid->RemoveItem(row);
    }
}

void frmFileEntry::MonitorClipboard(bool on)
{
    if (on) {
        // Emptied first, so an address copied before the monitor was switched on is not picked up.
        // The timer then checks about ten times a second.
        QGuiApplication::clipboard()->clear();
        tmrClipboardCheck_->start();
    } else {
        tmrClipboardCheck_->stop();
    }
}

void frmFileEntry::CheckClipboard()
{
    // processEvents can run a handler that closes and deletes this window, Back for one. The
    // QPointer turns null in that case, and the function must return before touching a member.
    const QPointer<frmFileEntry> self(this);
    QCoreApplication::processEvents();
    if (self == nullptr)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard->text();
    if (text.left(7).toUpper() == QLatin1String("HTTP://") || text.left(4).toUpper() == QLatin1String("WWW."))
        txtWebLicense_->setText(text);
    // Whatever else was copied while the monitor runs is dropped.
    clipboard->clear();
}

void frmFileEntry::ApplyPerProductRule(bool perProduct)
{
    // A license per product implies that one is required, so the box is ticked and locked. Taking
    // the flag away unlocks the box but leaves its tick for the operator to change.
    if (perProduct)
        chkRequiresLicense_->setChecked(true);
    chkRequiresLicense_->setEnabled(!perProduct);
    // The checkbox has no text of its own, so its separate label is greyed along with it.
    lblRequiresLicense_->setEnabled(!perProduct);
}

void frmFileEntry::EnableSave()
{
    cmdSave_->setEnabled(true);
}

void frmFileEntry::Save()
{
    // Text still in the edit box must reach the grid first, because the checks and the loop below
    // read the grid.
    editing_->CommitGridEditor();
    if (txtAppName_->text().isEmpty()) {
        ShowMessage(QStringLiteral("You must enter a filename"), MessageIcon::Warning);
        return;
    }
    // Taken from the list of names and used below to read the id at the same position in the
    // hidden list.
    const int ownerPosition = drpOwnerName_->currentIndex();
    if (ownerPosition < 0) {
        ShowMessage(QStringLiteral("You must select an application owner.  Create application owners on the previous "
                                   "screen, if none are available."),
                    MessageIcon::Warning);
        return;
    }
    if (!GridIsFullyPopulated()) {
        ShowMessage(kAllComponents, MessageIcon::Warning);
        return;
    }

    const maintenance::ApplicationFields fields {txtAppName_->text(), drpOwnerID_->itemText(ownerPosition),
                                                 txtWebLicense_->text(), chkRequiresLicense_->isChecked(),
                                                 chkPerProductLicense_->isChecked()};
    QList<maintenance::ComponentRow> components;
    // Starting at the fixed rows skips the heading: three rows with one fixed give components from
    // rows 1 and 2.
    for (int row = gridAppComponents_->FixedRows(); row < gridAppComponents_->Rows(); ++row)
        components.append({gridAppComponents_->TextMatrix(row, 0), gridAppComponents_->TextMatrix(row, 1),
                           gridAppComponents_->TextMatrix(row, 2), editing_->SaveMarker(row)});

    // Off while the record is stored. The two paths that stay on this screen switch it on again;
    // success leaves the screen.
    cmdSave_->setEnabled(false);
    const bool adding = IsAddMode();
    const maintenance::ApplicationSaveOutcome outcome = adding
        ? maintenance::AddApplication(fields, components)
        : maintenance::UpdateApplication(appId_, fields, components);
    if (outcome.Failure) {
        // The screen keeps what the operator typed, so the save can be tried again.
        ShowFailure(maintenance::SaveFailureMessage(*outcome.Failure, kAllComponents));
        cmdSave_->setEnabled(true);
        return;
    }
    if (outcome.RecordMissing) {
        // Updating no row is no update: say so rather than report it stored.
        ShowMessage(QStringLiteral("Record no longer exists"), MessageIcon::Warning);
        cmdSave_->setEnabled(true);
        return;
    }
    if (adding) {
        if (outcome.HeaderMissing)
            ShowMessage(QStringLiteral("Could not save application components.  App header record does not exist."),
                        MessageIcon::Error);
        ShowMessage(QStringLiteral("Record added to TELVA database"), MessageIcon::Information);
        txtAppName_->setFocus(Qt::OtherFocusReason);
    } else {
        ShowMessage(QStringLiteral("Record updated in TELVA database"), MessageIcon::Information);
    }
    ReturnFromEntry();
}

void frmFileEntry::ReturnFromEntry()
{
    // Back and a finished save both come through here, so the clipboard is no longer watched once
    // the screen is left.
    tmrClipboardCheck_->stop();
    if (list_ != nullptr) {
        // Reloads the list before it is shown, so a record just saved appears in it. If the list
        // window is already gone, list_ is null and this screen simply closes.
        list_->InitializeForm();
        ShowInPlaceOf(this, list_);
    }
    // Marks the close as a switch, which closeEvent looks for before ending the process. The list
    // made this window delete itself on closing, so nothing here may use its members afterwards.
    CloseForSwitch(this);
}

void frmFileEntry::closeEvent(QCloseEvent* event)
{
    tmrClipboardCheck_->stop();
    QMainWindow::closeEvent(event);
    // Closing the window directly ends the whole process, although the list is still alive, hidden
    // behind it.
    if (!ClosingForSwitch(this))
        Desktop().EndProcess(0);
}

} // namespace telva
