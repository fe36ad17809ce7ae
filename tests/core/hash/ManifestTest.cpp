/*
 * Checks the manifests telva writes and reads against the format of sha256sum, from one line up to
 * the manifest of a whole scan. ManifestLine and ParseManifestLine are tried as inverses of each
 * other, then the parser alone on lines it must refuse. The FixtureManifest tests share one route:
 * hash a fixture drive, write its entries, then give the file to sha256sum or read it back. The
 * WriteScanManifest tests record made-up digests in ScanHashes, call Finish, and only then write
 * and compare the file. Tests that set TELVA_HOME change it for the whole process, so they put it
 * back or unset it at their end.
 */
#include "hash/Manifest.h"

#include "FixtureDisc.h"
#include "hash/ManifestVerify.h"
#include "hash/ScanHashes.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

using telva::ManifestEntry;
using telva::test::FixtureDisc;

// 64 lowercase hex digits. The cases below cut it, change its first digit or put it in upper case,
// so they rely on that length and case.
const QByteArray Hash = "3e23e8160039594a33894f6564e1b1348bbd7a0088d42c4acb73eeaed59c009d";

// Path holds the raw bytes of the name; Line holds the escaped text without the newline that ends
// it in a file.
struct LineCase {
    QByteArray Path;
    QByteArray Line; // as sha256sum writes it for that name
};

class ManifestLines : public ::testing::TestWithParam<LineCase> {};

// Checks both directions on one case, so an escape that is written but not undone (or the reverse)
// fails here.
TEST_P(ManifestLines, AreWrittenAsSha256sumWritesThemAndReadBack)
{
    const ManifestEntry entry {GetParam().Path, Hash};
    EXPECT_EQ(telva::ManifestLine(entry), GetParam().Line);
    const std::optional<ManifestEntry> read = telva::ParseManifestLine(GetParam().Line);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, entry);
}

// A backslash, newline or carriage return in the name is escaped, and the line then starts with a
// backslash to say so. The name a, backslash, n, newline catches a reader that undoes escapes in
// the wrong order: its line holds "a\\n\n", where the first n is a plain letter after an escaped
// backslash. The byte 0xE9 alone is not valid UTF-8; it needs no escape and must pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(Names, ManifestLines,
                         ::testing::Values(LineCase {"README.TXT", Hash + "  README.TXT"},
                                           LineCase {"deep/a/b c.bin", Hash + "  deep/a/b c.bin"},
                                           LineCase {"back\\slash", '\\' + Hash + "  back\\\\slash"},
                                           LineCase {"new\nline", '\\' + Hash + "  new\\nline"},
                                           LineCase {"cr\rx", '\\' + Hash + "  cr\\rx"},
                                           LineCase {"a\\n\n", '\\' + Hash + "  a\\\\n\\n"},
                                           LineCase {"caf\xe9", Hash + "  caf\xe9"}));

TEST(ManifestLine, ReadsTheBinaryMarkerAndUpperCaseDigits)
{
    // Blank and star is the binary form of the separator, where text mode has two blanks. The star
    // must not end up in the path, and the digits must come back in lower case so that hashes can
    // be compared as bytes.
    const std::optional<ManifestEntry> entry
        = telva::ParseManifestLine(QByteArray(Hash.toUpper() + " *DISC/SETUP.EXE"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->Path, "DISC/SETUP.EXE");
    EXPECT_EQ(entry->Sha256, Hash);
}

TEST(ManifestLine, RefusesWhatIsNoManifestLineOrLeavesTheDrive)
{
    // In order: nothing at all, 63 digits, a separator one character short, no name, a digit that
    // is not hex, an unknown escape, a backslash with nothing after it, an absolute path, and a
    // path that climbs out. "up/../../out" goes down one folder and up two, so it ends beside the
    // drive although it does not start with "..".
    const std::vector<QByteArray> lines {QByteArray(),
                                         Hash.left(63) + "  short",
                                         Hash + " one-blank",
                                         Hash + "  ",
                                         "z" + Hash.mid(1) + "  not-hex",
                                         '\\' + Hash + "  bad\\escape",
                                         '\\' + Hash + "  ends\\",
                                         Hash + "  /etc/passwd",
                                         Hash + "  up/../../out"};
    for (const QByteArray& line : lines)
        EXPECT_FALSE(telva::ParseManifestLine(line).has_value()) << line.toStdString();
}

// Gives its tests a manifest already on disk together with the entries it was written from. A
// failed ASSERT in SetUp keeps the test body from running, so the tests need not check these steps
// again.
class FixtureManifest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manifest = QFile::decodeName(disc.Scratch("master.sha256"));
        // The drive is hashed before the manifest is written, so the manifest cannot list itself.
        hashed = telva::HashFolder(disc.Drive());
        ASSERT_TRUE(hashed.RootReadable);
        ASSERT_TRUE(hashed.Unreadable.empty());
        ASSERT_FALSE(telva::WriteManifest(manifest, hashed.Entries).has_value());
    }

    FixtureDisc disc;
    QString manifest;
    telva::FolderManifest hashed;
};

