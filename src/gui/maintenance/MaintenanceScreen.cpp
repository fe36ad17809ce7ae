#include "maintenance/MaintenanceScreen.h"

#include "shell/MenuBar.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Twips.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>
#include <QWidget>

namespace telva {

void SetUpMaintenanceScreen(QWidget* screen, const QString& caption)
{
    screen->setWindowTitle(caption);
    screen->setFixedSize(Px(9435), Px(5910));
    const MenuBarActions menu = BuildMenuBar(screen, MenuBarKind::OtherScreen);
    QObject::connect(menu.FileExit, &QAction::triggered, screen, [] { Desktop().EndProcess(0); });
    const int barHeight = menu.Bar != nullptr ? menu.Bar->sizeHint().height() : 0;
    screen->setFixedSize(Px(9435), Px(5910) + barHeight);
}

void ReturnToMainMenu(QWidget* screen)
{
    Screens().ShowMainMenu(screen->pos());
    QCoreApplication::processEvents();
    CloseForSwitch(screen);
}

void ShowInPlaceOf(QWidget* screen, QWidget* next)
{
    next->move(screen->pos());
    next->show();
}

void ShowFailure(const std::optional<Message>& message)
{
    if (message)
        Messages().Show(*message);
}

} // namespace telva
