/*
 * Runs the telva-cli program as a child process and checks what its version-info command prints,
 * one JSON object per line, together with its exit code and error text. Expected values come from
 * the reader linked into this test and from literals, so a mistake shared by program and reader
 * can still show. Several tests give the same files with and without "--", because the two forms
 * are served by different programs that have to agree. The tests that use the fixture below are
 * skipped when TELVA_CLI names no program. Each test builds its own files and depends on no other
 * test having run.
 */
#include "CliRun.h"
#include "PeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace telva {
namespace {

using test::PeFixture;

struct CliRun {
    int ExitCode = -1;
    QList<QByteArray> Lines;
};

// The output "a\nb\n" splits into "a", "b" and an empty piece, and that last piece is dropped, so
// the size of Lines equals the number of lines printed. Empty output splits into one empty piece
// and so ends as an empty list, which the usage error test relies on. One piece at most is
// removed, so a stray blank line at the end still counts.
CliRun RunCli(const QStringList& arguments)
{
    const test::CliResult result = test::RunCli(QStringList {QStringLiteral("version-info")} + arguments);
    CliRun run {result.Status, result.Out.split('\n')};
    if (!run.Lines.isEmpty() && run.Lines.back().isEmpty())
        run.Lines.removeLast();
    return run;
}

// A line that is not valid JSON fails the test but does not stop it: the caller gets an empty
// object, whose lookups then give empty strings and false.
QJsonObject Parse(const QByteArray& line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    return document.object();
}

class VersionInfoCommand : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running. A variable set to an empty
        // string counts as unset.
        if (qEnvironmentVariableIsEmpty("TELVA_CLI"))
            GTEST_SKIP() << "TELVA_CLI is not set";
    }
};

TEST_F(VersionInfoCommand, PrintsOneObjectPerFileInOrder)
{
    const QStringList files{PeFixture(QStringLiteral("basic64.dll")),
                            PeFixture(QStringLiteral("blank_product_version.dll")),
                            PeFixture(QStringLiteral("no_version.dll"))};
    const CliRun run = RunCli(files);
    EXPECT_EQ(run.ExitCode, 0);
    // This has to be an ASSERT, because the loop and the pinned checks below index Lines by
    // position.
    ASSERT_EQ(run.Lines.size(), files.size());

    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        const QJsonObject object = Parse(run.Lines[i]);
        EXPECT_EQ(object.value(QLatin1String("file")).toString(), files[i]);
        const VersionInfoReading expected = ReadVersionInfoFromFile(files[i]);
        // The type is checked first because toBool() gives false for a missing key, which would
        // look right for a file without version information. The isString() check below guards the
        // empty fields in the same way.
        ASSERT_TRUE(object.value(QLatin1String("has_version_info")).isBool());
        EXPECT_EQ(object.value(QLatin1String("has_version_info")).toBool(), expected.HasVersionInfo);
        EXPECT_EQ(object.value(QLatin1String("translation")).toString(), expected.Fields.TranslationKey);
        for (const VersionInfoField& field : VersionInfoFieldTable()) {
            ASSERT_TRUE(object.value(field.Name).isString()) << QString(field.Name).toStdString();
            EXPECT_EQ(object.value(field.Name).toString(), expected.Fields.*field.Member);
        }
    }
    // Pinned values, so the comparison above does not rest on the reader alone.
    const QJsonObject basic = Parse(run.Lines[0]);
    EXPECT_TRUE(basic.value(QLatin1String("has_version_info")).toBool());
    EXPECT_EQ(basic.value(QLatin1String("translation")).toString(), QStringLiteral("040904B0"));
    EXPECT_EQ(basic.value(QLatin1String("LegalCopyright")).toString(),
              QStringLiteral("Copyright © 2003 Société Générale 中文"));
    EXPECT_EQ(basic.value(QLatin1String("OriginalFileName")).toString(), QStringLiteral("MASTER.EXE"));
    const QJsonObject blank = Parse(run.Lines[1]);
    // The flag is false here although the company name is filled: values that were read are
    // printed even when the file counts as having no version information.
    EXPECT_FALSE(blank.value(QLatin1String("has_version_info")).toBool());
    EXPECT_EQ(blank.value(QLatin1String("CompanyName")).toString(), QStringLiteral("Blank Version Ltd"));
}

