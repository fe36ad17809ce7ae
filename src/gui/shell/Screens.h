#pragma once

#include <QPoint>
#include <QPointer>

#include <functional>

class QWidget;

namespace telva {

class frmMainMenu;
enum class ReportChoice;

// How the main menu opens another screen.
//
// Create builds the screen (or takes the one it keeps hidden), moves it to `topLeft` - the
// position of the window that opens it - and readies its content, but does not show it.
// It gives the screen, or nullptr when the screen cannot open; the main menu then stays as
// it is. The licences screen runs DisplayLicenseDetails for the current client in Create.
//
// AfterShown, when set, runs once the screen is visible (the scan set-up runs
// PrepareToScan there).
struct ScreenOpener {
    std::function<QWidget*(const QPoint& topLeft)> Create;
    std::function<void(QWidget* screen)> AfterShown;

    [[nodiscard]] bool IsSet() const { return static_cast<bool>(Create); }
};

// The screens of the process and the ways between them. One screen is visible at a time:
// a screen that opens another places it at its own position, shows it and then hides or
// closes itself.
//
// - The openers are filled by the program's composition root (RegisterScreens, src/app);
//   an opener that is not set opens nothing.
// - Going back to the main menu: Screens().ShowMainMenu(pos()), then close yourself with
//   CloseForSwitch(this). The main menu is built afresh, so its boxes come back empty.
//   The scan summary's Finish: Screens().LoadMainMenu()->SelectClientByCode(code) first.
// - A close made by the program while switching screens must never end the process; only
//   the operator's close does. Close with CloseForSwitch(this), and in closeEvent test
//   ClosingForSwitch(this) before ending the process.
class ScreenNavigator final {
public:
    ScreenOpener OpenScanDisc;       // frmScanDisc
    ScreenOpener OpenReports;        // frmReportViewer
    ScreenOpener OpenFileControl;    // frmFileControl
    ScreenOpener OpenLicenseControl; // frmLicenseControl, filled for CurrentClientCode
    ScreenOpener OpenClientControl; // frmClientControl
    // Ticks the scan summary's report type after the Options dialog saved it.
    std::function<void(ReportChoice)> SelectSummaryReportType;

    // Builds the main menu afresh (its load step runs: session lists emptied, clients read),
    // without showing it; an earlier main menu is closed first. The navigator owns it until
    // it closes.
    frmMainMenu* LoadMainMenu();
    // Shows the loaded main menu (loading one first when none is) at `topLeft` and gives it.
    frmMainMenu* ShowMainMenu(const QPoint& topLeft);
    // The main menu while it exists (loaded or visible), else nullptr.
    [[nodiscard]] frmMainMenu* MainMenu() const;

    // Deletes whatever screens the navigator still owns; the program calls it on the way out.
    void DeleteScreens();

private:
    QPointer<frmMainMenu> mainMenu_;
    bool waitingToShow_ = false; // loaded and not yet shown
};

// The process's navigator.
ScreenNavigator& Screens();

// Closes a screen as part of moving to another one: its closeEvent sees ClosingForSwitch
// and does not end the process.
void CloseForSwitch(QWidget* screen);
[[nodiscard]] bool ClosingForSwitch(const QWidget* screen);

// The window the operator is working in: the active one, else the visible screen.
// A second start of the program brings this one to the front.
QWidget* CurrentWindow();

} // namespace telva
