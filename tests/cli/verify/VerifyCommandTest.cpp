/*
 * Runs the command line's verify subcommand as a child process and checks its exit status, its
 * lines or JSON and its error text. The fixture hashes a master folder into a manifest and then
 * copies that folder, so a test damages the copy and the manifest still describes the master. One
 * test takes its manifest from a real scan instead and has sha256sum read it as well. The expected
 * statuses are 0 for an identical replica, 1 for differences, 64 to 66 for bad arguments or input,
 * and 74 for a read or write failure.
 */
#include "FixtureDisc.h"
#include "hash/Manifest.h"
#include "hash/ManifestVerify.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <gtest/gtest.h>

namespace {

using telva::test::FixtureDisc;

// ExitCode stays -1 when the program does not finish in time or crashes. No test expects -1, so
// either one shows up as a failed comparison.
struct CliRun {
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

CliRun Verify(const QStringList& arguments, const QString& outputFile = {})
{
    QProcess process;
    // Has to be set before start(). Out then stays empty, because the output goes to the file and
    // not to the pipe.
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(qEnvironmentVariable("TELVA_CLI"), QStringList {QStringLiteral("verify")} + arguments);
    CliRun run;
    if (!process.waitForFinished(60000))
        return run;
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1
    // rather than mistaken for a status.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

class VerifyCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        manifest = QFile::decodeName(disc.Scratch("master.sha256"));
        // WriteManifest returns an error when it fails and an empty optional when it succeeds. A
        // failed assertion here also keeps the test body from running.
        ASSERT_FALSE(telva::WriteManifest(manifest, telva::HashFolder(disc.Drive()).Entries).has_value());
        replica = disc.Copy("replica");
    }
    CliRun Run(bool json = false, const QString& outputFile = {}) const
    {
        QStringList arguments {QStringLiteral("--drive"), QFile::decodeName(replica), QStringLiteral("--manifest"),
                               manifest};
        if (json)
            arguments << QStringLiteral("--json");
        return Verify(arguments, outputFile);
    }

    FixtureDisc disc;
    QString manifest;
    // Kept as raw bytes because the disc holds names such as "caf\xe9.txt" that are not valid
    // UTF-8. It is decoded only where a QString argument is needed.
    QByteArray replica;
};

TEST_F(VerifyCommand, OfAnExactCopyFindsNothingAndEndsWithZero)
{
    const CliRun run = Run();
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out,
              "9 identical, 0 changed, 0 missing, 0 extra, 0 unreadable: the replica is identical to the "
              "master\n");
}

TEST_F(VerifyCommand, ListsEachDifferenceAndEndsWithOne)
{
    // One file is altered, one removed and one added. Of the 9 files in the manifest, 9 - 1 - 1 =
    // 7 remain identical; the added file is not in the manifest and counts only as extra.
    FixtureDisc::Write(replica + "/deep/a/b/c.bin", "C");
    ASSERT_EQ(std::remove(QByteArray(replica + "/caf\xe9.txt").constData()), 0);
    FixtureDisc::Write(replica + "/VIDEO/extra.mpg", "more");

    const CliRun run = Run();
    EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
    EXPECT_EQ(run.Out,
              "changed\tdeep/a/b/c.bin\n"
              "missing\tcaf\xe9.txt\n"
              "extra\tVIDEO/extra.mpg\n"
              "7 identical, 1 changed, 1 missing, 1 extra, 0 unreadable: the replica differs from the master\n");

    const CliRun json = Run(true);
    EXPECT_EQ(json.ExitCode, 1);
    const QJsonObject out = QJsonDocument::fromJson(json.Out).object();
    // The default of true makes a missing "identical" member fail the check instead of passing as
    // false.
    EXPECT_FALSE(out.value(QStringLiteral("identical")).toBool(true));
    EXPECT_EQ(out.value(QStringLiteral("files_identical")).toInt(), 7);
    EXPECT_EQ(out.value(QStringLiteral("changed")).toArray(), QJsonArray {QStringLiteral("deep/a/b/c.bin")});
    // Only the number is compared, since the byte 0xe9 in the missing file's name is not valid
    // UTF-8 and cannot stand unchanged in a JSON string.
    EXPECT_EQ(out.value(QStringLiteral("missing")).toArray().size(), 1);
    EXPECT_EQ(out.value(QStringLiteral("extra")).toArray(), QJsonArray {QStringLiteral("VIDEO/extra.mpg")});
    EXPECT_TRUE(out.value(QStringLiteral("unreadable")).toArray().isEmpty());
    // Parsing and writing again must give the same bytes, which pins the compact form, the member
    // order and the single closing newline.
    EXPECT_EQ(json.Out, QJsonDocument(out).toJson(QJsonDocument::Compact) + '\n');
}

// An answer cut short by a full disc is no answer: the replica's verdict is not given.
TEST_F(VerifyCommand, EndsWith74WhenStandardOutputIsFull)
{
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "JSON" : "lines");
        // Every write to /dev/full fails with "No space left on device". The replica is an exact
        // copy, so without that failure the status would be 0.
        const CliRun run = Run(json, QStringLiteral("/dev/full"));
        EXPECT_EQ(run.ExitCode, 74);
        EXPECT_TRUE(run.Err.contains("telva-cli verify: standard output: No space left on device"))
            << run.Err.toStdString();
    }
}

TEST_F(VerifyCommand, EndsWith74WhenAFileOfTheReplicaCannotBeRead)
{
    ASSERT_EQ(std::remove(QByteArray(replica + "/README.TXT").constData()), 0);
    // A link to a target that does not exist cannot be opened even by root, whereas clearing the
    // permission bits would not stop root from reading the file.
    ASSERT_EQ(::symlink("gone", QByteArray(replica + "/README.TXT").constData()), 0);
    const CliRun run = Run();
    EXPECT_EQ(run.ExitCode, 74);
    EXPECT_TRUE(run.Out.startsWith("unreadable\tREADME.TXT\t")) << run.Out.toStdString();
}

