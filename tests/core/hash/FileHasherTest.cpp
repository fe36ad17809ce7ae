#include "hash/FileHasher.h"

#include "FixtureDisc.h"
#include "hash/Sha256.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

using telva::FileDigest;
using telva::FileHasher;
using telva::HashedFile;
using telva::HashFile;
using telva::test::FixtureDisc;

struct SizeCase {
    const char* Name;
    qsizetype Bytes;
};

class HashFileAgainstSha256sum : public ::testing::TestWithParam<SizeCase> {};

// Block edges are where a reader loses or repeats bytes: sizes around one 1 MiB block.
TEST_P(HashFileAgainstSha256sum, GivesTheSameHash)
{
    const QTemporaryDir folder;
    // Kept as bytes throughout. Turning a name that is not valid UTF-8 into a QString and back
    // would not give the same name.
    const QByteArray name = GetParam().Name;
    const QByteArray content = FixtureDisc::Pattern(GetParam().Bytes);
    FixtureDisc::Write(QFile::encodeName(folder.path()) + '/' + name, content);

    const FileDigest digest = HashFile(QFile::encodeName(folder.path()) + '/' + name);
    ASSERT_TRUE(digest.Succeeded()) << digest.Error;
    EXPECT_EQ(digest.Bytes, content.size());
    const auto reference = FixtureDisc::ReferenceHashes(QFile::encodeName(folder.path()));
    ASSERT_EQ(reference.count(name), 1U);
    EXPECT_EQ(digest.Hex, reference.at(name));
    // QTemporaryDir cannot remove a name that is not valid UTF-8.
    ::unlink(QByteArray(QFile::encodeName(folder.path()) + '/' + name).constData());
}

// A block is 1048576 bytes, and 7 * 1024 * 1024 + 333 makes seven full blocks and a rest of 333.
// The tests are named by index, because googletest allows neither hyphens nor bytes outside ASCII
// in a name.
INSTANTIATE_TEST_SUITE_P(Sizes, HashFileAgainstSha256sum,
                         ::testing::Values(SizeCase {"empty", 0}, SizeCase {"one", 1},
                                           SizeCase {"block", qsizetype(1) << 20},
                                           SizeCase {"block-and-one", (qsizetype(1) << 20) + 1},
                                           SizeCase {"several-mb", 7 * 1024 * 1024 + 333},
                                           SizeCase {"caf\xe9-not-utf8", 4096}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// A path that can't be hashed and the errno value that must be reported for it.
struct FailureCase {
    const char* What;
    const char* Relative; // below the temporary folder; "" is the folder itself
    int Error;
};

class HashFileFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(HashFileFailure, GivesTheSystemsErrorAndNoHash)
{
    const QTemporaryDir folder;
    const QByteArray root = QFile::encodeName(folder.path());
    // The link itself exists but its target does not, so ENOENT comes from following it.
    ASSERT_EQ(::symlink("nowhere", QByteArray(root + "/dangling").constData()), 0);
    // An empty Relative leaves the folder's path with a slash at the end. Linux lets a folder be
    // opened for reading and refuses the read itself with EISDIR, so errors after the open have to
    // be reported too.
    const FileDigest digest = HashFile(root + '/' + GetParam().Relative);
    EXPECT_EQ(digest.Error, GetParam().Error) << GetParam().What;
    EXPECT_TRUE(digest.Hex.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Failures, HashFileFailure,
                         ::testing::Values(FailureCase {"missing", "missing.bin", ENOENT},
                                           FailureCase {"folder", "", EISDIR},
                                           FailureCase {"dangling link", "dangling", ENOENT}));

TEST(FileHasher, HashesEverySubmittedFileOnceUnderItsOwnId)
{
    const FixtureDisc disc;
    std::vector<QByteArray> paths;
    for (int i = 0; i < 60; ++i) {
        const QByteArray path = disc.Scratch("many") + "/f" + QByteArray::number(i);
        // Sizes run from 0 to 59 * 9973 = 588407 bytes, so the list starts with an empty file and
        // no two files have the same length.
        FixtureDisc::Write(path, FixtureDisc::Pattern(i * 9973));
        paths.push_back(path);
    }
    // A file that can't be read still has to give a result, with its error, or the counts below
    // would not match.
    paths.push_back(disc.Scratch("many") + "/missing");

    FileHasher hasher(3);
    for (std::size_t i = 0; i < paths.size(); ++i)
        hasher.Submit(1000 + i, paths[i]);
    // How many files are ready here depends on timing. Whatever the split, the two calls together
    // must give each file once, with none lost or repeated.
    std::vector<HashedFile> results = hasher.TakeFinished();
    for (HashedFile& file : hasher.Finish())
        results.push_back(std::move(file));

    ASSERT_EQ(results.size(), paths.size());
    EXPECT_TRUE(hasher.TakeFinished().empty());
    EXPECT_EQ(hasher.FilesFinished(), paths.size());
    std::set<std::uint64_t> ids;
    qint64 bytes = 0;
    for (const HashedFile& file : results) {
        ids.insert(file.Id);
        // Ids start at 1000, so subtracting gives the index into paths. The subtraction is
        // unsigned: an id below 1000 would wrap to a huge number and fail here, before it is used
        // as an index.
        ASSERT_LT(file.Id - 1000, paths.size());
        EXPECT_EQ(file.Path, paths[file.Id - 1000]);
        const FileDigest alone = HashFile(file.Path);
        EXPECT_EQ(file.Digest.Hex, alone.Hex);
        EXPECT_EQ(file.Digest.Error, alone.Error);
        bytes += file.Digest.Bytes;
    }
    // Repeated ids would shrink the set. With as many results as paths and as many different ids,
    // each file came back exactly once.
    EXPECT_EQ(ids.size(), paths.size());
    EXPECT_EQ(hasher.BytesHashed(), bytes);
}

TEST(FileHasher, CanBeFinishedAgainAfterMoreFilesAreSubmitted)
{
    const FixtureDisc disc;
    FileHasher hasher(2);
    hasher.Submit(1, disc.Drive() + "/README.TXT");
    EXPECT_EQ(hasher.Finish().size(), 1U);
    // Submitted after Finish has returned, so the hasher must still accept work. The second Finish
    // gives only this file and not the first one again.
    hasher.Submit(2, disc.Drive() + "/VIDEO/clip.mpg");
    const std::vector<HashedFile> second = hasher.Finish();
    ASSERT_EQ(second.size(), 1U);
    EXPECT_EQ(second.front().Id, 2U);
    EXPECT_EQ(second.front().Digest.Hex, FixtureDisc::ReferenceHashes(disc.Drive() + "/VIDEO").at("clip.mpg"));
}

// A scan abandoned while its files are still being hashed: the hasher ends, destroyed or stopped,
// without waiting for the files it had not started, and what it gives before then (or, stopped,
// after) is whole.
TEST(FileHasher, EndsWithFilesStillQueued)
{
    const FixtureDisc disc;
    const QByteArray clip = disc.Drive() + "/VIDEO/clip.mpg";
    const QByteArray expected = HashFile(clip).Hex;
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "destroyed");
        std::vector<HashedFile> taken;
        {
            FileHasher hasher(2);
            for (std::uint64_t i = 0; i < 500; ++i)
                hasher.Submit(i, clip);
            taken = hasher.TakeFinished();
            if (stopped) {
                hasher.Stop();
                for (HashedFile& file : hasher.TakeFinished())
                    taken.push_back(std::move(file));
            }
        }
        for (const HashedFile& file : taken)
            EXPECT_EQ(file.Digest.Hex, expected);
    }
}

} // namespace

