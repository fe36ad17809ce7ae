#include "shell/Main.h"

#include "shell/DesktopServices.h"

#include <QApplication>

namespace telva {

int Main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TELVA"));
    WidgetMessageService messages;
    SystemDesktopService desktop;
    InstallMessageService(&messages);
    InstallDesktopService(&desktop);
    const int code = QApplication::exec();
    InstallMessageService(nullptr);
    InstallDesktopService(nullptr);
    return code;
}

} // namespace telva
