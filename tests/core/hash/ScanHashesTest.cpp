#include "hash/ScanHashes.h"

#include "../scan/ScanTree.h"
#include "scan/ContentProbePool.h"
#include "scan/ScanEngine.h"
#include "shell/ScanSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace telva {
namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Sha256Of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Scans the drive with its files hashed into hashes and gives every file the scan listed.
QStringList ScanAndHash(const QString& drive, ScanHashes& hashes)
{
    ScanEngine engine(Session());
    engine.HashFilesInto(&hashes);
    EXPECT_EQ(engine.ScanFiles(drive), ScanOutcome::Completed);
    hashes.Finish();
    EXPECT_TRUE(hashes.Failures().isEmpty());
    QStringList listed = Session().FoundFiles.Entries() + Session().ExternalFiles.Entries();
    listed.removeAll(QString());
    return listed;
}

void ExpectHashesOfWhatTheFilesHold(const ScanHashes& hashes, const QStringList& listed)
{
    for (const QString& path : listed) {
        QFile file(QFile::decodeName(Session().FileBytesPath(path)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(hashes.Sha256(Session().FileBytesPath(path)), Sha256Of(file.readAll())) << path.toStdString();
    }
}

// Archive members are hashed as they are written, ahead of the walk: each listed file is still
// hashed once, with the bytes it holds once the scan has ended, also where an archive holds one
// name twice (the later copy replaces the earlier while the earlier may still be being read).
TEST(ScanHashes, HashEveryExpandedMemberOnceWithTheBytesItEndsWith)
{
    test::ScanTree tree;
    Session().ClearScan();
    const QByteArray inner(300000, 'i');
    tree.Zip(tree.Scratch() + QStringLiteral("/inner.zip"), {{QStringLiteral("deep.txt"), inner}});
    QFile innerZip(tree.Scratch() + QStringLiteral("/inner.zip"));
    ASSERT_TRUE(innerZip.open(QIODevice::ReadOnly));
    tree.Zip(tree.Drive() + QStringLiteral("/pack.zip"),
             {{QStringLiteral("top.txt"), QByteArray(5000, 't')},
              {QStringLiteral("sub/folder/low.dat"), QByteArray(2 << 20, 'l')},
              {QStringLiteral("inner.zip"), innerZip.readAll()}});
    // Python's zipfile writes a second entry of the same name (with a warning).
    tree.Python(QStringLiteral("import zipfile, warnings\nwarnings.simplefilter('ignore')\n"
                               "with zipfile.ZipFile('%1', 'w') as z:\n"
                               "    z.writestr('twice.bin', b'a' * 16000000)\n"
                               "    z.writestr('twice.bin', b'b' * 70)\n")
                    .arg(tree.Drive() + QStringLiteral("/twice.zip")));
    tree.File(QStringLiteral("plain.txt"), "plain");

    ScanSession& session = Session();
    ScanHashes hashes(3);
    const QStringList listed = ScanAndHash(tree.Drive(), hashes);
    // Each once, and the replaced copy of the name held twice, whose hash is dropped.
    EXPECT_EQ(hashes.FilesToHash(), listed.size() + 1);
    ExpectHashesOfWhatTheFilesHold(hashes, listed);

    struct Member {
        QString Ending; // of its listed path
        QByteArray Bytes;
    };
    const Member members[] = {
        {QStringLiteral("/pack.zip/top.txt"), QByteArray(5000, 't')},
        {QStringLiteral("/pack.zip/sub/folder/low.dat"), QByteArray(2 << 20, 'l')},
        {QStringLiteral("/inner.zip/deep.txt"), inner},
        {QStringLiteral("/twice.zip/twice.bin"), QByteArray(70, 'b')},
    };
    for (const Member& member : members) {
        const QStringList found = listed.filter(member.Ending);
        ASSERT_EQ(found.size(), 1) << member.Ending.toStdString();
        EXPECT_EQ(hashes.Sha256(session.FileBytesPath(found.front())), Sha256Of(member.Bytes))
            << member.Ending.toStdString();
    }
    Session().ClearScan();
}

// The probe hashes the small files it reads, from its read of the file's start or from one more
// read; a larger file, a link and an empty file are hashed all the same, each once, whoever reads it.
TEST(ScanHashes, HashFilesOfEverySizeOnceWhoeverReadsThem)
{
    test::ScanTree tree;
    Session().ClearScan();
    const qsizetype whole = ContentProbePool::HashedWhole;
    const qsizetype sizes[] = {0, 1, 63, 64, 4095, 4096, 4097, whole - 1, whole, whole + 1, 300000};
    for (const qsizetype size : sizes) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + size) % 251);
        tree.File(QStringLiteral("sizes/%1.bin").arg(size), bytes);
        tree.File(QStringLiteral("sizes/%1.txt").arg(size), bytes);
    }
    ASSERT_TRUE(
        QFile::link(tree.Drive() + QStringLiteral("/sizes/4096.bin"), tree.Drive() + QStringLiteral("/link.bin")));

    ScanHashes hashes(2);
    const QStringList listed = ScanAndHash(tree.Drive(), hashes);
    ASSERT_EQ(listed.size(), qsizetype(std::size(sizes)) * 2 + 1);
    EXPECT_EQ(hashes.FilesToHash(), listed.size());
    EXPECT_EQ(hashes.FilesHashed(), listed.size());
    ExpectHashesOfWhatTheFilesHold(hashes, listed);
    // Only what the probe does not read whole is opened again by the hasher: the files larger than
    // it hashes (in both lists) and the link, which the probe never opens.
    EXPECT_EQ(hashes.Hasher().FilesSubmitted(), 2U * 2U + 1U);
    Session().ClearScan();
}

