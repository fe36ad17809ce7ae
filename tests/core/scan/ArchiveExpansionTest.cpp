/*
 * Builds real ZIP files on a ScanTree's drive and checks what a scan, or the expansion code called
 * directly, makes of them. The fixture tests put archives on the drive, call Scan() and compare
 * four results: the list in the shared Session(), the copies below the extract folder, the
 * engine's warnings and what ArchiveObserver recorded. Archives, settings and environment
 * variables must be in place before Scan() runs. The tests of ExpandArchiveInto, TestArchive and
 * LastZipEndSignature skip the engine, so that budgets, sizes and byte positions can be set
 * exactly.
 */
#include "scan/ArchiveExpansion.h"

#include "ScanTree.h"
#include "scan/ScanEngine.h"
#include "shell/ScanSession.h"

#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace telva {
namespace {

using test::ScanTree;

// Keeps what the engine reports during a scan so that a test can check it afterwards. Through
// onProgress a test can also act while an archive is being expanded, which is how the cancel test
// gets into the middle of one.
class ArchiveObserver final : public ScanObserver {
public:
    void ArchiveStarted(const QString& path) override { started.append(path); }
    void ArchiveProgress(int percent) override
    {
        // Stored before the callback runs, so the list is already up to date for whatever the
        // callback does. The check that follows is needed because calling an empty std::function
        // throws, and only the cancel test sets one.
        progress.append(percent);
        if (onProgress)
            onProgress(percent);
    }
    void Problem(const ScanMessage& message) override { problems.append(message); }

    QStringList started;
    QList<int> progress;
    QList<ScanMessage> problems;
    std::function<void(int)> onProgress;
};

// An empty list is answered here, so that Entries() is only asked of a list that holds something.
// A test that finds nothing then fails on a comparison with an empty QStringList.
QStringList Entries(const SessionList& list)
{
    return list.IsEmpty() ? QStringList() : list.Entries();
}

QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    // Hidden and System make dot files and links that lead nowhere count as well. Folders are not
    // returned, so an empty folder left behind goes unseen; a test that cares about one has to
    // look at the directory itself.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    // Each path is cut after the folder and one slash, so the folder must come without a trailing
    // slash: below /t/x, the file /t/x/A.ZIP/b.txt becomes A.ZIP/b.txt.
    while (it.hasNext())
        files.append(it.next().mid(folder.size() + 1));
    // The iterator gives the file system's order, which is not fixed. Sorting compares character
    // codes, so capitals come before small letters, and the expected lists in the tests have to be
    // written in that order.
    files.sort();
    return files;
}

class ArchiveScan : public ::testing::Test {
protected:
    ScanOutcome Scan() { return engine.ScanFiles(tree.Drive()); }

    // The order of these members matters: the engine is given the observer's address, so the
    // observer is declared before it, is built first and is destroyed last.
    ScanTree tree;
    ArchiveObserver observer;
    ScanEngine engine {Session(), &observer};
};

