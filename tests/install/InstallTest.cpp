/*
 * Installs the build tree once with CMake into a temporary prefix and checks what an operator
 * would get: programs, help, pictures, the desktop entry, the launcher and the program's search
 * for its help. The suite's set-up runs the installation and keeps its outcome, and each test
 * stops at once if it failed. The tests share that prefix, and those that need a writable place
 * make a temporary folder of their own. Child programs are run through one helper that collects
 * the exit code and both outputs.
 */
#include "shell/ApplicationFiles.h"

#include "TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace telva {
namespace {

const QString SourceDir = QStringLiteral(TELVA_SOURCE_DIR);

struct ProgramRun {
    // Stays -1 when the program did not start, crashed or ran out of time, so a check for a real
    // exit code fails in those cases too.
    int ExitCode = -1;
    QString Output;
    QString Errors;
};

ProgramRun RunProgram(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    // Allows four minutes, because the same helper runs the whole installation. A run that fails
    // here returns with empty outputs.
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.ExitCode = process.exitCode();
    run.Output = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.Errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// Gives sorted paths relative to the folder, so two trees in different places can be compared
// directly. Names are compared, not contents, and a folder that doesn't exist gives an empty list.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// One installation of the build tree into a temporary prefix, shared by the suite.
class Installation : public ::testing::Test {
protected:
    // The result is stored and not checked here; SetUp reports it in each test, together with what
    // CMake printed.
    static void SetUpTestSuite()
    {
        test::EnsureApplication();
        prefix_ = new QTemporaryDir();
        install_ = new ProgramRun(RunProgram(QStringLiteral(TELVA_CMAKE_COMMAND),
                                      {QStringLiteral("--install"), QStringLiteral(TELVA_BUILD_DIR),
                                       QStringLiteral("--prefix"), prefix_->path()}));
    }
    static void TearDownTestSuite()
    {
        delete install_;
        delete prefix_;
    }
    void SetUp() override
    {
        ASSERT_EQ(install_->ExitCode, 0) << qPrintable(install_->Output + install_->Errors);
    }

    static QString Installed(const QString& path) { return QDir(prefix_->path()).filePath(path); }

    // Static because the tests each get a fixture object of their own. Pointers let the suite
    // decide when the prefix is made and when it is removed from disk.
    static QTemporaryDir* prefix_;
    static ProgramRun* install_;
};
QTemporaryDir* Installation::prefix_ = nullptr;
ProgramRun* Installation::install_ = nullptr;

TEST_F(Installation, ProgramsLauncherAndDataLandInThePrefix)
{
    for (const char* program : {"bin/telva", "bin/telva-cli", "bin/telva-launcher"}) {
        const QFileInfo file(Installed(QLatin1String(program)));
        EXPECT_TRUE(file.isFile() && file.isExecutable()) << program;
    }
    EXPECT_EQ(FilesBelow(Installed(QStringLiteral("share/telva/documentation"))),
              FilesBelow(SourceDir + QStringLiteral("/documentation")));
    // Two empty lists would also be equal above, so one known page is asked for by name.
    EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("share/telva/documentation/help_index.htm"))).isFile());

    // The report pictures come from the artwork when the source tree has it.
    for (const char* picture : {"htmlicon.jpg", "backdrop.jpg"}) {
        if (QFileInfo::exists(SourceDir + QStringLiteral("/resources/artwork/") + QLatin1String(picture))) {
            // canRead looks into the file for an image format it knows, so an empty or damaged
            // start of file fails where a check for existence would pass.
            EXPECT_TRUE(QImageReader(Installed(QStringLiteral("share/telva/reports/") + QLatin1String(picture))).canRead())
                << picture;
        }
    }
    QImageReader icon(Installed(QStringLiteral("share/icons/hicolor/256x256/apps/telva.png")));
    // An icon that is missing or unreadable gives an invalid size, so this one check covers both
    // presence and dimensions.
    EXPECT_EQ(icon.size(), QSize(256, 256)) << qPrintable(icon.errorString());

    // The installed command-line tool starts from the prefix: no arguments give its usage.
    const ProgramRun usage = RunProgram(Installed(QStringLiteral("bin/telva-cli")), {});
    EXPECT_EQ(usage.ExitCode, 64);
    // The usage text is expected on standard error, not on standard output.
    EXPECT_TRUE(usage.Errors.contains(QLatin1String("usage: telva-cli"))) << qPrintable(usage.Errors);
}

