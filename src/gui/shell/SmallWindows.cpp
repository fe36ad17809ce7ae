/*
 * Holds one About window and one progress box, each built on first use, and provides a timed wait
 * that keeps events running. The QPointers turn null when a window is destroyed, so the next
 * request builds a new one.
 */
#include "shell/SmallWindows.h"

#include "shell/frmAbout.h"
#include "shell/frmOptions.h"
#include "shell/frmProgressBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace telva {
namespace {

QPointer<frmAbout>& About()
{
    static QPointer<frmAbout> window;
    return window;
}

QPointer<frmProgressBox>& Progress()
{
    static QPointer<frmProgressBox> box;
    return box;
}

} // namespace

void ShowAbout(QWidget* caller)
{
    if (About() == nullptr)
        About() = new frmAbout(nullptr);
    frmAbout* about = About();
    QRect over;
    if (caller != nullptr)
        over = caller->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        over = screen->geometry();
    // Before its first showing the About window's frame is unknown; it will have the same
    // decoration as the caller's.
    QSize frame = about->frameGeometry().size();
    if (frame == about->size() && caller != nullptr)
        frame += caller->frameGeometry().size() - caller->size();
    // Centres the frame: a caller at 100 and 800 wide with a 500 wide frame gives 100 + 400 - 250
    // = 250.
    about->move(over.left() + over.width() / 2 - frame.width() / 2, over.top() + over.height() / 2 - frame.height() / 2);
    about->show();
    about->raise();
    about->activateWindow();
}

void ShowOptions(QWidget* caller) { ShowOptionsDialog(caller); }

void ShowProgress(int value, const QString& text)
{
    // Pending events run before the null test, since one of them could destroy the box.
    QCoreApplication::processEvents();
    if (Progress() == nullptr)
        Progress() = new frmProgressBox(nullptr);
    Progress()->SetProgress(value, text);
    if (Progress()->isHidden())
        Progress()->show();
}

void CloseProgress()
{
    if (Progress() != nullptr)
        Progress()->hide();
}

// Events run during the wait, so a caller's own window may be gone on return; callers test a
// QPointer afterwards.
void Pause(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::processEvents();
    while (!clock.hasExpired(milliseconds)) {
        // Sleeping in an event loop until the time is up keeps the processor free while
        // the operator's events still run.
        QEventLoop loop;
        // hasExpired wants more than the given time, hence the extra millisecond: 5 ms into a wait
        // of 20 the timer is set to 16.
        QTimer::singleShot(static_cast<int>(milliseconds - clock.elapsed()) + 1, Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}

QWidget* AboutWindow() { return About(); }
QWidget* ProgressBox() { return Progress(); }

void DeleteSmallWindows()
{
    delete About();
    delete Progress();
}

} // namespace telva
