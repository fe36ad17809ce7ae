#include "shell/Screens.h"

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
#include "shell/frmMainMenu.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace telva {
namespace {

const char* const kSwitchingProperty = "telvaClosingForSwitch";

} // namespace

ScreenNavigator& Screens()
{
    static ScreenNavigator navigator;
    return navigator;
}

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
        auto* screen = qobject_cast<frmScanDisc*>(Wizard().ScanDisc());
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

    // Review screens: made by the wizard the first time they are shown after a scan.
    Wizard().SetFactory(WizardStep::Video, [] { return new frmScanResultsVideo(nullptr); });
    Wizard().SetFactory(WizardStep::Audio, [] { return new frmScanResultsAudio(nullptr); });
    Wizard().SetFactory(WizardStep::Images, [] { return new frmScanResultsImages(nullptr); });
    Wizard().SetFactory(WizardStep::Text, [] { return new frmScanResultsText(nullptr); });
    Wizard().SetFactory(WizardStep::External, [] { return new frmScanResultsOther(nullptr); });
}

frmMainMenu* ScreenNavigator::LoadMainMenu()
{
    if (mainMenu_ != nullptr) {
        CloseForSwitch(mainMenu_);
        delete mainMenu_;
    }
    auto* menu = new frmMainMenu(nullptr);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    mainMenu_ = menu;
    waitingToShow_ = true;
    return menu;
}

frmMainMenu* ScreenNavigator::ShowMainMenu(const QPoint& topLeft)
{
    // A main menu is shown once; after it has been on view it is closed, never shown again.
    const bool loaded = mainMenu_ != nullptr && waitingToShow_ && !ClosingForSwitch(mainMenu_);
    frmMainMenu* menu = loaded ? mainMenu_.data() : LoadMainMenu();
    waitingToShow_ = false;
    menu->move(topLeft);
    menu->show();
    menu->raise();
    menu->activateWindow();
    return menu;
}

frmMainMenu* ScreenNavigator::MainMenu() const { return mainMenu_; }

void ScreenNavigator::DeleteScreens()
{
    if (mainMenu_ != nullptr) {
        CloseForSwitch(mainMenu_);
        delete mainMenu_;
    }
}

void CloseForSwitch(QWidget* screen)
{
    if (screen == nullptr)
        return;
    screen->setProperty(kSwitchingProperty, true);
    screen->close();
}

bool ClosingForSwitch(const QWidget* screen)
{
    return screen != nullptr && screen->property(kSwitchingProperty).toBool();
}

QWidget* CurrentWindow()
{
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active->isVisible())
        return active;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && window->windowType() == Qt::Window)
            return window;
    }
    return nullptr;
}

} // namespace telva
