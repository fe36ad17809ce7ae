#include "ScanScreenFixture.h"

#include "ScreenRegistry.h"
#include "TestMain.h"

#include "scan/ScanWizard.h"
#include "scan/frmScanDisc.h"
#include "scan/frmScanProgress.h"
#include "shell/AppPaths.h"
#include "shell/DriveList.h"
#include "shell/Main.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace telva::test {
namespace {

// Creates missing parent folders and replaces an existing file. A short write counts as failure,
// just as a failed open does.
bool WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Every step but ScanSetup, whose screen is the real one in these tests.
const std::vector<WizardStep> kResultSteps{WizardStep::Applications, WizardStep::Video, WizardStep::Audio,
                                           WizardStep::Images,       WizardStep::Text,  WizardStep::External,
                                           WizardStep::Summary};

} // namespace

// The entries are first written to a staging folder and zip is run from there, so the archive
// stores names such as SUB/Y.JPG and not the temporary path. False when a file cannot be written,
// or when zip does not start, takes over 30 seconds or reports an error.
bool MakeZip(const QString& zipPath, const QStringList& entries, const QString& password)
{
    QTemporaryDir staging;
    for (const QString& entry : entries) {
        if (!WriteFile(staging.filePath(entry), "inside " + entry.toUtf8()))
            return false;
    }
    QStringList arguments{QStringLiteral("-q")};
    if (!password.isEmpty())
        arguments << QStringLiteral("-P") << password;
    // Must be absolute: zip works in the staging folder, where a relative path would put the
    // archive among files that are deleted on return.
    arguments << QFileInfo(zipPath).absoluteFilePath() << entries;
    QProcess zip;
    zip.setWorkingDirectory(staging.path());
    zip.start(QStringLiteral("zip"), arguments);
    return zip.waitForFinished(30000) && zip.exitStatus() == QProcess::NormalExit && zip.exitCode() == 0;
}

// Counts the files as they are written, so tests can compare the scan's totals with `disc`. With 4
// top folders, 2 subfolders each and 5 files per folder there are 4 * (1 + 2) = 12 folders and 60
// files; the three in the root make 63. After a failure the counts are incomplete.
bool MakeTestDisc(const QString& root, int topFolders, int subfoldersPerTop, int filesPerFolder, TestDisc& disc)
{
    disc.Root = root;
    disc.DiscFiles = 0;
    static const char* const patterns[] = {"clip%1.mpg", "pic%1.jpg", "notes%1.txt", "data%1.bin", "song%1.mp3"};
    auto fill = [&](const QString& folder) {
        for (int i = 0; i < filesPerFolder; ++i) {
            // The patterns repeat every five files and the index keeps the names apart: the sixth
            // file is clip5.mpg. Lengths grow with the index, from 64 bytes up, so files of one
            // folder differ while those of equal index in different folders have the same
            // contents.
            const QString name = QString::fromLatin1(patterns[i % 5]).arg(i);
            if (!WriteFile(QDir(folder).filePath(name), QByteArray(64 + i, 'x')))
                return false;
            ++disc.DiscFiles;
        }
        return true;
    };
    for (int top = 0; top < topFolders; ++top) {
        const QString topFolder = QDir(root).filePath(QStringLiteral("Folder%1").arg(top));
        if (!fill(topFolder))
            return false;
        for (int sub = 0; sub < subfoldersPerTop; ++sub) {
            if (!fill(QDir(topFolder).filePath(QStringLiteral("Sub%1").arg(sub))))
                return false;
        }
    }
    if (!MakeZip(QDir(root).filePath(QStringLiteral("ARCHIVE.ZIP")), {QStringLiteral("X.TXT"), QStringLiteral("SUB/Y.JPG")}))
        return false;
    // Carries an archive's extension but plain text inside, for the case of an archive that cannot
    // be expanded.
    if (!WriteFile(QDir(root).filePath(QStringLiteral("NOTZIP.ZIP")), "no archive") ||
        !WriteFile(QDir(root).filePath(QStringLiteral("READ.ME")), "read me"))
        return false;
    disc.DiscFiles += 3;
    // X.TXT and SUB/Y.JPG inside the archive, kept out of DiscFiles.
    disc.ArchiveFiles = 2;
    return true;
}

ScanProbe::ScanProbe()
{
    // A zero timer fires on every pass of the event loop, that is at every point where the
    // walk lets the operator's events run.
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
}

void ScanProbe::Look()
{
    frmScanProgress* progress = VisibleProgress();
    // Act may run the event loop itself, and the timer would then call Look() again from within
    // it. acting_ turns those inner calls away.
    if (progress == nullptr || acting_)
        return;
    Sample sample;
    sample.Caption = progress->findChild<QGroupBox*>(QStringLiteral("frmWhatIsProgressing"))->title();
    sample.CurrentAction = progress->findChild<QLabel*>(QStringLiteral("lblCurrentAction"))->text();
    sample.FilesScanned = progress->findChild<QLabel*>(QStringLiteral("lblFilesScannedNumber"))->text();
    sample.Decompressing = progress->findChild<QLabel*>(QStringLiteral("lblCompressedFileProgress"))->text();
    const auto* hashed = progress->findChild<QLabel*>(QStringLiteral("lblFilesHashedNumber"));
    // A missing or hidden label leaves FilesHashed at its default, so a test can tell that no hash
    // count was on view.
    if (hashed != nullptr && hashed->isVisibleTo(progress))
        sample.FilesHashed = hashed->text();
    sample.Progress = progress->findChild<QProgressBar*>(QStringLiteral("ProgressBar"))->value();
    sample.Busy = progress->cursor().shape() == Qt::WaitCursor;
    sample.CancelPointerNormal =
        progress->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->cursor().shape() == Qt::ArrowCursor;
    samples_.push_back(sample);
    // The sample is stored first and so shows the window as it was before the action. acted_ is
    // never reset here, which limits a probe to one action even if When stays true.
    if (!acted_ && When && When(*progress)) {
        acted_ = true;
        acting_ = true;
        if (Act)
            Act(*progress);
        acting_ = false;
    }
}

