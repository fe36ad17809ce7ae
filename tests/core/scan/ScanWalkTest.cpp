/*
 * Runs ScanEngine over small real folder trees and checks walk order, sorting into lists,
 * progress, cancelling, warnings and recorded sizes. The fixture ties a temporary tree, a
 * recording observer and an engine to the shared Session(). A test fills the tree, may hook
 * onFileListed to cancel or change the disc in mid-walk, calls Scan and then reads the session,
 * the observer and the engine's warnings. Many expected paths come from OnDrive, which looks up
 * the spelling on the disc at the time of the call and keeps the given one where nothing matches.
 */
#include "ScanTree.h"
#include "scan/ScanEngine.h"
#include "shell/FileHelpers.h"
#include "shell/ScanSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace telva {
namespace {

using test::ScanTree;

// Keeps what the engine reports so that tests can check it after the scan. The two function
// members are optional hooks that run inside the callback, while the walk is still under way.
class RecordingObserver final : public ScanObserver {
public:
    void PassStarted(ScanPass, const QString& caption) override { captions.append(caption); }
    void MainProgress(int percent) override { progress.append(percent); }
    // The path and count are stored before the hook runs, so a hook that looks at listed already
    // finds the current file in it.
    void FileListed(const QString& path, std::int32_t count) override
    {
        listed.append(path);
        lastCount = count;
        // Calling an empty std::function would throw, so the hook is tested first.
        if (onFileListed)
            onFileListed(path);
    }
    void ProcessEvents() override
    {
        ++eventRuns;
        if (onProcessEvents)
            onProcessEvents();
    }
    void Problem(const ScanMessage& message) override { problems.append(message); }

    QStringList captions;
    QList<int> progress;
    QStringList listed;
    std::int32_t lastCount = 0;
    int eventRuns = 0;
    QList<ScanMessage> problems;
    std::function<void(const QString&)> onFileListed;
    std::function<void()> onProcessEvents;
};

// Gives no entries at all for an empty list, so sizes and comparisons count real paths only.
QStringList Entries(const SessionList& list)
{
    return list.IsEmpty() ? QStringList() : list.Entries();
}

class ScanWalk : public ::testing::Test {
protected:
    ScanOutcome Scan() { return engine.ScanFiles(tree.Drive()); }