// A file that states no size (the system's own text files) is read to its end, not taken for
// empty by the size it states.
TEST(HashFile, ReadsAFileThatStatesNoSizeToItsEnd)
{
    QFile version(QStringLiteral("/proc/version"));
    ASSERT_TRUE(version.open(QIODevice::ReadOnly));
    const QByteArray content = version.readAll();
    ASSERT_FALSE(content.isEmpty());
    ASSERT_EQ(QFileInfo(version).size(), 0);

    const FileDigest digest = HashFile("/proc/version");
    ASSERT_TRUE(digest.Succeeded()) << digest.Error;
    EXPECT_EQ(digest.Bytes, content.size());
    EXPECT_EQ(digest.Hex, QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

// The readers hold no copy of a file the process had open: a pipe the program closes while the
// hasher lives is closed for its reader, which sees its end instead of waiting for ever.
TEST(FileHasher, KeepsNoFileOfTheProcessOpen)
{
    const FixtureDisc disc;
    std::array<int, 2> pipe {};
    ASSERT_EQ(::pipe2(pipe.data(), O_CLOEXEC | O_NONBLOCK), 0);
    FileHasher hasher(3);
    for (std::uint64_t i = 0; i < 10; ++i)
        hasher.Submit(i, disc.Drive() + "/README.TXT");
    ASSERT_EQ(hasher.Finish().size(), 10U);
    ::close(pipe[1]);
    char byte = 0;
    EXPECT_EQ(::read(pipe[0], &byte, 1), 0) << "errno " << errno;
    ::close(pipe[0]);
}

// The walk may stop giving files for a long while (an archive is expanded, or the scan has
// ended and the operator reviews): the files it gave are hashed meanwhile, not when it is
// finally asked for the results.
TEST(FileHasher, HashesTheLastFilesGivenWithoutBeingAskedToFinish)
{
    const FixtureDisc disc;
    FileHasher hasher(2);
    hasher.Submit(1, disc.Drive() + "/README.TXT");
    hasher.Submit(2, disc.Drive() + "/VIDEO/clip.mpg");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (hasher.FilesFinished() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(hasher.FilesFinished(), 2U);
    EXPECT_EQ(hasher.TakeFinished().size(), 2U);
}
