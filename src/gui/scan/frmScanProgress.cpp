/*
 * Runs one scan behind a window and then hands over to the next screen. SetDrive has to come
 * first, because ScanFiles takes the drive from the hidden list that SetDrive fills. ScanFiles
 * then stays inside the engine's walk, and the engine reports back through the ScanObserver
 * overrides, which fill the labels and bars. Its calls to ProcessEvents let clicks through, so
 * Cancel and closeEvent can run in the middle of ScanFiles. The file count, hashes, times and
 * outcome go into the shared session, not into this window.
 */
#include "scan/frmScanProgress.h"

#include "hash/ScanHashes.h"
#include "scan/ScanWizard.h"
#include "scan/frmScanDisc.h"
#include "shell/Artwork.h"
#include "shell/DriveList.h"
#include "shell/FileHelpers.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace telva {
namespace {

QLabel* MakeLabel(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry,
                  bool small = false)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setGeometry(geometry);
    // pointSizeF is -1 for a font sized in pixels, and scaling that would ask for a negative size,
    // so such a font stays as it is. A 10 point font becomes 8.5.
    if (small && label->font().pointSizeF() > 0) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        label->setFont(font);
    }
    return label;
}

// The range of 0 to 100 lets the engine's percentages go to setValue unscaled. QProgressBar
// ignores a value outside its range, so the bar would then keep its last position.
QProgressBar* MakeBar(QWidget* parent, const QString& objectName, const QRect& geometry)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(objectName);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setGeometry(geometry);
    return bar;
}

// The messages that have a box of their own as they arise: a folder that could not be
// listed and an archive that could not be read.
bool ShownAtOnce(const ScanMessage& message)
{
    // Decided by the text alone, blank and case included: "Error 76" matches, "Errors found" does
    // not. Rewording a message in the engine can therefore move it between its own box and the
    // gathered list.
    return message.Text.startsWith(QLatin1String("Error "));
}

} // namespace

// The engine gets this window as its observer before BuildControls has made any control, so it
// must not report anything until the constructor is done.
frmScanProgress::frmScanProgress(QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowCloseButtonHint),
      engine_(std::make_unique<ScanEngine>(Session(), this))
{
    setObjectName(QStringLiteral("frmScanProgress"));
    setWindowTitle(QStringLiteral("TELVA - Scanning Media..."));
    BuildControls();
    FixScreenSize(this);
    // The count lives in the session, so the total of an earlier scan could still be in it.
    Session().FilesScanned = 0;
}

frmScanProgress::~frmScanProgress() = default;