    ScanTree tree;
    RecordingObserver observer;
    // Declared last because it takes the observer's address. The tree comes first, so its folders
    // and TELVA_HOME exist before the engine is built.
    ScanEngine engine {Session(), &observer};
};

// Pre-order, files first, whatever order the file system lists siblings in: a folder's own
// files come before everything below it, and each folder's subtree is one unbroken run.
TEST_F(ScanWalk, WalksDepthFirstWithEachFoldersFilesBeforeItsSubfolders)
{
    // The empty name stands for the drive folder itself.
    const QStringList folders = {QString(),
                                 QStringLiteral("A"),
                                 QStringLiteral("A/B"),
                                 QStringLiteral("A/B/C"),
                                 QStringLiteral("A/D"),
                                 QStringLiteral("E"),
                                 QStringLiteral("E/F"),
                                 QStringLiteral("G")};
    for (const QString& folder : folders) {
        for (int i = 0; i < 3; ++i)
            tree.File((folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("f%1.txt").arg(i));
    }
    // Folders without files must add nothing to either list, so the expected total stays 8 * 3 =
    // 24.
    QDir().mkpath(tree.Drive() + QStringLiteral("/EMPTY/ONLYSUB"));

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    const QStringList found = Entries(Session().FoundFiles);
    ASSERT_EQ(found.size(), folders.size() * 3);
    EXPECT_TRUE(Session().ExternalFiles.IsEmpty());
    // Works on a copy and returns how many entries it removed, so 0 means that no path was listed
    // twice.
    EXPECT_EQ(QStringList(found).removeDuplicates(), 0);

    // For an empty relative path OnDrive returns the drive with a slash at the end, as the
    // prefixes below need.
    const QString root = tree.OnDrive(QString());
    // Keeps the last slash, so "/x/A/f0.txt" gives "/x/A/" and can be compared directly with a
    // prefix.
    auto folderOf = [](const QString& path) { return path.left(path.lastIndexOf(u'/') + 1); };
    for (const QString& folder : folders) {
        const QString prefix = folder.isEmpty() ? root : tree.OnDrive(folder) + u'/';
        qsizetype first = -1;
        qsizetype last = -1;
        qsizetype lastOwn = -1;
        // Starts past the end, so a folder with nothing below it, such as G, still passes the
        // comparison with lastOwn.
        qsizetype firstBelow = found.size();
        for (qsizetype i = 0; i < found.size(); ++i) {
            if (!found[i].startsWith(prefix))
                continue;
            if (first < 0)
                first = i;
            last = i;
            if (folderOf(found[i]) == prefix)
                lastOwn = i;
            else
                firstBelow = qMin(firstBelow, i);
        }
        // A run without gaps is as long as its number of matches. Folder A has four folders of
        // three files, 12 in all, so if its first entry is at 3 its last must be at 14.
        EXPECT_EQ(last - first + 1, found.filter(prefix).size()) << "subtree not contiguous: " << prefix.toStdString();
        EXPECT_LT(lastOwn, firstBelow) << prefix.toStdString();
    }
    EXPECT_EQ(Session().FilesScanned, folders.size() * 3);
    // The archive pass is announced even though this disc holds no archive.
    EXPECT_EQ(observer.captions,
              (QStringList {QStringLiteral("Pre-scanning media..."), QStringLiteral("Scanning media..."),
                            QStringLiteral("Processing archive files...")}));
}

TEST_F(ScanWalk, SortsIntoTheTwoListsAndMapsEachListedPathToTheRealFile)
{
    tree.File(QStringLiteral("Video/clip01.mpg"), "clip");
    // The name without an extension and the one with a leading dot are expected in ExternalFiles,
    // the other two in FoundFiles.
    tree.File(QStringLiteral("read.me"));
    tree.File(QStringLiteral("README"));
    tree.File(QStringLiteral(".hidden.doc"));

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    EXPECT_EQ(Session().ScanDrive, QDir::cleanPath(tree.Drive()));
    EXPECT_EQ(Session().FilesScanned, 4);
    EXPECT_EQ(Entries(Session().ExternalFiles).size(), 2);
    EXPECT_TRUE(Entries(Session().ExternalFiles).contains(tree.OnDrive(QStringLiteral("README"))));
    EXPECT_TRUE(Entries(Session().ExternalFiles).contains(tree.OnDrive(QStringLiteral(".HIDDEN.DOC"))));
    // Asked for in capitals on purpose: OnDrive ignores case and returns the real spelling, which
    // the comparison with /Video/clip01.mpg confirms.
    const QString clip = tree.OnDrive(QStringLiteral("VIDEO/CLIP01.MPG"));
    EXPECT_TRUE(Entries(Session().FoundFiles).contains(clip));
    EXPECT_TRUE(Entries(Session().FoundFiles).contains(tree.OnDrive(QStringLiteral("READ.ME"))));

    EXPECT_EQ(clip, tree.Drive() + QStringLiteral("/Video/clip01.mpg")) << "listed as the file system spells it";
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "clip");
    EXPECT_EQ(observer.listed.size(), 4);
    // The count passed to the observer runs on across both lists: two files in each give 4.
    EXPECT_EQ(observer.lastCount, 4);
}

TEST_F(ScanWalk, ProgressMovesAsTheTopFoldersAreEntered)
{
    for (const char* name : {"T1", "T2", "T3", "T4"})
        tree.File(QString::fromLatin1(name) + QStringLiteral("/SUB/a.txt"));
    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    // Each value is the share of the four top folders already done: 0/4, 1/4, 2/4 and 3/4. The SUB
    // folders add no step, and 100 is not sent.
    EXPECT_EQ(observer.progress, (QList<int> {0, 25, 50, 75}));
    EXPECT_EQ(engine.FoldersDone(), 0); // the archive pass started again on an empty extract folder
}

TEST_F(ScanWalk, RootOnlyDiscLeavesTheProgressAtZero)
{
    tree.File(QStringLiteral("a.txt"));
    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    // Without top folders there is no share to report, so not even a 0 is sent.
    EXPECT_TRUE(observer.progress.isEmpty());
}

// Cancel during the third of five top folders: that folder's files are finished, nothing more
// is entered, and the archive pass lists only what lies directly in the extract folder.
TEST_F(ScanWalk, CancelFinishesTheFolderAndEntersNoOther)
{
    tree.Zip(tree.Drive() + QStringLiteral("/A.ZIP"), {{QStringLiteral("in.txt"), "x"}});
    // Lies directly in the extract folder, so the archive pass should still list it after the
    // cancel, while A.ZIP stays unexpanded.
    ScanTree::Write(tree.Extract() + QStringLiteral("/loose.txt"));
    for (const char* name : {"T1", "T2", "T3", "T4", "T5"}) {
        tree.File(QString::fromLatin1(name) + QStringLiteral("/a.txt"));
        tree.File(QString::fromLatin1(name) + QStringLiteral("/b.txt"));
        tree.File(QString::fromLatin1(name) + QStringLiteral("/DEEP/c.txt"));
    }
    QString cancelledIn;
    observer.onFileListed = [&](const QString& path) {
        // Two progress values are recorded when the third folder's own files are listed, but also
        // while the second folder's DEEP file is, so deep paths are passed over. The check on
        // cancelledIn keeps it to one request.
        if (observer.progress.size() == 2 && !path.contains(QStringLiteral("/DEEP/")) && cancelledIn.isEmpty()) {
            cancelledIn = path.left(path.lastIndexOf(u'/') + 1);
            engine.RequestCancel();
        }
    };

    ASSERT_EQ(Scan(), ScanOutcome::Cancelled);
    const QStringList found = Entries(Session().FoundFiles);
    ASSERT_FALSE(cancelledIn.isEmpty());
    EXPECT_EQ(found.filter(cancelledIn).size(), 2) << "the folder being classified is finished";
    EXPECT_EQ(found.filter(QStringLiteral("/DEEP/")).size(), 2) << "only the first two top folders went deep";
    // No entry is named just T, so OnDrive leaves the name as given and the text matches all of T1
    // to T5. Two complete folders of three files and the two own files of the third make 8.
    EXPECT_EQ(found.filter(tree.OnDrive(QStringLiteral("T"))).size(), 2 * 3 + 2);
    EXPECT_TRUE(found.contains(tree.InExtract(QStringLiteral("LOOSE.TXT"))));
    EXPECT_FALSE(found.contains(tree.InExtract(QStringLiteral("A.ZIP/IN.TXT"))));
}

TEST_F(ScanWalk, SymbolicLinksAreListedAsFilesAndNeverFollowed)
{
    tree.File(QStringLiteral("sub/a.txt"));
    // The archive lies outside the drive, so only the link could bring its content into the scan.
    tree.Zip(tree.Scratch() + QStringLiteral("/outside.zip"), {{QStringLiteral("secret.txt"), "x"}});
    // Points from sub back to the drive folder, so a walk that followed it would go round in
    // circles.
    ASSERT_EQ(::symlink("..", QFile::encodeName(tree.Drive() + QStringLiteral("/sub/loop")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(tree.Scratch() + QStringLiteral("/outside.zip")).constData(),
                        QFile::encodeName(tree.Drive() + QStringLiteral("/link.zip")).constData()),
              0);

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    EXPECT_EQ(Entries(Session().ExternalFiles), QStringList {tree.OnDrive(QStringLiteral("SUB/LOOP"))});
    // The link in the drive's own folder comes before the file in sub, as the walk lists a
    // folder's files first.
    EXPECT_EQ(Entries(Session().FoundFiles),
              (QStringList {tree.OnDrive(QStringLiteral("LINK.ZIP")), tree.OnDrive(QStringLiteral("SUB/A.TXT"))}));
    EXPECT_TRUE(QDir(tree.Extract()).isEmpty()) << "an archive reached through a link is not expanded";
    EXPECT_TRUE(engine.Warnings().isEmpty());
}

TEST_F(ScanWalk, NamesNotValidInTheEncodingKeepTheirExactBytes)
{
    // Neither e9 followed by a plain letter nor a final e0 is valid UTF-8. The folder and file are
    // made with system calls, because a QString could not carry these bytes.
    const QByteArray folder = QFile::encodeName(tree.Drive()) + "/d\xe9j\xe0";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray file = folder + "/caf\xe9.txt";
    const int fd = ::open(file.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "latin", 5), 5);
    ::close(fd);

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    const QStringList found = Entries(Session().FoundFiles);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first(), QFile::decodeName(file)) << "shown with replacement characters";
    EXPECT_EQ(Session().FileBytesPath(found.first()), file);
    // Opening by the returned bytes shows that they lead to the real file, which the displayed
    // name with its replacement characters could not do.
    const int reopened = ::open(Session().FileBytesPath(found.first()).constData(), O_RDONLY);
    ASSERT_GE(reopened, 0);
    char buffer[8] = {};
    EXPECT_EQ(::read(reopened, buffer, sizeof buffer), 5);
    ::close(reopened);
    EXPECT_EQ(ListedFileSizeText(Session(), found.first()), QStringLiteral("1 KB"));
    EXPECT_TRUE(engine.Warnings().isEmpty()) << "a name shown with replacement characters is still listed whole";
}

