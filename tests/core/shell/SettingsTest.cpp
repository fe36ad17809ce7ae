/*
 * Checks reading and writing of an INI file byte by byte, through the functions that take a path
 * and through the pair that finds telva.ini by TELVA_HOME. The ProfileFile fixture only names a
 * file in a temporary folder; a test puts its bytes there, calls the reader or writer and compares
 * the value or the whole contents. Write tests also read the key back, so both sides have to agree
 * on which section and line count. The last groups cover refused texts, failed writes, permissions
 * and things that are no settings file.
 */
#include "shell/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

namespace telva {
namespace {

// A literal with its NUL bytes, less the terminator.
template <std::size_t N> std::string Raw(const char (&text)[N]) { return std::string(text, N - 1); }

// Passes the length along, since a QByteArray made from the bare pointer would end at the first
// NUL byte.
QByteArray Bytes(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

// The file does not exist when a test starts, so a test that never calls Put sees the case of
// missing settings.
class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        path_ = folder_.filePath(QStringLiteral("telva.ini"));
    }
    // Opened without the Text flag, so line endings are stored as given on every platform. The
    // file is closed on return, and what was written is then there for the next reader.
    void Put(const std::string& bytes) const
    {
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes(bytes));
    }
    // Gives a readable mark instead of an empty array when the file cannot be opened, so a failed
    // comparison tells a missing file from an empty one.
    [[nodiscard]] QByteArray Contents() const
    {
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir folder_;
    QString path_;
};

// Kept apart from the empty text, because a missing file and an empty one are separate cases.
const std::string kMissing = "<missing>";

// The file is a std::string because it may hold NUL bytes; the other texts end at their first NUL.
// Pointers taken with c_str() must come from strings that live as long as the tests, like the
// constants below.
struct ReadCase {
    const char* name;
    std::string file; // kMissing: no file at all
    const char* section;
    const char* key;
    const char* defaultValue;
    const char* expected;
};

class ReadProfile : public ProfileFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadProfile, GivesTheValueOrTheDefault)
{
    const ReadCase& c = GetParam();
    if (c.file != kMissing)
        Put(c.file);
    EXPECT_EQ(ReadProfileString(path_, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                QString::fromUtf8(c.defaultValue)),
              QString::fromUtf8(c.expected));
}

// Longer than the 49 characters at which a value is cut, so the cut shows: the result ends in the
// 9 at place 49. The mount point has 16 + 60 = 76 characters and still has to come back whole.
const std::string k60 = "123456789012345678901234567890123456789012345678901234567890";
// An automounted disc with a long volume label.
const std::string kLongMountPoint = "/media/operator/" + k60;