void frmScanProgress::BuildControls()
{
    menu_ = BuildMenuBar(this, MenuBarKind::OtherScreen);
    connect(menu_.FileExit, &QAction::triggered, this, [] { Desktop().EndProcess(0); });
    // Nothing but Exit while a scan runs.
    for (QAction* item : {menu_.Options.data(), menu_.HelpContents.data(), menu_.HelpAbout.data()})
        item->setEnabled(false);

    auto* background = new QWidget(this);
    background->setObjectName(QStringLiteral("picBackground"));
    setCentralWidget(background);

    auto* banner = new QLabel(background);
    banner->setObjectName(QStringLiteral("picBanner"));
    banner->setPixmap(Artwork(QStringLiteral("banner.png")));
    banner->setGeometry(PxRect(0, 0, 9435, 1260));
    auto* picture = new QLabel(background);
    picture->setObjectName(QStringLiteral("picScanning"));
    picture->setPixmap(Artwork(QStringLiteral("logo.png")));
    picture->setGeometry(PxRect(120, 1380, 2640, 3960));

    frmWhatIsProgressing_ = new QGroupBox(QStringLiteral("Scanning Disc"), background);
    frmWhatIsProgressing_->setObjectName(QStringLiteral("frmWhatIsProgressing"));
    frmWhatIsProgressing_->setGeometry(PxRect(2940, 1440, 6375, 3720));
    // Only the caption is bold; a style sheet on the frame alone does not pass to its controls.
    frmWhatIsProgressing_->setStyleSheet(QStringLiteral("QGroupBox#frmWhatIsProgressing { font-weight: bold; }"));

    QWidget* frame = frmWhatIsProgressing_;
    MakeLabel(frame, QStringLiteral("lbl0Percent"), QStringLiteral("0%"), PxRect(240, 495, 420, 255));
    // Starts where the 0% label ends (240 + 420 = 660) and stops at 660 + 4980 = 5640, just short
    // of the 100% label at 5700.
    ProgressBar_ = MakeBar(frame, QStringLiteral("ProgressBar"), PxRect(660, 450, 4980, 330));
    MakeLabel(frame, QStringLiteral("lbl100Percent"), QStringLiteral("100%"), PxRect(5700, 495, 600, 255));

    MakeLabel(frame, QStringLiteral("lblCurrentActionCaption"), QStringLiteral("Scanning File:"),
              PxRect(240, 1020, 1500, 255));
    lblCurrentAction_ = MakeLabel(frame, QStringLiteral("lblCurrentAction"), QString(), PxRect(1740, 1020, 4500, 255));
    MakeLabel(frame, QStringLiteral("lblFilesScanned"), QStringLiteral("Files Scanned:"), PxRect(240, 1380, 1500, 255));
    lblFilesScannedNumber_
        = MakeLabel(frame, QStringLiteral("lblFilesScannedNumber"), QStringLiteral("0"), PxRect(1740, 1380, 2000, 255));

    MakeLabel(frame, QStringLiteral("lblCompressedFiles"), QStringLiteral("Compressed Files:"),
              PxRect(240, 1920, 2400, 225), true);
    MakeLabel(frame, QStringLiteral("Label1"), QStringLiteral("0%"), PxRect(240, 2190, 420, 225), true);
    ProgressBarZip_ = MakeBar(frame, QStringLiteral("ProgressBarZip"), PxRect(660, 2235, 4980, 135));
    MakeLabel(frame, QStringLiteral("Label2"), QStringLiteral("100%"), PxRect(5700, 2190, 600, 225), true);
    lblCompressedFileProgress_
        = MakeLabel(frame, QStringLiteral("lblCompressedFileProgress"), QString(), PxRect(240, 2460, 5900, 225), true);

    // On view only while the scan hashes its files.
    lblFilesHashed_ = MakeLabel(frame, QStringLiteral("lblFilesHashed"), QStringLiteral("Files Hashed:"),
                                PxRect(240, 2760, 1500, 255));
    lblFilesHashedNumber_
        = MakeLabel(frame, QStringLiteral("lblFilesHashedNumber"), QString(), PxRect(1740, 2760, 3100, 255));
    lblFilesHashed_->hide();
    lblFilesHashedNumber_->hide();

    cmdCancel_ = new QPushButton(QStringLiteral("&Cancel"), frame);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setGeometry(PxRect(4920, 3120, 1215, 375));
    // The busy pointer covers the window, never the one button that still works.
    cmdCancel_->setCursor(Qt::ArrowCursor);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmScanProgress::Cancel);

    // The drive of the walk; never on view.
    Drive1_ = new DriveList(background);
    Drive1_->setObjectName(QStringLiteral("Drive1"));
    Drive1_->hide();
}

bool frmScanProgress::SetDrive(const QString& drive)
{
    // The drive is kept nowhere else in this class, so a scan should follow only when this returns
    // true.
    return Drive1_->SetDrive(drive);
}

// Returns only when the walk is over and the next screen has been chosen. The observer methods and
// Cancel run nested inside the engine call below.
ScanOutcome frmScanProgress::ScanFiles()
{
    gatheredWarnings_.clear();
    ProgressBar_->setValue(0);
    // Hashed while the walk and the review go on; the report's manifest waits for the rest.
    Session().Hashes = std::make_shared<ScanHashes>(HashWorkersFor(Drive1_->Drive()));
    // The engine gets a bare pointer while the session's shared pointer keeps the object alive, so
    // Session().Hashes must not be replaced during the walk.
    engine_->HashFilesInto(Session().Hashes.get());
    // The operator has chosen a client: every scan here is audited.
    engine_->KeepVersionNames(true);
    ShowHashing();
    lblFilesHashed_->show();
    lblFilesHashedNumber_->show();
    // Both times are in UTC, so a change to or from summer time during a scan does not distort the
    // span between them.
    Session().ScanStarted = QDateTime::currentDateTimeUtc();
    const ScanOutcome outcome = engine_->ScanFiles(Drive1_->Drive());
    Session().ScanFinished = QDateTime::currentDateTimeUtc();
    // False after a cancel and after a drive that could not be read; the files counted so far stay
    // in the session either way.
    Session().ScanRanToEnd = outcome == ScanOutcome::Completed;
    // Gives the normal pointer back however the walk ended, even if the last BusyChanged was true.
    unsetCursor();
    lblFilesScannedNumber_->setText(QString::number(Session().FilesScanned));
    ShowHashing();
    ShowGatheredWarnings();

    // Stays null after a cancel, after an unreadable drive and when ShowFirst hands back this
    // window. All three lead to the set-up screen.
    QWidget* next = nullptr;
    if (outcome == ScanOutcome::Completed) {
        next = Wizard().ShowFirst(pos(), this);
        if (next == this)
            next = nullptr; // no result screen at all yet
    }
    if (next == nullptr)
        ShowScanDisc();
    // Closed last, when another screen has been opened, since Qt by default quits with its last
    // visible window. A plain close() would take the other branch of closeEvent and end the
    // program.
    CloseForSwitch(this);
    return outcome;
}