TEST_F(ScanWalk, NamesEqualApartFromCaseAreTwoFiles)
{
    tree.File(QStringLiteral("Photo.jpg"), "one");
    tree.File(QStringLiteral("PHOTO.JPG"), "two");
    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    QStringList found = Entries(Session().FoundFiles);
    // The file system may list the twins either way round. After sorting, PHOTO.JPG comes first
    // because capitals have lower character codes.
    found.sort();
    // Built by hand, since OnDrive ignores case and would return the same twin for both names.
    EXPECT_EQ(found,
              (QStringList {tree.Drive() + QStringLiteral("/PHOTO.JPG"), tree.Drive() + QStringLiteral("/Photo.jpg")}));
    EXPECT_EQ(Session().FilesScanned, 2);
    EXPECT_TRUE(engine.Warnings().isEmpty());
}

TEST_F(ScanWalk, UnreadableFolderIsReportedAndItsSiblingsAreStillWalked)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads mode-000 folders; the command-line suite covers this with an unprivileged child";
    for (const char* name : {"A", "B", "C"})
        tree.File(QString::fromLatin1(name) + QStringLiteral("/f.txt"));
    const QString locked = tree.Drive() + QStringLiteral("/B");
    QFile::setPermissions(locked, {});
    // The outcome is kept and checked only after the rights are restored, so a failed assertion
    // cannot leave behind a folder that the cleanup may not enter.
    const ScanOutcome outcome = Scan();
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(outcome, ScanOutcome::Completed);
    // Error 13 is EACCES, the system's code for refused access.
    EXPECT_EQ(engine.Warnings(), QStringList {QStringLiteral("Error 13 ") + locked});
    ASSERT_EQ(Session().ScanWarnings.size(), 1U);
    EXPECT_EQ(Session().ScanWarnings.front().Path, locked);
    EXPECT_EQ(Session().ScanWarnings.front().Reason, QStringLiteral("permission denied"));
    EXPECT_EQ(observer.problems.first().Icon, MessageIcon::Warning);
    EXPECT_EQ(Entries(Session().FoundFiles).size(), 2);
}

