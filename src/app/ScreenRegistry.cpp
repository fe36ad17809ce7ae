#include "ScreenRegistry.h"

#include "licence/frmScanResultsEXEs.h"
#include "maintenance/frmClientControl.h"
#include "maintenance/frmFileControl.h"
#include "maintenance/frmLicenseControl.h"
#include "report/frmReportViewer.h"
#include "report/frmScanSummary.h"
#include "review/frmScanResultsAudio.h"
#include "review/frmScanResultsImages.h"
#include "review/frmScanResultsOther.h"
#include "review/frmScanResultsText.h"
#include "review/frmScanResultsVideo.h"
#include "scan/ScanWizard.h"
#include "scan/frmScanDisc.h"
#include "shell/Screens.h"

#include <QWidget>

namespace telva {

void RegisterScreens()
{
    // The main menu's openers and the wizard's screens; a screen not registered opens nothing.
    Screens().OpenClientControl.Create = [](const QPoint& at) -> QWidget* {
        auto* screen = new frmClientControl(nullptr);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->move(at);
        return screen;
    };
    Screens().OpenFileControl.Create = [](const QPoint& at) -> QWidget* {
        auto* screen = new frmFileControl(nullptr);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->move(at);
        return screen;
    };
    Screens().OpenLicenseControl.Create = [](const QPoint& at) -> QWidget* {
        auto* screen = new frmLicenseControl(nullptr);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->DisplayLicenseDetails();
        screen->move(at);
        return screen;
    };
    Wizard().SetFactory(WizardStep::Applications, [] { return new frmScanResultsEXEs(nullptr); });

    Screens().OpenReports.Create = [](const QPoint& at) -> QWidget* {
        auto* viewer = new frmReportViewer(nullptr);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->move(at);
        return viewer;
    };
    // Created hidden when first needed; the wizard places and shows it.
    Wizard().SetFactory(WizardStep::Summary, []() -> QWidget* { return new frmScanSummary(nullptr); });

    // The set-up screen is kept, hidden, from one scan to the next; only its own Back closes it.
    Screens().OpenScanDisc.Create = [](const QPoint& at) -> QWidget* {
        frmScanDisc* screen = Wizard().ScanDisc();
        if (screen == nullptr || ClosingForSwitch(screen)) {
            screen = new frmScanDisc(nullptr);
            screen->setAttribute(Qt::WA_DeleteOnClose);
        }
        screen->move(at);
        return screen;
    };
    Screens().OpenScanDisc.AfterShown = [](QWidget* screen) {
        if (auto* scanDisc = qobject_cast<frmScanDisc*>(screen))
            scanDisc->PrepareToScan();
    };

    // The Options dialog's confirmed report type, on the summary when it exists.
    Screens().SelectSummaryReportType = [](ReportChoice choice) {
        if (auto* summary = qobject_cast<frmScanSummary*>(Wizard().Screen(WizardStep::Summary)))
            summary->SelectReportType(choice);
    };

    // Review screens: made by the wizard the first time they are shown after a scan.
    Wizard().SetFactory(WizardStep::Video, [] { return new frmScanResultsVideo(nullptr); });
    Wizard().SetFactory(WizardStep::Audio, [] { return new frmScanResultsAudio(nullptr); });
    Wizard().SetFactory(WizardStep::Images, [] { return new frmScanResultsImages(nullptr); });
    Wizard().SetFactory(WizardStep::Text, [] { return new frmScanResultsText(nullptr); });
    Wizard().SetFactory(WizardStep::External, [] { return new frmScanResultsOther(nullptr); });
}

} // namespace telva
