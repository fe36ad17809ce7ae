/*
 * Shows the report files in a two-column grid, the path in a hidden column and the name in a
 * visible one, and opens the current one or checks a replica against its manifest. Showing the
 * screen queues one listing through a zero timer, and later activations list again. Four flags
 * shared by showEvent, event and ListReports keep the first activation, and the one after the
 * screen's own message, from listing twice.
 */
#include "report/frmReportViewer.h"

#include "report/ReportList.h"
#include "report/ScreenParts.h"
#include "shell/FileHelpers.h"
#include "shell/Grid.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Settings.h"
#include "shell/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace telva {

frmReportViewer::frmReportViewer(QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmReportViewer"));
    setWindowTitle(QStringLiteral("TELVA - Report Viewer"));
    BuildControls();
}

frmReportViewer::~frmReportViewer()
{
    // The QPointer is null once that screen is gone, and deleting null does nothing.
    delete verifyScreen_.data();
}

void frmReportViewer::BuildControls()
{
    menu_ = BuildMenuBar(this, MenuBarKind::OtherScreen);
    // This screen's menu names the reference-data screens as the main menu's buttons once did.
    menu_.Licenses->setText(QStringLiteral("&License Control"));
    menu_.Applications->setText(QStringLiteral("Application C&ontrol"));
    menu_.Options->setText(QStringLiteral("&Options"));
    connect(menu_.FileExit, &QAction::triggered, this, [] { Desktop().EndProcess(0); });

    auto* area = MakeScreenArea(this, "picBackground");

    MakeBanner(area, PxRect(0, 0, 9495, 495));

    gridReports_ = new Grid(area);
    gridReports_->setObjectName(QStringLiteral("gridReports"));
    gridReports_->setGeometry(PxRect(240, 720, 8895, 4095));
    gridReports_->SetCols(2);
    // Without a header row, row 0 is already a report.
    gridReports_->SetFixedRows(0);
    connect(gridReports_, &Grid::DblClick, this, &frmReportViewer::OpenCurrentReport);

    MakeSeparator(area, 5040);
    cmdPrevious_ = new QPushButton(QStringLiteral("< &Back"), area);
    cmdPrevious_->setObjectName(QStringLiteral("cmdPrevious"));
    cmdPrevious_->setGeometry(PxRect(120, 5280, 1095, 375));
    connect(cmdPrevious_, &QPushButton::clicked, this, &frmReportViewer::Back);

    // Offered for a report written with a manifest beside it.
    cmdVerifyReplica_ = new QPushButton(QStringLiteral("Verify Replica..."), area);
    cmdVerifyReplica_->setObjectName(QStringLiteral("cmdVerifyReplica"));
    cmdVerifyReplica_->setGeometry(PxRect(7440, 5280, 1815, 375));
    cmdVerifyReplica_->setEnabled(false);
    connect(cmdVerifyReplica_, &QPushButton::clicked, this, &frmReportViewer::VerifyReplica);
    // Keeps the button in step with the current row as the operator moves through the grid.
    connect(gridReports_, &Grid::EnterCell, this, &frmReportViewer::EnableVerifyReplica);
}

// Gives an empty string for an empty grid or no current row. Otherwise it rebuilds the report from
// the two columns, path first, in the order ListReports writes them.
QString frmReportViewer::CurrentManifest() const
{
    const int row = gridReports_->Row();
    if (gridReports_->Rows() == 0 || row < 0)
        return {};
    return ManifestOfReport({gridReports_->TextMatrix(row, 0), gridReports_->TextMatrix(row, 1)});
}

void frmReportViewer::EnableVerifyReplica()
{
    cmdVerifyReplica_->setEnabled(!CurrentManifest().isEmpty());
}

