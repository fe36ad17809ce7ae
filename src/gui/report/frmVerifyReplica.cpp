/*
 * Checks a replica against a manifest on a worker thread and lists the differences in a grid.
 * Start launches the worker, which reads the manifest, verifies the drive and posts an outcome
 * back to the screen's thread, where Finished joins the worker and fills the grid. The two threads
 * share progress_: the worker writes the counters that a timer polls, and the screen sets its Stop
 * flag. The worker touches no widget, and it must be joined before the screen or progress_ goes
 * away.
 */
#include "report/frmVerifyReplica.h"

#include "hash/Manifest.h"
#include "hash/Sha256.h"
#include "report/ScreenParts.h"
#include "shell/FileHelpers.h"
#include "shell/Grid.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace telva {
namespace {

// How often the screen shows how far the hashing has come.
constexpr int ProgressMilliseconds = 200;

// Manifest paths are raw bytes in the file system's encoding, so they are decoded first. Control
// characters in a name are escaped because grid rows are put together with tabs between the cells.
QString ShownPath(const QByteArray& relative)
{
    return EscapeControlCharacters(QDir::toNativeSeparators(QFile::decodeName(relative)));
}

} // namespace

frmVerifyReplica::frmVerifyReplica(QWidget* back, QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      back_(back)
{
    setObjectName(QStringLiteral("frmVerifyReplica"));
    setWindowTitle(QStringLiteral("TELVA - Verify Replica"));
    BuildControls();
}

// A std::thread destroyed while still joinable ends the program, and the worker uses progress_
// through this object, so it is joined first.
frmVerifyReplica::~frmVerifyReplica()
{
    StopWorker();
}

void frmVerifyReplica::BuildControls()
{
    menu_ = BuildMenuBar(this, MenuBarKind::OtherScreen);
    connect(menu_.FileExit, &QAction::triggered, this, [] { Desktop().EndProcess(0); });

    auto* area = MakeScreenArea(this, "picBackground");

    MakeBanner(area, PxRect(0, 0, 9495, 495));

    lblReplica_ = new QLabel(area);
    lblReplica_->setObjectName(QStringLiteral("lblReplica"));
    lblReplica_->setGeometry(PxRect(240, 600, 8895, 255));

    gridResult_ = new Grid(area);
    gridResult_->setObjectName(QStringLiteral("gridResult"));
    gridResult_->setGeometry(PxRect(240, 900, 8895, 3615));
    gridResult_->SetCols(3);
    gridResult_->SetFixedRows(1);
    // Only the heading row exists at first; results are added below it. The column widths add up
    // to 1200 + 5800 + 1800 = 8800, within the grid's 8895.
    gridResult_->SetRows(1);
    gridResult_->SetTextMatrix(0, 0, QStringLiteral("Result"));
    gridResult_->SetTextMatrix(0, 1, QStringLiteral("File"));
    gridResult_->SetTextMatrix(0, 2, QStringLiteral("Reason"));
    gridResult_->SetColWidth(0, 1200);
    gridResult_->SetColWidth(1, 5800);
    gridResult_->SetColWidth(2, 1800);
    for (int col = 0; col < 3; ++col)
        gridResult_->SetColAlignment(col, Qt::AlignLeft | Qt::AlignVCenter);

    lblSummary_ = new QLabel(area);
    lblSummary_->setObjectName(QStringLiteral("lblSummary"));
    lblSummary_->setGeometry(PxRect(240, 4620, 8895, 255));

    MakeSeparator(area, 5040);
    cmdPrevious_ = new QPushButton(QStringLiteral("< &Back"), area);
    cmdPrevious_->setObjectName(QStringLiteral("cmdPrevious"));
    cmdPrevious_->setGeometry(PxRect(120, 5280, 1095, 375));
    connect(cmdPrevious_, &QPushButton::clicked, this, &frmVerifyReplica::Back);
    cmdCancel_ = new QPushButton(QStringLiteral("&Cancel"), area);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setGeometry(PxRect(8160, 5280, 1095, 375));
    cmdCancel_->setEnabled(false);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmVerifyReplica::Cancel);

    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(ProgressMilliseconds);
    connect(progressTimer_, &QTimer::timeout, this, &frmVerifyReplica::ShowProgress);
}