TEST_F(Installation, TheDesktopEntryValidatesAndStartsTheInstalledLauncher)
{
    const QString entry = Installed(QStringLiteral("share/applications/telva.desktop"));
    ASSERT_TRUE(QFileInfo(entry).isFile());
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is missing: scripts/deps test installs it";
    const ProgramRun validation = RunProgram(validator, {entry});
    EXPECT_EQ(validation.ExitCode, 0);
    // The validator may print warnings and still exit with 0, so any output at all counts as a
    // failure.
    EXPECT_EQ(validation.Output + validation.Errors, QString());

    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The multi-line option lets ^ and $ match at each line. The pattern takes a line that holds
    // one quoted path and nothing after it, so an Exec entry with arguments would not match.
    const QRegularExpressionMatch exec = QRegularExpression(QStringLiteral("^Exec=\"([^\"]+)\"$"),
                                                            QRegularExpression::MultilineOption)
                                             .match(text);
    ASSERT_TRUE(exec.hasMatch()) << qPrintable(text);
    // Canonical paths resolve symbolic links, so a temporary folder reached through a link still
    // compares equal.
    EXPECT_EQ(QFileInfo(exec.captured(1)).canonicalFilePath(),
              QFileInfo(Installed(QStringLiteral("bin/telva-launcher"))).canonicalFilePath());
    // The line breaks on both sides make this match the whole line and not a longer icon name.
    EXPECT_TRUE(text.contains(QLatin1String("\nIcon=telva\n")));
}

// The launcher gives the program an application folder the operator can write, and keeps one
// that is already chosen. A stand-in program beside it reports what it was started with.
TEST_F(Installation, TheLauncherStartsTheProgramBesideItWithAWritableApplicationFolder)
{
    QTemporaryDir place;
    const QString bin = place.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // QFile::copy takes the permissions along, so the copied launcher can be executed.
    ASSERT_TRUE(QFile::copy(Installed(QStringLiteral("bin/telva-launcher")), bin + QStringLiteral("/telva-launcher")));
    QFile standIn(bin + QStringLiteral("/telva"));
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    // Prints the application folder, a bar and the arguments joined by spaces, which is the form
    // the check below compares.
    standIn.write("#!/bin/sh\nprintf '%s|%s' \"$TELVA_HOME\" \"$*\"\n");
    standIn.close();
    // A newly written file is not executable, and the launcher has to be able to start it.
    standIn.setPermissions(standIn.permissions() | QFile::ExeOwner);

    // Only named here and not created, so the launcher has to make the missing folders itself.
    const QString home = place.filePath(QStringLiteral("home"));
    struct Case {
        const char* Name;
        QString XdgDataHome;
        QString TelvaHome;
        QString Expected;
    };
    // An empty string means that the variable stays unset. In the third case both are set, and
    // TELVA_HOME wins over the data directory.
    const Case cases[] = {
        {"data directory named", place.filePath(QStringLiteral("data")), {}, place.filePath(QStringLiteral("data/telva"))},
        {"default data directory", {}, {}, home + QStringLiteral("/.local/share/telva")},
        {"folder already chosen", place.filePath(QStringLiteral("data")), place.filePath(QStringLiteral("desk3")),
         place.filePath(QStringLiteral("desk3"))},
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        // Both variables are removed first, so that settings of the user running the tests don't
        // decide a case.
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        environment.remove(QStringLiteral("TELVA_HOME"));
        if (!c.XdgDataHome.isEmpty())
            environment.insert(QStringLiteral("XDG_DATA_HOME"), c.XdgDataHome);
        if (!c.TelvaHome.isEmpty())
            environment.insert(QStringLiteral("TELVA_HOME"), c.TelvaHome);
        const ProgramRun run = RunProgram(bin + QStringLiteral("/telva-launcher"),
                                   {QStringLiteral("--drive"), QStringLiteral("/srv/disc one")}, environment);
        EXPECT_EQ(run.ExitCode, 0) << c.Name << qPrintable(run.Errors);
        // For the second case this is <home>/.local/share/telva|--drive /srv/disc one, which shows
        // that the launcher passes its arguments on.
        EXPECT_EQ(run.Output, c.Expected + QStringLiteral("|--drive /srv/disc one")) << c.Name;
        EXPECT_TRUE(QFileInfo(c.Expected).isDir()) << c.Name;
    }
}

// At start-up the installed program finds the help in <prefix>/share/telva and copies it into
// its application folder, where Help -> Contents opens it.
TEST_F(Installation, TheInstalledProgramFindsItsHelpInTheDataFolder)
{
    QTemporaryDir home;
    // Set in this process, because InstallApplicationFiles is called directly here and not in a
    // child program.
    qputenv("TELVA_HOME", home.path().toUtf8());
    // The installed bin folder stands for the place the program runs from; the help is then found
    // from there, in share/telva of the same prefix.
    const ApplicationFilesResult result = InstallApplicationFiles(Installed(QStringLiteral("bin")));
    // Unset before the checks, so the variable doesn't outlive the temporary folder it names.
    qunsetenv("TELVA_HOME");

    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(QFileInfo(result.Source).canonicalFilePath(),
              QFileInfo(Installed(QStringLiteral("share/telva/documentation"))).canonicalFilePath());
    // Compares the copy with the installed help by relative file names, including those in
    // subfolders.
    EXPECT_EQ(FilesBelow(home.filePath(QStringLiteral("documentation"))),
              FilesBelow(Installed(QStringLiteral("share/telva/documentation"))));
}

} // namespace
} // namespace telva
