/*
 * Runs real scans from the set-up screen and checks the progress window while the walk is still
 * going on. ClickNext does not return until the scan is over, so a test that wants to watch or
 * step in creates a ScanProbe first; the probe takes samples as events are processed and acts once
 * when its condition holds. Answers to message boxes are likewise queued before the click.
 * Afterwards the tests compare the session's count and lists with the known contents of the disc
 * to tell a full walk from a stopped one.
 */
#include "scan/frmScanProgress.h"

#include "ScanScreenFixture.h"
#include "scan/ScanWizard.h"
#include "scan/frmScanDisc.h"
#include "shell/AppPaths.h"
#include "shell/FileHelpers.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>

using namespace telva;
using namespace telva::test;

namespace {

const QString kCancelQuestion = QStringLiteral("Are you sure you want to cancel scan?");

class ScanProgressTest : public ScanScreenTest {
protected:
    // The default device has to be written before the screen opens, because the load step reads it
    // then. A failed assertion here makes GoogleTest skip the test body, so tests can use screen_
    // straight away.
    void SetUp() override
    {
        ScanScreenTest::SetUp();
        SetDefaultDevice(disc_.Root);
        RegisterStandIns({WizardStep::Video});
        screen_ = OpenScanDisc();
        ASSERT_NE(screen_, nullptr);
    }

    // Adds up both lists. A file belongs in just one of them, so the sum should equal
    // FilesScanned; a file lost or entered twice makes the two differ.
    [[nodiscard]] qsizetype Listed() const { return Session().FoundFiles.Count() + Session().ExternalFiles.Count(); }

    QPointer<frmScanDisc> screen_;
};

TEST_F(ScanProgressTest, OnlyExitActsInTheMenus)
{
    frmScanProgress progress(nullptr);
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("TELVA - Scanning Media..."));
    for (const char* name : {"mnuFileExit", "mnuScanDisc", "mnuReports", "mnuLicenses", "mnuApplications", "mnuClients",
                             "mnuOptions", "mnuHelpContents", "mnuHelpAbout"}) {
        const auto* item = progress.findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        // Expects enabled for mnuFileExit and disabled for the other names in the list.
        EXPECT_EQ(item->isEnabled(), QLatin1String(name) == QLatin1String("mnuFileExit")) << name;
    }
    // Nothing is hashed before a scan starts, so the hashing line is not on view.
    for (const char* name : {"lblFilesHashed", "lblFilesHashedNumber"}) {
        const auto* label = progress.findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        // The window is never shown here, so isVisible() would be false for every label.
        // isVisibleTo() tells whether the label would appear if the window did.
        EXPECT_FALSE(label->isVisibleTo(&progress)) << name;
    }
}

