#include "TempDataSource.h"
#include "TestMain.h"

#include "shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(SingleInstanceTest, LaterClaimAsksTheFirstToComeForward)
{
    telva::test::EnsureApplication();
    QTemporaryDir sockets;
    ASSERT_TRUE(sockets.isValid());
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(sockets.path()));
    {
        int raised = 0;
        telva::SingleInstance first;
        first.SetRaiseHandler([&raised] { ++raised; });
        ASSERT_TRUE(first.Claim());

        telva::SingleInstance later;
        later.SetRaiseHandler([] { ADD_FAILURE() << "the later start raised itself"; });
        EXPECT_FALSE(later.Claim());
        QTRY_COMPARE(raised, 1);
    }
    // A socket file left by an instance that has gone does not block the next start.
    {
        QLocalServer stale;
        ASSERT_TRUE(stale.listen(telva::SingleInstance::Key()));
        stale.close();
        QFile leftOver(QDir(sockets.path()).filePath(telva::SingleInstance::Key()));
        ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
        leftOver.close();
        telva::SingleInstance next;
        EXPECT_TRUE(next.Claim());
    }
    qputenv("TMPDIR", oldTemp);
}

// Starts the built program twice, as the operator would.
TEST(SingleInstanceTest, SecondStartEndsAtOnceAndTheFirstKeepsRunning)
{
    telva::test::EnsureApplication();
    const QString program = qEnvironmentVariable("TELVA_GUI");
    ASSERT_FALSE(program.isEmpty()) << "TELVA_GUI names the program";
    telva::test::TempDataSource source({{1, QStringLiteral("Alpha")}});
    ASSERT_TRUE(source.IsValid());
    // The instance socket lives in the temporary folder: one of our own keeps other
    // TELVA runs of this user out of the test.
    QTemporaryDir sockets;
    ASSERT_TRUE(sockets.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), sockets.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString socketFile = QDir(sockets.path()).filePath(telva::SingleInstance::Key());

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketFile), 20000);
    // Wait until the first one is past its start-up: the extract folder is made then.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(QDir(source.Home()).filePath(QStringLiteral("extract"))).exists(), 20000);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

} // namespace
