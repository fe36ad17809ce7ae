#include "TempDataSource.h"
#include "TestMain.h"

#include "shell/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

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
