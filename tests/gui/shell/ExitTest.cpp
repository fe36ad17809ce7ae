/*
 * Checks what leaving the program does and in what order: media players let go, the extract folder
 * is emptied, then the end is asked for. A temporary folder serves as TELVA_HOME, and LEFT.TXT in
 * its extract folder shows whether the reset has happened. messages_ and desktop_ record boxes and
 * exit codes, so the test process itself lives on. The report pictures are checked apart from the
 * exit.
 */
#include "shell/Exit.h"

#include "RecordingServices.h"
#include "TestMain.h"
#include "shell/AppPaths.h"
#include "shell/ApplicationFiles.h"
#include "shell/Main.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace telva;

namespace {

class ExitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        qputenv("TELVA_HOME", QFile::encodeName(home_.path()));
        ASSERT_TRUE(QDir().mkpath(ExtractFolder()));
        // Closed by its destructor at the end of SetUp, so no open handle stands in the way of
        // deleting it.
        QFile leftOver(JoinPath(ExtractFolder(), QStringLiteral("LEFT.TXT")));
        ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        // The players are shared by the whole program, and those set by a test may refer to its
        // local variables, which are gone by now.
        ReviewMediaPlayers() = {};
        qunsetenv("TELVA_HOME");
    }

    [[nodiscard]] bool ExtractHoldsLeftOver() const
    {
        return QFile::exists(JoinPath(ExtractFolder(), QStringLiteral("LEFT.TXT")));
    }

    QTemporaryDir home_;
    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
};

TEST_F(ExitTest, ExitReleasesPlayersThenResetsExtractFolderThenEnds)
{
    QStringList steps;
    auto player = [&](const QString& kind) {
        // kind is captured by value because the outer call has ended when the player runs. A step
        // reads, for instance, "video htmlicon.jpg before reset": kind, last part of the path, and
        // the folder's state at that moment.
        return [&, kind](const QString& source) {
            steps.append(kind + QStringLiteral(" ") + QDir::fromNativeSeparators(source).section(QLatin1Char('/'), -1) +
                         (ExtractHoldsLeftOver() ? QStringLiteral(" before reset") : QStringLiteral(" after reset")) +
                         (desktop_.Ended() ? QStringLiteral(" after end") : QString()));
            return 0;
        };
    };
    ReviewMediaPlayers().Video = player(QStringLiteral("video"));
    ReviewMediaPlayers().Audio = player(QStringLiteral("audio"));

    ExitApplication();

    EXPECT_EQ(steps, (QStringList{QStringLiteral("video htmlicon.jpg before reset"),
                                  QStringLiteral("audio htmlicon.jpg before reset")}));
    EXPECT_FALSE(ExtractHoldsLeftOver());
    EXPECT_TRUE(QDir(ExtractFolder()).exists());
    EXPECT_EQ(desktop_.ExitCodes(), QList<int>{0});
    EXPECT_TRUE(messages_.Shown().isEmpty());
}

TEST_F(ExitTest, PlayerThatCannotLetGoWarnsAndTheExitGoesOn)
{
    QStringList released;
    // A result other than 0 means failure and ends up in the message text; audio is still released
    // after it.
    ReviewMediaPlayers().Video = [](const QString&) { return 5; };
    ReviewMediaPlayers().Audio = [&released](const QString&) {
        released.append(QStringLiteral("audio"));
        return 0;
    };

    ExitApplication();

    ASSERT_EQ(messages_.Shown().size(), 1);
    EXPECT_EQ(messages_.Shown().first().text, QStringLiteral("Error 5 occured when trying to unlatch mediaplayer."));
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Warning);
    EXPECT_EQ(released, QStringList{QStringLiteral("audio")});
    EXPECT_EQ(desktop_.ExitCodes(), QList<int>{0});
}

TEST_F(ExitTest, ReportPicturesAreInstalledOnlyWhenMissing)
{
    ASSERT_TRUE(InstallReportPictures());
    const QString icon = JoinPath(ReportsFolder(), QStringLiteral("htmlicon.jpg"));
    const QString backdrop = JoinPath(ReportsFolder(), QStringLiteral("backdrop.jpg"));
    EXPECT_FALSE(QImage(icon).isNull());
    EXPECT_FALSE(QImage(backdrop).isNull());

    // A picture the plant has replaced stays as it is.
    QFile own(icon);
    // The new content is no picture, so a second install that wrote the file again would show in
    // the comparison.
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write("plant's own");
    own.close();
    ASSERT_TRUE(InstallReportPictures());
    QFile again(icon);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("plant's own"));
}

} // namespace