TEST_F(ScanWalk, DriveThatDisappearsMidWalkEndsWithOneWarningAndKeepsWhatWasFound)
{
    for (const char* name : {"A", "B", "C"}) {
        tree.File(QString::fromLatin1(name) + QStringLiteral("/f.txt"));
        tree.File(QString::fromLatin1(name) + QStringLiteral("/SUB1/g.txt"));
        tree.File(QString::fromLatin1(name) + QStringLiteral("/SUB2/h.txt"));
    }
    observer.onFileListed = [&](const QString&) {
        // The observer has already stored the current path, so a size of 1 means the first file.
        // The drive vanishes with the other eight files not yet listed.
        if (observer.listed.size() == 1)
            QDir(tree.Drive()).removeRecursively();
    };
    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    EXPECT_EQ(Entries(Session().FoundFiles).size(), 1);
    // The folders still to be visited are gone as well, yet the loss of the drive gives one
    // warning and not one for each of them.
    ASSERT_EQ(engine.Warnings().size(), 1);
    EXPECT_TRUE(engine.Warnings().first().contains(QStringLiteral("no longer available")));
}

TEST_F(ScanWalk, DriveThatCannotBeReadIsNotAvailable)
{
    EXPECT_EQ(engine.ScanFiles(tree.Drive() + QStringLiteral("/missing")), ScanOutcome::DriveNotAvailable);
    tree.File(QStringLiteral("plain-file"));
    // The path exists but is no folder, and the outcome is the same as for a path that does not
    // exist.
    EXPECT_EQ(engine.ScanFiles(tree.Drive() + QStringLiteral("/plain-file")), ScanOutcome::DriveNotAvailable);
}