// The manifests written beside the audit and the report: each file given holds what
// WriteScanManifest writes once kept; until then, and when not kept, what was there stays.
TEST(ScanManifestWriter, WritesEachFileGivenAndReplacesNothingUntilKept)
{
    test::ScanTree tree;
    tree.File(QStringLiteral("a.txt"), "alpha");
    tree.File(QStringLiteral("sub/b.bin"), QByteArray(100000, 'b'));
    ScanHashes hashes(2);
    const QByteArray drive = QFile::encodeName(tree.Drive());
    for (const char* name : {"/a.txt", "/sub/b.bin"})
        hashes.Submit(drive + name);
    hashes.Finish();
    ASSERT_TRUE(QDir().mkpath(tree.Scratch()));
    const QString expected = tree.Scratch() + QStringLiteral("/expected.sha256");
    ASSERT_FALSE(WriteScanManifest(expected, hashes, tree.Drive()).has_value());
    const QByteArray lines = ReadAll(expected);
    ASSERT_EQ(lines.count('\n'), 2);

    const QString folder = tree.Scratch() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString first = folder + QStringLiteral("/first.sha256");
    const QString second = folder + QStringLiteral("/second.sha256");
    const QString nowhere = tree.Scratch() + QStringLiteral("/no such folder/m.sha256");
    for (const bool keep : {false, true}) {
        test::ScanTree::Write(first, "earlier");
        {
            ScanManifestWriter writer(hashes, tree.Drive());
            writer.WriteTo(first);
            writer.WriteTo(nowhere);
            writer.WriteTo(second);
            const ScanManifestWriter::Results results = writer.Finish(keep);
            ASSERT_EQ(results.size(), 3U);
            EXPECT_EQ(results[0].first, first);
            EXPECT_EQ(results[2].first, second);
            if (keep) {
                EXPECT_FALSE(results[0].second.has_value());
                ASSERT_TRUE(results[1].second.has_value());
                EXPECT_TRUE(results[1].second->What.startsWith(QStringLiteral("cannot create ") + nowhere))
                    << results[1].second->What.toStdString();
                EXPECT_FALSE(results[2].second.has_value());
            }
        }
        EXPECT_EQ(ReadAll(first), keep ? lines : QByteArray("earlier"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files),
                  keep ? QStringList({QStringLiteral("first.sha256"), QStringLiteral("second.sha256")})
                       : QStringList({QStringLiteral("first.sha256")}));
        EXPECT_EQ(ReadAll(second), keep ? lines : QByteArray());
    }
    // A writer given nothing, or never finished, leaves nothing behind.
    {
        const ScanManifestWriter unused(hashes, tree.Drive());
    }
    {
        ScanManifestWriter dropped(hashes, tree.Drive());
        dropped.WriteTo(second + QStringLiteral(".new"));
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

} // namespace
} // namespace telva
