/*
 * Checks the steps that turn a list of found files into the lists of a licence audit.
 * ExecutablesIn picks the programs out of a session list, MatchExecutable and
 * MatchAgainstCatalogue look their names up in a ComponentIndex built from catalogue rows, and
 * AddApplicationGroups and SetUnknownPrograms fill a LicenceAuditResult from the outcome. The
 * matching cases are plain table rows that touch neither disk nor session. The tests that show
 * file sizes use AuditFilesTest, which makes real files below a temporary TELVA_HOME and resets
 * the process-wide Session() before and after each test.
 */
#include "licence/ApplicationMatching.h"

#include "shell/FileHelpers.h"
#include "shell/ScanSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ostream>

namespace telva {
namespace {

CatalogueRow Row(qint64 appId, const char* exeName, const char* appName, bool requiresLicence)
{
    return {appId, QString::fromUtf8(exeName), QString::fromUtf8(appName), requiresLicence};
}

// One catalogue, one set of licences and the expected answer for one path. The char pointers are
// borrowed, so what they point at must live until the tests have run.
struct MatchCase {
    // Becomes the suffix of the GoogleTest test name, so it must be unique within the table and
    // hold only letters, digits and underscores.
    const char* name;
    QList<CatalogueRow> catalogue;
    // Application ids the client holds a licence for, compared with the row's id: {7} licenses
    // Row(7, ...), {8} does not.
    QSet<qint64> licences;
    const char* path;
    bool known;
    bool licensed;
    const char* appName;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const MatchCase& c, std::ostream* out)
{
    *out << c.name;
}

class MatchExecutableTest : public testing::TestWithParam<MatchCase> { };

TEST_P(MatchExecutableTest, ClassesTheExecutable)
{
    const MatchCase& c = GetParam();
    const ComponentIndex index(c.catalogue);
    const ExecutableMatch match = MatchExecutable(QString::fromUtf8(c.path), index, c.licences);
    EXPECT_EQ(match.Known, c.known);
    EXPECT_EQ(match.Licensed, c.licensed);
    // An unknown program is expected to have no application name. The table writes that as "",
    // which QString compares equal to a null string as well.
    EXPECT_EQ(match.AppName, QString::fromUtf8(c.appName));
    // The path must come back as it was given, whether or not the name was found; only the name is
    // compared without regard to case.
    EXPECT_EQ(match.Path, QString::fromUtf8(c.path));
}

const QString kSeparator = QDir::separator();

std::string Native(const char* path)
{
    // Changes '/' to '\' on Windows and leaves the text alone on platforms whose separator is '/'.
    return QDir::toNativeSeparators(QString::fromUtf8(path)).toStdString();
}

// Paths below are written with '/', turned into the platform's separator by the table.
const std::string kSetup = Native("D:/DISK1/SETUP.EXE");
// The cases keep the c_str() of these strings, not a copy, so they have to stay at namespace
// scope: a temporary would be gone by the time a test reads its path.
const std::string kViewer = Native("D:/VIEWER.EXE");
// Upper-case É here against é in the catalogue row, so a comparison that folds ASCII letters alone
// would miss it.
const std::string kEditor = Native("D:/\u00C9DITEUR.EXE");

// The last three cases fix the rule for several rows with one name: the last matching row gives
// the application name, while one licensed row is enough to license the program. With Viewer Pro
// (licence needed, not held) and then Viewer Free, the first row gives unlicensed and the second
// licensed, named Viewer Free. In the reverse order the program is licensed by the first row and
// stays so, but is named Viewer Pro.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchExecutableTest,
    testing::Values(
        MatchCase {
            "CaseInsensitive", {Row(1, "setup.exe", "Installer", false)}, {}, kSetup.c_str(), true, true, "Installer"},
        MatchCase {"NonAsciiWithoutRegardToCase",
                   {Row(1, "\u00E9diteur.exe", "Editeur", false)},
                   {},
                   kEditor.c_str(),
                   true,
                   true,
                   "Editeur"},
        MatchCase {"NameOnlyNotFolder", {Row(1, "DISK1", "Installer", false)}, {}, kSetup.c_str(), false, false, ""},
        MatchCase {"NoPartialNames", {Row(1, "TUP.EXE", "Installer", false)}, {}, kSetup.c_str(), false, false, ""},
        MatchCase {"NeedsLicenceClientHasIt",
                   {Row(7, "VIEWER.EXE", "Viewer", true)},
                   {7},
                   kViewer.c_str(),
                   true,
                   true,
                   "Viewer"},
        MatchCase {"NeedsLicenceClientLacksIt",
                   {Row(7, "VIEWER.EXE", "Viewer", true)},
                   {8},
                   kViewer.c_str(),
                   true,
                   false,
                   "Viewer"},
        MatchCase {"FreeAfterLicensedOneLastNames",
                   {Row(1, "VIEWER.EXE", "Viewer Pro", true), Row(2, "VIEWER.EXE", "Viewer Free", false)},
                   {},
                   kViewer.c_str(),
                   true,
                   true,
                   "Viewer Free"},
        MatchCase {"LicensedStaysLicensedAfterALaterUnlicensedRow",
                   {Row(2, "VIEWER.EXE", "Viewer Free", false), Row(1, "VIEWER.EXE", "Viewer Pro", true)},
                   {},
                   kViewer.c_str(),
                   true,
                   true,
                   "Viewer Pro"},
        MatchCase {"OtherNamesInBetweenDoNotCount",
                   {Row(1, "VIEWER.EXE", "Viewer Pro", true), Row(3, "OTHER.EXE", "Other", false),
                    Row(4, "Viewer.Exe", "Viewer Suite", true)},
                   {4},
                   kViewer.c_str(),
                   true,
                   true,
                   "Viewer Suite"}),
    [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// The entry must end in ".exe" exactly: "D:/exe" lacks the point, "D:/a.exe " ends in a blank, and
// README.EXE.TXT has the ending in the middle. The programs taken keep their listed order and
// their own spelling.
TEST(ExecutablesIn, TakesEntriesEndingInExeWhateverTheirCase)
{
    SessionList found;
    EXPECT_TRUE(ExecutablesIn(found).isEmpty());
    for (const char* path :
         {"D:/SETUP.EXE", "D:/README.EXE.TXT", "D:/lower.exe", "D:/NOEXE", "D:/A/B.Exe", "D:/exe", "D:/a.exe "})
        found.Append(QString::fromUtf8(path));
    // As the walk lists them, by their bytes: a name that is not valid text, an ending outside
    // ASCII (upper-cased as text), a name shorter than the ending.
    found.Append(QByteArrayView("D:/"), QByteArrayView("caf\xE9.exe"));
    // The last two bytes are É in UTF-8, which is not an E even after upper-casing, so the entry
    // is left out.
    found.Append(QByteArrayView("D:/"), QByteArrayView("SETUP.EX\xC3\x89"));
    found.Append(QByteArrayView("D:/\xC3\xA9/"), QByteArrayView("x"));
    // The three entries added as bytes are the last of ten, so EntryCount() - 3 is 7, the
    // caf\xE9.exe one. Its expected text is read back from the list because the lone byte E9 is
    // not valid UTF-8 and cannot be written as a literal like the others.
    EXPECT_EQ(ExecutablesIn(found),
              (QStringList {QStringLiteral("D:/SETUP.EXE"), QStringLiteral("D:/lower.exe"),
                            QStringLiteral("D:/A/B.Exe"), found.At(found.EntryCount() - 3)}));
}

// Real files listed by their real paths, as the scan leaves them.
class AuditFilesTest : public testing::Test {
protected:
    // The session is one object for the whole process, so entries left by an earlier test would
    // otherwise still be in it.
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        qputenv("TELVA_HOME", home_.path().toUtf8());
        Session() = ScanSession();
    }
    void TearDown() override { Session() = ScanSession(); }

    // Creates the file of the given size and gives its listed (real) path.
    QString MakeFile(const QString& relative, qint64 size)
    {
        const QString real = QDir::toNativeSeparators(home_.filePath(relative));
        // QFile::open does not create folders, so the parents have to exist first.
        QDir().mkpath(QFileInfo(real).path());
        QFile file(real);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile destructor flushes and closes on return, so the full size is on disk before a
        // caller asks for it.
        file.write(QByteArray(size, 'x'));
        return real;
    }
    // Same form of path as MakeFile gives, but nothing is created, which makes the size text
    // "Error".
    QString MissingFile(const QString& relative) const { return QDir::toNativeSeparators(home_.filePath(relative)); }

    QTemporaryDir home_;
};

TEST_F(AuditFilesTest, GroupsRowsByNameIntoTheirListsWithRealSizes)
{
    const QString first = MakeFile(QStringLiteral("disc/one/Setup.exe"), 5000);
    const QString second = MakeFile(QStringLiteral("disc/two/Setup.exe"), 20000);
    const QString tool = MakeFile(QStringLiteral("disc/Tool.exe"), 10);
    const QString gone = MissingFile(QStringLiteral("disc/gone.exe"));
    // The rows arrive already ordered by application name, and gone.exe stands between two rows
    // for the same Tool.exe.
    const QList<ResultRow> rows = {
        {QStringLiteral("Installer"), QStringLiteral("SETUP.EXE"), first, true},
        {QStringLiteral("Installer"), QStringLiteral("SETUP.EXE"), second, true},
        {QStringLiteral("Suite"), QStringLiteral("TOOL.EXE"), tool, false},
        {QStringLiteral("Suite"), QStringLiteral("GONE.EXE"), gone, false},
        {QStringLiteral("Suite"), QStringLiteral("TOOL.EXE"), tool, false},
        {QStringLiteral("Zipper"), QStringLiteral("ZIP.EXE"), gone, false},
    };
    LicenceAuditResult result;
    AddApplicationGroups(rows, Session(), result);

    ASSERT_EQ(result.LicensedGroups.size(), 1);
    const ApplicationGroup& installer = result.LicensedGroups.first();
    EXPECT_EQ(installer.AppName, QStringLiteral("Installer"));
    EXPECT_TRUE(installer.Licensed);
    ASSERT_EQ(installer.Executables.size(), 2);
    EXPECT_EQ(installer.Executables.at(0).ExePath, first);
    EXPECT_EQ(installer.Executables.at(1).ExePath, second);
    EXPECT_EQ(installer.Executables.at(0).SizeText, FileSizeText(first));
    // Rules out that both sides of the comparison above are the same error text. The next check,
    // on 5000 and 20000 bytes, shows that the size belongs to the row's own file.
    EXPECT_NE(installer.Executables.at(0).SizeText, QStringLiteral("Error"));
    EXPECT_NE(installer.Executables.at(0).SizeText, installer.Executables.at(1).SizeText);

    ASSERT_EQ(result.UnlicensedGroups.size(), 2);
    EXPECT_EQ(result.UnlicensedGroups.at(0).AppName, QStringLiteral("Suite"));
    EXPECT_FALSE(result.UnlicensedGroups.at(0).Licensed);
    // Tool.exe is listed twice and counted twice: rows are not merged, and the missing file keeps
    // its place between them.
    ASSERT_EQ(result.UnlicensedGroups.at(0).Executables.size(), 3);
    EXPECT_EQ(result.UnlicensedGroups.at(0).Executables.at(1).SizeText, QStringLiteral("Error"));
    EXPECT_EQ(result.UnlicensedGroups.at(1).AppName, QStringLiteral("Zipper"));

    // Counts are of applications, not of executables: Installer has two files and counts as one.
    EXPECT_EQ(result.LicensedCount, 1);
    EXPECT_EQ(result.UnlicensedCount, 2);
    EXPECT_EQ(result.UnlicensedCaption, QStringLiteral("Unlicensed Applications - 2"));
    EXPECT_EQ(result.LicensedCaption, QStringLiteral("Licensed Applications - 1"));
    EXPECT_TRUE(result.GroupCountsWritten);
}

// With no rows at all the captions and the flag are still set, so a reader can tell "none found"
// from "not worked out".
TEST_F(AuditFilesTest, NoRowsStillWritesZeroCaptions)
{
    LicenceAuditResult result;
    AddApplicationGroups({}, Session(), result);
    EXPECT_EQ(result.UnlicensedCaption, QStringLiteral("Unlicensed Applications - 0"));
    EXPECT_EQ(result.LicensedCaption, QStringLiteral("Licensed Applications - 0"));
    EXPECT_TRUE(result.GroupCountsWritten);
}

TEST_F(AuditFilesTest, UnknownProgramsInGenericOrderOfFileNameWithSizes)
{
    const QString b = MakeFile(QStringLiteral("disc/b/Zeta.exe"), 3000);
    const QString a = MakeFile(QStringLiteral("disc/a/Zeta.exe"), 1000);
    const QString alpha = MakeFile(QStringLiteral("disc/z/alpha.exe"), 1);
    const QString missing = MissingFile(QStringLiteral("disc/Beta.exe"));
    const QString known = MakeFile(QStringLiteral("disc/Known.exe"), 1);
    const ComponentIndex index({Row(1, "KNOWN.EXE", "Known", false)});
    // Known.exe matches KNOWN.EXE and so must not reach the unknown list, leaving four of the
    // five. By name alone they sort as alpha, Beta, Zeta, Zeta; b was handed in before a and has
    // to stay there, although its folder would sort later.
    const QList<ExecutableMatch> matches = MatchAgainstCatalogue({b, known, missing, a, alpha}, index, {});

    LicenceAuditResult result;
    SetUnknownPrograms(matches, Session(), result);
    ASSERT_EQ(result.UnknownPrograms.size(), 4);
    // Equal names keep their listed order.
    EXPECT_EQ(result.UnknownPrograms.at(0).Path, alpha);
    EXPECT_EQ(result.UnknownPrograms.at(1).Path, missing);
    EXPECT_EQ(result.UnknownPrograms.at(2).Path, b);
    EXPECT_EQ(result.UnknownPrograms.at(3).Path, a);
    EXPECT_EQ(result.UnknownPrograms.at(0).FileName, QStringLiteral("alpha.exe"));
    EXPECT_EQ(result.UnknownPrograms.at(1).SizeText, QStringLiteral("Error"));
    EXPECT_EQ(result.UnknownPrograms.at(2).SizeText, FileSizeText(b));
    EXPECT_NE(result.UnknownPrograms.at(2).SizeText, QStringLiteral("Error"));
    EXPECT_EQ(result.UnknownCount, 4);
    EXPECT_EQ(result.UnknownCaption, QStringLiteral("Unknown Programs - 4"));
    // SetUnknownPrograms leaves this flag alone; in these tests it is AddApplicationGroups that
    // sets it.
    EXPECT_FALSE(result.GroupCountsWritten);
}

TEST_F(AuditFilesTest, NoUnknownProgramsGivesCountZero)
{
    LicenceAuditResult result;
    SetUnknownPrograms({}, Session(), result);
    EXPECT_EQ(result.UnknownCount, 0);
    EXPECT_EQ(result.UnknownCaption, QStringLiteral("Unknown Programs - 0"));
}

} // namespace
} // namespace telva
