#include "maintenance/MaintenanceScreen.h"

#include "shell/FileHelpers.h"
#include "shell/Services.h"
#include "shell/SmallWindows.h"

#include <QAction>
#include <QCoreApplication>
#include <QVariant>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace telva {
namespace {

const char* const kSwitchingProperty = "telvaMaintenanceSwitch";
constexpr int kWidthTwips = 9435;
constexpr int kHeightTwips = 5910;
constexpr int kTwipsPerPixel = 15;

QAction* AddItem(QMenu* menu, const QString& text, const char* name, bool enabled)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(enabled);
    return action;
}

} // namespace

void SetUpMaintenanceScreen(QWidget* screen, const QString& caption)
{
    screen->setWindowTitle(caption);
    auto* bar = new QMenuBar(screen);
    bar->setObjectName(QStringLiteral("menuBar"));
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    QAction* exit = AddItem(file, QStringLiteral("E&xit"), "mnuFileExit", true);
    QObject::connect(exit, &QAction::triggered, screen, [] { Desktop().EndProcess(0); });
    QMenu* scan = bar->addMenu(QStringLiteral("&Scan Engine"));
    AddItem(scan, QStringLiteral("&Scan Disc"), "mnuScanDisc", false);
    AddItem(scan, QStringLiteral("&Reports"), "mnuReports", false);
    QMenu* database = bar->addMenu(QStringLiteral("&Database"));
    AddItem(database, QStringLiteral("&Licenses"), "mnuLicenses", false);
    AddItem(database, QStringLiteral("&Applications"), "mnuApplications", false);
    AddItem(database, QStringLiteral("&Clients"), "mnuClients", false);
    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    QAction* options = AddItem(tools, QStringLiteral("&Options"), "mnuOptions", true);
    QObject::connect(options, &QAction::triggered, screen, [screen] { ShowOptions(screen); });
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    QAction* contents = AddItem(help, QStringLiteral("&Contents"), "mnuHelpContents", true);
    QObject::connect(contents, &QAction::triggered, screen, [] { OpenHelp(); });
    QAction* about = AddItem(help, QStringLiteral("&About"), "mnuHelpAbout", true);
    QObject::connect(about, &QAction::triggered, screen, [screen] { ShowAbout(screen); });
    const int height = bar->sizeHint().height();
    bar->setGeometry(0, 0, kWidthTwips / kTwipsPerPixel, height);
    screen->setFixedSize(kWidthTwips / kTwipsPerPixel, kHeightTwips / kTwipsPerPixel + height);
}

void CloseForSwitchTo(QWidget* screen)
{
    screen->setProperty(kSwitchingProperty, true);
    screen->close();
}

bool IsClosingForSwitch(const QWidget* screen) { return screen->property(kSwitchingProperty).toBool(); }

void ReturnToMainMenu(QWidget* screen)
{
    if (MainMenuOpener())
        MainMenuOpener()(screen->pos());
    QCoreApplication::processEvents();
    CloseForSwitchTo(screen);
}

std::function<void(const QPoint&)>& MainMenuOpener()
{
    static std::function<void(const QPoint&)> opener;
    return opener;
}

void ShowInPlaceOf(QWidget* screen, QWidget* next)
{
    next->move(screen->pos());
    next->show();
}

} // namespace telva
