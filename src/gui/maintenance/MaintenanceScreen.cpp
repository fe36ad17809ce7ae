/*
 * Builds the widgets the maintenance screens have in common and switches from one screen to
 * another. SetUpMaintenanceScreen comes first, since the widget it returns is the `area` the other
 * builders take as parent; the strip made on it in turn holds the picture buttons. Nothing is
 * remembered between calls, and the widgets made here belong to their Qt parents.
 */
#include "maintenance/MaintenanceScreen.h"

#include "shell/Artwork.h"
#include "shell/MenuBar.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Twips.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QWidget>

namespace telva {
namespace {

constexpr int kStripMargin = 45; // twips between the strip's edge and its buttons
constexpr int kPictureButtonHeight = 540;
constexpr int kPictureButtonGap = 90;

} // namespace

QWidget* SetUpMaintenanceScreen(QMainWindow* screen, const QString& caption)
{
    LoadResources();
    screen->setWindowTitle(caption);
    const MenuBarActions menu = BuildMenuBar(screen, MenuBarKind::Maintenance);
    QObject::connect(menu.FileExit, &QAction::triggered, screen, [] { Desktop().EndProcess(0); });

    QWidget* area = MakeScreenArea(screen, "picBackground");

    auto* banner = Named(new QLabel(area), "picBanner");
    banner->setPixmap(Artwork(QStringLiteral("banner-wizard.png")));
    banner->setGeometry(PxRect(0, 0, 9495, 495));
    return area;
}

QLabel* MakeHeading(QWidget* area, const QString& text, int leftTwips, int topTwips, int widthTwips)
{
    auto* heading = Named(new QLabel(text, area), "lblResultComment");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setGeometry(PxRect(leftTwips, topTwips, widthTwips, 300));
    return heading;
}

QWidget* MakeButtonStrip(QWidget* area, int leftTwips, int topTwips, int widthTwips, int heightTwips)
{
    auto* strip = Named(new QFrame(area), "picButtonStrip");
    strip->setGeometry(PxRect(leftTwips, topTwips, widthTwips, heightTwips));
    // Selecting by object name keeps the gradient and border off other frames placed inside the
    // strip.
    strip->setStyleSheet(QStringLiteral("QFrame#picButtonStrip { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                        "stop:0 #13315c, stop:1 #0b2545); border: 1px solid #0b2545; }"));
    return strip;
}

PictureButton* MakePictureButton(QWidget* strip, const char* name, const QString& caption, const QString& face,
                                 PictureButton::Hover hover, int index)
{
    auto* button = Named(new PictureButton(caption, face, hover, strip), name);
    // Read back from the strip, which therefore needs its geometry before a button is made. Each
    // index adds 540 + 90 twips, so index 2 has its top at 45 + 2 * 630 = 1305.
    const int width = TwipsOf(strip->width()) - 2 * kStripMargin;
    button->setGeometry(PxRect(kStripMargin, kStripMargin + index * (kPictureButtonHeight + kPictureButtonGap), width,
                               kPictureButtonHeight));
    return button;
}

void MakeBottomSeparator(QWidget* area)
{
    auto* line = Named(new QFrame(area), "linSeparator");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // Ends at 120 + 9195 = 9315 twips, level with the right edge of the bottom right button. The
    // height of 2 is already in pixels.
    line->setGeometry(Px(120), Px(BottomButtonTop - 135), Px(9435 - 240), 2);
}

void ReturnToMainMenu(QWidget* screen)
{
    Screens().ShowMainMenu(screen->pos());
    // Lets the menu handle its pending events, painting included, before this screen goes away.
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
