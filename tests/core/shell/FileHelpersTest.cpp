/*
 * Checks helpers that turn paths into names, kinds, sizes and status texts, and helpers that start
 * programs or open files through the desktop. Text rules are tested with tables of cases, while
 * tests that need a disk use a temporary folder that also serves as TELVA_HOME. Recorders take the
 * place of the message and desktop services, so a test calls a helper and then reads what was
 * shown, started or opened; one test starts a real program instead. Session() is shared state,
 * which the TempFolder fixture clears after each of its tests.
 */
#include "shell/FileHelpers.h"

#include "DeepTree.h"
#include "RecordingServices.h"
#include "TestMain.h"
#include "shell/AppPaths.h"
#include "shell/DesktopServices.h"
#include "shell/ScanSession.h"

#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace telva {
namespace {

using test::RecordingDesktop;
using test::RecordingMessages;

// Paths of the cases are written with "\"; the helpers see the platform's separator.
QString Native(const char* path)
{
    // Where the separator is "\" the replacement changes nothing; elsewhere "\DISC\SETUP.EXE"
    // becomes "/DISC/SETUP.EXE".
    return QString::fromUtf8(path).replace(QLatin1Char('\\'), QDir::separator());
}

void MakeFile(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    ASSERT_TRUE(file.resize(size)); // sparse, so that gigabytes cost nothing
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // Tests below rely on this: files under extract in this folder count as archive copies,
        // and the help index is looked for under documentation.
        qputenv("TELVA_HOME", QFile::encodeName(folder_.path()));
    }
    void TearDown() override
    {
        qunsetenv("TELVA_HOME");
        // Session() outlives the test, and ListedFileReach adds entries to its FileBytes; state
        // left behind would reach the next test.
        Session().ClearScan();
    }
    [[nodiscard]] QString In(const QString& name) const { return QDir::toNativeSeparators(folder_.filePath(name)); }

    QTemporaryDir folder_;
};

struct SizeCase {
    qint64 bytes;
    const char* text;
};

class FileSizeTextOf : public TempFolder, public ::testing::WithParamInterface<SizeCase> { };

TEST_P(FileSizeTextOf, RoundsHalvesToEven)
{
    MakeFile(In(QStringLiteral("file.bin")), GetParam().bytes);
    EXPECT_EQ(FileSizeText(In(QStringLiteral("file.bin"))), QString::fromUtf8(GetParam().text));
}

// Sizes are in units of 1024 bytes, with halves going to the even number: 1536 is 1.5 and gives 2,
// 2560 is 2.5 and gives 2 as well, 2561 is just above and gives 3, 3584 is 3.5 and gives 4. Plain
// rounding would turn 1 and 512 bytes into 0, but a file that has content shows at least 1 KB. The
// last case needs more than 32 bits for its byte count.
INSTANTIATE_TEST_SUITE_P(Sizes, FileSizeTextOf,
                         ::testing::Values(SizeCase {0, "0 KB"}, SizeCase {1, "1 KB"}, SizeCase {512, "1 KB"},
                                           SizeCase {513, "1 KB"}, SizeCase {1536, "2 KB"}, SizeCase {2560, "2 KB"},
                                           SizeCase {2561, "3 KB"}, SizeCase {3584, "4 KB"},
                                           SizeCase {1048576, "1024 KB"},
                                           SizeCase {3LL * 1024 * 1024 * 1024, "3145728 KB"}));

// A missing file, a folder and an empty path all give the word instead of a size, so "0 KB" stays
// reserved for an empty file.
TEST_F(TempFolder, FileSizeTextOfWhatIsNoFileIsError)
{
    EXPECT_EQ(FileSizeText(In(QStringLiteral("missing.txt"))), QStringLiteral("Error"));
    EXPECT_EQ(FileSizeText(folder_.path()), QStringLiteral("Error"));
    EXPECT_EQ(FileSizeText(QString()), QStringLiteral("Error"));
}

