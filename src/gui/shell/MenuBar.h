#pragma once

#include <QPointer>

class QAction;
class QMainWindow;
class QMenuBar;
class QWidget;

namespace telva {

enum class MenuBarKind {
    MainMenu, // Scan Engine and Database items act
    OtherScreen, // Scan Engine and Database items are disabled
    Maintenance // as OtherScreen, with the reference-data screens' captions "&Scan Disc" and "&Options"
};

// The menu bar every screen carries. BuildMenuBar connects Tools > Options (ShowOptions),
// Help > Contents (OpenHelp, also on F1) and Help > About (ShowAbout) for the window itself;
// the screen connects File > Exit to its own way of ending, and the main menu the five screen
// items. The audio review screen renames its Scan Disc item ("&Scan Disc") through ScanDisc.
struct MenuBarActions {
    QPointer<QMenuBar> Bar;
    QPointer<QAction> FileExit; // mnuFileExit
    QPointer<QAction> ScanDisc; // mnuScanDisc
    QPointer<QAction> Reports; // mnuReports
    QPointer<QAction> Licenses; // mnuLicenses
    QPointer<QAction> Applications; // mnuApplications
    QPointer<QAction> Clients; // mnuClients
    QPointer<QAction> Options; // mnuOptions
    QPointer<QAction> HelpContents; // mnuHelpContents
    QPointer<QAction> HelpAbout; // mnuHelpAbout
};

// Fills the window's own menu bar.
MenuBarActions BuildMenuBar(QMainWindow* window, MenuBarKind kind);

// Every wizard and maintenance screen is designed on an area of 9435 x 5910 twips that lies
// under its menu bar. FixScreenSize gives the window's central widget that size and fixes the
// window around it and its filled menu bar, so that every screen has the same outer size and
// the window keeps its place and size when one screen follows another.
void FixScreenSize(QMainWindow* window);
// The screen's area under its menu bar, named as the screen's designs name it: made the
// window's central widget, the window fixed around it as FixScreenSize does.
QWidget* MakeScreenArea(QMainWindow* window, const char* name);

} // namespace telva