void frmScanProgress::ShowScanDisc()
{
    QWidget* scanDisc = Wizard().ScanDisc();
    // Without a set-up screen to go back to, the main menu takes its place, so the operator is not
    // left without a window.
    if (scanDisc == nullptr) {
        Screens().ShowMainMenu(pos());
        return;
    }
    scanDisc->move(pos());
    scanDisc->show();
    scanDisc->raise();
    scanDisc->activateWindow();
}

void frmScanProgress::ShowGatheredWarnings()
{
    if (gatheredWarnings_.isEmpty())
        return;
    // With 25 warnings the box lists 20 and adds "... and 5 more."; with exactly 20 it lists them
    // all and adds nothing.
    QStringList lines = gatheredWarnings_.mid(0, MaxWarningLines);
    if (gatheredWarnings_.size() > MaxWarningLines)
        lines.append(QStringLiteral("... and %1 more.").arg(gatheredWarnings_.size() - MaxWarningLines));
    ShowMessage(QStringLiteral("The scan gave these warnings:\n\n") + lines.join(QLatin1Char('\n')),
                MessageIcon::Warning);
    gatheredWarnings_.clear();
}

void frmScanProgress::Cancel()
{
    // The walk waits while the question is open, because this runs inside one of the engine's
    // ProcessEvents calls.
    if (ShowMessage(QStringLiteral("Are you sure you want to cancel scan?"), MessageIcon::Warning,
                    MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    // This is only a request. The walk ends after control is back in the engine, and ScanFiles
    // then switches screens; closing the window here would take it from under the running walk.
    engine_->RequestCancel();
    QCoreApplication::processEvents();
}

void frmScanProgress::PassStarted(ScanPass /*pass*/, const QString& caption)
{
    frmWhatIsProgressing_->setTitle(caption);
}

void frmScanProgress::BusyChanged(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void frmScanProgress::MainProgress(int percent)
{
    ProgressBar_->setValue(percent);
}

void frmScanProgress::FileListed(const QString& listedPath, std::int32_t /*filesScanned*/)
{
    // Shortened before it is escaped, so the cut cannot fall inside an escape; the result may thus
    // be longer than PathDisplayWidth. The count that comes along is left to FilesScannedShown.
    lblCurrentAction_->setText(EscapeControlCharacters(ShortenPath(listedPath, ScanEngine::PathDisplayWidth)));
}

void frmScanProgress::FilesScannedShown(std::int32_t filesScanned)
{
    lblFilesScannedNumber_->setText(QString::number(filesScanned));
}

void frmScanProgress::ArchiveStarted(const QString& listedPath)
{
    lblCompressedFileProgress_->setText(QStringLiteral("Decompressing ")
                                        + EscapeControlCharacters(FileNameFromPath(listedPath)));
    lblCurrentAction_->setText(EscapeControlCharacters(ShortenPath(listedPath, ScanEngine::PathDisplayWidth)));
}

void frmScanProgress::ArchiveProgress(int percent)
{
    ProgressBarZip_->setValue(percent);
}

void frmScanProgress::ArchiveFinished()
{
    // Back to 0, so the next archive does not start with a full bar.
    ProgressBarZip_->setValue(0);
    lblCompressedFileProgress_->clear();
}

void frmScanProgress::ShowHashing()
{
    // Hashing progress is polled, from ProcessEvents and at both ends of ScanFiles. Without hashes
    // in the session the label keeps its text.
    if (Session().Hashes)
        lblFilesHashedNumber_->setText(HashingProgressText(*Session().Hashes));
}

void frmScanProgress::ProcessEvents()
{
    // The label is set first so that the events handled next can already paint it. Without these
    // calls the window would neither repaint nor react to Cancel during the walk.
    ShowHashing();
    QCoreApplication::processEvents();
}

// A message shown at once holds up the walk until it is answered. The others are kept as text
// only, so their own icon is dropped and the joint box uses Warning.
void frmScanProgress::Problem(const ScanMessage& message)
{
    // A name in a warning may hold a line end; one warning stays one line of the box.
    if (ShownAtOnce(message))
        ShowMessage(EscapeControlCharacters(message.Text), message.Icon);
    else
        gatheredWarnings_.append(EscapeControlCharacters(message.Text));
}

void frmScanProgress::closeEvent(QCloseEvent* event)
{
    // True for the close that ScanFiles makes at its end, when the walk is already over.
    if (ClosingForSwitch(this)) {
        event->accept();
        return;
    }
    // The operator's close ends the program at once, also in the middle of a walk. The window
    // is not closed here: the walk may still be running inside one of its calls.
    event->ignore();
    // SystemDesktopService does not return from this call. With a service that does, the ignored
    // event leaves the window open and the walk goes on.
    Desktop().EndProcess(0);
}

} // namespace telva
