/*
 * Checks the two lists that a scan fills: SessionList for the paths found and CheckedFilesList for
 * log entries. A path goes in either as folder and name bytes together with the status read from
 * disk, or as text alone, and must come back unchanged by index, by iteration and by search. Both
 * lists share a convention: an empty list still shows one empty entry, and the first append fills
 * it instead of adding a second. Callers therefore have to tell Count(), the real number, from the
 * number of entries shown.
 */
#include "shell/ScanSession.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace telva {
namespace {

TEST(SessionList, EmptyListHoldsOneEmptyEntryAndAppendFillsIt)
{
    SessionList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.EntryCount(), 1);
    EXPECT_EQ(list.Count(), 0);

    list.Append(QStringLiteral("D:\\A.TXT"));
    // The first append takes over the empty entry, so EntryCount() stays at 1 while Count() goes
    // from 0 to 1.
    EXPECT_EQ(list.EntryCount(), 1);
    EXPECT_EQ(list.Count(), 1);
    list.Append(QStringLiteral("D:\\B.TXT"));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(1), QStringLiteral("D:\\B.TXT"));

    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.EntryCount(), 1);
}

// One append: by folder and name as bytes on disk (with what the walk read), or by text alone.
struct Appended {
    // Ends with its separator, since the path is simply Folder followed by Name.
    QByteArray Folder;
    QByteArray Name;
    // If set, Size is not used and the list must report no status for the entry.
    bool AsText = false;
    qint64 Size = 0;
};

struct StorageCase {
    const char* Description;
    std::vector<Appended> Appends;
    qsizetype Count; // Count() afterwards
};

class SessionListStorage : public ::testing::TestWithParam<StorageCase> { };

// What a list gives back must be what was put in: the same bytes (those of a name that is not
// valid text included), the text shown for them, the kept size, and the empty-list convention.
TEST_P(SessionListStorage, GivesBackEveryPathAsItWasListed)
{
    const StorageCase& test = GetParam();
    SCOPED_TRACE(test.Description);
    SessionList list;
    for (const Appended& append : test.Appends) {
        if (append.AsText)
            list.Append(QString::fromUtf8(append.Folder + append.Name));
        else
            list.Append(append.Folder, append.Name, {append.Size, true, true, false, true});
    }
    EXPECT_EQ(list.Count(), test.Count);
    EXPECT_EQ(list.IsEmpty(), test.Count == 0);
    ASSERT_EQ(list.EntryCount(), std::max<qsizetype>(1, test.Count));
    if (test.Count == 0) {
        EXPECT_EQ(list.At(0), QString());
        EXPECT_EQ(list.Entries(), QStringList {QString()});
        // The entry of an empty list is only a placeholder, so a search must not find it. After a
        // real append an empty path can be found, as the case with an empty text after a file
        // shows.
        EXPECT_EQ(list.IndexOf(QByteArray()), -1);
        return;
    }
    QStringList iterated;
    for (const QString& path : list)
        iterated.append(path);
    EXPECT_EQ(iterated, list.Entries());
    for (qsizetype at = 0; at < test.Count; ++at) {
        const Appended& append = test.Appends[static_cast<std::size_t>(at)];
        const QByteArray bytes = append.Folder + append.Name;
        // An entry made from text has only the UTF-8 form of that text; one made from bytes must
        // return exactly those, valid or not.
        EXPECT_EQ(list.BytesAt(at), append.AsText ? QString::fromUtf8(bytes).toUtf8() : bytes) << at;
        EXPECT_EQ(list.At(at), QString::fromUtf8(bytes)) << at;
        // The search goes by bytes, because caf\xe9.txt and caf\xe8.txt look the same as text. A
        // case must not list the same path twice, as one search cannot return both positions.
        EXPECT_EQ(list.IndexOf(list.BytesAt(at)), at) << at;
        const std::optional<ListedStatus> status = list.StatusAt(at);
        EXPECT_EQ(status.has_value(), !append.AsText) << at;
        if (status.has_value()) {
            EXPECT_EQ(status->Size, append.Size) << at;
        }
    }
    EXPECT_EQ(list.IndexOf("/not/listed"), -1);
}

QByteArray LongFolder()
{
    QByteArray folder("/disc/");
    // Starts at 6 bytes and adds 201 a turn: 29 turns give 5835, the 30th gives 6036 and ends the
    // loop.
    while (folder.size() < 6000)
        folder += QByteArray(200, 'd') + '/';
    return folder;
}

// In the case of folders in turn, the file "/disc/A" differs from the folder "/disc/A/" only by
// the separator, and A comes back after B, so entries must keep their order and not be grouped by
// folder. For the DVD size, 9 is widened to 64 bits before the shift, which would overflow an int.
// The tests are named by index because the descriptions contain blanks, which a test name may not.
INSTANTIATE_TEST_SUITE_P(
    Paths, SessionListStorage,
    ::testing::Values(
        StorageCase {"nothing appended", {}, 0},
        StorageCase {"an empty text appended to an empty list", {{"", "", true}}, 0},
        StorageCase {"one file", {{"/disc/", "A.TXT", false, 10}}, 1},
        StorageCase {"an empty text after a file is an entry", {{"/disc/", "A.TXT", false, 1}, {"", "", true}}, 2},
        StorageCase {"files of folders in turn, a folder met again",
                     {{"/disc/A/", "1.TXT", false, 1},
                      {"/disc/A/", "2.TXT", false, 2},
                      {"/disc/B/", "1.TXT", false, 3},
                      {"/disc/A/", "3.TXT", false, 4},
                      {"/disc/", "A", false, 5}},
                     5},
        StorageCase {"names that are not valid UTF-8, alike as text",
                     {{"/disc/\xff/", "caf\xe9.txt", false, 1},
                      {"/disc/\xff/", "caf\xe8.txt", false, 2},
                      {"/disc/", "\xc3", false, 3}},
                     3},
        StorageCase {"text and bytes mixed, text outside ASCII",
                     {{"/disc/", "R\xc3\xa9sum\xc3\xa9.txt", true}, {"/disc/", "\xe2\x80\xa8.txt", false, 7}},
                     2},
        StorageCase {"paths far beyond the system's limit",
                     {{LongFolder(), QByteArray(255, 'n'), false, 1}, {LongFolder(), "short", true}},
                     2},
        StorageCase {"a size beyond 4 GiB", {{"/disc/", "DVD.ISO", false, qint64(9) << 30}}, 1}),
    [](const ::testing::TestParamInfo<StorageCase>& info) { return "Case" + std::to_string(info.index); });

TEST(CheckedFilesList, FollowsTheSameConvention)
{
    CheckedFilesList log;
    EXPECT_EQ(log.Count(), 0u);
    log.Append({QStringLiteral("D:\\A.JPG (1 KB)"), QStringLiteral("Image")});
    // One entry, not two: the first append has filled the empty one here as well.
    EXPECT_EQ(log.Entries().size(), 1u);
    log.Append({QStringLiteral("D:\\B.JPG (1 KB)"), QStringLiteral("Image")});
    EXPECT_EQ(log.Count(), 2u);
    log.Clear();
    EXPECT_TRUE(log.IsEmpty());
}

} // namespace
} // namespace telva