TEST_F(FixtureManifest, IsAcceptedBySha256sumOnTheDisc)
{
    // The manifest holds paths relative to the drive, so sha256sum must run from there to find the
    // files.
    QProcess check;
    check.setWorkingDirectory(QFile::decodeName(disc.Drive()));
    // Without --strict, sha256sum only warns about a badly formed line and can still exit with 0.
    check.start(QStringLiteral("sha256sum"), {QStringLiteral("--check"), QStringLiteral("--strict"), manifest});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
    EXPECT_EQ(check.readAllStandardOutput().count(": OK\n"), 9);
}

// The same names hashed by sha256sum itself give the same lines, escapes included.
TEST_F(FixtureManifest, HoldsTheLinesSha256sumWritesForTheSameFiles)
{
    // find prints paths without the leading "./", ended by a zero byte, so a newline in a name
    // does not split it. The "--" keeps a name that starts with a dash from being read as an
    // option.
    QProcess reference;
    reference.setWorkingDirectory(QFile::decodeName(disc.Drive()));
    reference.start(QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral("find . ! -type d -printf '%P\\0' | xargs -0 sha256sum --")});
    ASSERT_TRUE(reference.waitForFinished(60000));
    QList<QByteArray> expected = reference.readAllStandardOutput().split('\n');
    QFile written(manifest);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = written.readAll().split('\n');
    // find lists in the order of the folders, not by path, so both sides are sorted. Splitting at
    // the last newline leaves one empty piece on each side, which matches too.
    std::sort(expected.begin(), expected.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, expected);
}

TEST_F(FixtureManifest, ReadsBackIntoTheSameEntries)
{
    const telva::ManifestContents read = telva::ReadManifest(manifest);
    ASSERT_FALSE(read.Error.has_value()) << read.Error->What.toStdString();
    // Compares the order as well as the content: reading keeps the entries as they were written.
    EXPECT_EQ(read.Entries, hashed.Entries);
}

TEST_F(FixtureManifest, ThatCannotBeReadSaysWhichLineOrWhy)
{
    const telva::ManifestContents missing = telva::ReadManifest(manifest + QStringLiteral(".gone"));
    ASSERT_TRUE(missing.Error.has_value());
    EXPECT_EQ(missing.Error->Line, 0);
    EXPECT_EQ(missing.Error->Number, ENOENT);

    QFile file(manifest);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("not a manifest line\n");
    file.close();
    const telva::ManifestContents damaged = telva::ReadManifest(manifest);
    ASSERT_TRUE(damaged.Error.has_value());
    // Nine files give nine lines, since a newline within a name is escaped, so the appended line
    // is the tenth, counted from 1. The nine good entries before it are not handed out: a damaged
    // manifest gives none.
    EXPECT_EQ(damaged.Error->Line, 10);
    EXPECT_TRUE(damaged.Entries.empty());
}

TEST(WriteManifest, IntoAFolderThatDoesNotExistFails)
{
    const QTemporaryDir folder;
    // The value returned is the error. Parent folders are not created on the way.
    EXPECT_TRUE(telva::WriteManifest(folder.filePath(QStringLiteral("no/such/x.sha256")), {{"a", Hash}}).has_value());
}

TEST(ManifestFilePath, LiesBesideTheReportNamedAfterTheCatalogue)
{
    const QTemporaryDir home;
    qputenv("TELVA_HOME", QFile::encodeName(home.path()));
    // The slash in "CAT/7" becomes an underscore; kept, it would name a folder "CAT" below
    // reports.
    EXPECT_EQ(telva::ManifestFilePath(QStringLiteral("CAT/7")), home.path() + QStringLiteral("/reports/CAT_7.sha256"));
    qunsetenv("TELVA_HOME");
}

} // namespace

