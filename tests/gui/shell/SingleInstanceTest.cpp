#include "shell/SingleInstance.h"

#include "TestDatabase.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <optional>

namespace {

// Sets an environment variable for one scope and puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QString& value) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            previous_ = qgetenv(name);
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnvironment()
    {
        if (previous_)
            qputenv(name_, *previous_);
        else
            qunsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> previous_;
};

// The instance sockets live in a temporary folder of the test's own, so that other TELVA
// runs of this user stay out of it.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        telva::test::EnsureApplication();
        ASSERT_TRUE(sockets_.isValid());
        ASSERT_TRUE(home_.isValid());
    }

    QTemporaryDir sockets_;
    QTemporaryDir home_;
    ScopedEnvironment temp_ {"TMPDIR", sockets_.path()};
    ScopedEnvironment telvaHome_ {"TELVA_HOME", home_.path()};
    ScopedEnvironment wayland_ {"WAYLAND_DISPLAY", QString()};
};

TEST_F(SingleInstanceTest, LaterClaimAsksTheFirstToComeForward)
{
    ScopedEnvironment display("DISPLAY", QStringLiteral(":7"));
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
        QFile leftOver(QDir(sockets_.path()).filePath(telva::SingleInstance::Key()));
        ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
        leftOver.close();
        telva::SingleInstance next;
        EXPECT_TRUE(next.Claim());
    }
}

// Another display of the same user, or another installation on the same display, is a
// place of its own: both starts run.
TEST_F(SingleInstanceTest, AnotherDisplayOrInstallationRunsItsOwnInstance)
{
    QTemporaryDir otherHome;
    ASSERT_TRUE(otherHome.isValid());
    struct Place {
        const char* variable;
        QString first;
        QString second;
    };
    for (const Place& place : {Place {"DISPLAY", QStringLiteral(":7"), QStringLiteral(":8")},
                               Place {"TELVA_HOME", home_.path(), otherHome.path()}}) {
        SCOPED_TRACE(place.variable);
        ScopedEnvironment display("DISPLAY", QStringLiteral(":7"));
        const ScopedEnvironment where(place.variable, place.first);
        telva::SingleInstance first;
        first.SetRaiseHandler([] { ADD_FAILURE() << "the first was raised from another place"; });
        ASSERT_TRUE(first.Claim());
        const QString firstKey = telva::SingleInstance::Key();
        qputenv(place.variable, QFile::encodeName(place.second));
        EXPECT_NE(telva::SingleInstance::Key(), firstKey);
        telva::SingleInstance second;
        EXPECT_TRUE(second.Claim());
    }
}

// Starts the built program as the operator would: twice on one display, then on another.
TEST_F(SingleInstanceTest, SecondStartOnTheSameDisplayEndsSayingSoAndAnotherDisplayRuns)
{
    const QString program = qEnvironmentVariable("TELVA_GUI");
    ASSERT_FALSE(program.isEmpty()) << "TELVA_GUI names the program";
    const telva::test::TestDatabase database(telva::db::Engine::SQLite);
    ASSERT_TRUE(database.IsReady()) << database.Error().toStdString();
    ASSERT_TRUE(
        database.Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"), {QStringLiteral("Alpha")})
            .isEmpty());
    QProcessEnvironment environment = database.ProcessEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("USER"), QStringLiteral("telva-test"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const auto socketFile = [&](const QString& display) {
        return QDir(sockets_.path())
            .filePath(telva::SingleInstance::KeyFor(QStringLiteral("telva-test"), display, home_.path()));
    };
    const auto start = [&](QProcess& process, const QString& display) {
        QProcessEnvironment own = environment;
        own.insert(QStringLiteral("DISPLAY"), display);
        process.setProcessEnvironment(own);
        process.start(program, {});
        return process.waitForStarted();
    };

    QProcess first;
    ASSERT_TRUE(start(first, QStringLiteral(":7")));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketFile(QStringLiteral(":7"))), 20000);
    // Wait until the first one is past its start-up: the extract folder is made then.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(QDir(home_.path()).filePath(QStringLiteral("extract"))).exists(), 20000);

    QProcess second;
    ASSERT_TRUE(start(second, QStringLiteral(":7")));
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // Qt may add warnings of its own about the environment.
    const QString errors = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(errors.split(QLatin1Char('\n'))
                    .contains(QStringLiteral(
                        "TELVA is already running on this display; its window has been brought to the front.")))
        << errors.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    QProcess elsewhere;
    ASSERT_TRUE(start(elsewhere, QStringLiteral(":8")));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketFile(QStringLiteral(":8"))), 20000);
    EXPECT_EQ(elsewhere.state(), QProcess::Running);
    EXPECT_EQ(first.state(), QProcess::Running);

    for (QProcess* process : {&first, &elsewhere}) {
        process->kill();
        process->waitForFinished();
    }
}

} // namespace
