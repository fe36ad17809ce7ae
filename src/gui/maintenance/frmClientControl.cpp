#include "maintenance/frmClientControl.h"

#include "maintenance/ClientRecords.h"
#include "maintenance/GridEditor.h"
#include "maintenance/MaintenanceScreen.h"
#include "shell/Grid.h"
#include "shell/Screens.h"
#include "shell/Services.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace telva {
namespace {

const QString kModule = QStringLiteral("ShowDBClients");

} // namespace

frmClientControl::frmClientControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmClientControl"));
    SetUpMaintenanceScreen(this, QStringLiteral("TELVA - Client Control"));
    const int top = height() - 394;

    auto* banner = Named(new QLabel(this), "picBanner");
    banner->setGeometry(0, top, width(), 40);
    gridClients_ = Named(new Grid(this), "gridClients");
    gridClients_->setGeometry(8, top + 48, 500, 200);
    txtEdit_ = Named(new QLineEdit(this), "txtEdit");

    cmdAddRecord_ = Named(new QPushButton(QStringLiteral("Add Record"), this), "cmdAddRecord");
    cmdAddRecord_->setGeometry(516, top + 48, 105, 28);
    cmdDeleteRecord_ = Named(new QPushButton(QStringLiteral("Delete Record"), this), "cmdDeleteRecord");
    cmdDeleteRecord_->setGeometry(516, top + 84, 105, 28);
    cmdSaveRecords_ = Named(new QPushButton(QStringLiteral("Save Records"), this), "cmdSaveRecords");
    cmdSaveRecords_->setGeometry(516, top + 120, 105, 28);

    auto* frame = Named(new QGroupBox(QStringLiteral("Import From File"), this), "fraImportOptions");
    frame->setGeometry(8, top + 256, 500, 90);
    Named(new QLabel(QStringLiteral("File Path:"), frame), "lblFilePath")->setGeometry(8, 22, 60, 22);
    txtFilePath_ = Named(new QLineEdit(frame), "txtFilePath");
    txtFilePath_->setGeometry(70, 22, 330, 22);
    auto* browse = Named(new QPushButton(QStringLiteral("&Browse"), frame), "cmdBrowse");
    browse->setGeometry(408, 20, 84, 26);
    optAppend_ = Named(new QRadioButton(QStringLiteral("A&ppend"), frame), "optAppend");
    optAppend_->setGeometry(70, 54, 90, 24);
    optAppend_->setChecked(true);
    optReplace_ = Named(new QRadioButton(QStringLiteral("&Replace"), frame), "optReplace");
    optReplace_->setGeometry(170, 54, 90, 24);
    auto* import = Named(new QPushButton(QStringLiteral("&Import"), frame), "cmdImport");
    import->setGeometry(408, 54, 84, 26);
    auto* back = Named(new QPushButton(QStringLiteral("< &Back"), this), "cmdPrevious");
    back->setGeometry(516, top + 352, 105, 28);

    editing_ = new GridEditing(gridClients_, txtEdit_, EditableGrid::Clients, this);
    editing_->SetButtons(cmdDeleteRecord_, cmdSaveRecords_);

    connect(cmdAddRecord_, &QPushButton::clicked, editing_, &GridEditing::AddRow);
    connect(cmdDeleteRecord_, &QPushButton::clicked, this, [this] { editing_->DeleteCurrentRow(maintenance::DeleteClient); });
    connect(cmdSaveRecords_, &QPushButton::clicked, this, &frmClientControl::SaveRecords);
    connect(browse, &QPushButton::clicked, this, &frmClientControl::Browse);
    connect(import, &QPushButton::clicked, this, &frmClientControl::ImportClients);
    connect(back, &QPushButton::clicked, this, &frmClientControl::Back);

    ShowDBClients();
    cmdDeleteRecord_->setEnabled(false);
}

void frmClientControl::ShowDBClients() { editing_->Load(maintenance::LoadClients(), kModule); }

void frmClientControl::SaveRecords()
{
    editing_->SaveRows(maintenance::ClientWriter, maintenance::LoadClients,
                       {QStringLiteral("Saving Client Information..."), QStringLiteral("Clients updated in TELVA database"),
                        kModule});
}

void frmClientControl::ImportClients()
{
    const maintenance::ImportOutcome outcome = maintenance::ImportClients(
        txtFilePath_->text(), optReplace_->isChecked() ? maintenance::ImportMode::Replace : maintenance::ImportMode::Append);
    if (outcome.FileMissing) {
        ShowMessage(QStringLiteral("File does not exist!"), MessageIcon::Warning);
        return;
    }
    if (outcome.Failure && outcome.Failure->Kind == maintenance::FailureKind::NotConnected)
        return;
    ShowDBClients();
    if (outcome.Failure) {
        // The grid shows what the table holds now: the lines before the refused one when
        // appending, the clients as they were when replacing.
        if (const std::optional<Message> message
            = maintenance::ImportFailureMessage(*outcome.Failure, outcome.FailedLine.value_or(1)))
            ShowMessage(message->text, message->icon);
        return;
    }
    ShowMessage(QStringLiteral("Import completed sucessfully."), MessageIcon::Information);
}

void frmClientControl::Browse()
{
    const QString path =
        Desktop().AskOpenFileName(QStringLiteral("Import Client List"), QString(), QStringLiteral("Text (*.txt)"));
    // A cancelled dialog leaves the path as it was.
    if (!path.isEmpty())
        txtFilePath_->setText(path);
}

void frmClientControl::Back() { ReturnToMainMenu(this); }

void frmClientControl::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!ClosingForSwitch(this))
        Desktop().EndProcess(0);
}

} // namespace telva
