#include "hash/ScanHashes.h"

#include "../scan/ScanTree.h"
#include "scan/ScanEngine.h"
#include "shell/ScanSession.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

namespace telva {
namespace {

QByteArray Sha256Of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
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
    ScanEngine engine(session);
    ScanHashes hashes(3);
    engine.HashFilesInto(&hashes);
    ASSERT_EQ(engine.ScanFiles(tree.Drive()), ScanOutcome::Completed);
    hashes.Finish();
    EXPECT_TRUE(hashes.Failures().isEmpty());

    QStringList listed = session.FoundFiles.Entries() + session.ExternalFiles.Entries();
    listed.removeAll(QString());
    // Each once, and the replaced copy of the name held twice, whose hash is dropped.
    EXPECT_EQ(hashes.FilesToHash(), listed.size() + 1);
    for (const QString& path : listed) {
        QFile file(QFile::decodeName(session.FileBytesPath(path)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(hashes.Sha256(session.FileBytesPath(path)), Sha256Of(file.readAll())) << path.toStdString();
    }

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

} // namespace
} // namespace telva
