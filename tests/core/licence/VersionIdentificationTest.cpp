/*
 * Copies small PE fixtures under chosen names into a temporary folder and checks which catalogue
 * application each copy is taken for. Each parameterised case pairs a fixture and a file name with
 * a catalogue and a set of licensed application ids, then states the expected result. The test
 * body writes the copy, builds a ComponentIndex from the catalogue and passes both to
 * ClassifyProgram, where a match on the file name comes before a match on the names in the version
 * information. A separate test calls IdentifyByVersionInfo directly on a pipe, an absent path and
 * a text file.
 */
#include "licence/VersionIdentification.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace telva {
namespace {

// Builds a row from plain literals so that the cases stay readable. The braces fill CatalogueRow
// by position, so the order here has to follow the order of its fields.
CatalogueRow Row(qint64 appId, const char* exeName, const char* appName, bool requiresLicence)
{
    return {appId, QString::fromUtf8(exeName), QString::fromUtf8(appName), requiresLicence};
}

// EXPECT_TRUE is used because the ASSERT macros can't appear in a function that returns a value.
// If the fixture can't be opened, the failure is recorded with its name and the caller goes on
// with empty contents.
QByteArray Fixture(const char* name)
{
    // TELVA_TEST_DATA must be a string literal, since it is joined to "/pe/" at compile time.
    QFile file(QStringLiteral(TELVA_TEST_DATA "/pe/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// basic32.exe says OriginalFilename "MASTER.EXE", InternalName "mastering";
// blank_product_version.dll says "BLANK.DLL" and "blank"; no_version.dll says nothing.
struct IdentifyCase {
    // Serves as the test's name suffix in the case list below, by way of PrintTo when the
    // parameter is printed.
    const char* name;
    const char* fixture;
    QByteArray fileName; // the name it is copied to: bytes, not necessarily valid text
    // Rows may share an application id, which is how one application gets several executables.
    QList<CatalogueRow> catalogue;
    // Ids of the applications that are licensed. A row that needs no licence counts as licensed
    // even when this set is empty, as NoLicenceNeeded shows.
    QSet<qint64> licences;
    // What decided the match: the file's own name, the version information, or nothing. FileName
    // is expected whenever the copy's name is in the catalogue, whatever the version information
    // says.
    ProgramBasis basis;
    // Which version field led to a catalogue row. It is filled in even when the file name decided
    // the match, and it is None when the version names exist but the catalogue has none of them,
    // as in VersionNameNotInCatalogue.
    VersionNameSource source;
    // True when a catalogue row was found, whether or not the application is licensed.
    // RenamedExeUnlicensed expects known true with licensed false.
    bool known;
    bool licensed;
    const char* appName;
    // Set when the file name and the version information lead to different applications. It stands
    // last with a default so that cases without a conflict can leave it out.
    bool disagree = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IdentifyCase. Without it a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const IdentifyCase& c, std::ostream* out)
{
    *out << c.name;
}

class ClassifyProgramTest : public testing::TestWithParam<IdentifyCase> { };

// Runs once for each case. The file is written with POSIX calls on a byte path because a name such
// as "caf\xE9\xFF.bin" is not valid UTF-8 and might not survive a trip through QString and back.
TEST_P(ClassifyProgramTest, ClassesByNameElseByVersionInformation)
{
    const IdentifyCase& c = GetParam();
    QTemporaryDir folder;
    // Only the folder goes through encodeName. The case's file name is appended as raw bytes, so
    // it reaches the file system unchanged.
    const QByteArray path = QFile::encodeName(folder.path()) + '/' + c.fileName;
    const QByteArray bytes = Fixture(c.fixture);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
    // Stops here on failure, since writing to a descriptor of -1 would only hide the real cause.
    ASSERT_GE(fd, 0);
    // write may store fewer bytes than asked, so the count is compared with the full size. A
    // truncated fixture could otherwise look like a file without version information.
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);

    const ComponentIndex index(c.catalogue);
    // The text form of the path, for display. For a name that is not valid text it may not encode
    // back to the same bytes, which is why ClassifyProgram is given both forms.
    const QString listed = QFile::decodeName(path);
    const ProgramFinding finding = ClassifyProgram(listed, path, index, c.licences);
    // Holds for no_version.dll too: a file counts as readable even when it carries no version
    // information.
    EXPECT_TRUE(finding.Identity.Readable);
    EXPECT_EQ(finding.Basis, c.basis);
    // In NameAndVersionAgree the basis is FileName and the source is still OriginalFileName, so
    // the version information has to be looked up even after the file name has matched.
    EXPECT_EQ(finding.Identity.Source, c.source);
    EXPECT_EQ(finding.Match.Known, c.known);
    EXPECT_EQ(finding.Match.Licensed, c.licensed);
    EXPECT_EQ(finding.Match.AppName, QString::fromUtf8(c.appName));
    // The finding must carry the listed text exactly as it was passed in, not a path decoded again
    // from the bytes.
    EXPECT_EQ(finding.Match.Path, listed);
    // Applications are compared, not executable names. In SameApplicationOtherExecutable,
    // MSETUP.EXE and MASTER.EXE both belong to application 7, so there is no disagreement. In
    // NameWinsAndDisagreement, VIEWER.EXE is application 1 and MASTER.EXE is 7, so there is.
    EXPECT_EQ(finding.NamesDisagree, c.disagree);
    // A note is due when the version information decided the match or when it contradicts the file
    // name. A plain match by file name and a file without any match both leave it empty.
    EXPECT_EQ(finding.Note().isEmpty(), c.basis != ProgramBasis::VersionInformation && !c.disagree);
}

// The name is in lower case while the fixture says "MASTER.EXE", so the cases that use this
// catalogue also show that matching ignores case.
const QList<CatalogueRow> kMaster = {Row(7, "master.exe", "Mastering Suite", true)};

// The copies named SETUP.DAT, INSTALL and DATA.BIN show that identification does not depend on an
// .exe extension. In InternalNameWithExe the catalogue lacks MASTER.EXE, so the internal name
// "mastering" is tried next and matches MASTERING.EXE once the extension is added.
// LibraryOriginalName shows that a .dll name can match as well, here "BLANK.DLL" against
// "blank.dll".
INSTANTIATE_TEST_SUITE_P(Cases, ClassifyProgramTest,
                         testing::Values(IdentifyCase {"RenamedDatLicensed",
                                                       "basic32.exe",
                                                       "SETUP.DAT",
                                                       kMaster,
                                                       {7},
                                                       ProgramBasis::VersionInformation,
                                                       VersionNameSource::OriginalFileName,
                                                       true,
                                                       true,
                                                       "Mastering Suite"},
                                         IdentifyCase {"RenamedExeUnlicensed",
                                                       "basic32.exe",
                                                       "install.exe",
                                                       kMaster,
                                                       {},
                                                       ProgramBasis::VersionInformation,
                                                       VersionNameSource::OriginalFileName,
                                                       true,
                                                       false,
                                                       "Mastering Suite"},
                                         IdentifyCase {"NoLicenceNeeded",
                                                       "basic32.exe",
                                                       "INSTALL",
                                                       {Row(3, "MASTER.EXE", "Free Viewer", false)},
                                                       {},
                                                       ProgramBasis::VersionInformation,
                                                       VersionNameSource::OriginalFileName,
                                                       true,
                                                       true,
                                                       "Free Viewer"},
                                         IdentifyCase {"InternalNameWithExe",
                                                       "basic32.exe",
                                                       "X.EXE",
                                                       {Row(4, "MASTERING.EXE", "Suite", true)},
                                                       {4},
                                                       ProgramBasis::VersionInformation,
                                                       VersionNameSource::InternalName,
                                                       true,
                                                       true,
                                                       "Suite"},
                                         IdentifyCase {"NameWinsAndDisagreement",
                                                       "basic32.exe",
                                                       "VIEWER.EXE",
                                                       {Row(1, "VIEWER.EXE", "Viewer", false),
                                                        Row(7, "MASTER.EXE", "Mastering Suite", true)},
                                                       {},
                                                       ProgramBasis::FileName,
                                                       VersionNameSource::OriginalFileName,
                                                       true,
                                                       true,
                                                       "Viewer",
                                                       true},
                                         IdentifyCase {"NameAndVersionAgree",
                                                       "basic32.exe",
                                                       "MASTER.EXE",
                                                       kMaster,
                                                       {},
                                                       ProgramBasis::FileName,
                                                       VersionNameSource::OriginalFileName,
                                                       true,
                                                       false,
                                                       "Mastering Suite"},
                                         IdentifyCase {"SameApplicationOtherExecutable",
                                                       "basic32.exe",
                                                       "MSETUP.EXE",
                                                       {Row(7, "MSETUP.EXE", "Mastering Suite", true),
                                                        Row(7, "MASTER.EXE", "Mastering Suite", true)},
                                                       {7},
                                                       ProgramBasis::FileName,
                                                       VersionNameSource::OriginalFileName,
                                                       true,
                                                       true,
                                                       "Mastering Suite"},
                                         IdentifyCase {"VersionNameNotInCatalogue",
                                                       "basic32.exe",
                                                       "SETUP.EXE",
                                                       {Row(1, "VIEWER.EXE", "Viewer", false)},
                                                       {},
                                                       ProgramBasis::None,
                                                       VersionNameSource::None,
                                                       false,
                                                       false,
                                                       ""},
                                         IdentifyCase {"NoVersionInformation",
                                                       "no_version.dll",
                                                       "SETUP.DAT",
                                                       kMaster,
                                                       {},
                                                       ProgramBasis::None,
                                                       VersionNameSource::None,
                                                       false,
                                                       false,
                                                       ""},
                                         IdentifyCase {"NameNotValidText",
                                                       "basic32.exe",
                                                       "caf\xE9\xFF.bin",
                                                       kMaster,
                                                       {7},
                                                       ProgramBasis::VersionInformation,
                                                       VersionNameSource::OriginalFileName,
                                                       true,
                                                       true,
                                                       "Mastering Suite"},
                                         IdentifyCase {"LibraryOriginalName",
                                                       "blank_product_version.dll",
                                                       "DATA.BIN",
                                                       {Row(9, "blank.dll", "Blank Runtime", false)},
                                                       {},
                                                       ProgramBasis::VersionInformation,
                                                       VersionNameSource::OriginalFileName,
                                                       true,
                                                       true,
                                                       "Blank Runtime"}));

// Readable tells whether the file's contents could be read, and Identified whether they led to a
// catalogue row. The pipe and the absent file fail the first, while the text file passes the first
// and fails the second.
TEST(IdentifyByVersionInfo, ReadsNothingButPlainFiles)
{
    const ComponentIndex index(kMaster);
    QTemporaryDir folder;
    const QByteArray pipe = QFile::encodeName(folder.filePath(QStringLiteral("pipe.exe")));
    // Nobody ever writes to this pipe. An ordinary blocking open for reading would wait for a
    // writer and hang the test, so returning at all is part of what is checked.
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    EXPECT_FALSE(IdentifyByVersionInfo(pipe, index).Readable);
    // The temporary folder is new and nothing creates gone.exe in it, so this path does not exist.
    EXPECT_FALSE(IdentifyByVersionInfo(QFile::encodeName(folder.filePath(QStringLiteral("gone.exe"))), index).Readable);

    // The lambda lets the result be const and keeps the file object local. The file is closed
    // before it is identified, because the text may still sit in QFile's buffer until then.
    const VersionIdentity text = [&] {
        const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("notes.exe")));
        QFile file(QFile::decodeName(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("just text");
        file.close();
        return IdentifyByVersionInfo(path, index);
    }();
    EXPECT_TRUE(text.Readable);
    EXPECT_FALSE(text.Identified());
    // With no version information there is no name to report, so the name is empty as well.
    EXPECT_TRUE(text.VersionName().isEmpty());
}

} // namespace
} // namespace telva
