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
#include <QFile>
#include <QIcon>
#include <QScreen>

#include <cstdio>

namespace telva {
namespace {

QString& ExtraScanDriveValue()
{
    static QString value;
    return value;
}

void ReadCommandLine(const QApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("TELVA checks a client's master disc before replication."));
    parser.addHelpOption();
    const QCommandLineOption drive(QStringLiteral("drive"),
                                   QStringLiteral("Offer <path> as a drive to scan, beside the mounted volumes."),
                                   QStringLiteral("path"));
    parser.addOption(drive);
    parser.process(app);
    if (parser.isSet(drive))
        SetExtraScanDrive(QDir::toNativeSeparators(QDir::cleanPath(parser.value(drive))));
}

QPoint CentredOnScreen(const QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {};
    const QRect area = screen->geometry();
    return {area.left() + (area.width() - window->width()) / 2, area.top() + (area.height() - window->height()) / 2};
}

} // namespace

QString ExtraScanDrive() { return ExtraScanDriveValue(); }
void SetExtraScanDrive(const QString& path)
{
    ExtraScanDriveValue() = path;
    // Every drive list offers it, the Options dialog's as well as the scan set-up's.
    if (!path.isEmpty())
        DriveList::AddDrive(path);
}

bool InstallReportPictures()
{
    const QString folder = ReportsFolder();
    if (!QDir().mkpath(folder))
        return false;
    bool installed = true;
    for (const QString& name : {QStringLiteral("htmlicon.jpg"), QStringLiteral("backdrop.jpg")}) {
        const QString target = JoinPath(folder, name);
        if (QFile::exists(target))
            continue;
        LoadResources();
        if (!QFile::copy(ArtworkPath(name), target)) {
            installed = false;
            continue;
        }
        // Resource files come out read-only; the reports folder is the operator's to tidy.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return installed;
}

frmMainMenu* StartUp()
{
    InstallReportPictures();
    InstallApplicationFiles();

    frmSplash splash(nullptr);
    splash.show();
    QCoreApplication::processEvents();
    splash.RunStartUpSteps();

    const frmMainMenu* menu = Screens().LoadMainMenu();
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
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProductName());
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(Version().Major)
                                            .arg(Version().Minor)
                                            .arg(Version().Revision));
    LoadResources();
    QApplication::setWindowIcon(QIcon(Artwork(QStringLiteral("telva.png"))));
    ReadCommandLine(app);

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
    InstallMessageService(&messages);
    InstallDesktopService(&desktop);
    RegisterScreens();
    StartUp();

    const int code = QApplication::exec();
    Screens().DeleteScreens();
    DeleteSmallWindows();
    InstallMessageService(nullptr);
    InstallDesktopService(nullptr);
    return code;
}

} // namespace telva
