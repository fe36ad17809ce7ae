/*
 * Gives a screen its menu bar and its fixed outer size. The kind of bar decides two captions and
 * whether the five screen items are enabled; the menus and their order stay the same. BuildMenuBar
 * connects the options and help items itself and hands the actions back, so that the screen can
 * connect the rest. The window's height is worked out from the menu bar's size hint, so the bar
 * has to be filled before MakeScreenArea or FixScreenSize runs.
 */
#include "shell/MenuBar.h"

#include "shell/FileHelpers.h"
#include "shell/Keyboard.h"
#include "shell/SmallWindows.h"
#include "shell/Twips.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace telva {
namespace {

// The menu and the action that opens it get the same object name, so a lookup by name has to state
// whether it wants the QMenu or the QAction.
QMenu* AddMenu(QMenuBar* bar, const QString& objectName, const QString& caption)
{
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(objectName);
    menu->menuAction()->setObjectName(objectName);
    return menu;
}

QAction* AddItem(QMenu* menu, const QString& objectName, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(objectName);
    return action;
}

MenuBarActions FillMenuBar(QMenuBar* bar, QWidget* window, MenuBarKind kind)
{
    MenuBarActions actions;
    actions.Bar = bar;
    bar->setObjectName(QStringLiteral("mnuBar"));

    QMenu* file = AddMenu(bar, QStringLiteral("mnuFile"), QStringLiteral("&File"));
    actions.FileExit = AddItem(file, QStringLiteral("mnuFileExit"), QStringLiteral("E&xit"));

    QMenu* scanEngine = AddMenu(bar, QStringLiteral("mnuScanEngine"), QStringLiteral("&Scan Engine"));
    const bool maintenance = kind == MenuBarKind::Maintenance;
    actions.ScanDisc = AddItem(scanEngine, QStringLiteral("mnuScanDisc"),
                               maintenance ? QStringLiteral("&Scan Disc") : QStringLiteral("S&can Disc"));
    actions.Reports = AddItem(scanEngine, QStringLiteral("mnuReports"), QStringLiteral("&Reports"));

    QMenu* database = AddMenu(bar, QStringLiteral("mnuDatabase"), QStringLiteral("&Database"));
    actions.Licenses = AddItem(database, QStringLiteral("mnuLicenses"), QStringLiteral("&Licenses"));
    actions.Applications = AddItem(database, QStringLiteral("mnuApplications"), QStringLiteral("&Applications"));
    actions.Clients = AddItem(database, QStringLiteral("mnuClients"), QStringLiteral("&Clients"));

    QMenu* tools = AddMenu(bar, QStringLiteral("mnuTools"), QStringLiteral("&Tools"));
    actions.Options = AddItem(tools, QStringLiteral("mnuOptions"),
                              maintenance ? QStringLiteral("&Options") : QStringLiteral("O&ptions"));

    QMenu* help = AddMenu(bar, QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    actions.HelpContents = AddItem(help, QStringLiteral("mnuHelpContents"), QStringLiteral("&Contents"));
    actions.HelpAbout = AddItem(help, QStringLiteral("mnuHelpAbout"), QStringLiteral("&About"));
    actions.HelpContents->setShortcut(QKeySequence(Qt::Key_F1));

    // Exit, Options and the two help items are not in this list and stay enabled for the three
    // kinds.
    const bool onMainMenu = kind == MenuBarKind::MainMenu;
    for (QAction* item : {actions.ScanDisc.data(), actions.Reports.data(), actions.Licenses.data(),
                          actions.Applications.data(), actions.Clients.data()})
        item->setEnabled(onMainMenu);

    // The lambdas hold a guarded pointer, which turns null once the window is destroyed. The
    // window is also the context of the connections, so they end with it.
    const QPointer<QWidget> caller(window);
    QObject::connect(actions.Options, &QAction::triggered, window, [caller] { ShowOptions(caller); });
    QObject::connect(actions.HelpContents, &QAction::triggered, window, [] { OpenHelp(); });
    QObject::connect(actions.HelpAbout, &QAction::triggered, window, [caller] { ShowAbout(caller); });
    return actions;
}

} // namespace

MenuBarActions BuildMenuBar(QMainWindow* window, MenuBarKind kind)
{
    // Every screen builds its menu bar, so the keyboard conventions are in place before the
    // operator can reach any of them.
    InstallKeyboardConventions();
    return FillMenuBar(window->menuBar(), window, kind);
}

void FixScreenSize(QMainWindow* window)
{
    // At 15 twips a pixel this is 629 x 394 pixels.
    const QSize area = PxSize(9435, 5910);
    if (QWidget* central = window->centralWidget())
        central->setFixedSize(area);
    // The hint reflects the items the bar holds now. Items added afterwards could change it
    // without the window following.
    window->setFixedSize(area.width(), area.height() + window->menuBar()->sizeHint().height());
}

QWidget* MakeScreenArea(QMainWindow* window, const char* name)
{
    auto* area = new QWidget(window);
    area->setObjectName(QString::fromLatin1(name));
    // This has to come before FixScreenSize, which gives a size only to a central widget that is
    // already set. The window owns the area from here on.
    window->setCentralWidget(area);
    FixScreenSize(window);
    return area;
}

} // namespace telva
