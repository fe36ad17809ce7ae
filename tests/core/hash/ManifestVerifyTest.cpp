/*
 * Checks how VerifyReplica compares a folder with the entries of a master. The usual path is to
 * hash the fixture drive with HashFolder, copy the drive, alter the copy and compare it with the
 * master's entries. The table covers differences in content and names; the single tests cover a
 * replica that is not there, a file that cannot be read, and progress and cancelling. Same() must
 * be true only after a full comparison that found no difference, so the tests also check it where
 * the lists are empty for another reason.
 */
#include "hash/ManifestVerify.h"

#include "FixtureDisc.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

using telva::ReplicaComparison;
using telva::test::FixtureDisc;

// Change alters the fresh copy before it is compared; the lists and Identical are what the
// comparison must then give. What also becomes the test's name, so it must be unique and hold only
// letters, digits and blanks.
struct ReplicaCase {
    const char* What;
    std::function<void(const QByteArray& replica)> Change;
    std::vector<QByteArray> Changed;
    std::vector<QByteArray> Missing;
    std::vector<QByteArray> Extra;
    qsizetype Identical;
};

class VerifyReplica : public ::testing::TestWithParam<ReplicaCase> {};

TEST_P(VerifyReplica, FindsWhatDiffersFromTheMaster)
{
    const FixtureDisc disc;
    const telva::FolderManifest master = telva::HashFolder(disc.Drive());
    // The Identical counts in the table are worked out from nine files; a fixture of another size
    // stops here rather than failing case by case.
    ASSERT_EQ(master.Entries.size(), 9U);
    const QByteArray replica = disc.Copy("replica");
    GetParam().Change(replica);

    const ReplicaComparison result = telva::VerifyReplica(replica, master.Entries);
    ASSERT_TRUE(result.RootReadable);
    EXPECT_EQ(result.Changed, GetParam().Changed);
    EXPECT_EQ(result.Missing, GetParam().Missing);
    EXPECT_EQ(result.Extra, GetParam().Extra);
    EXPECT_TRUE(result.Unreadable.empty());
    EXPECT_EQ(result.Identical, GetParam().Identical);
    // Unreadable was found empty above, so only these three lists decide the verdict.
    EXPECT_EQ(result.Same(), GetParam().Changed.empty() && GetParam().Missing.empty() && GetParam().Extra.empty());
}

// One byte deep inside the largest file, past its first block.
void FlipOneByte(const QByteArray& file, qint64 at)
{
    // ReadWrite without Truncate keeps the content and the length of the file.
    QFile data(QFile::decodeName(file));
    ASSERT_TRUE(data.open(QIODevice::ReadWrite));
    ASSERT_TRUE(data.seek(at));
    char c = 0;
    ASSERT_TRUE(data.getChar(&c));
    // getChar moved the position on by one, so it is set back to overwrite the byte just read.
    // Flipping the lowest bit always gives a different byte, and the size stays the same, so only
    // the hash can show the change.
    ASSERT_TRUE(data.seek(at));
    ASSERT_TRUE(data.putChar(char(c ^ 1)));
}

