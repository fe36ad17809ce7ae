/*
 * Runs a real scan over a small disc tree and checks the inventory made from the session it leaves
 * behind. The fixture builds the tree, scans it with hashing switched on, adds one operator tick,
 * and then turns session and hashes into a header and a map of rows keyed by path. The tests only
 * read these results. Because the session is shared program state, the setup clears its log of
 * checked files before scanning.
 */
#include "report/InventoryFromScan.h"

#include "../scan/ScanTree.h"
#include "hash/ScanHashes.h"
#include "scan/ScanEngine.h"
#include "shell/ScanSession.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>
#include <map>

namespace {

using telva::InventoryFile;
using telva::InventoryKind;

// Computes the expected digest with Qt from the known content, so a row's hash is compared with a
// value that did not pass through the scan.
QString Hex(const QByteArray& content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

// A real scan of a disc with an archive inside an archive, hashed during the walk.
class InventoryFromScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.File(QStringLiteral("Films/Intro.mpg"), "intro");
        tree.File(QStringLiteral("VIDEO_TS/VTS_01_1.VOB"), "vob");
        tree.File(QStringLiteral("notes.doc"), "notes");
        // The inner archive is first built in the scratch folder; its bytes then become a member
        // of PACK.ZIP, so on the disc it exists only inside that archive.
        const QString inner = tree.Scratch() + QStringLiteral("/inner/INNER.ZIP");
        tree.Zip(inner, {{QStringLiteral("deep.txt"), "deep"}});
        QFile innerZip(inner);
        ASSERT_TRUE(innerZip.open(QIODevice::ReadOnly));
        tree.Zip(tree.Drive() + QStringLiteral("/Pack/PACK.ZIP"),
                 {{QStringLiteral("Read Me.txt"), "member"}, {QStringLiteral("INNER.ZIP"), innerZip.readAll()}});

        telva::ScanSession& session = telva::Session();
        session.CheckedFilesLog.Clear();
        // The hash store has to be attached before ScanFiles, as files are hashed while the walk
        // visits them.
        engine.HashFilesInto(&hashes);
        started = QDateTime::currentDateTimeUtc();
        ASSERT_EQ(engine.ScanFiles(tree.Drive()), telva::ScanOutcome::Completed);
        hashes.Finish();
        // The operator ticked the film in the video review.
        session.CheckedFilesLog.Append({session.FoundFiles.At(session.FoundFiles.Entries().indexOf(
                                            tree.OnDrive(QStringLiteral("FILMS/INTRO.MPG"))))
                                            + QStringLiteral(" (1 KB)"),
                                        QStringLiteral("Video")});
        telva::InventoryScan scan;
        scan.Started = started;
        scan.Finished = QDateTime::currentDateTimeUtc();
        scan.RanToEnd = true;
        scan.Hashes = &hashes;
        const telva::InventoryInput input = telva::InventoryFromScan(session, scan);
        header = input.Header;
        // Rows are keyed by path, so two rows with the same path would collapse into one and the
        // count of 7 would no longer hold.
        input.EachFile([this](const InventoryFile& file) { files[file.Path] = file; });
    }

    // Finds an extracted file by the end of its path, since the folders between the extract root
    // and the name are not spelled out here. Callers pass a leading slash so that a whole file
    // name must match. Gives an empty string when nothing matches, which callers assert against
    // before using files.at.
    QString Member(const QString& below) const
    {
        for (const auto& [path, file] : files) {
            if (path.startsWith(tree.Extract()) && path.endsWith(below))
                return path;
        }
        return {};
    }

    telva::test::ScanTree tree;
    telva::ScanEngine engine {telva::Session()};
    telva::ScanHashes hashes;
    QDateTime started;
    telva::InventoryHeader header;
    std::map<QString, InventoryFile> files;
};

TEST_F(InventoryFromScan, HasOneRowPerFileWithItsKindBytesAndHash)
{
    // Four files lie on the disc, two come out of PACK.ZIP and one out of INNER.ZIP: 4 + 2 + 1 =
    // 7.
    ASSERT_EQ(files.size(), 7U);
    const InventoryFile& film = files.at(tree.Drive() + QStringLiteral("/Films/Intro.mpg"));
    EXPECT_EQ(film.Kind, InventoryKind::Video);
    EXPECT_EQ(film.Bytes, 5);
    // The five bytes of "intro" read as 1 KB, so the size text cannot stand in for the exact byte
    // count.
    EXPECT_EQ(film.SizeText, QStringLiteral("1 KB"));
    EXPECT_EQ(film.Sha256, Hex("intro"));
    EXPECT_TRUE(film.Checked);
    EXPECT_TRUE(film.FromArchive.isEmpty());
    EXPECT_EQ(files.at(tree.Drive() + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB")).Kind, InventoryKind::Unreviewed);
    EXPECT_EQ(files.at(tree.Drive() + QStringLiteral("/Pack/PACK.ZIP")).Kind, InventoryKind::Archive);
    const InventoryFile& notes = files.at(tree.Drive() + QStringLiteral("/notes.doc"));
    EXPECT_EQ(notes.Kind, InventoryKind::External);
    EXPECT_FALSE(notes.Checked);
    EXPECT_EQ(notes.Verdict, telva::AuditVerdict::None);
}

TEST_F(InventoryFromScan, NamesTheArchiveEachMemberCameFrom)
{
    const QString member = Member(QStringLiteral("/Read Me.txt"));
    ASSERT_FALSE(member.isEmpty());
    EXPECT_EQ(files.at(member).FromArchive, tree.Drive() + QStringLiteral("/Pack/PACK.ZIP"));
    EXPECT_EQ(files.at(member).Kind, InventoryKind::Text);
    EXPECT_EQ(files.at(member).Sha256, Hex("member"));
    const QString innerZip = Member(QStringLiteral("/INNER.ZIP"));
    ASSERT_FALSE(innerZip.isEmpty());
    EXPECT_EQ(files.at(innerZip).FromArchive, tree.Drive() + QStringLiteral("/Pack/PACK.ZIP"));
    const QString deep = Member(QStringLiteral("/deep.txt"));
    ASSERT_FALSE(deep.isEmpty());
    // The parent of a nested member is the extracted INNER.ZIP, not the archive on the disc;
    // following FromArchive twice leads back to PACK.ZIP.
    EXPECT_EQ(files.at(deep).FromArchive, innerZip);
}

TEST_F(InventoryFromScan, HeaderSaysTheScanWasCompleteAndWhen)
{
    EXPECT_EQ(header.Drive, tree.Drive());
    EXPECT_EQ(header.Started, started);
    EXPECT_TRUE(header.Finished >= started);
    EXPECT_EQ(header.Version, QStringLiteral("1.0.0"));
    EXPECT_TRUE(header.Complete);
}

// The replica is checked by its own files: archive members are not in the manifest.
TEST_F(InventoryFromScan, ManifestHoldsTheDiscFilesAlone)
{
    std::vector<QByteArray> paths;
    for (const telva::ManifestEntry& entry : hashes.Manifest(QFile::encodeName(tree.Drive())))
        paths.push_back(entry.Path);
    // The order counts too: paths are relative to the drive and sorted by byte value, which puts
    // the lower-case "notes.doc" after the upper-case names.
    EXPECT_EQ(paths,
              (std::vector<QByteArray> {"Films/Intro.mpg", "Pack/PACK.ZIP", "VIDEO_TS/VTS_01_1.VOB", "notes.doc"}));
}

} // namespace
