/*
 * Takes the program from process start to exit code. Main prepares the application, reads the
 * command line, claims the single instance, installs the message and desktop services and calls
 * StartUp, which shows the splash and then the main menu; the event loop follows. The order
 * matters: a wrong command line or a second copy ends Main before the services are installed or
 * StartUp runs. A --drive folder is kept in one process-wide value and also passed to DriveList.
 */
#include "shell/Main.h"

#include "shell/AppPaths.h"
#include "shell/ApplicationFiles.h"
#include "shell/Artwork.h"
#include "shell/DesktopServices.h"
#include "shell/DriveList.h"
#include "shell/ExtractFolder.h"
#include "shell/Screens.h"
#include "shell/SingleInstance.h"
#include "shell/SmallWindows.h"
#include "shell/frmMainMenu.h"
#include "shell/frmSplash.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QScreen>
#include <QTextStream>

#include <optional>

#include <cstdio>

namespace telva {
namespace {

QString& ExtraScanDriveValue()
{
    static QString value;
    return value;
}

// --help and --version on standard output with status 0; an option or value the program does
// not take is named on standard error with status 64. Gives the status when the program ends there.
std::optional<int> ReadCommandLine()
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("TELVA checks a client's master disc before replication.\n\n"
                                                    "Exit status: 0, or 64 when the command line is wrong."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption drive(QStringLiteral("drive"),
                                   QStringLiteral("Offer <path> as a drive to scan, beside the mounted volumes."),
                                   QStringLiteral("path"));
    parser.addOption(drive);
    // parse only reports a failure, whereas process would end the program itself with its own
    // status. Errors are met first, so --help with an unknown option gives 64, while --help with a
    // stray argument prints the help and gives 0.
    if (!parser.parse(QApplication::arguments())) {
        QTextStream(stderr) << "telva: " << parser.errorText() << "\nTry 'telva --help' for more information.\n";
        return 64;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        QTextStream(stdout) << parser.helpText().replace(QApplication::arguments().constFirst(),
                                                         QStringLiteral("telva"));
        return 0;
    }
    if (parser.isSet(version)) {
        QTextStream(stdout) << "telva " << QApplication::applicationVersion() << '\n';
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        QTextStream(stderr) << "telva: Unexpected argument '" << parser.positionalArguments().constFirst()
                            << "'.\nTry 'telva --help' for more information.\n";
        return 64;
    }
    if (parser.isSet(drive))
        SetExtraScanDrive(QDir::toNativeSeparators(QDir::cleanPath(parser.value(drive))));
    return std::nullopt;
}

QPoint CentredOnScreen(const QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {};
    // The screen's own corner is added because the primary screen need not start at 0,0. An 800 by
    // 600 window on a 1920 by 1080 screen at 0,0 lands at 560,240.
    const QRect area = screen->geometry();
    return {area.left() + (area.width() - window->width()) / 2, area.top() + (area.height() - window->height()) / 2};
}

} // namespace

QString ExtraScanDrive()
{
    return ExtraScanDriveValue();
}
void SetExtraScanDrive(const QString& path)
{
    // An empty path clears this value but leaves a folder already given to DriveList on offer.
    ExtraScanDriveValue() = path;
    // Every drive list offers it, the Options dialog's as well as the scan set-up's.
    if (!path.isEmpty())
        DriveList::AddDrive(path);
}

frmMainMenu* StartUp()
{
    InstallReportPictures();
    InstallApplicationFiles();

    frmSplash splash(nullptr);
    splash.show();
    // The event loop is not running yet, so events are processed by hand to get the splash painted
    // before its steps begin.
    QCoreApplication::processEvents();
    splash.RunStartUpSteps();

    const frmMainMenu* menu = Screens().LoadMainMenu();
    // This runs before the null check, so the extract folder is reset even when the menu failed to
    // load.
    ResetExtractFolder(ShowProgress);
    CloseProgress();
    if (menu == nullptr)
        return nullptr;
    const QPoint centred = CentredOnScreen(menu);

    QCoreApplication::processEvents();
    splash.hide();
    return Screens().ShowMainMenu(centred);
}

int Main(int argc, char* argv[])
{
    FixApplicationFolder();
    FixTimeZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProductName());
    // --version prints this text, so it has to be set before ReadCommandLine runs.
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3").arg(Version().Major).arg(Version().Minor).arg(Version().Revision));
    LoadResources();
    QApplication::setWindowIcon(QIcon(Artwork(QStringLiteral("telva.png"))));
    if (const std::optional<int> status = ReadCommandLine())
        return *status;

    SingleInstance instance;
    if (!instance.Claim()) {
        // Otherwise a start from a terminal would seem to do nothing at all.
        std::fputs(qPrintable(ProductName()
                              + QStringLiteral(" is already running on this display; its window "
                                               "has been brought to the front.\n")),
                   stderr);
        return 0;
    }

    WidgetMessageService messages;
    SystemDesktopService desktop;
    // The services are locals of Main installed by address, so they must be taken out again before
    // Main returns.
    InstallMessageService(&messages);
    InstallDesktopService(&desktop);
    StartUp();

    const int code = QApplication::exec();
    // Widgets must be gone before the QApplication is, and the services stay installed until the
    // screens and small windows have been deleted.
    Screens().DeleteScreens();
    DeleteSmallWindows();
    InstallMessageService(nullptr);
    InstallDesktopService(nullptr);
    return code;
}

} // namespace telva