void frmReportViewer::VerifyReplica()
{
    const QString manifest = CurrentManifest();
    if (manifest.isEmpty())
        return;
    const QString device
        = ReadSetting(QStringLiteral("Devices"), QStringLiteral("DefaultDevice "), QStringLiteral("Nowt"));
    // With "Nowt" as the setting there is no device to start from, so the choice begins in the
    // home directory.
    const QString startAt = device == QLatin1String("Nowt") ? QDir::homePath() : DefaultDeviceDrive(device);
    const QString drive = Desktop().AskFolderName(QStringLiteral("Choose The Replica To Verify"), startAt);
    if (drive.isEmpty())
        return;
    // Replaced only after a folder is chosen, so backing out of the question leaves an earlier
    // check's screen alone. At most one such screen exists at a time.
    delete verifyScreen_.data();
    verifyScreen_ = new frmVerifyReplica(this);
    verifyScreen_->move(pos());
    verifyScreen_->show();
    verifyScreen_->Start(manifest, drive);
    hide();
}

// Refills the grid from scratch, then makes the first report current. The list comes from the free
// function of the same name; without the `telva::` qualifier the call would find this method
// instead.
void frmReportViewer::ListReports()
{
    gridReports_->Clear();
    gridReports_->hide();
    gridReports_->SetRows(0);
    gridReports_->SetCols(2);

    // Already in the grid's generic ascending order of the name.
    const QList<ReportFile> reports = telva::ListReports();
    if (reports.isEmpty()) {
        gridReports_->show();
        EnableVerifyReplica();
        // Read by event() when the message takes the activation away. The flag is down again once
        // the message returns, so event() records the skip separately for an activation that
        // arrives later.
        showingMessage_ = true;
        ShowMessage(QStringLiteral("No reports were found in the TELVA reports directory."), MessageIcon::Information);
        showingMessage_ = false;
        return;
    }
    gridReports_->SetRedraw(false);
    for (const ReportFile& report : reports)
        gridReports_->AddItem(report.Path + QLatin1Char('\t') + report.Name);
    gridReports_->SetColAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    // Zero width hides the path, which OpenCurrentReport and CurrentManifest still read from the
    // cell.
    gridReports_->SetColWidth(0, 0);
    gridReports_->SetColWidth(1, 8550);
    gridReports_->SetRow(0);
    gridReports_->SetCol(1);
    gridReports_->SetRedraw(true);
    gridReports_->show();
    EnableVerifyReplica();
}

void frmReportViewer::OpenCurrentReport()
{
    if (gridReports_->Rows() == 0)
        return;
    OpenWithDefaultProgram(gridReports_->TextMatrix(gridReports_->Row(), 0));
}

void frmReportViewer::Back()
{
    Screens().ShowMainMenu(pos());
    CloseForSwitch(this);
}

void frmReportViewer::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored; it
    // queues no listing.
    if (event->spontaneous())
        return;
    // Listed once it is on view (so that its message stands over this screen, not over the
    // one that opened it), whether or not the window system makes it active; the activation
    // that normally follows finds the list fresh.
    awaitingFirstActivation_ = true;
    listPending_ = true;
    // Runs when control is back in the event loop. If the screen is shown twice before that, the
    // first timer clears listPending_ and the second finds nothing to do.
    QTimer::singleShot(0, this, [this] {
        if (!listPending_)
            return;
        listPending_ = false;
        ListReports();
    });
}

// Lists again on activation unless a flag says otherwise. On opening, an activation ahead of the
// timer is skipped because listPending_ is set, and one after it because awaitingFirstActivation_
// still is; either way there is one listing. Switching to another window and back then finds the
// flags clear and lists afresh.
bool frmReportViewer::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        awaitingFirstActivation_ = false;
        if (showingMessage_)
            skipNextActivation_ = true;
    } else if (event->type() == QEvent::WindowActivate) {
        // Taken before the flags are reset, since each skip counts for one activation only.
        // listPending_ is left for the timer to clear.
        const bool skip = skipNextActivation_ || awaitingFirstActivation_ || listPending_;
        skipNextActivation_ = false;
        awaitingFirstActivation_ = false;
        if (!skip)
            ListReports();
    }
    return QMainWindow::event(event);
}

void frmReportViewer::closeEvent(QCloseEvent* event)
{
    event->accept();
    // The operator's close ends the program at once; moving to the main menu does not.
    if (!ClosingForSwitch(this))
        Desktop().EndProcess(0);
}

} // namespace telva
