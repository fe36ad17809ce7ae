#pragma once

#include <QPointer>

class QAction;
class QMainWindow;
class QMenuBar;
class QWidget;

namespace telva {

enum class MenuBarKind {
    MainMenu,   // Scan Engine and Database items act
    OtherScreen // Scan Engine and Database items are disabled
};

// The menu bar every screen carries. BuildMenuBar connects Tools > Options (ShowOptions),
// Help > Contents (OpenHelp) and Help > About (ShowAbout) for the window itself; the screen
// connects File > Exit to its own way of ending, and the main menu the five screen items.
// The audio review screen renames its Scan Disc item ("&Scan Disc") through ScanDisc.
struct MenuBarActions {
    QPointer<QMenuBar> Bar;
    QPointer<QAction> FileExit;     // mnuFileExit
    QPointer<QAction> ScanDisc;     // mnuScanDisc
    QPointer<QAction> Reports;      // mnuReports
    QPointer<QAction> Licenses;     // mnuLicenses
    QPointer<QAction> Applications; // mnuApplications
    QPointer<QAction> Clients;      // mnuClients
    QPointer<QAction> Options;      // mnuOptions
    QPointer<QAction> HelpContents; // mnuHelpContents
    QPointer<QAction> HelpAbout;    // mnuHelpAbout
};

// Fills the window's own menu bar.
MenuBarActions BuildMenuBar(QMainWindow* window, MenuBarKind kind);
// For a screen that is a plain widget: the bar goes to the top of its layout when it has
// one, otherwise it is placed across the top of the window.
MenuBarActions BuildMenuBar(QWidget* window, MenuBarKind kind);

} // namespace telva
