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

frmFileEntry::frmFileEntry(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFileEntry"));
    SetUpMaintenanceScreen(this, QStringLiteral("TELVA - Application Entry"));
    const int top = height() - 394;

    lblEditMode_ = Named(new QLabel(QStringLiteral("Add"), this), "lblEditMode");
    lblEditMode_->hide();
    lblResultComment_ = Named(new QLabel(this), "lblResultComment");
    QFont bold = lblResultComment_->font();
    bold.setBold(true);
    lblResultComment_->setFont(bold);
    lblResultComment_->setGeometry(8, top + 8, 400, 24);

    auto* fields = Named(new QGroupBox(QStringLiteral("Application Information"), this), "fraFileEditBoxes");
    fields->setGeometry(8, top + 36, 613, 132);
    Named(new QLabel(QStringLiteral("Application Name:"), fields), "lblAppName")->setGeometry(10, 24, 115, 22);
    txtAppName_ = Named(new QLineEdit(fields), "txtAppName");
    txtAppName_->setGeometry(128, 24, 290, 22);
    Named(new QLabel(QStringLiteral("Web License:"), fields), "lblWebLicense")->setGeometry(10, 52, 115, 22);
    txtWebLicense_ = Named(new QLineEdit(fields), "txtWebLicense");
    txtWebLicense_->setGeometry(128, 52, 290, 22);
    Named(new QLabel(QStringLiteral("App Owner:"), fields), "lblAppOwner")->setGeometry(10, 80, 115, 22);
    drpOwnerName_ = Named(new QComboBox(fields), "drpOwnerName");
    drpOwnerName_->setGeometry(128, 80, 290, 24);
    drpOwnerID_ = Named(new QComboBox(fields), "drpOwnerID");
    drpOwnerID_->hide();
    lblCheckClipboard_
        = Named(new QCheckBox(QStringLiteral("Monitor Clipboard for URLs"), fields), "lblCheckClipboard");
    lblCheckClipboard_->setGeometry(128, 106, 290, 22);
    chkRequiresLicense_ = Named(new QCheckBox(fields), "chkRequiresLicense");
    chkRequiresLicense_->setGeometry(436, 24, 20, 22);
    chkRequiresLicense_->setChecked(true);
    lblRequiresLicense_ = Named(new QLabel(QStringLiteral("Requires License"), fields), "lblRequiresLicense");
    lblRequiresLicense_->setGeometry(458, 24, 145, 22);
    chkPerProductLicense_ = Named(new QCheckBox(QStringLiteral("License Per Product"), fields), "chkPerProductLicense");
    chkPerProductLicense_->setGeometry(436, 52, 170, 22);

    tmrClipboardCheck_ = Named(new QTimer(this), "tmrClipboardCheck");
    tmrClipboardCheck_->setInterval(kClipboardInterval);

    auto* components = Named(new QGroupBox(QStringLiteral("Application Components"), this), "fraAppComponents");
    components->setGeometry(8, top + 176, 613, 168);
    gridAppComponents_ = Named(new Grid(components), "gridAppComponents");
    gridAppComponents_->setGeometry(10, 22, 478, 138);
    txtEdit_ = Named(new QLineEdit(this), "txtEdit");
    auto* add = Named(new QPushButton(QStringLiteral("Add"), components), "cmdAddAppCompRecord");
    add->setGeometry(498, 22, 105, 28);
    cmdDelete_ = Named(new QPushButton(QStringLiteral("Delete"), components), "cmdDelete");
    cmdDelete_->setGeometry(498, 58, 105, 28);

    auto* back = Named(new QPushButton(QStringLiteral("< &Back"), this), "cmdBack");
    back->setGeometry(404, top + 354, 105, 28);
    cmdSave_ = Named(new QPushButton(QStringLiteral("&Save"), this), "cmdSave");
    cmdSave_->setGeometry(516, top + 354, 105, 28);
    cmdSave_->setEnabled(false);

    editing_ = new GridEditing(gridAppComponents_, txtEdit_, EditableGrid::Components, this);

    connect(txtAppName_, &QLineEdit::textChanged, this, &frmFileEntry::EnableSave);
    connect(txtWebLicense_, &QLineEdit::textChanged, this, &frmFileEntry::EnableSave);
    connect(drpOwnerName_, &QComboBox::activated, this, &frmFileEntry::EnableSave);
    connect(chkRequiresLicense_, &QCheckBox::clicked, this, &frmFileEntry::EnableSave);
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
    if (owners.Failure) {
        ShowFailure(maintenance::OperationFailureMessage(*owners.Failure));
        return;
    }
    for (const maintenance::NameRecord& owner : owners.Rows) {
        drpOwnerID_->addItem(owner.Id);
        drpOwnerName_->addItem(owner.Name);
    }
    // A drop-down list starts with nothing chosen; the operator picks the owner.
    drpOwnerID_->setCurrentIndex(-1);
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
    appId_.clear();
}

