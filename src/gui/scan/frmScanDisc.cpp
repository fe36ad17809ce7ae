#include "scan/frmScanDisc.h"

#include "scan/ScanWizard.h"
#include "scan/frmScanProgress.h"
#include "shell/Artwork.h"
#include "shell/DriveList.h"
#include "shell/ExtractFolder.h"
#include "shell/Main.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Settings.h"
#include "shell/SmallWindows.h"
#include "shell/Twips.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>


namespace telva {
namespace {

const QString kNothingChosen = QStringLiteral("You must select something to scan.");
const QString kDeviceNotAvailable = QStringLiteral("Device is not available or media is not loaded.");

// The summary's checked counts go back to 0; a summary that does not exist is not made for it.
void ResetCheckedValues()
{
    if (Wizard().Screen(WizardStep::Summary) == nullptr)
        return;
    for (const char* name :
         {"lblVideoChecked", "lblAudioChecked", "lblImagesChecked", "lblTextChecked", "lblExternalChecked"})
        Wizard().SetSummaryLabel(QLatin1String(name), QStringLiteral("0"));
}

QFrame* MakeLine(QWidget* parent, const QString& objectName, const QString& colour, const QRect& geometry)
{
    auto* line = new QFrame(parent);
    line->setObjectName(objectName);
    line->setGeometry(geometry);
    line->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; }").arg(objectName, colour));
    return line;
}

} // namespace

frmScanDisc::frmScanDisc(QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmScanDisc"));
    setWindowTitle(QStringLiteral("TELVA - Scan Disc"));
    BuildControls();
    FixScreenSize(this);
    Wizard().SetScanDisc(this);
    LoadForm();
}

frmScanDisc::~frmScanDisc()
{
    if (Wizard().ScanDisc() == this)
        Wizard().SetScanDisc(nullptr);
}

void frmScanDisc::BuildControls()
{
    menu_ = BuildMenuBar(this, MenuBarKind::OtherScreen);
    connect(menu_.FileExit, &QAction::triggered, this, [] { Desktop().EndProcess(0); });

    auto* background = new QWidget(this);
    background->setObjectName(QStringLiteral("picBackground"));
    setCentralWidget(background);

    picBanner_ = new QLabel(background);
    picBanner_->setObjectName(QStringLiteral("picBanner"));
    picBanner_->setPixmap(Artwork(QStringLiteral("banner.png")));
    picBanner_->setGeometry(PxRect(0, 0, 9435, 1260));

    lblDriveToScan_ = new QLabel(QStringLiteral("Drive To Scan:"), background);
    lblDriveToScan_->setObjectName(QStringLiteral("lblDriveToScan"));
    lblDriveToScan_->setGeometry(PxRect(480, 1560, 1500, 315));

    // The folder given with --drive is offered beside the machine's volumes.
    if (const QString extra = ExtraScanDrive(); !extra.isEmpty())
        DriveList::AddDrive(extra);
    Drive1_ = new DriveList(background);
    Drive1_->setObjectName(QStringLiteral("Drive1"));
    Drive1_->setGeometry(PxRect(2040, 1530, 5535, 345));
    lblDriveToScan_->setBuddy(Drive1_);
    cmdBrowse_ = new QPushButton(QStringLiteral("Browse..."), background);
    cmdBrowse_->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse_->setGeometry(PxRect(7680, 1515, 1275, 375));
    connect(cmdBrowse_, &QPushButton::clicked, this, &frmScanDisc::Browse);

    frmFilesToScan_ = new QGroupBox(QStringLiteral("What files do you want to scan?"), background);
    frmFilesToScan_->setObjectName(QStringLiteral("frmFilesToScan"));
    frmFilesToScan_->setGeometry(PxRect(480, 2100, 8475, 2040));
    chkEXEFiles_ = AddKind("chkEXEFiles", QStringLiteral("&EXE Files"), 360, 420);
    chkVideoFiles_ = AddKind("chkVideoFiles", QStringLiteral("&Video Files"), 360, 900);
    chkAudioFiles_ = AddKind("chkAudioFiles", QStringLiteral("Audio Files"), 360, 1380);
    chkImageFiles_ = AddKind("chkImageFiles", QStringLiteral("&Image Files"), 4440, 420);
    chkTextFiles_ = AddKind("chkTextFiles", QStringLiteral("&Text Files"), 4440, 900);
    chkOtherFiles_ = AddKind("chkOtherFiles", QStringLiteral("E&xternal Files"), 4440, 1380);

    // The two-tone line above the buttons.
    MakeLine(background, QStringLiteral("linDarkLine"), QStringLiteral("#808080"), PxRect(120, 4680, 9195, 15));
    MakeLine(background, QStringLiteral("linLightLine"), QStringLiteral("#ffffff"), PxRect(120, 4695, 9195, 15));

    cmdPrevious_ = new QPushButton(QStringLiteral("< &Back"), background);
    cmdPrevious_->setObjectName(QStringLiteral("cmdPrevious"));
    cmdPrevious_->setGeometry(PxRect(120, 4875, 1215, 375));
    cmdNext_ = new QPushButton(QStringLiteral("&Next >"), background);
    cmdNext_->setObjectName(QStringLiteral("cmdNext"));
    cmdNext_->setGeometry(PxRect(8100, 4875, 1215, 375));
    cmdNext_->setDefault(true);

    connect(cmdPrevious_, &QPushButton::clicked, this, &frmScanDisc::Back);
    connect(cmdNext_, &QPushButton::clicked, this, &frmScanDisc::Next);
}