TEST_F(ArchiveScan, ArchiveContentsFollowTheDiscFilesUnderTheExtractFolder)
{
    // One entry at the top and one in a folder show that the folders inside an archive are kept
    // below the archive's own folder.
    tree.Zip(tree.Drive() + QStringLiteral("/A.ZIP"),
             {{QStringLiteral("X.TXT"), "x"}, {QStringLiteral("SUB/Y.JPG"), "y"}});
    tree.File(QStringLiteral("Z/LAST.TXT"));

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    // Compared as an ordered list: Z/LAST.TXT comes after A.ZIP on the disc, yet still stands
    // before everything expanded from A.ZIP.
    EXPECT_EQ(Entries(Session().FoundFiles),
              (QStringList {tree.OnDrive(QStringLiteral("A.ZIP")), tree.OnDrive(QStringLiteral("Z/LAST.TXT")),
                            tree.InExtract(QStringLiteral("A.ZIP/X.TXT")),
                            tree.InExtract(QStringLiteral("A.ZIP/SUB/Y.JPG"))}));
    // Two files on the disc and two from the archive. The archive itself counts as a file, and its
    // contents are counted on top of it.
    EXPECT_EQ(Session().FilesScanned, 4);
    EXPECT_EQ(observer.started, QStringList {tree.OnDrive(QStringLiteral("A.ZIP"))});
    // Has to be an ASSERT, since last() must not be called on an empty list.
    ASSERT_FALSE(observer.progress.isEmpty());
    EXPECT_EQ(observer.progress.last(), 100);
    EXPECT_TRUE(engine.Warnings().isEmpty());
    QFile copy(tree.InExtract(QStringLiteral("A.ZIP/SUB/Y.JPG")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "y");
}

TEST_F(ArchiveScan, SelfExtractingProgramIsListedAndExpanded)
{
    const QString stub = QStandardPaths::findExecutable(QStringLiteral("unzipsfx"));
    if (stub.isEmpty())
        GTEST_SKIP() << "unzipsfx not installed";
    const QString archive = tree.Scratch() + QStringLiteral("/payload.zip");
    tree.Zip(archive, {{QStringLiteral("SETUP.INI"), "[setup]"}});
    QFile out(tree.Drive() + QStringLiteral("/SETUP.EXE"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    QFile stubFile(stub);
    QFile payload(archive);
    ASSERT_TRUE(stubFile.open(QIODevice::ReadOnly) && payload.open(QIODevice::ReadOnly));
    // A self-extracting program is the extractor's bytes with an ordinary ZIP file behind them, so
    // joining the two files is enough to make one.
    out.write(stubFile.readAll() + payload.readAll());
    // Closed before zip works on the file, so that no bytes are still waiting in the buffer of
    // this QFile.
    out.close();
    // The offsets in the payload count from the start of the payload, but the extractor now stands
    // in front of it. With -A, zip rewrites them to count from the start of the joined file.
    ScanTree::Run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-A"), out.fileName()});
    // a plain program is no archive: listed, not expanded, no message
    QFile::copy(QStringLiteral("/bin/true"), tree.Drive() + QStringLiteral("/TOOL.EXE"));

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    const QStringList found = Entries(Session().FoundFiles);
    EXPECT_TRUE(found.contains(tree.OnDrive(QStringLiteral("SETUP.EXE"))));
    EXPECT_TRUE(found.contains(tree.OnDrive(QStringLiteral("TOOL.EXE"))));
    EXPECT_TRUE(found.contains(tree.InExtract(QStringLiteral("SETUP.EXE/SETUP.INI"))));
    // SETUP.EXE, SETUP.INI and TOOL.EXE. A fourth name would mean that something was expanded from
    // the plain program.
    EXPECT_EQ(found.size(), 3);
    EXPECT_TRUE(engine.Warnings().isEmpty());
}

TEST_F(ArchiveScan, ArchivesOfTheSameNameExpandIntoTheirOwnFolders)
{
    // Archive name and entry name are the same in both folders, so only the content can show which
    // archive a copy came from. If both were expanded into one DATA.ZIP folder, one copy would
    // replace the other.
    tree.Zip(tree.Drive() + QStringLiteral("/ONE/DATA.ZIP"), {{QStringLiteral("a.txt"), "one"}});
    tree.Zip(tree.Drive() + QStringLiteral("/TWO/DATA.ZIP"), {{QStringLiteral("a.txt"), "two"}});
    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    for (const char* folder : {"ONE", "TWO"}) {
        const QString listed = tree.InExtract(QString::fromLatin1(folder) + QStringLiteral("/DATA.ZIP/A.TXT"));
        ASSERT_TRUE(Entries(Session().FoundFiles).contains(listed)) << folder;
        QFile copy(listed);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // The content is the folder's name in small letters: the copy below ONE must read "one".
        EXPECT_EQ(copy.readAll(), QByteArray(folder).toLower());
    }
}

// Cases of files ending .ZIP that are no readable archive: listed, nothing expanded, silent.
struct UnreadableCase {
    const char* name;
    // Creates the case's file at the given path. The tree is passed as well because the truncated
    // case needs its Zip() to build a whole archive first.
    std::function<void(const ScanTree&, const QString&)> make;
};

class UnreadableArchive : public ::testing::TestWithParam<UnreadableCase> { };

TEST_P(UnreadableArchive, IsListedWithoutExpansionOrMessage)
{
    ScanTree tree;
    const QString path = tree.Drive() + QStringLiteral("/BAD.ZIP");
    GetParam().make(tree, path);
    ScanEngine engine {Session()};
    ASSERT_EQ(engine.ScanFiles(tree.Drive()), ScanOutcome::Completed);
    EXPECT_EQ(Entries(Session().FoundFiles), QStringList {tree.OnDrive(QStringLiteral("BAD.ZIP"))});
    // Stricter than FilesBelow: a folder created for the archive and left empty would fail here
    // too.
    EXPECT_TRUE(QDir(tree.Extract()).isEmpty());
    EXPECT_TRUE(engine.Warnings().isEmpty()) << engine.Warnings().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableArchive,
    ::testing::Values(UnreadableCase {"text",
                                      [](const ScanTree&, const QString& path) {
                                          ScanTree::Write(path, "this is no archive\n");
                                      }},
                      UnreadableCase {"empty", [](const ScanTree&, const QString& path) { ScanTree::Write(path, {}); }},
                      UnreadableCase {"truncated",
                                      [](const ScanTree& tree, const QString& path) {
                                          // Stored without compression, so the file is a little
                                          // over 10,000 bytes long. Half of that is cut away
                                          // below, and with it the directory and the end record,
                                          // which a ZIP file keeps at its tail.
                                          tree.Zip(path,
                                                   {{QStringLiteral("a.txt"), QByteArray(5000, 'a')},
                                                    {QStringLiteral("b.txt"), QByteArray(5000, 'b')}},
                                                   {QStringLiteral("-0")});
                                          QFile file(path);
                                          file.resize(file.size() / 2);
                                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArchiveScan, EntriesReachingOutsideTheArchiveFolderAreRefused)
{
    const QString archive = tree.Drive() + QStringLiteral("/SLIP.ZIP");
    // Six entries: three whose names lead out of the archive's folder, a symbolic link to /etc, a
    // file whose path runs through that link, and a harmless one. The upper 16 bits of
    // external_attr hold the Unix mode, and 0o120777 marks a link.
    tree.Python(QStringLiteral("import zipfile\n"
                               "z = zipfile.ZipFile(%1, 'w')\n"
                               "z.writestr('../../evil.txt', 'evil')\n"
                               "z.writestr('/abs.txt', 'abs')\n"
                               "z.writestr('sub/../../../evil2.txt', 'evil')\n"
                               "link = zipfile.ZipInfo('link')\n"
                               "link.external_attr = 0o120777 << 16\n"
                               "z.writestr(link, '/etc')\n"
                               "z.writestr('link/through.txt', 'x')\n"
                               "z.writestr('good.txt', 'good')\n"
                               "z.close()\n")
                    .arg(QStringLiteral("'%1'").arg(archive)));

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    // The file link/through.txt is written because the link itself was refused: "link" becomes an
    // ordinary folder inside SLIP.ZIP, and the file stays below the extract folder instead of
    // landing in /etc.
    EXPECT_EQ(FilesBelow(tree.Extract()),
              (QStringList {QStringLiteral("SLIP.ZIP/good.txt"), QStringLiteral("SLIP.ZIP/link/through.txt")}));
    EXPECT_FALSE(QFile::exists(tree.Home() + QStringLiteral("/evil.txt")));
    EXPECT_FALSE(QFile::exists(tree.Drive() + QStringLiteral("/evil.txt")));
    EXPECT_FALSE(QFileInfo(tree.Extract() + QStringLiteral("/SLIP.ZIP/link")).isSymLink());
    ASSERT_EQ(engine.Warnings().size(), 1);
    EXPECT_TRUE(engine.Warnings().first().contains(tree.OnDrive(QStringLiteral("SLIP.ZIP"))));
    // The three names leading outside and the link make four. They share one warning with a count
    // instead of getting one each.
    EXPECT_TRUE(engine.Warnings().first().contains(QStringLiteral(": 4 entries")));
}

TEST_F(ArchiveScan, ArchiveThatWouldFillTheDiskIsNotExpanded)
{
    const QString bomb = tree.Drive() + QStringLiteral("/BOMB.ZIP");
    // Writes 200 blocks of 1 MiB as a stream. The size is not known when the entry is opened,
    // which is why room for ZIP64 sizes is asked for up front.
    tree.Python(QStringLiteral("import zipfile\n"
                               "with zipfile.ZipFile('%1', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                               "    with z.open('zeros.bin', 'w', force_zip64=True) as f:\n"
                               "        block = bytes(1 << 20)\n"
                               "        for _ in range(200): f.write(block)\n")
                    .arg(bomb));
    tree.Zip(tree.Drive() + QStringLiteral("/SMALL.ZIP"), {{QStringLiteral("small.txt"), "s"}});
    // Zeros pack far beyond the ratio limit, which is turned off here to reach the space check.
    ScanTree::Write(tree.Home() + QStringLiteral("/telva.ini"), "[Scan]\nMaxExpansionRatio=0\n");
    // Leave the scan 20 MB of room: the 200 MB inside the bomb do not fit, the small archive does.
    const qint64 available = QStorageInfo(tree.Extract()).bytesAvailable();
    // The reserve is what the scan must leave free, so the room is the free space less the
    // reserve: with 500 MiB free the reserve is 480 MiB and 20 MiB remain.
    qputenv("TELVA_TEST_EXTRACT_RESERVE_BYTES", QByteArray::number(available - 20 * 1024 * 1024));
    const ScanOutcome outcome = Scan();
    // The variable belongs to the whole process, so it is removed before the first ASSERT, which
    // could leave the test early and hand the reserve on to later ones.
    qunsetenv("TELVA_TEST_EXTRACT_RESERVE_BYTES");

    ASSERT_EQ(outcome, ScanOutcome::Completed);
    EXPECT_EQ(FilesBelow(tree.Extract()), QStringList {QStringLiteral("SMALL.ZIP/small.txt")});
    ASSERT_EQ(engine.Warnings().size(), 1);
    EXPECT_TRUE(engine.Warnings().first().contains(tree.OnDrive(QStringLiteral("BOMB.ZIP"))));
    EXPECT_TRUE(engine.Warnings().first().contains(QStringLiteral("disk space")));
    // Refusing to expand an archive does not take the archive itself out of the list.
    EXPECT_TRUE(Entries(Session().FoundFiles).contains(tree.OnDrive(QStringLiteral("BOMB.ZIP"))));
}

// An archive that lies about its sizes is stopped by the bytes actually written.
TEST(ArchiveExpansion, ByteBudgetHoldsEvenWhenTheDeclaredSizeLies)
{
    ScanTree tree;
    const QString archive = tree.Scratch() + QStringLiteral("/big.zip");
    tree.Zip(archive, {{QStringLiteral("a.bin"), QByteArray(4 << 20, 'a')}});
    ExpansionRequest request;
    request.ArchivePath = QFile::encodeName(archive);
    request.TargetFolder = QFile::encodeName(tree.Extract() + QStringLiteral("/big"));
    // A budget of 1 MiB against an entry of 4 MiB. With the declared size given as 0, a check made
    // ahead of writing has nothing to object to, so the limit has to take hold while the bytes are
    // written.
    request.ByteBudget = 1 << 20;
    request.DeclaredBytes = 0; // as if the directory said nothing
    const ExpansionResult result = ExpandArchiveInto(request);
    EXPECT_TRUE(result.OutOfSpace);
    EXPECT_TRUE(FilesBelow(tree.Extract()).isEmpty()) << "the partial copy is removed";
}

// Bytes that deflate only a little, the same for the same seed.
QByteArray Noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) {
        // Unsigned arithmetic wraps at 32 bits, which is what the generator relies on. Seed 1
        // becomes 1015568748, whose top byte is 60, so the first byte of Noise(n, 1) is 60.
        seed = seed * 1664525U + 1013904223U;
        // Takes the top byte, since the low bits of such a generator repeat quickly, and keeps six
        // bits of it. Every byte is thus from 0 to 63, which the damage done to two.bin further
        // down depends on.
        byte = char((seed >> 24) & 0x3F);
    }
    return bytes;
}

// Entries large enough to be written beside their decompression: every copy holds its entry's
// bytes exactly, and a large entry whose data fails its check leaves no copy and stops nothing.
TEST(ArchiveExpansion, LargeEntriesAreCopiedWholeOrNotAtAll)
{
    ScanTree tree;
    // The two large entries stand among small ones, so a small entry also follows each large one.
    // The extra byte in one.bin makes its size no multiple of a power of two, so the last piece of
    // any such block size is a partial one.
    const QList<std::pair<QString, QByteArray>> files = {{QStringLiteral("one.bin"), Noise((9 << 20) + 1, 1)},
                                                         {QStringLiteral("small.txt"), "small"},
                                                         {QStringLiteral("two.bin"), Noise(12 << 20, 2)},
                                                         {QStringLiteral("last.txt"), "last"}};
    const QString whole = tree.Scratch() + QStringLiteral("/whole.zip");
    tree.Zip(whole, files);
    // Stored, so that a byte of two.bin can be changed in place; its checksum then fails.
    const QString damaged = tree.Scratch() + QStringLiteral("/damaged.zip");
    tree.Zip(damaged, files, {QStringLiteral("-0")});
    {
        // The block around this file closes it before the archive is expanded, so the changed byte
        // has reached the disk by then.
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        // Stored data lies in the archive unchanged, so the first 64 bytes of two.bin are enough
        // to find where it begins.
        const qsizetype at = bytes.indexOf(files[2].second.first(64));
        ASSERT_GE(at, 0);
        // Ten MiB into an entry of twelve, so most of the data is good before the bad byte is met.
        // Noise never yields a byte above 63, so 0xFF is sure to differ from what it replaces.
        file.seek(at + (10 << 20));
        file.write("\xFF");
    }
    struct Case {
        QString Archive;
        // Sorted by name, as FilesBelow returns it, and not in the order of the archive.
        QStringList Copied;
        int Damaged;
    };
    for (const Case& c : {Case {whole, {QStringLiteral("last.txt"), QStringLiteral("one.bin"), QStringLiteral("small.txt"),
                                        QStringLiteral("two.bin")}, 0},
                          Case {damaged, {QStringLiteral("last.txt"), QStringLiteral("one.bin"), QStringLiteral("small.txt")}, 1}}) {
        // Each archive gets a folder of its own, named whole or damaged, so copies from the first
        // round cannot pass for those of the second.
        const QString target = tree.Extract() + u'/' + QFileInfo(c.Archive).completeBaseName();
        ExpansionRequest request;
        request.ArchivePath = QFile::encodeName(c.Archive);
        request.TargetFolder = QFile::encodeName(target);
        const ExpansionResult result = ExpandArchiveInto(request);
        EXPECT_EQ(result.DamagedEntries, c.Damaged) << c.Archive.toStdString();
        EXPECT_EQ(result.WriteFailure, 0) << c.Archive.toStdString();
        EXPECT_EQ(FilesBelow(target), c.Copied) << c.Archive.toStdString();
        for (const auto& [name, content] : files) {
            QFile copy(target + u'/' + name);
            if (c.Copied.contains(name)) {
                ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << name.toStdString();
                // Compared inside EXPECT_TRUE, so a difference prints the two names and not
                // megabytes of content.
                EXPECT_TRUE(copy.readAll() == content) << c.Archive.toStdString() << ": " << name.toStdString();
            }
        }
    }
}

TEST_F(ArchiveScan, NestedArchivesAreListedDownToEightLevels)
{
    // L9.ZIP holds DEEP.TXT, L8.ZIP holds L9.ZIP, ... L1.ZIP on the disc holds L2.ZIP.
    QString inner = tree.Scratch() + QStringLiteral("/L9.ZIP");
    tree.Zip(inner, {{QStringLiteral("DEEP.TXT"), "deep"}});
    // Works from the inside out: each round packs the archive made before it, together with a note
    // that tells the level. Only the last round, level 1, writes to the drive; the others stay in
    // the scratch folder, where the scan does not look.
    for (int level = 8; level >= 1; --level) {
        QFile innerFile(inner);
        ASSERT_TRUE(innerFile.open(QIODevice::ReadOnly));
        const QString outer = (level == 1 ? tree.Drive() : tree.Scratch()) + QStringLiteral("/L%1.ZIP").arg(level);
        tree.Zip(outer,
                 {{QStringLiteral("L%1.ZIP").arg(level + 1), innerFile.readAll()},
                  {QStringLiteral("NOTE%1.TXT").arg(level), "n"}});
        inner = outer;
    }
    tree.File(QStringLiteral("DISC.TXT"));

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    const QStringList found = Entries(Session().FoundFiles);
    // Works on a copy because removeDuplicates changes its list; it returns how many it took out.
    EXPECT_EQ(QStringList(found).removeDuplicates(), 0);
    for (int level = 1; level <= 9; ++level) {
        const QString name = QStringLiteral("/L%1.ZIP").arg(level);
        // Matches only the end of the path, since the contents of L1.ZIP also carry /L1.ZIP/ in
        // theirs. L9.ZIP counts as well: it came out of L8.ZIP and is listed, though not opened.
        EXPECT_EQ(std::count_if(found.cbegin(), found.cend(), [&](const QString& p) { return p.endsWith(name); }), 1)
            << level;
    }
    // NOTE8.TXT comes from the eighth archive, the last one expanded. DEEP.TXT lies in the ninth
    // and must not appear.
    for (int level = 1; level <= 8; ++level)
        EXPECT_EQ(found.filter(QStringLiteral("/NOTE%1.TXT").arg(level)).size(), 1) << level;
    EXPECT_TRUE(found.filter(QStringLiteral("DEEP.TXT")).isEmpty());
    // the disc's files come first, then everything expanded
    QStringList disc = found.mid(0, 2);
    // Only the place of the two disc files at the head of the list is checked, not which of them
    // comes first.
    disc.sort();
    EXPECT_EQ(disc, (QStringList {tree.OnDrive(QStringLiteral("DISC.TXT")), tree.OnDrive(QStringLiteral("L1.ZIP"))}));
    const QString extract = tree.InExtract(QString());
    for (qsizetype i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i].startsWith(extract), i >= 2) << found[i].toStdString();
    ASSERT_EQ(engine.Warnings().size(), 1);
    EXPECT_TRUE(engine.Warnings().first().contains(QStringLiteral("/L9.ZIP")));
    EXPECT_TRUE(engine.Warnings().first().contains(QStringLiteral("more than 8 archives deep")));
}

TEST_F(ArchiveScan, EncryptedAndDamagedEntriesAreSkippedAndTheOthersExpanded)
{
    const QString locked = tree.Drive() + QStringLiteral("/LOCKED.ZIP");
    tree.Zip(locked, {{QStringLiteral("secret.txt"), "secret"}}, {QStringLiteral("-P"), QStringLiteral("pw")});
    // The second call adds to the same archive without a password, so LOCKED.ZIP holds one
    // encrypted and one readable entry.
    tree.Zip(locked, {{QStringLiteral("plain.txt"), "plain"}});

    const QString damaged = tree.Drive() + QStringLiteral("/DAMAGED.ZIP");
    const QByteArray marker(3000, 'm');
    tree.Zip(damaged, {{QStringLiteral("bad.txt"), marker}, {QStringLiteral("good.txt"), "good"}},
             {QStringLiteral("-0")});
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(marker);
    ASSERT_GE(at, 0);
    // One byte changed in place: the sizes and headers still agree and only the checksum can tell.
    // The entry is stored, so the marker can be found in the archive as it is.
    bytes[at + 100] = 'X';
    // Reading has left the position at the end, and without the seek the changed bytes would be
    // appended to the old ones.
    file.seek(0);
    file.write(bytes);
    file.close();

    ASSERT_EQ(Scan(), ScanOutcome::Completed);
    EXPECT_EQ(FilesBelow(tree.Extract()),
              (QStringList {QStringLiteral("DAMAGED.ZIP/good.txt"), QStringLiteral("LOCKED.ZIP/plain.txt")}));
    const QString warnings = engine.Warnings().join(u'\n');
    EXPECT_TRUE(warnings.contains(tree.OnDrive(QStringLiteral("LOCKED.ZIP")) + QStringLiteral(": 1 encrypted")))
        << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(tree.OnDrive(QStringLiteral("DAMAGED.ZIP")) + QStringLiteral(": 1 damaged")))
        << warnings.toStdString();
}

TEST_F(ArchiveScan, CancelAbortsTheExpansionInProgress)
{
    QList<std::pair<QString, QByteArray>> files;
    // Forty entries of 200 KiB, stored, so a cancel at ten percent leaves plenty of work that must
    // not be done.
    for (int i = 0; i < 40; ++i)
        files.append({QStringLiteral("f%1.bin").arg(i), QByteArray(200 * 1024, char('a' + i % 26))});
    tree.Zip(tree.Drive() + QStringLiteral("/BIG.ZIP"), files, {QStringLiteral("-0")});
    tree.Zip(tree.Drive() + QStringLiteral("/SUB/LATER.ZIP"), {{QStringLiteral("l.txt"), "l"}});
    observer.onProgress = [&](int percent) {
        if (percent >= 10)
            engine.RequestCancel();
    };

    ASSERT_EQ(Scan(), ScanOutcome::Cancelled);
    const QStringList written = FilesBelow(tree.Extract());
    // At least one file and fewer than forty: the cancel took effect during the expansion, neither
    // before it nor after it.
    EXPECT_FALSE(written.isEmpty());
    EXPECT_LT(written.size(), 40);
    EXPECT_TRUE(written.filter(QStringLiteral("LATER")).isEmpty());
    // The copies already written are not listed, and neither is SUB/LATER.ZIP, because the scan
    // ended before it got that far.
    EXPECT_EQ(Entries(Session().FoundFiles), QStringList {tree.OnDrive(QStringLiteral("BIG.ZIP"))});
}

// The backward search gives what a plain search from the end gives, wherever the signature lies
// against the blocks it is searched in, among bytes that start it but do not finish it.
TEST(ZipEndSignature, IsTheLastOneWithRoomForItsRecord)
{
    const QByteArray signature("PK\x05\x06", 4);
    const auto expected = [&](const QByteArray& bytes, qsizetype room) {
        // Starts at the last position that still leaves room bytes to the end, and never less than
        // the signature's own four: with 30 bytes and a room of 22 it starts at 8. Fewer bytes
        // than the room give a negative start and the answer -1.
        for (qsizetype at = bytes.size() - qMax<qsizetype>(room, 4); at >= 0; --at) {
            if (bytes.mid(at, 4) == signature)
                return at;
        }
        return qsizetype(-1);
    };
    for (qsizetype size = 0; size <= 70; ++size) {
        // Gives PKPPKPPKP and so on: every third byte begins a signature that is never finished,
        // so a search that gives up or jumps too far after a false start is caught.
        QByteArray noise(size, 'P');
        for (qsizetype i = 1; i < size; i += 3)
            noise[i] = 'K';
        EXPECT_EQ(LastZipEndSignature(noise, 22), -1) << size;
        for (qsizetype at = 0; at + 4 <= size; ++at) {
            QByteArray bytes = noise;
            bytes.replace(at, 4, signature);
            // With a room of 4 every position counts. With 22, the size of an end record, 70 bytes
            // have their last valid position at 48; a signature at 49 must give -1.
            for (const qsizetype room : {qsizetype(4), qsizetype(22)})
                EXPECT_EQ(LastZipEndSignature(bytes, room), expected(bytes, room)) << size << " " << at << " " << room;
        }
    }
}

// The reader finds an archive's end record in the file's last 16 KiB only: a comment longer than
// that leaves the archive unread, as it always did.
TEST(ZipComment, DecidesWhetherTheArchiveIsReadAsTheReaderDoes)
{
    ScanTree tree;
    // The end record is 22 bytes long and the comment follows it. A comment of 16361 makes 16383
    // bytes, just under 16 KiB, and is read; one more makes 16384 and is not.
    for (const int length : {16000, 16361, 16362, 30000}) {
        const QString path = tree.Drive() + QStringLiteral("/C%1.ZIP").arg(length);
        tree.Python(QStringLiteral("import zipfile\n"
                                   "with zipfile.ZipFile('%1', 'w') as z:\n"
                                   "    z.writestr('a.txt', 'a')\n"
                                   "    z.comment = b'c' * %2\n")
                        .arg(path)
                        .arg(length));
        const ArchiveTest test = TestArchive(QFile::encodeName(path));
        EXPECT_EQ(test.Compressed, length <= 16361) << length;
        // An archive whose end record is not found counts as no archive, not as an error.
        EXPECT_EQ(test.FailureNumber, 0) << length;
    }
}

TEST(ArchiveTestFailures, AFileThatCannotBeOpenedIsAFailureWithItsNumber)
{
    ScanTree tree;
    const QString path = tree.Drive() + QStringLiteral("/LOCKED.ZIP");
    tree.Zip(path, {{QStringLiteral("a.txt"), "a"}});
    // Root may read a file whatever its mode, so the error could not occur. The skip comes before
    // the permissions are touched.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens mode-000 files";
    QFile::setPermissions(path, {});
    ScanEngine engine {Session()};
    ASSERT_EQ(engine.ScanFiles(tree.Drive()), ScanOutcome::Completed);
    // Error 13 is EACCES on Linux. The whole list is compared, so a second warning about the same
    // file would fail too.
    EXPECT_EQ(engine.Warnings(), QStringList{QStringLiteral("Error 13 while reading Zip file.  Zip file will be ignored: ")
                                             + tree.OnDrive(QStringLiteral("LOCKED.ZIP"))});
}

} // namespace
} // namespace telva