// A scan's manifest: its disc files only (not those below the extract folder on the drive, nor
// any elsewhere, nor those that could not be read), by the bytes of their paths, escaped as
// sha256sum escapes them.
TEST(WriteScanManifest, WritesTheDiscFilesInPathOrderAsSha256sumDoes)
{
    const QTemporaryDir home;
    const QByteArray previousHome = qgetenv("TELVA_HOME");
    qputenv("TELVA_HOME", QFile::encodeName(home.path()));
    // One folder serves as both drive and TELVA_HOME, which puts the extract folder on the drive,
    // where its members have to be left out.
    const QByteArray drive = QFile::encodeName(home.path());
    const auto digest = [](char digit) { return telva::FileDigest {QByteArray(64, digit), 1, 0}; };

    telva::ScanHashes hashes(2);
    // Recorded out of path order, and each digest repeats one digit, so the output shows which
    // record a line came from. "b.txt" comes before "back\slash" because '.' (0x2E) is a lower
    // byte than 'a' (0x61).
    hashes.Record(drive + "/back\\slash", digest('3'));
    hashes.Record(drive + "/b.txt", digest('2'));
    hashes.Record(drive + "/extract/SETUP.EXE/member.txt", digest('4'));
    hashes.Record(drive + "/a\nb\r", digest('1'));
    hashes.Record("/elsewhere/file", digest('5'));
    hashes.Record(drive + "/unreadable", telva::FileDigest {QByteArray(), 0, EACCES});
    hashes.Finish();

    const QString manifest = home.filePath(QStringLiteral("disc.sha256"));
    ASSERT_FALSE(telva::WriteScanManifest(manifest, hashes, home.path()).has_value());
    QFile written(manifest);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(),
              "\\" + QByteArray(64, '1') + "  a\\nb\\r\n" + QByteArray(64, '2') + "  b.txt\n" + "\\"
                  + QByteArray(64, '3') + "  back\\\\slash\n");
    // The entries carry raw names; escaping happens only when lines are written.
    const std::vector<ManifestEntry> entries = hashes.Manifest(drive, drive + "/extract");
    EXPECT_EQ(entries,
              (std::vector<ManifestEntry> {{"a\nb\r", QByteArray(64, '1')},
                                           {"b.txt", QByteArray(64, '2')},
                                           {"back\\slash", QByteArray(64, '3')}}));
    qputenv("TELVA_HOME", previousHome);
}

// A large disc's manifest is sorted and written in parts side by side: it is still every line
// once, in path order, as one sort and one writer give it.
TEST(WriteScanManifest, OfManyFilesIsInPathOrderLineForLine)
{
    const QTemporaryDir home;
    const QByteArray previousHome = qgetenv("TELVA_HOME");
    qputenv("TELVA_HOME", QFile::encodeName(home.path()));
    const QByteArray drive = QFile::encodeName(home.path());

    std::vector<QByteArray> paths;
    // 7919 and 70001 share no factor, so the file numbers are all different and come out of order:
    // i = 1 gives 7919, i = 9 gives 71271 % 70001 = 1270.
    for (int i = 0; i < 70000; ++i)
        paths.push_back("Folder " + QByteArray::number(i % 97) + "/file " + QByteArray::number(i * 7919 % 70001));
    telva::ScanHashes hashes(2);
    for (const QByteArray& path : paths) {
        // The digest is derived from the path, so a line that pairs a path with another file's
        // digest shows up in the comparison.
        const QByteArray hex = QByteArray::number(qHash(path), 16).rightJustified(64, '0');
        hashes.Record(drive + '/' + path, telva::FileDigest {hex, 1, 0});
    }
    hashes.Finish();

    // Sorts by bytes, not by number: "Folder 1/" comes before "Folder 10/" because '/' (0x2F) is
    // below '0' (0x30).
    std::sort(paths.begin(), paths.end());
    QByteArray expected;
    for (const QByteArray& path : paths)
        expected += QByteArray::number(qHash(path), 16).rightJustified(64, '0') + "  " + path + '\n';
    const QString manifest = home.filePath(QStringLiteral("disc.sha256"));
    ASSERT_FALSE(telva::WriteScanManifest(manifest, hashes, home.path()).has_value());
    QFile written(manifest);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll() == expected);
    const std::vector<ManifestEntry> entries = hashes.Manifest(drive, drive + "/extract");
    // Has to stop the test on a mismatch: the std::equal below takes its length from entries alone
    // and would run past the end of paths.
    ASSERT_EQ(entries.size(), paths.size());
    EXPECT_TRUE(std::equal(entries.cbegin(), entries.cend(), paths.cbegin(),
                           [](const ManifestEntry& entry, const QByteArray& path) { return entry.Path == path; }));
    qputenv("TELVA_HOME", previousHome);
}
