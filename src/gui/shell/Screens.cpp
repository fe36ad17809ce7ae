/*
 * Keeps hold of the one main menu and tells closes made by the program from the operator's own,
 * through a property set on the window. LoadMainMenu builds a hidden menu and sets waitingToShow_;
 * ShowMainMenu uses that menu once and otherwise loads another.
 */
#include "shell/Screens.h"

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

frmMainMenu* ScreenNavigator::LoadMainMenu()
{
    if (mainMenu_ != nullptr) {
        CloseForSwitch(mainMenu_);
        delete mainMenu_;
    }
    auto* menu = new frmMainMenu(nullptr);
    // Closing the menu deletes it, and the QPointer then turns null by itself.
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
    // The mark must be set before close(), because close() delivers the close event at once and
    // closeEvent reads the mark.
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
        // Dialogs, popups and tool tips have window types of their own, so the exact comparison
        // passes them over.
        if (window->isVisible() && window->windowType() == Qt::Window)
            return window;
    }
    return nullptr;
}

} // namespace telva
