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

struct CliRun {
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

CliRun Verify(const QStringList& arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("TELVA_CLI"), QStringList {QStringLiteral("verify")} + arguments);
    CliRun run;
    if (!process.waitForFinished(60000))
        return run;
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
        ASSERT_FALSE(telva::WriteManifest(manifest, telva::HashFolder(disc.Drive()).Entries).has_value());
        replica = disc.Copy("replica");
    }
    CliRun Run(bool json = false) const
    {
        QStringList arguments {QStringLiteral("--drive"), QFile::decodeName(replica), QStringLiteral("--manifest"),
                               manifest};
        if (json)
            arguments << QStringLiteral("--json");
        return Verify(arguments);
    }

    FixtureDisc disc;
    QString manifest;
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
    EXPECT_FALSE(out.value(QStringLiteral("identical")).toBool(true));
    EXPECT_EQ(out.value(QStringLiteral("files_identical")).toInt(), 7);
    EXPECT_EQ(out.value(QStringLiteral("changed")).toArray(), QJsonArray {QStringLiteral("deep/a/b/c.bin")});
    EXPECT_EQ(out.value(QStringLiteral("missing")).toArray().size(), 1);
    EXPECT_EQ(out.value(QStringLiteral("extra")).toArray(), QJsonArray {QStringLiteral("VIDEO/extra.mpg")});
    EXPECT_TRUE(out.value(QStringLiteral("unreadable")).toArray().isEmpty());
}

TEST_F(VerifyCommand, EndsWith74WhenAFileOfTheReplicaCannotBeRead)
{
    ASSERT_EQ(std::remove(QByteArray(replica + "/README.TXT").constData()), 0);
    ASSERT_EQ(::symlink("gone", QByteArray(replica + "/README.TXT").constData()), 0);
    const CliRun run = Run();
    EXPECT_EQ(run.ExitCode, 74);
    EXPECT_TRUE(run.Out.startsWith("unreadable\tREADME.TXT\t")) << run.Out.toStdString();
}

struct FailureCase {
    const char* What;
    int ExitCode;
};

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
        QFile file(manifest);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("garbage\n");
        file.close();
        arguments = {QStringLiteral("--drive"), drive, QStringLiteral("--manifest"), manifest};
    }
    const CliRun run = Verify(arguments);
    EXPECT_EQ(run.ExitCode, GetParam().ExitCode) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_TRUE(run.Err.startsWith("telva-cli verify: ")) << run.Err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Failures, VerifyCommandFailure,
                         ::testing::Values(FailureCase {"no manifest option", 64}, FailureCase {"stray argument", 64},
                                           FailureCase {"manifest missing", 66}, FailureCase {"replica missing", 66},
                                           FailureCase {"damaged manifest", 65}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
