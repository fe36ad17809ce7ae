/*
 * Runs the command-line program named by TELVA_CLI with its version-info command and checks exit
 * code and output. RunCli splits the output into lines, and Parse turns each line into a JSON
 * object, one per file asked for. The expected values come from the library's own reader, backed
 * by a few fixed ones. Without TELVA_CLI the tests are skipped.
 */
#include "PeTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace telva {
namespace {

using test::PeFixture;

// ExitCode stays -1 with no lines when the program does not start or finish in time, so it matches
// none of the expected codes.
struct CliRun {
    int ExitCode = -1;
    QList<QByteArray> Lines;
};

CliRun RunCli(const QStringList& arguments)
{
    QProcess cli;
    cli.start(qEnvironmentVariable("TELVA_CLI"), QStringList{QStringLiteral("version-info")} + arguments);
    CliRun run;
    if (!cli.waitForFinished(30000))
        return run;
    run.ExitCode = cli.exitCode();
    run.Lines = cli.readAllStandardOutput().split('\n');
    // Output that ends in a newline splits into one empty piece too many: "a\nb\n" gives "a", "b"
    // and "". Dropping it makes the number of lines equal the number of objects, and empty output
    // gives no lines.
    if (!run.Lines.isEmpty() && run.Lines.back().isEmpty())
        run.Lines.removeLast();
    return run;
}

// Invalid JSON marks the test failed but still returns an empty object, so the checks after it run
// on.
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
    // Has to stop the test here, because the loop indexes Lines by the position in files.
    ASSERT_EQ(run.Lines.size(), files.size());

    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        const QJsonObject object = Parse(run.Lines[i]);
        EXPECT_EQ(object.value(QLatin1String("file")).toString(), files[i]);
        const VersionInfoReading expected = ReadVersionInfoFromFile(files[i]);
        // toBool gives false for a missing key as well, so the type is checked first; otherwise a
        // missing key would pass for a file without version information. The isString check below
        // does the same for empty values.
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
    EXPECT_FALSE(blank.value(QLatin1String("has_version_info")).toBool());
    EXPECT_EQ(blank.value(QLatin1String("CompanyName")).toString(), QStringLiteral("Blank Version Ltd"));
}

TEST_F(VersionInfoCommand, UnreadableFileStillHasItsLineAndSetsTheExitCode)
{
    // The quotes in the name have to be escaped in the JSON output, or the line would not parse
    // back to the same path.
    const QString missing = PeFixture(QStringLiteral("missing \"quoted\".dll"));
    const CliRun run = RunCli({missing, PeFixture(QStringLiteral("basic32.exe"))});
    // One unreadable file sets the exit code for the whole run, yet the file after it is still
    // read and printed.
    EXPECT_EQ(run.ExitCode, 66);
    ASSERT_EQ(run.Lines.size(), 2);
    const QJsonObject first = Parse(run.Lines[0]);
    EXPECT_EQ(first.value(QLatin1String("file")).toString(), missing);
    EXPECT_FALSE(first.value(QLatin1String("has_version_info")).toBool());
    EXPECT_EQ(first.value(QLatin1String("translation")).toString(), QString());
    EXPECT_TRUE(Parse(run.Lines[1]).value(QLatin1String("has_version_info")).toBool());
}

TEST_F(VersionInfoCommand, NoFileIsAUsageError)
{
    const CliRun run = RunCli({});
    EXPECT_EQ(run.ExitCode, 64);
    EXPECT_TRUE(run.Lines.isEmpty());
}

} // namespace
} // namespace telva