void frmFileEntry::PrepareToEdit(const QString& appId, const maintenance::LoadedApplication& application)
{
    appId_ = appId;
    if (application.Found) {
        txtAppName_->setText(application.Fields.Name);
        txtWebLicense_->setText(application.Fields.WebLicense);
        // Long names and addresses show from their start.
        txtAppName_->setCursorPosition(0);
        txtWebLicense_->setCursorPosition(0);
        // By id, since two owners may share a name; an owner that was deleted leaves none chosen.
        if (application.OwnerName) {
            const int position = drpOwnerID_->findText(application.Fields.OwnerId, Qt::MatchExactly);
            drpOwnerName_->setCurrentIndex(position);
            drpOwnerID_->setCurrentIndex(position);
        }
        chkRequiresLicense_->setChecked(application.Fields.RequiresLicense);
        chkPerProductLicense_->setChecked(application.Fields.PerMedia);
        // Filling the fields counts as changing them.
        EnableSave();
    }
    ResetComponentsGrid();
    if (!application.Components.isEmpty()) {
        for (const maintenance::ComponentRow& component : application.Components)
            gridAppComponents_->AddItem(component.Id + QLatin1Char('\t') + component.Name + QLatin1Char('\t')
                                        + component.Description + QLatin1Char('\t') + maintenance::MarkerUpdate());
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
    txtEdit_->hide();
    Grid* grid = gridAppComponents_;
    grid->Clear();
    grid->SetRows(0);
    grid->SetCols(4);
    grid->SetFixedRows(1);
    grid->SetRows(2);
    grid->SetColWidth(0, 0);
    grid->SetColWidth(1, kNameWidth);
    grid->SetColWidth(2, kDescriptionWidth);
    grid->SetColWidth(3, 0);
    grid->SetTextMatrix(0, 1, QStringLiteral("File Name"));
    grid->SetTextMatrix(0, 2, QStringLiteral("File Description"));
    editing_->SetSaveMarker(1, maintenance::MarkerInsert());
    grid->SetRow(1);
    grid->SetCol(1);
}

bool frmFileEntry::GridIsFullyPopulated() const
{
    for (int row = 0; row < gridAppComponents_->Rows(); ++row) {
        if (gridAppComponents_->TextMatrix(row, 1).isEmpty() || gridAppComponents_->TextMatrix(row, 2).isEmpty())
            return false;
    }
    return true;
}

void frmFileEntry::AddComponent()
{
    editing_->AddComponentRow();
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
    const int row = std::max(grid->Row(), grid->FixedRows());
    const QString id = grid->TextMatrix(row, 0);
    if (!id.isEmpty()) {
        if (const std::optional<maintenance::DbFailure> failure = maintenance::DeleteComponent(id)) {
            ShowFailure(maintenance::OperationFailureMessage(*failure));
            return;
        }
    }
    // An edit box still open belongs to the row that goes.
    txtEdit_->hide();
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
        QGuiApplication::clipboard()->clear();
        tmrClipboardCheck_->start();
    } else {
        tmrClipboardCheck_->stop();
    }
}

void frmFileEntry::CheckClipboard()
{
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
    if (perProduct)
        chkRequiresLicense_->setChecked(true);
    chkRequiresLicense_->setEnabled(!perProduct);
    lblRequiresLicense_->setEnabled(!perProduct);
}

void frmFileEntry::EnableSave()
{
    cmdSave_->setEnabled(true);
}

void frmFileEntry::Save()
{
    editing_->CommitGridEditor();
    if (txtAppName_->text().isEmpty()) {
        ShowMessage(QStringLiteral("You must enter a filename"), MessageIcon::Warning);
        return;
    }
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

    const maintenance::ApplicationFields fields { txtAppName_->text(), drpOwnerID_->itemText(ownerPosition),
                                                  txtWebLicense_->text(), chkRequiresLicense_->isChecked(),
                                                  chkPerProductLicense_->isChecked() };
    QList<maintenance::ComponentRow> components;
    for (int row = gridAppComponents_->FixedRows(); row < gridAppComponents_->Rows(); ++row)
        components.append({ gridAppComponents_->TextMatrix(row, 0), gridAppComponents_->TextMatrix(row, 1),
                            gridAppComponents_->TextMatrix(row, 2), editing_->SaveMarker(row) });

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
    tmrClipboardCheck_->stop();
    if (list_ != nullptr) {
        list_->InitializeForm();
        ShowInPlaceOf(this, list_);
    }
    CloseForSwitch(this);
}

void frmFileEntry::closeEvent(QCloseEvent* event)
{
    tmrClipboardCheck_->stop();
    QWidget::closeEvent(event);
    if (!ClosingForSwitch(this))
        Desktop().EndProcess(0);
}

} // namespace telva