QCheckBox* frmScanDisc::AddKind(const char* name, const QString& caption, int left, int top)
{
    auto* box = new QCheckBox(caption, frmFilesToScan_);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(PxRect(left, top, 3600, 330));
    box->setChecked(true);
    return box;
}

ChosenKinds frmScanDisc::Kinds() const
{
    ChosenKinds kinds;
    kinds.Executables = chkEXEFiles_->isChecked();
    kinds.Video = chkVideoFiles_->isChecked();
    kinds.Audio = chkAudioFiles_->isChecked();
    kinds.Images = chkImageFiles_->isChecked();
    kinds.Text = chkTextFiles_->isChecked();
    kinds.External = chkOtherFiles_->isChecked();
    return kinds;
}

void frmScanDisc::LoadForm()
{
    // A drive given on the command line is this run's own choice, ahead of any default.
    if (const QString extra = ExtraScanDrive(); !extra.isEmpty() && Drive1_->SetDrive(extra))
        return;
    const QString device = ReadSetting(QStringLiteral("Devices"), QStringLiteral("DefaultDevice "), QString());
    // Without a default device (a first start) the first disc in is taken, or nothing: no
    // drive letter is made up, and a folder is never walked unasked.
    if (device.isEmpty()) {
        Drive1_->SelectFirstMedium();
        return;
    }
    const QString drive = DefaultDeviceDrive(device);
    if (!Drive1_->SetDrive(drive)) {
        // The list keeps the drive it had; the screen opens all the same.
        ShowMessage(QStringLiteral("Default device ") + DriveList::RootPath(drive)
                        + QStringLiteral(" is not ready or available."),
                    MessageIcon::Error);
    }
}

void frmScanDisc::Browse()
{
    const QString current = Drive1_->Drive();
    const QString folder = Desktop().AskDriveName(QStringLiteral("Choose A Folder To Scan"),
                                                  current.isEmpty() ? QDir::homePath() : current,
                                                  QStringLiteral("Disc images (*.iso *.ISO);;All files (*)"));
    // A cancelled dialog leaves the list as it was; the root is never offered.
    if (folder.isEmpty() || DriveList::IsSystemRoot(DriveList::DriveText(folder)))
        return;
    DriveList::AddDrive(folder);
    Drive1_->Refresh();
    Drive1_->SetDrive(folder);
}

void frmScanDisc::PrepareToScan()
{
    Wizard().DiscardResultScreens();
    ResetCheckedValues();
}

void frmScanDisc::Next()
{
    if (!Kinds().Any()) {
        ShowMessage(kNothingChosen, MessageIcon::Warning);
        return;
    }
    PrepareToScan();
    const bool reset = ResetExtractFolder(ShowProgress);
    CloseProgress();
    if (!reset)
        return; // the extract-folder message has been shown and the process ended

    // The progress screen's own drive list takes the drive; a drive that is not ready, or
    // a folder that has gone, fails here and this screen stays for another choice.
    auto* progress = new frmScanProgress(nullptr);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    if (!progress->SetDrive(Drive1_->Drive())) {
        CloseForSwitch(progress);
        ShowMessage(kDeviceNotAvailable, MessageIcon::Error);
        return;
    }
    progress->move(pos());
    progress->show();
    hide();

    // The progress screen opens the next screen and closes itself.
    const QPointer<frmScanDisc> self(this);
    const ScanOutcome outcome = progress->ScanFiles();
    if (self != nullptr && outcome == ScanOutcome::DriveNotAvailable)
        ShowMessage(kDeviceNotAvailable, MessageIcon::Error);
}

void frmScanDisc::Back()
{
    // The next opening builds a new set-up screen with its load step; this one is forgotten.
    if (Wizard().ScanDisc() == this)
        Wizard().SetScanDisc(nullptr);
    Screens().ShowMainMenu(pos());
    CloseForSwitch(this);
}

void frmScanDisc::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Only the operator's close ends the program; Back never does.
    if (!ClosingForSwitch(this))
        Desktop().EndProcess(0);
}

} // namespace telva