#ifdef Q_OS_UNIX
// A listed file is reached through its exact bytes whatever they are: a name that is not valid
// text, or a path beyond the system's limit. Made through folder handles, as no path reaches it.
struct ReachCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    int depth; // folders of 200 characters above the file
    const char* fileName; // exact bytes
};

class ListedFileReach : public TempFolder, public ::testing::WithParamInterface<ReachCase> { };

TEST_P(ListedFileReach, SizeExistenceStatusAndOpeningGoThroughTheExactBytes)
{
    const ReachCase& c = GetParam();
    // MakeDeepFile hands back the full path as bytes; an empty result means that the file could
    // not be made. With a depth of 30 the folders alone take 30 * 201 = 6030 bytes, more than the
    // 4096 Linux allows for a path.
    const QByteArray path = test::MakeDeepFile(QFile::encodeName(folder_.path()), c.depth, QByteArray(200, 'd'),
                                               c.fileName, QByteArray(3000, 'x'));
    ASSERT_FALSE(path.isEmpty());
    // Runs when the test is left, also through a failed ASSERT below, and before the fixture
    // removes its folder, which could not reach the deep files by path.
    const auto removed = qScopeGuard([this] { test::RemoveBelow(QFile::encodeName(folder_.path())); });
    const QString listed = QFile::decodeName(path);
    // Decoding replaces bytes that are not valid text, so encoding the result again gives other
    // bytes. For such a name the session keeps the real bytes under the listed text; a name that
    // survives the round trip needs no entry.
    if (QFile::encodeName(listed) != path)
        Session().FileBytes.insert(listed, path);
    // 3000 / 1024 is about 2.93, which rounds to 3.
    EXPECT_EQ(ListedFileSizeText(Session(), listed), QStringLiteral("3 KB"));
    EXPECT_TRUE(ListedFileExists(Session(), listed));
    EXPECT_EQ(ListedFileLength(Session(), listed), 3000);
    const ListedFileSize both = ListedFileSizeAndLength(Session(), listed);
    EXPECT_EQ(both.Text, QStringLiteral("3 KB"));
    EXPECT_EQ(both.Length, 3000);
    // An empty status is the answer for an ordinary file. A path that could not be reached must
    // not turn into a status of its own.
    EXPECT_EQ(FileStatus(Session(), listed), QString());
    const ReachedFile reached(Session(), listed);
    // Declared after reached, so the file is closed before reached is destroyed.
    QFile opened(reached.Path());
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly)) << reached.Path().toStdString();
    EXPECT_EQ(opened.readAll().size(), 3000);
}

