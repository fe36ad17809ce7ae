#include "maintenance/frmOwnerEntry.h"

#include "maintenance/GridEditor.h"
#include "maintenance/MaintenanceScreen.h"
#include "maintenance/OwnerRecords.h"
#include "shell/Grid.h"
#include "shell/Screens.h"
#include "shell/Services.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace telva {
namespace {

const QString kModule = QStringLiteral("ShowDBOwners");

} // namespace

frmOwnerEntry::frmOwnerEntry(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmOwnerEntry"));
    SetUpMaintenanceScreen(this, QStringLiteral("TELVA - Owner Entry"));
    const int top = height() - 394;

    auto* heading = Named(new QLabel(QStringLiteral("Owner Details"), this), "lblResultComment");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setGeometry(8, top + 8, 400, 24);
    gridOwners_ = Named(new Grid(this), "gridOwners");
    gridOwners_->setGeometry(8, top + 40, 500, 300);
    txtEdit_ = Named(new QLineEdit(this), "txtEdit");
    auto* add = Named(new QPushButton(QStringLiteral("Add Record"), this), "cmdAddRecord");
    add->setGeometry(516, top + 40, 105, 28);
    cmdDeleteRecord_ = Named(new QPushButton(QStringLiteral("Delete Record"), this), "cmdDeleteRecord");
    cmdDeleteRecord_->setGeometry(516, top + 76, 105, 28);
    cmdSaveRecords_ = Named(new QPushButton(QStringLiteral("&Save"), this), "cmdSaveRecords");
    cmdSaveRecords_->setGeometry(516, top + 312, 105, 28);
    auto* back = Named(new QPushButton(QStringLiteral("< &Back"), this), "cmdBack");
    back->setGeometry(516, top + 352, 105, 28);

    editing_ = new GridEditing(gridOwners_, txtEdit_, EditableGrid::Owners, this);
    editing_->SetButtons(cmdDeleteRecord_, cmdSaveRecords_);
    connect(add, &QPushButton::clicked, editing_, &GridEditing::AddRow);
    connect(cmdDeleteRecord_, &QPushButton::clicked, this, [this] { editing_->DeleteCurrentRow(maintenance::DeleteOwner); });
    connect(cmdSaveRecords_, &QPushButton::clicked, this, &frmOwnerEntry::SaveRecords);
    connect(back, &QPushButton::clicked, this, &frmOwnerEntry::Back);

    ShowDBOwners();
    cmdDeleteRecord_->setEnabled(false);
}

void frmOwnerEntry::ShowDBOwners() { editing_->Load(maintenance::LoadOwners(), kModule); }

void frmOwnerEntry::SaveRecords()
{
    editing_->SaveRows(maintenance::OwnerWriter, maintenance::LoadOwners,
                       {QStringLiteral("Saving Owner Information..."), QStringLiteral("Owners updated in TELVA database"),
                        kModule});
}

void frmOwnerEntry::Back()
{
    if (returnScreen_ != nullptr)
        ShowInPlaceOf(this, returnScreen_);
    CloseForSwitch(this);
}

void frmOwnerEntry::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!ClosingForSwitch(this))
        Desktop().EndProcess(0);
}

} // namespace telva