void frmVerifyReplica::Start(const QString& manifestFile, const QString& drive)
{
    // An earlier worker must be gone before the counters are reset, as it would still be writing
    // them. Stop has to be cleared as well, or the new check would end at once after a cancelled
    // one.
    StopWorker();
    progress_.Stop = false;
    progress_.FilesToHash = 0;
    progress_.FilesHashed = 0;
    progress_.BytesHashed = 0;
    // Drops the previous results and keeps the heading row.
    gridResult_->SetRows(1);
    lblReplica_->setText(QStringLiteral("Replica: ") + EscapeControlCharacters(QDir::toNativeSeparators(drive))
                         + QStringLiteral("    Manifest: ") + EscapeControlCharacters(FileNameFromPath(manifestFile)));
    lblSummary_->setText(QStringLiteral("Reading the replica..."));
    cmdCancel_->setEnabled(true);
    setCursor(Qt::BusyCursor);
    // The buttons would otherwise inherit the busy cursor, though they can still be used during
    // the check.
    cmdCancel_->setCursor(Qt::ArrowCursor);
    cmdPrevious_->setCursor(Qt::ArrowCursor);
    progressTimer_->start();

    // The two strings are captured by copy because they must outlive this call. The manifest is
    // read here too, so a slow disc does not freeze the window.
    worker_ = std::thread([this, manifestFile, drive] {
        auto outcome = std::make_shared<Outcome>();
        const ManifestContents manifest = ReadManifest(manifestFile);
        if (manifest.Error) {
            outcome->Failure = manifest.Error->What;
        } else {
            outcome->Result
                = VerifyReplica(QFile::encodeName(drive), manifest.Entries, HashWorkersFor(drive), &progress_);
            // An unreadable root is reported as a failure; otherwise the comparison could not be
            // told from a real result.
            if (!outcome->Result.RootReadable)
                outcome->Failure = QStringLiteral("Device is not available or media is not loaded.");
        }
        // Delivered on the screen's thread; dropped with the screen if it is gone by then.
        QMetaObject::invokeMethod(
            this, [this, outcome] { Finished(outcome); }, Qt::QueuedConnection);
    });
}

void frmVerifyReplica::ShowProgress()
{
    const qint64 toHash = progress_.FilesToHash.load();
    // Until the number of files is known, "Reading the replica..." stays on show.
    if (toHash == 0)
        return;
    lblSummary_->setText(HashingProgressText(progress_.FilesHashed.load(), toHash, progress_.BytesHashed.load()));
}

void frmVerifyReplica::Finished(const std::shared_ptr<Outcome>& outcome)
{
    // Posting the outcome is the worker's last act, so this join hardly waits. After it Running
    // gives false and a new thread can be assigned.
    if (worker_.joinable())
        worker_.join();
    progressTimer_->stop();
    cmdCancel_->setEnabled(false);
    unsetCursor();
    // Failure is tested first, then cancellation, and only a complete comparison reaches the grid.
    // In the first two cases the grid keeps just its heading.
    if (!outcome->Failure.isEmpty()) {
        lblSummary_->setText(EscapeControlCharacters(outcome->Failure));
        ShowMessage(outcome->Failure, MessageIcon::Error);
        return;
    }
    const ReplicaComparison& result = outcome->Result;
    if (result.Cancelled) {
        lblSummary_->setText(QStringLiteral("Verification cancelled."));
        return;
    }
    // Redrawing is off while rows are added, so a long list is not painted row by row; it must be
    // turned on again below.
    gridResult_->SetRedraw(false);
    const auto add = [this](const QString& what, const QByteArray& path, const QString& reason = QString()) {
        gridResult_->AddItem(what + QLatin1Char('\t') + ShownPath(path) + QLatin1Char('\t') + reason);
    };
    for (const QByteArray& path : result.Missing)
        add(QStringLiteral("Missing"), path);
    for (const QByteArray& path : result.Changed)
        add(QStringLiteral("Changed"), path);
    for (const QByteArray& path : result.Extra)
        add(QStringLiteral("Extra"), path);
    for (const UnreadablePath& path : result.Unreadable)
        add(QStringLiteral("Unreadable"), path.Path, SystemErrorText(path.Error));
    gridResult_->SetRedraw(true);
    lblSummary_->setText(ReplicaSummaryLine(result));
}

void frmVerifyReplica::Cancel()
{
    // Only asks the worker to stop and returns at once. The screen stays in its running state
    // until Finished arrives with a cancelled result.
    progress_.Stop = true;
    cmdCancel_->setEnabled(false);
}

void frmVerifyReplica::StopWorker()
{
    if (!worker_.joinable())
        return;
    // The flag has to be set before the join, or the wait would last for the whole check. This
    // blocks the screen's thread, and a manifest being read is finished first, since ReadManifest
    // is not given the flag.
    progress_.Stop = true;
    worker_.join();
}

void frmVerifyReplica::Back()
{
    StopWorker();
    // back_ is a QPointer and turns null if that screen has been deleted meanwhile; the main menu
    // then takes its place.
    if (back_) {
        back_->move(pos());
        back_->show();
        back_->raise();
        back_->activateWindow();
    } else {
        Screens().ShowMainMenu(pos());
    }
    // CloseForSwitch lets closeEvent tell this from the operator's close, which would end the
    // program.
    CloseForSwitch(this);
    deleteLater();
}

void frmVerifyReplica::closeEvent(QCloseEvent* event)
{
    event->accept();
    // The operator's close ends the program at once, as the report viewer's does.
    if (!ClosingForSwitch(this))
        Desktop().EndProcess(0);
}

} // namespace telva