// In each case Changed, Missing and Identical add up to the master's nine entries. An extra file
// stands outside that sum, so "extra file" still has 9 identical.
INSTANTIATE_TEST_SUITE_P(
    Replicas, VerifyReplica,
    ::testing::Values(
        ReplicaCase {"exact copy", [](const QByteArray&) {}, {}, {}, {}, 9},
        ReplicaCase {"changed byte",
                     [](const QByteArray& replica) { FlipOneByte(replica + "/VIDEO/clip.mpg", 2 * 1024 * 1024 + 5); },
                     {"VIDEO/clip.mpg"},
                     {},
                     {},
                     8},
        ReplicaCase {"missing file",
                     [](const QByteArray& replica) {
                         // The name holds a real newline, and Missing reports it raw, not in the
                         // escaped form of a manifest line.
                         ASSERT_EQ(std::remove(QByteArray(replica + "/two\nlines.txt").constData()), 0);
                     },
                     {},
                     {"two\nlines.txt"},
                     {},
                     8},
        ReplicaCase {"extra file",
                     [](const QByteArray& replica) { FixtureDisc::Write(replica + "/deep/a/extra.txt", "more"); },
                     {},
                     {},
                     {"deep/a/extra.txt"},
                     9},
        ReplicaCase {"renamed in case only",
                     [](const QByteArray& replica) {
                         // Names are compared byte for byte, so a change of case gives one missing
                         // and one extra file, even though the content is the same.
                         ASSERT_EQ(std::rename(QByteArray(replica + "/README.TXT").constData(),
                                               QByteArray(replica + "/readme.txt").constData()),
                                   0);
                     },
                     {},
                     {"README.TXT"},
                     {"readme.txt"},
                     8},
        ReplicaCase {"empty file given bytes",
                     [](const QByteArray& replica) { FixtureDisc::Write(replica + "/empty.dat", "x"); },
                     {"empty.dat"},
                     {},
                     {},
                     8}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in a test name.
        std::string name = info.param.What;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(VerifyReplica, OfAReplicaThatCannotBeReadComparesNothing)
{
    const FixtureDisc disc;
    const ReplicaComparison result
        = telva::VerifyReplica(disc.Scratch("no-such-replica"), telva::HashFolder(disc.Drive()).Entries);
    // Missing stays empty instead of listing the whole master, so a caller must look at
    // RootReadable before the lists; empty lists alone do not mean a match.
    EXPECT_FALSE(result.RootReadable);
    EXPECT_FALSE(result.Same());
    EXPECT_TRUE(result.Missing.empty());
}

TEST(VerifyReplica, ReportsAFileThatCannotBeReadAsUnreadableNotChanged)
{
    const FixtureDisc disc;
    const QByteArray replica = disc.Copy("replica");
    ASSERT_EQ(std::remove(QByteArray(replica + "/README.TXT").constData()), 0);
    // The link's target does not exist, so the name is listed but opening it gives ENOENT. That
    // holds for root as well, whom file permissions would not keep out.
    ASSERT_EQ(::symlink("gone", QByteArray(replica + "/README.TXT").constData()), 0);
    const ReplicaComparison result = telva::VerifyReplica(replica, telva::HashFolder(disc.Drive()).Entries);
    ASSERT_EQ(result.Unreadable.size(), 1U);
    EXPECT_EQ(result.Unreadable.front().Path, "README.TXT");
    EXPECT_EQ(result.Unreadable.front().Error, ENOENT);
    EXPECT_TRUE(result.Changed.empty());
    // The name is still there, so it counts neither as missing nor as changed; Unreadable alone
    // has to make Same() false.
    EXPECT_TRUE(result.Missing.empty());
    EXPECT_FALSE(result.Same());
}

} // namespace

namespace {

// The screen's view of a verification: the progress reaches every file, and a stop asked for
// ends it without a verdict.
TEST(VerifyReplica, ReportsProgressAndStopsWhenAsked)
{
    const FixtureDisc disc;
    const std::vector<telva::ManifestEntry> master = telva::HashFolder(disc.Drive()).Entries;
    const QByteArray replica = disc.Copy("replica");

    telva::VerifyProgress progress;
    const ReplicaComparison whole = telva::VerifyReplica(replica, master, 2, &progress);
    EXPECT_TRUE(whole.Same());
    EXPECT_EQ(progress.FilesToHash.load(), 9);
    EXPECT_EQ(progress.FilesHashed.load(), 9);
    // The bytes of all nine files together: 3145728 + 17 + 102 = 3145847.
    EXPECT_EQ(progress.BytesHashed.load(), 3 * 1024 * 1024 + 17 + 102);

    telva::VerifyProgress stopped;
    // Set before the call, so the result does not depend on how far the hashing gets before a stop
    // arrives.
    stopped.Stop = true;
    const ReplicaComparison none = telva::VerifyReplica(replica, master, 2, &stopped);
    EXPECT_TRUE(none.Cancelled);
    EXPECT_FALSE(none.Same());
    EXPECT_EQ(none.Identical, 0);
}

} // namespace