// Passes over a window that is already closing for a switch of screens, even if it is still
// visible; null when no other is found.
frmScanProgress* VisibleProgress()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<frmScanProgress*>(window);
            progress != nullptr && progress->isVisible() && !ClosingForSwitch(progress))
            return progress;
    }
    return nullptr;
}

QString StandInName(WizardStep step)
{
    switch (step) {
    case WizardStep::Applications:
        return QStringLiteral("frmScanResultsEXEs");
    case WizardStep::Video:
        return QStringLiteral("frmScanResultsVideo");
    case WizardStep::Audio:
        return QStringLiteral("frmScanResultsAudio");
    case WizardStep::Images:
        return QStringLiteral("frmScanResultsImages");
    case WizardStep::Text:
        return QStringLiteral("frmScanResultsText");
    case WizardStep::External:
        return QStringLiteral("frmScanResultsOther");
    case WizardStep::Summary:
        return QStringLiteral("frmScanSummary");
    case WizardStep::ScanSetup:
        break;
    }
    return QStringLiteral("frmScanDisc");
}

// Has no parent, so whoever asks for it owns it. The summary also gets its count labels under the
// names they are looked up by, starting at 0.
QWidget* MakeStandIn(const QString& objectName)
{
    auto* screen = new QWidget(nullptr);
    screen->setObjectName(objectName);
    screen->resize(300, 200);
    if (objectName == QLatin1String("frmScanSummary")) {
        for (const char* name : {"lblVideoChecked", "lblAudioChecked", "lblImagesChecked", "lblTextChecked",
                                 "lblExternalChecked"}) {
            auto* label = new QLabel(QStringLiteral("0"), screen);
            label->setObjectName(QLatin1String(name));
        }
    }
    return screen;
}

void ScanScreenTest::SetUpTestSuite() { EnsureApplication(); }

void ScanScreenTest::SetUp()
{
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(discFolder_.isValid());
    // Set before any state is reset and unset last in TearDown, so the test's screens live
    // entirely under the temporary home.
    qputenv("TELVA_HOME", QFile::encodeName(home_.path()));
    Session() = ScanSession{};
    DriveList::ClearAddedDrives();
    DriveList::AddDrive(discFolder_.path());
    RegisterScreens();
    // Each test chooses which result screens exist; stand-ins take the real ones' place.
    for (WizardStep step : kResultSteps)
        Wizard().SetFactory(step, {});
    ASSERT_TRUE(MakeTestDisc(discFolder_.path(), 4, 2, 5, disc_));
}

void ScanScreenTest::TearDown()
{
    Wizard().DiscardResultScreens();
    for (WizardStep step : kResultSteps)
        Wizard().SetFactory(step, {});
    if (QWidget* scanDisc = Wizard().ScanDisc()) {
        CloseForSwitch(scanDisc);
        delete scanDisc;
    }
    // topLevelWidgets() returns a list of its own, so deleting a window does not disturb the loop.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<frmScanProgress*>(window) != nullptr) {
            CloseForSwitch(window);
            delete window;
        }
    }
    Screens().DeleteScreens();
    Screens() = ScreenNavigator{};
    // Carries out deletions the screens have put off while the drives and the home folder are
    // still those of the test.
    Settle();
    DriveList::ClearAddedDrives();
    SetExtraScanDrive(QString());
    qunsetenv("TELVA_HOME");
}

// A failed ASSERT leaves only this method; the calling test goes on.
void ScanScreenTest::SetDefaultDevice(const QString& drive) const
{
    ASSERT_TRUE(WriteSetting(QStringLiteral("Devices"), QStringLiteral("DefaultDevice"),
                             DefaultDeviceValue(DriveList::DriveText(drive))));
}

// Goes through the registered opener in its own order: create, show, then AfterShown once the
// window is exposed. Null if the opener makes another type of window.
frmScanDisc* ScanScreenTest::OpenScanDisc()
{
    const ScreenOpener& opener = Screens().OpenScanDisc;
    EXPECT_TRUE(opener.IsSet());
    auto* screen = qobject_cast<frmScanDisc*>(opener.Create(at_));
    EXPECT_NE(screen, nullptr);
    if (screen == nullptr)
        return nullptr;
    screen->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(screen));
    if (opener.AfterShown)
        opener.AfterShown(screen);
    return screen;
}

void ScanScreenTest::RegisterStandIns(const std::vector<WizardStep>& steps)
{
    // The step is captured by value, because the wizard calls the factory after this loop has
    // ended.
    for (WizardStep step : steps)
        Wizard().SetFactory(step, [step] { return MakeStandIn(StandInName(step)); });
}

void ScanScreenTest::Uncheck(QWidget* scanDisc, const QStringList& boxes)
{
    for (const QString& name : boxes)
        scanDisc->findChild<QCheckBox*>(name)->setChecked(false);
}

// Directly connected handlers have finished when this returns, so a probe meant to watch them must
// exist before the call.
void ScanScreenTest::ClickNext(QWidget* scanDisc)
{
    QTest::mouseClick(scanDisc->findChild<QPushButton*>(QStringLiteral("cmdNext")), Qt::LeftButton);
}

void ScanScreenTest::Settle()
{
    // processEvents() alone does not carry out deleteLater() requests made outside an event loop,
    // so they are sent explicitly first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace telva::test