// With names in UTF-8, \xe9 followed by a point and a lone \xff are both invalid, so the two
// Latin1 cases take the way through FileBytes. DeepLatin1 combines this with the long path.
INSTANTIATE_TEST_SUITE_P(Names, ListedFileReach,
                         ::testing::Values(ReachCase {"Plain", 0, "Setup.txt"}, ReachCase {"Latin1", 0, "caf\xe9.txt"},
                                           ReachCase {"Deep", 30, "DEEP.EXE"},
                                           ReachCase {"DeepLatin1", 30, "pic\xff.jpg"}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

// Both texts are UTF-16 and are read up to their terminating zero, so a case cannot contain a zero
// character.
struct EscapeCase {
    const char16_t* text;
    const char16_t* shown;
};

class EscapedControls : public ::testing::TestWithParam<EscapeCase> { };

TEST_P(EscapedControls, NoNameBreaksOrForgesALine)
{
    EXPECT_EQ(EscapeControlCharacters(QString::fromUtf16(GetParam().text)), QString::fromUtf16(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EscapedControls,
    ::testing::Values(EscapeCase {u"/d/plain name.txt", u"/d/plain name.txt"},
                      EscapeCase {u"caf\u00e9 \ufffd", u"caf\u00e9 \ufffd"},
                      EscapeCase {u"notes.txt\nexternal\tFAKE.TXT", u"notes.txt\\nexternal\\tFAKE.TXT"},
                      EscapeCase {u"a\rb\u001b[31mred", u"a\\rb\\x1b[31mred"},
                      EscapeCase {u"x\u007fy\u0085z", u"x\\x7fy\\x85z"},
                      EscapeCase {u"line\u2028sep", u"line\\u2028sep"}, EscapeCase {u"back\\slash", u"back\\slash"}));

TEST_F(TempFolder, FileExistsFindsFilesFoldersAndDanglingLinks)
{
    MakeFile(In(QStringLiteral("a.txt")), 1);
    // The target is never made. QFile::exists follows a link and would answer false here, whereas
    // FileExists has to count the entry itself.
    ASSERT_TRUE(QFile::link(In(QStringLiteral("gone")), In(QStringLiteral("dangling"))));
    EXPECT_TRUE(FileExists(In(QStringLiteral("a.txt"))));
    EXPECT_TRUE(FileExists(folder_.path()));
    EXPECT_TRUE(FileExists(In(QStringLiteral("dangling"))));
    EXPECT_FALSE(FileExists(In(QStringLiteral("b.txt"))));
    EXPECT_FALSE(FileExists(QString()));
}

TEST_F(TempFolder, FolderSizeAddsEveryFileBelowWithoutFollowingLinks)
{
    QDir top(folder_.path());
    ASSERT_TRUE(top.mkpath(QStringLiteral("disc/sub/deeper")));
    MakeFile(In(QStringLiteral("disc/a.bin")), 1000);
    MakeFile(In(QStringLiteral("disc/.hidden")), 24);
    MakeFile(In(QStringLiteral("disc/sub/deeper/big.iso")), 5LL * 1024 * 1024 * 1024);
    MakeFile(In(QStringLiteral("outside.bin")), 7777);
    // A link out of the folder and a loop back to it count nothing and end.
    ASSERT_TRUE(QFile::link(In(QStringLiteral("outside.bin")), In(QStringLiteral("disc/link.bin"))));
    // Following this link would enter disc again from below, and big.iso would be counted over and
    // over.
    ASSERT_TRUE(QFile::link(In(QStringLiteral("disc")), In(QStringLiteral("disc/sub/loop"))));

    // 1000 + 24 bytes make the 1024, and the 7777 of outside.bin must not show up. A double holds
    // whole numbers of this size exactly, so comparing with EXPECT_EQ is sound.
    EXPECT_EQ(FolderSize(In(QStringLiteral("disc"))), 5.0 * 1024 * 1024 * 1024 + 1024);
    EXPECT_EQ(FolderSize(In(QStringLiteral("missing"))), 0.0);
}

struct PathCase {
    const char* path;
    const char* expected;
};

TEST(PathTexts, FileNameFromPathAndFileExtension)
{
    // The name is what follows the last separator: a path without one is all name, and a path that
    // ends in one has an empty name.
    const PathCase names[] = {{"\\DISC\\SETUP.EXE", "SETUP.EXE"}, {"SETUP.EXE", "SETUP.EXE"}, {"\\DISC\\", ""}};
    for (const PathCase& c : names)
        EXPECT_EQ(FileNameFromPath(Native(c.path)), QString::fromUtf8(c.expected)) << c.path;
    // The extension is what follows the last point of the name. The point in the folder V1.0 does
    // not count for README, ARCHIVE.TAR.GZ gives only GZ, and a point at the end gives an empty
    // text.
    const PathCase extensions[] = {{"\\DISC\\SETUP.EXE", "EXE"},
                                   {"\\DISC\\V1.0\\README", ""},
                                   {"\\DISC\\ARCHIVE.TAR.GZ", "GZ"},
                                   {"\\DISC\\NAME.", ""},
                                   {"NOEXT", ""}};
    for (const PathCase& c : extensions)
        EXPECT_EQ(FileExtension(Native(c.path)), QString::fromUtf8(c.expected)) << c.path;
}

struct ShortenCase {
    const char* name;
    QString path;
    int width;
    QString expected;
};

TEST(PathTexts, ShortenPathKeepsTheNameAndTheWidth)
{
    const QString name12 = QStringLiteral("ABCDEFGH.TXT");
    // 1 + 46 + 1 + 12 = 60 characters. At a width of 40 the name takes 12 and the dots 3, which
    // leaves 25 for the start of the path.
    const QString path60 = Native("\\") + QString(46, QLatin1Char('F')) + Native("\\") + name12;
    const QString name45 = QString(41, QLatin1Char('N')) + QStringLiteral(".TXT");
    // 6 + 8 + 1 + 45 = 60 characters. The name alone is longer than 40, so no head is kept: 3 dots
    // and the last 37 characters of the name fill the width and save the extension.
    const QString path60b = Native("\\DISC\\") + QString(8, QLatin1Char('D')) + Native("\\") + name45;
    const ShortenCase cases[] = {
        {"FitsUnchanged", QStringLiteral("SHORT.TXT"), 40, QStringLiteral("SHORT.TXT")},
        {"ExactlyTheWidth", QString(40, QLatin1Char('X')), 40, QString(40, QLatin1Char('X'))},
        {"HeadDotsAndName", path60, 40, path60.left(25) + QStringLiteral("...") + name12},
        {"LongNameKeepsItsEnd", path60b, 40, QStringLiteral("...") + name45.right(37)},
    };
    for (const ShortenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shortened = ShortenPath(c.path, c.width);
        EXPECT_EQ(shortened, c.expected);
        EXPECT_LE(shortened.size(), c.width);
    }
    // These two check the inputs, not ShortenPath: both paths must be longer than the width for
    // the cases to test any shortening.
    EXPECT_EQ(path60.size(), 60);
    EXPECT_EQ(path60b.size(), 60);
}

TEST(PathTexts, SafeFileNameStripQuotesNullToEmpty)
{
    // Each forbidden character becomes one underscore and runs are not merged, so the length stays
    // the same: "\<" gives two and the five characters after the "a" give five.
    EXPECT_EQ(SafeFileName(QStringLiteral("CAT/2024:01\\<a>?|\"*")), QStringLiteral("CAT_2024_01__a_____"));
    EXPECT_EQ(StripQuotes(QStringLiteral("O'Brien's")), QStringLiteral("OBriens"));
    EXPECT_EQ(NullToEmpty(QVariant()), QString());
    // The drivers give a typed null for a NULL column.
    EXPECT_EQ(NullToEmpty(QVariant(QMetaType::fromType<QString>())), QString());
    EXPECT_EQ(NullToEmpty(QVariant(42)), QStringLiteral("42"));
}

// The four flags are the expected answers of the four Is...File functions; a case sets at most
// one, since the kinds exclude each other in this table.
struct KindCase {
    const char* path;
    bool video;
    bool audio;
    bool image;
    bool text;
};

class KindOf : public ::testing::TestWithParam<KindCase> { };

TEST_P(KindOf, ComparesTheEndOfAnUpperCaseCopy)
{
    const QString path = Native(GetParam().path);
    EXPECT_EQ(IsVideoFile(path), GetParam().video);
    EXPECT_EQ(IsAudioFile(path), GetParam().audio);
    EXPECT_EQ(IsImageFile(path), GetParam().image);
    EXPECT_EQ(IsTextFile(path), GetParam().text);
}

// A .DAT file counts as video through its place and the length of its name: it lies directly in a
// folder MPEGAV that has a separator before it, and seven characters precede the extension.
// MUSIC01.DAT fits, AVSEQ001.DAT has eight characters, and the one under DATA is in the wrong
// folder. Lower and mixed case give the same answers as capitals.
INSTANTIATE_TEST_SUITE_P(
    Paths, KindOf,
    ::testing::Values(
        KindCase {"\\D\\A.AVI", true, false, false, false}, KindCase {"\\D\\A.MPE", true, false, false, false},
        KindCase {"\\D\\A.MPEG", true, false, false, false}, KindCase {"\\D\\A.MOV", true, false, false, false},
        KindCase {"\\D\\a.wmv", true, false, false, false},
        KindCase {"\\cd\\MpegAv\\avseq01.dat", true, false, false, false},
        KindCase {"\\D\\ReadMe.txt", false, false, false, true},
        KindCase {"\\MPEGAV\\AVSEQ01.DAT", true, false, false, false},
        KindCase {"\\CD\\MPEGAV\\MUSIC01.DAT", true, false, false, false},
        KindCase {"\\CD\\MPEGAV\\AVSEQ001.DAT", false, false, false, false},
        KindCase {"\\CD\\DATA\\AVSEQ01.DAT", false, false, false, false},
        KindCase {"MPEGAV\\A.DAT", false, false, false, false}, KindCase {"\\D\\A.WAV", false, true, false, false},
        KindCase {"\\D\\A.AIF", false, true, false, false}, KindCase {"\\D\\A.MP3", false, true, false, false},
        KindCase {"\\D\\A.JPEG", false, false, true, false}, KindCase {"\\D\\A.GIF", false, false, true, false},
        KindCase {"\\D\\READ.ME", false, false, false, true}, KindCase {"\\D\\A.NFO", false, false, false, true},
        KindCase {"\\D\\A.INI", false, false, false, true}, KindCase {"\\D\\SETUP.README", false, false, false, true},
        KindCase {"\\D\\SETUP.EXE", false, false, false, false}));

TEST_F(TempFolder, FileStatusMarksArchiveCopiesAndHiddenFiles)
{
    RecordingMessages messages;
    ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("extract/DISC")));
    MakeFile(In(QStringLiteral("extract/DISC/.SECRET.TXT")), 1);
    MakeFile(In(QStringLiteral(".hidden.txt")), 1);
    MakeFile(In(QStringLiteral("plain.txt")), 1);

    // The whole path is in capitals, so on a case-sensitive disk it names no file. The status must
    // come from the place below the extract folder, compared without regard to case, and it goes
    // before "Hidden" although the name begins with a point.
    EXPECT_EQ(FileStatus(Session(), In(QStringLiteral("extract/DISC/.SECRET.TXT")).toUpper()), QStringLiteral("Zip"));
    EXPECT_EQ(FileStatus(Session(), In(QStringLiteral("extract/DISC/MISSING.TXT")).toUpper()), QStringLiteral("Zip"));
    EXPECT_EQ(FileStatus(Session(), In(QStringLiteral(".hidden.txt"))), QStringLiteral("Hidden"));
    EXPECT_EQ(FileStatus(Session(), In(QStringLiteral("plain.txt"))), QString());
    EXPECT_EQ(FileStatus(Session(), In(QStringLiteral("missing.txt"))), QString());
    // Here a file stands where a folder is needed, which fails with another error than a missing
    // name. It still counts as not found and shows no message.
    EXPECT_EQ(FileStatus(Session(), In(QStringLiteral("plain.txt/below"))), QString());
    EXPECT_TRUE(messages.Shown().isEmpty());
}

#ifdef Q_OS_UNIX
TEST_F(TempFolder, FileStatusReportsAnUnexpectedFailure)
{
    RecordingMessages messages;
    // A link that points to itself can never be resolved, so looking up a path through it fails
    // with ELOOP. Unlike a missing file this is reported, and the status is still empty.
    ASSERT_TRUE(QFile::link(In(QStringLiteral("loop")), In(QStringLiteral("loop"))));
    EXPECT_EQ(FileStatus(Session(), In(QStringLiteral("loop/file.txt"))), QString());
    ASSERT_EQ(messages.Shown().size(), 1);
    EXPECT_EQ(messages.LastText(), QStringLiteral("Error ") + QString::number(ELOOP) + QStringLiteral(" occured."));
    EXPECT_EQ(messages.Shown().first().icon, MessageIcon::Warning);
}
#endif

// The folder is what the caller asks for, and workingFolder is what must come out; they differ
// when the caller gives none.
struct SplitCase {
    const char* name;
    QString line;
    QString folder;
    QString program;
    QString parameters;
    QString workingFolder;
};

TEST(ShellOpenSplit, SplitsProgramParametersAndFolder)
{
    // Read at run time, as the tests may be started from any folder.
    const QString here = QDir::toNativeSeparators(QDir::currentPath());
    // A quoted program ends at its closing quote, an unquoted one at the first blank, and further
    // blanks before the parameters are dropped. With a lone quote nothing is split, and the quote
    // stays in the program and in the folder. If no folder is given, it is the program's path up
    // to its last separator, which is kept only for a root; a program without a path gets the
    // current folder.
    const SplitCase cases[] = {
        {"QuotedProgramWithBlanks",
         Native("\"\\opt\\my app\\tool\" -x \"a b\""),
         {},
         Native("\\opt\\my app\\tool"),
         QStringLiteral("-x \"a b\""),
         Native("\\opt\\my app")},
        {"FirstBlankSplits",
         Native("\\usr\\bin\\tool   -v"),
         {},
         Native("\\usr\\bin\\tool"),
         QStringLiteral("-v"),
         Native("\\usr\\bin")},
        {"RootKeepsItsSeparator", Native("\\tool"), {}, Native("\\tool"), {}, Native("\\")},
        {"NoFolderMeansTheCurrentOne",
         QStringLiteral("tool arg"),
         {},
         QStringLiteral("tool"),
         QStringLiteral("arg"),
         here},
        {"LoneQuoteTakesTheWholeLine",
         Native("\"\\usr\\bin\\tool -v"),
         {},
         Native("\"\\usr\\bin\\tool -v"),
         {},
         Native("\"\\usr\\bin")},
        {"GivenFolderIsKept",
         Native("\\usr\\bin\\tool"),
         Native("\\work"),
         Native("\\usr\\bin\\tool"),
         {},
         Native("\\work")},
#ifdef Q_OS_WIN
        {"DriveRootKeepsItsSeparator",
         QStringLiteral("C:\\SETUP.EXE /S"),
         {},
         QStringLiteral("C:\\SETUP.EXE"),
         QStringLiteral("/S"),
         QStringLiteral("C:\\")},
#endif
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ShellCommand command = SplitCommandLine(c.line, c.folder);
        EXPECT_EQ(command.Program, c.program);
        EXPECT_EQ(command.Parameters, c.parameters);
        EXPECT_EQ(command.WorkingFolder, c.workingFolder);
    }
}

TEST(ShellOpenStart, PassesParametersAsArgumentsNeverThroughAShell)
{
    RecordingDesktop desktop;
    // 33 is the answer for a successful start; the failing start in the next test gives 2.
    EXPECT_EQ(ShellOpen(Native("\"\\opt\\my app\\tool\" \"a; b\" $(id) 'c d'"), ShowMode::Normal), 33);
    ASSERT_EQ(desktop.Started().size(), 1);
    EXPECT_EQ(desktop.Started().first().program, Native("\\opt\\my app\\tool"));
    // Only double quotes hold words together, and they are removed. Single quotes are ordinary
    // characters, so 'c d' becomes two arguments, and ";" and "$(id)" arrive as plain text because
    // no shell reads them.
    EXPECT_EQ(
        desktop.Started().first().arguments,
        (QStringList {QStringLiteral("a; b"), QStringLiteral("$(id)"), QStringLiteral("'c"), QStringLiteral("d'")}));
    EXPECT_EQ(desktop.Started().first().workingFolder, Native("\\opt\\my app"));
}

TEST(ShellOpenStart, FallsBackToTheWholeUnquotedLine)
{
    RecordingDesktop desktop;
    desktop.startSucceeds = false;
    EXPECT_EQ(ShellOpen(Native("\"\\opt\\my app\\tool\" -x"), ShowMode::Normal), 2);
    // The first try uses the split program. The second takes the whole line without its quotes as
    // one program name, which helps when an unquoted path contains blanks.
    ASSERT_EQ(desktop.Started().size(), 2);
    EXPECT_EQ(desktop.Started().at(1).program, Native("\\opt\\my app\\tool -x"));
    EXPECT_TRUE(desktop.Started().at(1).arguments.isEmpty());
}

#ifdef Q_OS_UNIX
TEST_F(TempFolder, ShellOpenStartsARealProgram)
{
    test::EnsureApplication();
    SystemDesktopService desktop;
    // The service is a local object, so it has to be taken out again before the test ends. No
    // ASSERT stands between the two calls, as leaving early would keep a pointer to a destroyed
    // object.
    InstallDesktopService(&desktop);
    const QString made = In(QStringLiteral("made by tool"));
    const int result
        = ShellOpen(QStringLiteral("\"/usr/bin/touch\" \"") + made + QStringLiteral("\""), ShowMode::Hidden);
    InstallDesktopService(nullptr);
    EXPECT_EQ(result, 33);
    // ShellOpen returns once the program has started, not when it has finished, so the file may
    // appear later; the wait ends after 10 seconds. The blanks in its name show that a quoted
    // parameter arrives as one argument.
    EXPECT_TRUE(QTest::qWaitFor([&made] { return QFile::exists(made); }, 10000));
}
#endif

TEST_F(TempFolder, OpenWithDefaultProgramHandsOverAddressesAndFiles)
{
    RecordingMessages messages;
    RecordingDesktop desktop;
    const QString address = QStringLiteral("https://search.example/search?q=ACME SETUP.EXE");
    MakeFile(In(QStringLiteral("report.html")), 10);

    OpenWithDefaultProgram(address);
    OpenWithDefaultProgram(In(QStringLiteral("report.html")));
    ASSERT_EQ(desktop.Opened().size(), 2);
    // The blank in the address is not valid in a URL; TolerantMode accepts and encodes it, so the
    // expected value has to be parsed in the same mode.
    EXPECT_EQ(desktop.Opened().at(0), QUrl(address, QUrl::TolerantMode));
    EXPECT_EQ(desktop.Opened().at(1), QUrl::fromLocalFile(In(QStringLiteral("report.html"))));
    EXPECT_TRUE(messages.Shown().isEmpty());
}

TEST_F(TempFolder, OpenWithDefaultProgramReportsWhatCannotBeOpened)
{
    RecordingMessages messages;
    RecordingDesktop desktop;
    MakeFile(In(QStringLiteral("clip.xyz")), 10);
    desktop.openSucceeds = false;
    OpenWithDefaultProgram(In(QStringLiteral("clip.xyz")));
    // Back to success, so that the failures of the next two calls come from the helper and not
    // from the recorder.
    desktop.openSucceeds = true;
    OpenWithDefaultProgram(In(QStringLiteral("missing.xyz")));
    // Any other scheme is taken as a file name, never handed to its handler.
    OpenWithDefaultProgram(QStringLiteral("file:///etc/passwd"));
    // Only clip.xyz got as far as the desktop, which refused it. The other two name no existing
    // file and are turned down before, yet all three give the same message.
    EXPECT_EQ(desktop.Opened().size(), 1);
    ASSERT_EQ(messages.Shown().size(), 3);
    for (const Message& message : messages.Shown()) {
        EXPECT_EQ(message.text, QStringLiteral("No program is associated with this file-extension."));
        EXPECT_EQ(message.icon, MessageIcon::Warning);
    }
}

TEST_F(TempFolder, OpenHelpOpensTheHelpIndex)
{
    RecordingMessages messages;
    RecordingDesktop desktop;
    // There is no documentation folder yet, so this call must show the message and open nothing.
    OpenHelp();
    ASSERT_EQ(messages.Shown().size(), 1);
    EXPECT_EQ(messages.LastText(), QStringLiteral("Could not open help file, error: 2"));
    EXPECT_EQ(messages.Shown().first().icon, MessageIcon::None);

    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("documentation")));
    // HelpIndexFile() lies in the folder made just before; without that folder the file could not
    // be created.
    MakeFile(HelpIndexFile(), 100);
    OpenHelp();
    ASSERT_EQ(desktop.Opened().size(), 1);
    EXPECT_EQ(desktop.Opened().first(), QUrl::fromLocalFile(HelpIndexFile()));
    // Still the one message of the first call: a successful opening adds none.
    EXPECT_EQ(messages.Shown().size(), 1);
}

} // namespace
} // namespace telva