// The manifest the scan writes, of the disc's own files: archive members are checked on the
// replica through the archive that holds them.
TEST(ScanManifest, IsReadBySha256sumAndVerifiesACopyOfTheDisc)
{
    FixtureDisc disc;
    const QByteArray home = disc.Scratch("home");
    QDir().mkpath(QFile::decodeName(home + "/extract"));
    // Added before the scan and the copy, so both master and replica hold it. With -j the archive
    // stores README.TXT without its folders; the manifest must list PACK.ZIP but not that member.
    ASSERT_EQ(QProcess::execute(QStringLiteral("zip"),
                                {QStringLiteral("-qj"), QFile::decodeName(disc.Drive() + "/PACK.ZIP"),
                                 QFile::decodeName(disc.Drive() + "/README.TXT")}),
              0);
    const QString manifest = QFile::decodeName(disc.Scratch("scan.sha256"));
    QProcess scan;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TELVA_HOME"), QFile::decodeName(home));
    scan.setProcessEnvironment(environment);
    scan.start(qEnvironmentVariable("TELVA_CLI"),
               {QStringLiteral("scan"), QStringLiteral("--drive"), QFile::decodeName(disc.Drive()),
                QStringLiteral("--manifest"), manifest, QStringLiteral("--json")});
    ASSERT_TRUE(scan.waitForFinished(60000));
    ASSERT_EQ(scan.exitCode(), 0) << scan.readAllStandardError().toStdString();
    const QJsonObject out = QJsonDocument::fromJson(scan.readAllStandardOutput()).object();
    EXPECT_EQ(out.value(QStringLiteral("manifests")).toArray(), QJsonArray {manifest});

    const telva::ManifestContents read = telva::ReadManifest(manifest);
    ASSERT_FALSE(read.Error.has_value());
    std::vector<QByteArray> paths;
    for (const telva::ManifestEntry& entry : read.Entries)
        paths.push_back(entry.Path);
    // The order is by byte value: the space comes first, capitals precede small letters, and
    // "caf\xe9.txt" precedes "carriage\rreturn.txt" because f sorts before r. The backslash,
    // carriage return and line feed check that unusual names survive writing and reading back.
    const std::vector<QByteArray> expected {
        " leading blank.txt",   "PACK.ZIP",       "README.TXT", "VIDEO/clip.mpg", "back\\slash.doc", "caf\xe9.txt",
        "carriage\rreturn.txt", "deep/a/b/c.bin", "empty.dat",  "two\nlines.txt"};
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(read.Entries, telva::HashFolder(disc.Drive()).Entries);

    QProcess check;
    // The manifest's paths are relative to the drive, so sha256sum must run from there. With
    // --strict a badly formed line also fails the check instead of only causing a warning.
    check.setWorkingDirectory(QFile::decodeName(disc.Drive()));
    check.start(QStringLiteral("sha256sum"), {QStringLiteral("--check"), QStringLiteral("--strict"), manifest});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();

    const QByteArray replica = disc.Copy("replica");
    const CliRun verify
        = Verify({QStringLiteral("--drive"), QFile::decodeName(replica), QStringLiteral("--manifest"), manifest});
    EXPECT_EQ(verify.ExitCode, 0) << verify.Out.toStdString();
}

struct FailureCase {
    const char* What;
    int ExitCode;
};

// Each parameter gets its own SetUp, so the case that damages the manifest cannot affect the
// others.
class VerifyCommandFailure : public VerifyCommand, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(VerifyCommandFailure, EndsWithTheCommandLinesStatus)
{
    const QString what = QString::fromLatin1(GetParam().What);
    const QString drive = QFile::decodeName(replica);
    QStringList arguments;
    if (what == QLatin1String("no manifest option")) {
        arguments = {QStringLiteral("--drive"), drive};
    } else if (what == QLatin1String("stray argument")) {
        arguments = {QStringLiteral("--drive"), drive, QStringLiteral("--manifest"), manifest, QStringLiteral("x")};
    } else if (what == QLatin1String("manifest missing")) {
        arguments = {QStringLiteral("--drive"), drive, QStringLiteral("--manifest"), manifest + QStringLiteral(".x")};
    } else if (what == QLatin1String("replica missing")) {
        arguments
            = {QStringLiteral("--drive"), drive + QStringLiteral("-gone"), QStringLiteral("--manifest"), manifest};
    } else {
        // Reached by "damaged manifest", and by any name not matched above. The bad line follows 9
        // good entries, and the command must still refuse the whole manifest with 65 rather than
        // verify the readable part.
        QFile file(manifest);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("garbage\n");
        file.close();
        arguments = {QStringLiteral("--drive"), drive, QStringLiteral("--manifest"), manifest};
    }
    const CliRun run = Verify(arguments);
    EXPECT_EQ(run.ExitCode, GetParam().ExitCode) << run.Err.toStdString();
    // A refused run must leave standard output empty, so that nothing there can be taken for a
    // verdict.
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_TRUE(run.Err.startsWith("telva-cli verify: ")) << run.Err.toStdString();
}

// The names become Case0 to Case4, because GoogleTest does not accept the spaces in What as part
// of a test name.
INSTANTIATE_TEST_SUITE_P(Failures, VerifyCommandFailure,
                         ::testing::Values(FailureCase {"no manifest option", 64}, FailureCase {"stray argument", 64},
                                           FailureCase {"manifest missing", 66}, FailureCase {"replica missing", 66},
                                           FailureCase {"damaged manifest", 65}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
