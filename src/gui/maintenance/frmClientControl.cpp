/*
 * Builds the client screen, where clients are edited in a grid or imported from a text file. The
 * constructor creates the controls and hands grid, edit box and two buttons to a GridEditing
 * object, which does the editing, adding, deleting, loading and saving; this class supplies the
 * client database functions and the texts. The import goes around the grid and writes to the table
 * directly, so the grid is reloaded afterwards. Leaving by Back returns to the main menu, while
 * closing the window ends the program.
 */
#include "maintenance/frmClientControl.h"

#include "maintenance/ClientRecords.h"
#include "maintenance/GridEditor.h"
#include "maintenance/MaintenanceScreen.h"
#include "shell/Grid.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Twips.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace telva {
namespace {

// Names the failing module in load errors, both for the first load and for the reload after a
// save.
const QString kModule = QStringLiteral("ShowDBClients");

} // namespace

frmClientControl::frmClientControl(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmClientControl"));
    QWidget* area = SetUpMaintenanceScreen(this, QStringLiteral("TELVA - Client Control"));

    gridClients_ = Named(new Grid(area), "gridClients");
    gridClients_->setGeometry(PxRect(120, 600, 7500, 3000));
    // No geometry is set, since PlaceGridEditor sizes the box for each edit. It has the same
    // parent as the grid, so the grid's cell positions can be mapped to it.
    txtEdit_ = Named(new QLineEdit(area), "txtEdit");

    QWidget* strip = MakeButtonStrip(area, 7740, 600, 1575, 3000);
    cmdAddRecord_ = MakePictureButton(strip, "cmdAddRecord", QStringLiteral("Add Record"), QStringLiteral("record-add"),
                                      PictureButton::Hover::Face, 0);
    cmdDeleteRecord_ = MakePictureButton(strip, "cmdDeleteRecord", QStringLiteral("Delete Record"),
                                         QStringLiteral("record-delete"), PictureButton::Hover::Face, 1);
    cmdSaveRecords_ = MakePictureButton(strip, "cmdSaveRecords", QStringLiteral("Save Records"),
                                        QStringLiteral("record-save"), PictureButton::Hover::Face, 2);

    auto* frame = Named(new QGroupBox(QStringLiteral("Import From File"), area), "fraImportOptions");
    frame->setGeometry(PxRect(120, 3720, 9195, 1395));
    Named(new QLabel(QStringLiteral("File Path:"), frame), "lblFilePath")->setGeometry(PxRect(180, 405, 900, 300));
    txtFilePath_ = Named(new QLineEdit(frame), "txtFilePath");
    txtFilePath_->setGeometry(PxRect(1080, 360, 6480, 345));
    auto* browse = Named(new QPushButton(QStringLiteral("&Browse"), frame), "cmdBrowse");
    browse->setGeometry(PxRect(7800, 345, 1215, 375));
    optAppend_ = Named(new QRadioButton(QStringLiteral("A&ppend"), frame), "optAppend");
    optAppend_->setGeometry(PxRect(1080, 870, 1500, 300));
    // Append is the default, so replacing the clients takes a deliberate choice. Both radio
    // buttons have the frame as parent, which makes them exclude each other.
    optAppend_->setChecked(true);
    optReplace_ = Named(new QRadioButton(QStringLiteral("&Replace"), frame), "optReplace");
    optReplace_->setGeometry(PxRect(2700, 870, 1500, 300));
    auto* import = Named(new QPushButton(QStringLiteral("&Import"), frame), "cmdImport");
    import->setGeometry(PxRect(7800, 840, 1215, 375));

    MakeBottomSeparator(area);
    auto* back = Named(new QPushButton(QStringLiteral("< &Back"), area), "cmdPrevious");
    back->setGeometry(PxRect(BackButtonLeft, BottomButtonTop, BottomButtonWidth, BottomButtonHeight));

    // Grid and box must exist by now, as the constructor hides the box and connects to the grid at
    // once. The window is the parent and deletes the object.
    editing_ = new GridEditing(gridClients_, txtEdit_, EditableGrid::Clients, this);
    editing_->SetButtons(cmdDeleteRecord_, cmdSaveRecords_);

    connect(cmdAddRecord_, &QPushButton::clicked, editing_, &GridEditing::AddRow);
    connect(cmdDeleteRecord_, &QPushButton::clicked, this,
            [this] { editing_->DeleteCurrentRow(maintenance::DeleteClient); });
    connect(cmdSaveRecords_, &QPushButton::clicked, this, &frmClientControl::SaveRecords);
    connect(browse, &QPushButton::clicked, this, &frmClientControl::Browse);
    connect(import, &QPushButton::clicked, this, &frmClientControl::ImportClients);
    connect(back, &QPushButton::clicked, this, &frmClientControl::Back);

    ShowDBClients();
    // This has to follow the load, which enables Delete when there are rows. It stays off until
    // the operator clicks in the filled grid or adds a row.
    cmdDeleteRecord_->setEnabled(false);
}

void frmClientControl::ShowDBClients()
{
    // When the query fails, Load shows the message itself and the screen opens with whatever the
    // grid held, which is nothing the first time.
    editing_->Load(maintenance::LoadClients(), kModule);
}

void frmClientControl::SaveRecords()
{
    editing_->SaveRows(
        maintenance::ClientWriter, maintenance::LoadClients,
        {QStringLiteral("Saving Client Information..."), QStringLiteral("Clients updated in TELVA database"), kModule});
}

void frmClientControl::ImportClients()
{
    const maintenance::ImportOutcome outcome = maintenance::ImportClients(
        txtFilePath_->text(),
        optReplace_->isChecked() ? maintenance::ImportMode::Replace : maintenance::ImportMode::Append);
    // Nothing was imported, so the grid stays untouched, along with any edits not saved yet.
    if (outcome.FileMissing) {
        ShowMessage(QStringLiteral("File does not exist!"), MessageIcon::Warning);
        return;
    }
    // Without a connection a reload would fail as well, so the method ends before it and shows no
    // message of its own.
    if (outcome.Failure && outcome.Failure->Kind == maintenance::FailureKind::NotConnected)
        return;
    // Reloading comes before either message, so the operator reads it with the table's current
    // rows in view. Edits in the grid that weren't saved are lost here.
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
    const QString path
        = Desktop().AskOpenFileName(QStringLiteral("Import Client List"), QString(), QStringLiteral("Text (*.txt)"));
    // A cancelled dialog leaves the path as it was.
    if (!path.isEmpty())
        txtFilePath_->setText(path);
}

void frmClientControl::Back()
{
    // Changes not yet saved are neither written nor asked about.
    ReturnToMainMenu(this);
}

void frmClientControl::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // ReturnToMainMenu closes the window through CloseForSwitch, and the program must go on then.
    // Any other close, such as the title bar's button, ends the process.
    if (!ClosingForSwitch(this))
        Desktop().EndProcess(0);
}

} // namespace telva