TEST_F(ScanProgressTest, ShowsTheWalkAsItGoes)
{
    // With neither When nor Act set, this probe only collects samples.
    ScanProbe probe;
    ClickNext(screen_);
    Settle();

    const std::vector<ScanProbe::Sample>& samples = probe.Samples();
    ASSERT_FALSE(samples.empty());
    QSet<QString> captions;
    QSet<QString> counts;
    QSet<int> bars;
    QSet<QString> archives;
    int lastCount = 0;
    bool walkedBusy = false;
    qint64 mostHashed = 0;
    // Matches, for example, "3 of 12 files hashed, 4096 bytes", capturing 3 and 12.
    const QRegularExpression hashing(QStringLiteral("^(\\d+) of (\\d+) files hashed, \\d+ bytes$"));
    for (const ScanProbe::Sample& sample : samples) {
        // The files hashed of those listed, while the walk goes on.
        const QRegularExpressionMatch hashed = hashing.match(sample.FilesHashed);
        // The line may be missing only as long as the scanned count still reads 0.
        EXPECT_TRUE(hashed.hasMatch() || (sample.FilesHashed.isEmpty() && sample.FilesScanned == u"0"))
            << sample.FilesHashed.toStdString();
        // Without a match both captures are empty and convert to 0, so the comparison still holds.
        EXPECT_LE(hashed.captured(1).toInt(), hashed.captured(2).toInt());
        mostHashed = std::max<qint64>(mostHashed, hashed.captured(1).toLongLong());
        captions.insert(sample.Caption);
        counts.insert(sample.FilesScanned);
        bars.insert(sample.Progress);
        if (!sample.Decompressing.isEmpty())
            archives.insert(sample.Decompressing);
        const int count = sample.FilesScanned.toInt();
        EXPECT_GE(count, lastCount) << "the count never goes back";
        lastCount = count;
        // The current file, as the file system spells it, shortened to the display width.
        EXPECT_LE(sample.CurrentAction.size(), ScanEngine::PathDisplayWidth);
        // One busy sample is enough, since the pointer need not be busy in every one.
        walkedBusy = walkedBusy || sample.Busy;
        // Unlike the busy pointer, this must hold in every sample: the operator has to see that
        // Cancel can be clicked.
        EXPECT_TRUE(sample.CancelPointerNormal);
    }
    EXPECT_TRUE(captions.contains(QStringLiteral("Scanning media...")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Processing archive files...")));
    EXPECT_GE(counts.size(), 4) << "the count moves during the walk";
    // The disc has four top folders, so each is worth 100 / 4 = 25: the bar reads 25, 50 and 75 as
    // the second, third and fourth are entered.
    EXPECT_TRUE(bars.contains(25) && bars.contains(50) && bars.contains(75));
    // The set must match exactly, so the file that is merely named like an archive may not be
    // announced as being decompressed.
    EXPECT_EQ(archives, QSet<QString> {QStringLiteral("Decompressing ARCHIVE.ZIP")});
    EXPECT_TRUE(walkedBusy);
    EXPECT_GT(mostHashed, 0);

    // Some sample shows one of the disc's files as the list has it.
    const QString root = QDir::toNativeSeparators(QDir(disc_.Root).absolutePath());
    bool sawDiscFile = false;
    for (const ScanProbe::Sample& sample : samples) {
        // The window shows shortened paths, so each listed path is shortened to 40 characters in
        // the same way before comparing. Entries outside the disc's root do not count.
        for (const QString& listed : Session().FoundFiles.Entries() + Session().ExternalFiles.Entries()) {
            if (listed.startsWith(root) && sample.CurrentAction == ShortenPath(listed, 40))
                sawDiscFile = true;
        }
        if (sawDiscFile)
            break;
    }
    EXPECT_TRUE(sawDiscFile);

    EXPECT_EQ(Session().FilesScanned, disc_.AllFiles());
    EXPECT_TRUE(Wizard().Screen(WizardStep::Video)->isVisible());
}

// Cancel mid-walk, once the second of the four top folders has been entered.
class ScanCancelTest : public ScanProgressTest, public ::testing::WithParamInterface<bool> { };

TEST_P(ScanCancelTest, CancelAsksAndStopsOnlyOnYes)
{
    const bool yes = GetParam();
    // Queued before the scan starts, because the question comes up while ClickNext is still
    // running.
    messages_.SetNextAnswers({yes ? MessageAnswer::Yes : MessageAnswer::No});
    ScanProbe probe;
    int listedWhenCancelled = 0;
    // At 25 the first of the four folders is done, so something has been listed and plenty is left
    // to stop.
    probe.When = [](frmScanProgress& progress) {
        return progress.findChild<QProgressBar*>(QStringLiteral("ProgressBar"))->value() >= 25;
    };
    probe.Act = [&](frmScanProgress& progress) {
        // Read before the click, so it is a lower bound for the count after the scan has stopped.
        listedWhenCancelled = Session().FilesScanned;
        QTest::mouseClick(progress.findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    };

    ClickNext(screen_);
    Settle();

    ASSERT_TRUE(probe.Acted());
    ASSERT_FALSE(messages_.Shown().isEmpty());
    EXPECT_EQ(messages_.Shown().first().text, kCancelQuestion);
    EXPECT_EQ(messages_.Shown().first().icon, MessageIcon::Warning);
    EXPECT_EQ(messages_.Shown().first().buttons, MessageButtons::YesNo);
    // Cancelling brings no second box, neither for the stop itself nor for an incomplete result.
    EXPECT_EQ(messages_.Shown().size(), 1);
    EXPECT_EQ(VisibleProgress(), nullptr);
    if (yes) {
        EXPECT_TRUE(screen_->isVisible());
        EXPECT_EQ(screen_->pos(), at_);
        EXPECT_EQ(Wizard().Screen(WizardStep::Video), nullptr);
        // The lists keep what was collected: more than at the click, less than the disc.
        EXPECT_GT(Listed(), 0);
        EXPECT_GE(Session().FilesScanned, listedWhenCancelled);
        // Less than the files on the disc itself, so the walk stopped before it was through, not
        // just before the archive's entries.
        EXPECT_LT(Session().FilesScanned, disc_.DiscFiles);
        EXPECT_EQ(Listed(), Session().FilesScanned);
    } else {
        EXPECT_FALSE(screen_->isVisible());
        ASSERT_NE(Wizard().Screen(WizardStep::Video), nullptr);
        EXPECT_TRUE(Wizard().Screen(WizardStep::Video)->isVisible());
        // After No the walk must finish as if nothing had been asked, leaving no file out.
        EXPECT_EQ(Session().FilesScanned, disc_.AllFiles());
        EXPECT_EQ(Listed(), disc_.AllFiles());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ScanCancelTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Yes" : "No"; });

TEST_F(ScanProgressTest, ScanAfterACancelStartsTheListsAfresh)
{
    messages_.SetNextAnswers({MessageAnswer::Yes});
    {
        ScanProbe probe;
        // Waits for the first counted file, so that the cancelled scan leaves something in the
        // lists for the next one to clear.
        probe.When = [](frmScanProgress&) { return Session().FilesScanned > 0; };
        probe.Act = [](frmScanProgress& progress) { progress.Cancel(); };
        ClickNext(screen_);
        Settle();
        ASSERT_TRUE(screen_->isVisible());
    }
    ClickNext(screen_);
    Settle();
    // Entries left from the cancelled scan would push these totals above the number of files on
    // the disc.
    EXPECT_EQ(Session().FilesScanned, disc_.AllFiles());
    EXPECT_EQ(Listed(), disc_.AllFiles());
    EXPECT_TRUE(Wizard().Screen(WizardStep::Video)->isVisible());
}

// File > Exit and the close control end the process at once, also in the middle of a walk.
class ScanExitTest : public ScanProgressTest, public ::testing::WithParamInterface<bool> { };

TEST_P(ScanExitTest, EndsTheProcessMidWalk)
{
    const bool fileExit = GetParam();
    ScanProbe probe;
    // Stays at -1 if no exit is recorded during the action, which then fails the check for more
    // than 0 below.
    int scannedAtEnd = -1;
    probe.When = [](frmScanProgress& progress) {
        return progress.findChild<QProgressBar*>(QStringLiteral("ProgressBar"))->value() >= 25;
    };
    probe.Act = [&](frmScanProgress& progress) {
        if (fileExit)
            progress.findChild<QAction*>(QStringLiteral("mnuFileExit"))->trigger();
        else
            progress.close();
        // The recorder only notes the exit and the program runs on, so the count is taken at this
        // moment to show that the walk was still under way.
        if (desktop_.Ended())
            scannedAtEnd = Session().FilesScanned;
    };

    ClickNext(screen_);
    Settle();

    ASSERT_TRUE(probe.Acted());
    // A single 0 also means that the unwinding scan asked for no second exit.
    EXPECT_EQ(desktop_.ExitCodes(), QList<int> {0});
    EXPECT_GT(scannedAtEnd, 0);
    EXPECT_LT(scannedAtEnd, disc_.DiscFiles);
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, ScanExitTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FileExit" : "CloseControl"; });

// Archives the scan cannot expand give one box at the end, however many there are.
struct WarningCase {
    const char* Name;
    int EncryptedArchives;
    int LinesExpected;
    bool MoreLine;
};

class ScanWarningsTest : public ScanProgressTest, public ::testing::WithParamInterface<WarningCase> { };

TEST_P(ScanWarningsTest, GatheredIntoOneBoxAtTheEnd)
{
    const QString first = QDir(disc_.Root).filePath(QStringLiteral("LOCKED0.ZIP"));
    // The set-up screen is already open, but the disc is not walked until Next, so archives added
    // now are still found.
    ASSERT_TRUE(MakeZip(first, {QStringLiteral("SECRET.TXT")}, QStringLiteral("secret")));
    // Starts at 1 because LOCKED0.ZIP exists already: for 2 archives it makes one copy, for 25 it
    // makes 24.
    for (int i = 1; i < GetParam().EncryptedArchives; ++i)
        ASSERT_TRUE(QFile::copy(first, QDir(disc_.Root).filePath(QStringLiteral("LOCKED%1.ZIP").arg(i))));
    ScanProbe probe; // sees whether any box came while the walk was on
    bool warnedMidWalk = false;
    // Used only to look at the messages on each pass; returning false means that the probe never
    // acts.
    probe.When = [&](frmScanProgress&) {
        warnedMidWalk = warnedMidWalk || !messages_.Shown().isEmpty();
        return false;
    };

    ClickNext(screen_);
    Settle();

    EXPECT_FALSE(warnedMidWalk);
    ASSERT_EQ(messages_.Shown().size(), 1) << messages_.Texts().join(QStringLiteral(" | ")).toStdString();
    const Message& box = messages_.Shown().first();
    EXPECT_EQ(box.icon, MessageIcon::Warning);
    // Counts the repeated phrase, one per warning line, so archives beyond the limit must not get
    // a line of their own.
    EXPECT_EQ(box.text.count(QStringLiteral("encrypted entries were not expanded.")), GetParam().LinesExpected);
    // With 25 archives the remainder is 5 only while MaxWarningLines is 20. If that limit changes,
    // this text has to change with it.
    EXPECT_EQ(box.text.contains(QStringLiteral("... and 5 more.")), GetParam().MoreLine);
    // The scan goes on to the first result screen all the same.
    EXPECT_TRUE(Wizard().Screen(WizardStep::Video)->isVisible());
}

// Two stays below the limit and must list both archives without a closing line; TwentyFive goes
// past it and must be cut off.
INSTANTIATE_TEST_SUITE_P(Counts, ScanWarningsTest,
                         ::testing::Values(WarningCase {"Two", 2, 2, false},
                                           WarningCase {"TwentyFive", 25, frmScanProgress::MaxWarningLines, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