// Names match without regard to case or outer blanks, so "DefaultDevice " finds "DEFAULTDEVICE
// =". The default stands for a missing key only; a key with nothing after "=" gives an empty text.
// Only the first section of a name is searched, so a key that stands just in the second is not
// found. The cut at 49 applies to the default too, but not to the value of DefaultDevice. "\x7f"
// is a literal of its own because the E of "ELF" would otherwise be read as a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadProfile,
    ::testing::Values(
        ReadCase{"MissingFile", kMissing, "Devices", "DefaultDevice ", "Nowt", "Nowt"},
        ReadCase{"EmptyFile", "", "Devices", "DefaultDevice ", "Nowt", "Nowt"},
        ReadCase{"KeyWithTrailingBlankFindsKeyWithout", "[Devices]\nDefaultDevice=e\n", "Devices", "DefaultDevice ",
                 "Nowt", "e"},
        ReadCase{"BlanksAroundNamesAndValueAndCrLf", "[ devices ]\r\n  DEFAULTDEVICE   =  /media/cdrom0  \r\n",
                 "Devices", "DefaultDevice ", "Nowt", "/media/cdrom0"},
        ReadCase{"LastLineWithoutLineEnding", "[Reports]\nDefaultReportType=TEXT", "Reports", "DefaultReportType ",
                 "Nowt", "TEXT"},
        ReadCase{"EmptyValueIsNotTheDefault", "[Reports]\nDefaultReportType=\n", "Reports", "DefaultReportType",
                 "Nowt", ""},
        ReadCase{"LongValueGivesFirst49", "[Reports]\nDefaultReportType=" + k60 + "\n", "Reports",
                 "DefaultReportType", "Nowt", "1234567890123456789012345678901234567890123456789"},
        ReadCase{"LongDefaultGivesFirst49", "", "Reports", "DefaultReportType", k60.c_str(),
                 "1234567890123456789012345678901234567890123456789"},
        ReadCase{"LongDefaultDeviceIsWhole", "[Devices]\nDefaultDevice=" + kLongMountPoint + "\n", "Devices",
                 "DefaultDevice ", "Nowt", kLongMountPoint.c_str()},
        ReadCase{"FirstOfDuplicateSectionsWins",
                 "[Reports]\nDefaultReportType=TEXT\n[REPORTS]\nDefaultReportType=HTML\n", "Reports",
                 "DefaultReportType", "Nowt", "TEXT"},
        ReadCase{"KeyOnlyInSecondDuplicateSectionIsNotFound",
                 "[Reports]\nOther=1\n[Reports]\nDefaultReportType=HTML\n", "Reports", "DefaultReportType", "Nowt",
                 "Nowt"},
        ReadCase{"FirstOfDuplicateKeysWins", "[Reports]\nDefaultReportType=TEXT\nDefaultReportType=HTML\n",
                 "Reports", "DefaultReportType", "Nowt", "TEXT"},
        ReadCase{"LineWithoutEqualsIsNoKey", "[Devices]\nDefaultDevice\n", "Devices", "DefaultDevice", "Nowt",
                 "Nowt"},
        ReadCase{"KeyOfAnotherSection", "[Reports]\nDefaultDevice=e\n[Devices]\nOther=1\n", "Devices",
                 "DefaultDevice", "Nowt", "Nowt"},
        ReadCase{"KeyBeforeAnySection", "DefaultDevice=e\n", "Devices", "DefaultDevice", "Nowt", "Nowt"},
        ReadCase{"ValueEndsAtNul", Raw("[Devices]\nDefaultDevice=ab\0cd\n"), "Devices",
                 "DefaultDevice", "Nowt", "ab"},
        ReadCase{"BinaryFile", Raw("\x7f" "ELF\x02\x01\x01\0\0\0[\xff\xfe]=\x80\n\0"), "Devices",
                 "DefaultDevice", "Nowt", "Nowt"},
        ReadCase{"ByteOrderMarkBeforeFirstSection", "\xEF\xBB\xBF[Devices]\nDefaultDevice=d\n", "Devices",
                 "DefaultDevice", "Nowt", "d"},
        ReadCase{"SectionWithoutClosingBracket", "[Devices\nDefaultDevice=d\n", "Devices", "DefaultDevice", "Nowt",
                 "d"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct WriteCase {
    const char* name;
    std::string before; // kMissing: no file at all
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

class WriteProfile : public ProfileFile, public ::testing::WithParamInterface<WriteCase> {};

// Compares the whole file, so a change to any other line shows up. Reading back the 60-character
// value works because its key is DefaultDevice, which is not cut at 49.
TEST_P(WriteProfile, ChangesOnlyTheKeyLine)
{
    const WriteCase& c = GetParam();
    if (c.before != kMissing)
        Put(c.before);
    ASSERT_TRUE(WriteProfileString(path_, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                   QString::fromUtf8(c.value)));
    EXPECT_EQ(Contents(), Bytes(c.after));
    EXPECT_EQ(ReadProfileString(path_, QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("Nowt")),
              QString::fromUtf8(c.value));
}

// The key's line is written anew with the name as the caller spells it, less outer blanks: "
// defaultdevice = d " becomes "DefaultDevice=/media/cdrom0" and keeps its CR LF. A new key goes
// after the section's last line with text, before the blank line that sets off the next section.
// Of two sections with one name the first is changed, the same one the reader searches. A last
// line without an ending gets one when a new section has to follow it.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteProfile,
    ::testing::Values(
        WriteCase{"CreatesTheFile", kMissing, "Devices", "DefaultDevice", "e", "[Devices]\nDefaultDevice=e\n"},
        WriteCase{"FillsAnEmptyFile", "", "Devices", "DefaultDevice", "e", "[Devices]\nDefaultDevice=e\n"},
        WriteCase{"ReplacesTheKeyKeepingCrLfAndComments",
                  "; plant settings\r\n[Devices]\r\n  defaultdevice = d \r\nOther=1\r\n", "DEVICES", "DefaultDevice",
                  "/media/cdrom0", "; plant settings\r\n[Devices]\r\nDefaultDevice=/media/cdrom0\r\nOther=1\r\n"},
        WriteCase{"WriterDropsTheTrailingBlankOfTheKey", "[Devices]\nDefaultDevice=d\n", "Devices",
                  "DefaultDevice ", "e", "[Devices]\nDefaultDevice=e\n"},
        WriteCase{"AddsTheKeyAfterTheSectionsLastLine", "[Devices]\nOther=1\n\n[Reports]\nX=2\n", "Devices",
                  "DefaultDevice", "e", "[Devices]\nOther=1\nDefaultDevice=e\n\n[Reports]\nX=2\n"},
        WriteCase{"AddsTheKeyBehindAHeaderWithoutLineEnding", "[Devices]", "Devices", "DefaultDevice", "e",
                  "[Devices]\nDefaultDevice=e"},
        WriteCase{"AddsTheSectionAfterALastLineWithoutLineEnding", "[Reports]\nX=2", "Devices", "DefaultDevice",
                  "e", "[Reports]\nX=2\n[Devices]\nDefaultDevice=e\n"},
        WriteCase{"NewSectionTakesTheFilesCrLf", "[Reports]\r\nX=2\r\n", "Devices", "DefaultDevice", "e",
                  "[Reports]\r\nX=2\r\n[Devices]\r\nDefaultDevice=e\r\n"},
        WriteCase{"WritesIntoTheFirstOfDuplicateSections", "[Devices]\nA=1\n[Devices]\nDefaultDevice=x\n",
                  "Devices", "DefaultDevice", "e", "[Devices]\nA=1\nDefaultDevice=e\n[Devices]\nDefaultDevice=x\n"},
        WriteCase{"KeepsLinesWithoutEqualsAndBinaryBytes",
                  Raw("\x01\xff junk\n[Devices]\nno equals here\nDefaultDevice=old\n\0tail"), "Devices",
                  "DefaultDevice", "e",
                  Raw("\x01\xff junk\n[Devices]\nno equals here\nDefaultDevice=e\n\0tail")},
        WriteCase{"LongValueIsWrittenWhole", "[Devices]\n", "Devices", "DefaultDevice", k60.c_str(),
                  "[Devices]\nDefaultDevice=" + k60 + "\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// Each text would be read back as something else: a line break starts a new line and here even a
// new section, "]" ends the header early, "=" moves the split between key and value, and an empty
// key names nothing. The writer has to return false before it touches the file.
TEST_F(ProfileFile, RefusesTextsThatWouldChangeOtherLines)
{
    const std::string before = "[Devices]\nDefaultDevice=d\n";
    Put(before);
    EXPECT_FALSE(WriteProfileString(path_, QStringLiteral("Devices"), QStringLiteral("DefaultDevice"),
                                    QStringLiteral("e\n[Reports]\nDefaultReportType=TEXT")));
    EXPECT_FALSE(WriteProfileString(path_, QStringLiteral("Dev]ices"), QStringLiteral("DefaultDevice"),
                                    QStringLiteral("e")));
    EXPECT_FALSE(WriteProfileString(path_, QStringLiteral("Devices"), QStringLiteral("Default=Device"),
                                    QStringLiteral("e")));
    EXPECT_FALSE(WriteProfileString(path_, QStringLiteral("Devices"), QString(), QStringLiteral("e")));
    EXPECT_EQ(Contents(), Bytes(before));
}

TEST_F(ProfileFile, FailedWriteLeavesNoFileBehind)
{
    // A folder where the file should be cannot be replaced.
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("telva.ini")));
    EXPECT_FALSE(
        WriteProfileString(path_, QStringLiteral("Devices"), QStringLiteral("DefaultDevice"), QStringLiteral("e")));
    // A folder in place of the file reads like a missing file and gives the default.
    EXPECT_EQ(ReadProfileString(path_, QStringLiteral("Devices"), QStringLiteral("DefaultDevice"),
                                QStringLiteral("Nowt")),
              QStringLiteral("Nowt"));
    // Hidden entries are listed as well, so a temporary file left over from the failed write would
    // be found under any name.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("telva.ini")});
}

TEST_F(ProfileFile, WriteKeepsTheFilesPermissions)
{
    Put("[Devices]\nDefaultDevice=d\n");
    // Qt reports the rights of the current user beside those of the owner, so both sets are named
    // here; without the User flags the exact comparison below would not match.
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther | QFileDevice::ReadUser | QFileDevice::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(path_, permissions));
    ASSERT_TRUE(
        WriteProfileString(path_, QStringLiteral("Devices"), QStringLiteral("DefaultDevice"), QStringLiteral("e")));
    EXPECT_EQ(QFile::permissions(path_), permissions);
}

// What stands where telva.ini should be but is no settings file: reading gives the default
// and returns at once, writing fails and leaves it alone.
enum class NoSettingsFile { Fifo, LinkToDevZero, HundredMegabytes };

class NotASettingsFile : public ProfileFile, public ::testing::WithParamInterface<NoSettingsFile> { };

// Each kind would trap a reader that simply opens the path and reads to the end: it would wait for
// a writer on the FIFO, never finish on /dev/zero, or load a hundred megabytes.
TEST_P(NotASettingsFile, ReadsAsNoKeyAndIsNotWritten)
{
    switch (GetParam()) {
    case NoSettingsFile::Fifo:
        // Opening a FIFO for reading normally blocks until someone opens it for writing, which
        // nobody does here.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0);
        break;
    case NoSettingsFile::LinkToDevZero:
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path_));
        break;
    case NoSettingsFile::HundredMegabytes: {
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The key stands at the very top and is well formed, so getting the default shows that the
        // file was refused for its size and not searched.
        file.write("[Devices]\nDefaultDevice=e\n");
        // 4 bytes times 262144 make 1 MiB, written 100 times below.
        const QByteArray lines = QByteArray("x=1\n").repeated(256 * 1024);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(file.write(lines), lines.size());
        break;
    }
    }
    const QFileInfo before(path_);
    EXPECT_EQ(
        ReadProfileString(path_, QStringLiteral("Devices"), QStringLiteral("DefaultDevice "), QStringLiteral("Nowt")),
        QStringLiteral("Nowt"));
    EXPECT_FALSE(
        WriteProfileString(path_, QStringLiteral("Devices"), QStringLiteral("DefaultDevice"), QStringLiteral("d")));
    const QFileInfo after(path_);
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.size(), before.size());
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotASettingsFile,
                         ::testing::Values(NoSettingsFile::Fifo, NoSettingsFile::LinkToDevZero,
                                           NoSettingsFile::HundredMegabytes),
                         [](const ::testing::TestParamInfo<NoSettingsFile>& info) {
                             switch (info.param) {
                             case NoSettingsFile::Fifo:
                                 return std::string("Fifo");
                             case NoSettingsFile::LinkToDevZero:
                                 return std::string("LinkToDevZero");
                             case NoSettingsFile::HundredMegabytes:
                                 // Leaves the switch for the return at the end, so the lambda has
                                 // a return on every path.
                                 break;
                             }
                             return std::string("HundredMegabytes");
                         });

// Uses no fixture, so it sets the home folder itself. The setting is written under one name and
// read with a trailing blank, which has to find the same key.
TEST(Settings, ProgramSettingsLiveInTheApplicationFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("TELVA_HOME", QFile::encodeName(home.path()));
    EXPECT_TRUE(WriteSetting(QStringLiteral("Reports"), QStringLiteral("DefaultReportType"), QStringLiteral("TEXT")));
    EXPECT_EQ(ReadSetting(QStringLiteral("Reports"), QStringLiteral("DefaultReportType "), QStringLiteral("Nowt")),
              QStringLiteral("TEXT"));
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("telva.ini"))));
    // Reached even when a check above fails, because EXPECT does not leave the test; the only
    // ASSERT stands before the variable is set.
    qunsetenv("TELVA_HOME");
}

} // namespace
} // namespace telva