TEST_F(VersionInfoCommand, UnreadableFileStillHasItsLineAndSetsTheExitCode)
{
    // The quotes in the name must be escaped in the JSON and come back unchanged when the line is
    // parsed.
    const QString missing = PeFixture(QStringLiteral("missing \"quoted\".dll"));
    const CliRun run = RunCli({missing, PeFixture(QStringLiteral("basic32.exe"))});
    // One unreadable file is enough for 66, though the second file is read and printed as usual.
    EXPECT_EQ(run.ExitCode, 66);
    ASSERT_EQ(run.Lines.size(), 2);
    const QJsonObject first = Parse(run.Lines[0]);
    EXPECT_EQ(first.value(QLatin1String("file")).toString(), missing);
    EXPECT_FALSE(first.value(QLatin1String("has_version_info")).toBool());
    EXPECT_EQ(first.value(QLatin1String("translation")).toString(), QString());
    EXPECT_TRUE(Parse(run.Lines[1]).value(QLatin1String("has_version_info")).toBool());
}

// Lines cut short by a full disc are no answer, whichever program serves the command line.
TEST_F(VersionInfoCommand, EndsWith74WhenStandardOutputIsFull)
{
    const QString file = PeFixture(QStringLiteral("basic32.exe"));
    for (const QStringList& arguments : {QStringList {file}, QStringList {QStringLiteral("--"), file}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        QProcess cli;
        // Writes to /dev/full fail with "no space left", so the program meets a full disc without
        // one being filled. QProcess is used directly here because standard output has to go to
        // that device.
        cli.setStandardOutputFile(QStringLiteral("/dev/full"));
        cli.start(qEnvironmentVariable("TELVA_CLI"), QStringList {QStringLiteral("version-info")} + arguments);
        ASSERT_TRUE(cli.waitForFinished(30000));
        EXPECT_EQ(cli.exitCode(), 74);
        EXPECT_TRUE(cli.readAllStandardError().contains("telva-cli version-info: standard output: No space left on device"));
    }
}

TEST_F(VersionInfoCommand, NoFileIsAUsageError)
{
    const CliRun run = RunCli({});
    EXPECT_EQ(run.ExitCode, 64);
    EXPECT_TRUE(run.Lines.isEmpty());
}

// The ASSERT leaves just this helper, not the calling test, and needs a void return type. The
// bytes reach the disc when the QFile is closed at the end of the scope.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// basic32.exe with a file description of the units JSON and UTF-8 make hard: unpaired
// surrogates at the start, inside and the end, a pair, controls, quote and backslash, the line
// separator and a noncharacter. The value keeps its length, so the resource stays intact.
QByteArray AwkwardProgram()
{
    QByteArray bytes = test::PeFixtureBytes(QStringLiteral("basic32.exe"));
    const QString plain = QStringLiteral("Disc mastering helper");
    // The search text is the in-memory UTF-16 of the 21 characters, 42 bytes, and it matches the
    // resource as long as the host is little-endian like the file format.
    const QByteArray utf16(reinterpret_cast<const char*>(plain.utf16()), plain.size() * 2);
    const qsizetype at = bytes.indexOf(utf16);
    // DC00 at the start and DBFF at the end stand alone, D83D DE00 is a valid pair, and in D800
    // D800 DC00 the first unit is unpaired while the other two form a pair.
    const char16_t units[] = {0xDC00, u'A',  0xD800, u'B',   0xD83D, 0xDE00, 0x01,      u'"', u'\\', 0x2028, 0xFFFF,
                              0x7F,   u'\n', u'\t',  0xD800, 0xD800, 0xDC00, u'\u00e9', 0x1F, u'z',  0xDBFF};
    static_assert(std::size(units) == 21);
    if (at < 0) {
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded and the unchanged bytes are returned.
        ADD_FAILURE() << "basic32.exe holds no file description to change";
        return bytes;
    }
    bytes.replace(at, utf16.size(), QByteArray(reinterpret_cast<const char*>(units), sizeof(units)));
    return bytes;
}

// The small telva-cli serves version-info itself; after "--" the program with Qt does. Both must
// print the same bytes, whatever the files: many of them (read on several threads), programs with
// and without version information, values that are hard to write, names with controls, files that
// cannot be read among the others.
TEST_F(VersionInfoCommand, ServedAloneItPrintsWhatTheProgramWithQtPrints)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    WriteFile(dir.filePath(QStringLiteral("awkward.exe")), AwkwardProgram());
    WriteFile(dir.filePath(QStringLiteral("empty.exe")), {});
    const QString controls = dir.filePath(QStringLiteral("ctl\n\t\x1b\x7f\u0085\u2028 \"Soci\u00e9t\u00e9\".exe"));
    ASSERT_TRUE(QFile::copy(PeFixture(QStringLiteral("basic64.dll")), controls));
    const QString pipe = dir.filePath(QStringLiteral("PIPE.EXE"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);

    QStringList kinds {dir.filePath(QStringLiteral("awkward.exe")),
                       dir.filePath(QStringLiteral("empty.exe")),
                       controls,
                       pipe,
                       folder.path(),
                       dir.filePath(QStringLiteral("missing.exe")),
                       dir.filePath(QStringLiteral("gone\x1b\x7f\u0085\u2028\n.exe"))};
    for (const QString& fixture : QDir(PeFixture({})).entryList({QStringLiteral("*.exe"), QStringLiteral("*.dll")}))
        kinds.append(PeFixture(fixture));
    QStringList files;
    // Stepping by 7 mixes the kinds: with 20 of them the indexes run 0, 7, 14, 1, 8. The step
    // reaches each kind as long as their number is not a multiple of 7; with 21 it would visit
    // just 0, 7 and 14.
    for (int i = 0; i < 400; ++i)
        files.append(kinds[(i * 7) % kinds.size()]);

    const QString cli = qEnvironmentVariable("TELVA_CLI");
    const test::CliResult alone = test::RunProgram(cli, QStringList {QStringLiteral("version-info")} + files);
    const test::CliResult withQt
        = test::RunProgram(cli, QStringList {QStringLiteral("version-info"), QStringLiteral("--")} + files);
    EXPECT_EQ(alone.Status, 66);
    EXPECT_EQ(alone.Status, withQt.Status);
    EXPECT_EQ(alone.Out, withQt.Out);
    EXPECT_EQ(alone.Err, withQt.Err);

    // A last line that ends in a newline leaves an empty final piece, so taking it off also proves
    // that the output was not cut in mid-line.
    QList<QByteArray> lines = alone.Out.split('\n');
    ASSERT_EQ(lines.takeLast(), QByteArray());
    ASSERT_EQ(lines.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i)
        ASSERT_EQ(Parse(lines[i]).value(QLatin1String("file")).toString(), files[i]) << "line " << i;
    const QByteArray missing = "cannot read " + QFile::encodeName(dir.filePath(QStringLiteral("missing.exe")));
    EXPECT_TRUE(alone.Err.contains(QString::fromUtf8(missing)));
    // Control characters of the name appear escaped in the error text, so a newline inside a name
    // cannot break one message into two lines.
    EXPECT_TRUE(alone.Err.contains(QLatin1StringView("gone\\x1b\\x7f\\x85\\u2028\\n.exe\n")))
        << alone.Err.toStdString();
}

// What is served alone loads no Qt; every other command line loads the program with Qt.
TEST_F(VersionInfoCommand, OnlyTheHandedOverCommandLinesLoadQt)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With this setting the glibc loader reports on standard error the files it loads. The second
    // half of the test finds Qt in that report, which shows that its absence in the first half
    // means something.
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const QString cli = qEnvironmentVariable("TELVA_CLI");
    const QString program = PeFixture(QStringLiteral("basic32.exe"));
    const test::CliResult alone = test::RunProgram(cli, {QStringLiteral("version-info"), program}, environment);
    EXPECT_EQ(alone.Status, 0);
    EXPECT_FALSE(alone.Err.contains(QLatin1StringView("libQt6Core"))) << alone.Err.toStdString();
    for (const QStringList& arguments : {QStringList {QStringLiteral("version-info"), QStringLiteral("--"), program},
                                         QStringList {QStringLiteral("--version")}}) {
        const test::CliResult handedOver = test::RunProgram(cli, arguments, environment);
        EXPECT_EQ(handedOver.Status, 0);
        EXPECT_TRUE(handedOver.Err.contains(QLatin1StringView("libQt6Core"))) << arguments.join(u' ').toStdString();
    }
}

// Without the library beside it telva-cli still reads version information, and says what is
// missing for the rest.
TEST_F(VersionInfoCommand, WithoutTheLibraryOnlyVersionInfoIsServed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("telva-cli"));
    // QFile::copy carries the permissions over, so the copy can be run. It stands alone in a new
    // folder, without the library.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TELVA_CLI"), copy));
    const test::CliResult served
        = test::RunProgram(copy, {QStringLiteral("version-info"), PeFixture(QStringLiteral("basic32.exe"))});
    EXPECT_EQ(served.Status, 0);
    EXPECT_TRUE(served.Out.contains("\"ProductVersion\":\"3.1.0.0\"")) << served.Out.toStdString();
    const test::CliResult refused = test::RunProgram(copy, {QStringLiteral("--version")});
    EXPECT_EQ(refused.Status, 69);
    EXPECT_EQ(refused.Out, QByteArray());
    // The message names the folder of the copy, so the library is looked for beside the running
    // program.
    EXPECT_TRUE(refused.Err.startsWith(QStringLiteral("telva-cli: cannot load ") + folder.path()))
        << refused.Err.toStdString();
}

} // namespace
} // namespace telva
