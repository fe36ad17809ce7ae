#include "shell/SmallWindows.h"

#include "shell/frmOptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>

// Placeholder until the About, Options and progress windows land.
namespace telva {

void ShowAbout(QWidget*) {}
void ShowOptions(QWidget* caller) { ShowOptionsDialog(caller); }
void ShowProgress(int, const QString&) { QCoreApplication::processEvents(); }
void CloseProgress() {}

void Pause(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() <= milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace telva
