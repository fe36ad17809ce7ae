/*
 * Shows the application owners in a grid that is edited in place. The screen builds the controls
 * and hands the grid, the edit box and two of the buttons to a GridEditing object, which does the
 * adding, deleting, loading and saving. The owner-specific part is supplied as functions from the
 * maintenance namespace. The constructor loads the owners, so the screen is filled before it is
 * first shown.
 */
#include "maintenance/frmOwnerEntry.h"

#include "maintenance/GridEditor.h"
#include "maintenance/MaintenanceScreen.h"
#include "maintenance/OwnerRecords.h"
#include "shell/Grid.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Twips.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace telva {
namespace {

// Passed with both the load and the save, so the two operations carry the same module name.
const QString kModule = QStringLiteral("ShowDBOwners");

} // namespace

frmOwnerEntry::frmOwnerEntry(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmOwnerEntry"));
    QWidget* area = SetUpMaintenanceScreen(this, QStringLiteral("TELVA - Owner Entry"));

    MakeHeading(area, QStringLiteral("Owner Details"), 120, 600, 7500);
    gridOwners_ = Named(new Grid(area), "gridOwners");
    gridOwners_->setGeometry(PxRect(120, 960, 7500, 4140));
    txtEdit_ = Named(new QLineEdit(area), "txtEdit");

    // These image buttons keep one picture each.
    QWidget* strip = MakeButtonStrip(area, 7740, 960, 1575, 4140);
    auto* add = MakePictureButton(strip, "cmdAddRecord", QStringLiteral("Add Record"), QStringLiteral("record-add"),
                                  PictureButton::Hover::None, 0);
    cmdDeleteRecord_ = MakePictureButton(strip, "cmdDeleteRecord", QStringLiteral("Delete Record"),
                                         QStringLiteral("record-delete"), PictureButton::Hover::None, 1);

    MakeBottomSeparator(area);
    auto* back = Named(new QPushButton(QStringLiteral("< &Back"), area), "cmdBack");
    back->setGeometry(PxRect(BackButtonLeft, BottomButtonTop, BottomButtonWidth, BottomButtonHeight));
    cmdSaveRecords_ = Named(new QPushButton(QStringLiteral("&Save"), area), "cmdSaveRecords");
    cmdSaveRecords_->setGeometry(PxRect(RightButtonLeft, BottomButtonTop, BottomButtonWidth, BottomButtonHeight));

    // Has to exist before the connections below and before ShowDBOwners, which all use editing_
    // without a null check. This screen is passed as its last argument.
    editing_ = new GridEditing(gridOwners_, txtEdit_, EditableGrid::Owners, this);
    editing_->SetButtons(cmdDeleteRecord_, cmdSaveRecords_);
    connect(add, &QPushButton::clicked, editing_, &GridEditing::AddRow);
    // The lambda supplies DeleteOwner, which ties the general row deletion to the owners; adding a
    // row needs no such function and is connected directly.
    connect(cmdDeleteRecord_, &QPushButton::clicked, this,
            [this] { editing_->DeleteCurrentRow(maintenance::DeleteOwner); });
    connect(cmdSaveRecords_, &QPushButton::clicked, this, &frmOwnerEntry::SaveRecords);
    connect(back, &QPushButton::clicked, this, &frmOwnerEntry::Back);

    ShowDBOwners();
    // Comes after the load so that the screen opens with Delete disabled, whatever loading did to
    // the button.
    cmdDeleteRecord_->setEnabled(false);
}

void frmOwnerEntry::ShowDBOwners()
{
    editing_->Load(maintenance::LoadOwners(), kModule);
}

void frmOwnerEntry::SaveRecords()
{
    // LoadOwners is handed over as a function, not called here, so GridEditing decides when to
    // read the owners again.
    editing_->SaveRows(
        maintenance::OwnerWriter, maintenance::LoadOwners,
        {QStringLiteral("Saving Owner Information..."), QStringLiteral("Owners updated in TELVA database"), kModule});
}

void frmOwnerEntry::Back()
{
    // Back neither saves nor asks about edits in the grid. The return screen is shown again
    // without a reload, and if it is null or already destroyed this screen simply closes.
    if (returnScreen_ != nullptr)
        ShowInPlaceOf(this, returnScreen_);
    CloseForSwitch(this);
}

void frmOwnerEntry::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (!ClosingForSwitch(this))
        Desktop().EndProcess(0);
}

} // namespace telva