// Scanning a folder that holds the application folder must not list the expanded copies as
// disc files, or list them twice.
TEST_F(ScanWalk, ExtractFolderOnTheScannedDriveIsLeftToTheArchivePass)
{
    tree.Zip(tree.Drive() + QStringLiteral("/A.ZIP"), {{QStringLiteral("x.txt"), "x"}});
    const QString home = tree.Drive() + QStringLiteral("/app");
    QDir().mkpath(home + QStringLiteral("/extract"));
    // Moves the application folder into the scanned drive, replacing the home set by the fixture's
    // tree before the scan starts.
    qputenv("TELVA_HOME", QFile::encodeName(home));
    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    // The walk lists the archive and the archive pass its expanded file. A third entry would mean
    // that the walk had entered the extract folder itself.
    EXPECT_EQ(
        Entries(Session().FoundFiles),
        (QStringList {tree.OnDrive(QStringLiteral("A.ZIP")), tree.OnDrive(QStringLiteral("APP/EXTRACT/A.ZIP/X.TXT"))}));
}

// Each file's size is read once, by the walk: the reports and screens that follow give what it
// read even when the disc has changed since; only the present-state look sees the change.
TEST_F(ScanWalk, SizesAreWhatTheWalkReadOfEachEntry)
{
    tree.File(QStringLiteral("DATA.TXT"), QByteArray(3000, 'x'));
    QDir().mkpath(tree.Drive() + QStringLiteral("/SUB"));
    const QString drive = tree.Drive() + u'/';
    // The three links cover a target that is a file, one that does not exist and one that is a
    // folder.
    ASSERT_TRUE(QFile::link(drive + QStringLiteral("DATA.TXT"), drive + QStringLiteral("TODATA.TXT")));
    ASSERT_TRUE(QFile::link(drive + QStringLiteral("MISSING"), drive + QStringLiteral("DANGLING.TXT")));
    ASSERT_TRUE(QFile::link(drive + QStringLiteral("SUB"), drive + QStringLiteral("TOSUB.TXT")));
    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    // From here on the recorded 3000 bytes can come only from the scan, and TODATA.TXT has lost
    // its target too.
    ASSERT_TRUE(QFile::remove(drive + QStringLiteral("DATA.TXT")));

    struct Expected {
        const char* name;
        const char* sizeText;
        std::optional<qint64> length; // a folder's own size is the file system's
    };
    // The link to the file takes its target's size, and 3000 / 1024 = 2.93 is shown as 3 KB. The
    // other two links have no file size to show and give "Error".
    for (const Expected& entry : {Expected {"DATA.TXT", "3 KB", 3000}, Expected {"TODATA.TXT", "3 KB", 3000},
                                  Expected {"DANGLING.TXT", "Error", 0}, Expected {"TOSUB.TXT", "Error", {}}}) {
        // DATA.TXT is no longer on the disc, so OnDrive keeps the given spelling, which matches
        // the listed one because the file was created in capitals.
        const QString listed = tree.OnDrive(QString::fromLatin1(entry.name));
        ASSERT_TRUE(Entries(Session().FoundFiles).contains(listed)) << entry.name;
        EXPECT_EQ(ListedFileSizeText(Session(), listed), QString::fromLatin1(entry.sizeText)) << entry.name;
        EXPECT_TRUE(ListedFileExists(Session(), listed)) << entry.name;
        if (entry.length.has_value()) {
            EXPECT_EQ(ListedFileLength(Session(), listed), *entry.length) << entry.name;
        }
        // The combined call must agree with the two separate ones, also for the folder link, whose
        // length is not fixed here.
        const ListedFileSize both = ListedFileSizeAndLength(Session(), listed);
        EXPECT_EQ(both.Text, QString::fromLatin1(entry.sizeText)) << entry.name;
        EXPECT_EQ(both.Length, ListedFileLength(Session(), listed)) << entry.name;
    }
    // A file that is gone now gives -1, while a link whose target does not exist is still present
    // itself and gives 0.
    EXPECT_EQ(PresentFileLength(Session(), tree.OnDrive(QStringLiteral("DATA.TXT"))), -1);
    EXPECT_EQ(PresentFileLength(Session(), tree.OnDrive(QStringLiteral("DANGLING.TXT"))), 0);
}

} // namespace
} // namespace telva
