/*
 * Creates a QApplication on demand unless one exists, rendering offscreen when no platform is set.
 */
#include "TestMain.h"

#include <QApplication>

#include <cstdlib>

namespace telva::test {

void EnsureApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so both need static lifetime.
    static int argc = 1;
    static char name[] = "telva-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

} // namespace telva::test
