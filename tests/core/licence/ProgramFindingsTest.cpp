/*
 * Checks how programs noted on a disc are worded and sorted for a licence report. The
 * parameterised test feeds one hand-built program at a time to the report-line and finding-text
 * functions and compares both strings exactly. The second test puts four programs into one audit
 * result, then checks the lists by kind, the lookup by path, the counts and the summary built from
 * those counts. Both build their input through the same helper, so no disc is read.
 */
#include "licence/ProgramFindings.h"

#include <gtest/gtest.h>
#include <ostream>

namespace telva {
namespace {

// The size is fixed, which is why each expected report line contains "(3 KB)". The three flags are
// stored as given, with no check that they agree with each other or with the note.
NotedProgram Program(const char* path, const char* versionName, const char* note, bool byContent, bool identified,
                     bool disagrees)
{
    NotedProgram program;
    program.Path = QString::fromUtf8(path);
    program.SizeText = QStringLiteral("3 KB");
    program.VersionName = QString::fromUtf8(versionName);
    program.Note = QString::fromUtf8(note);
    program.FoundByContent = byContent;
    program.IdentifiedByVersionInformation = identified;
    program.VersionInformationDisagrees = disagrees;
    return program;
}

// The text pointers refer to string literals, so copies of a row stay valid for as long as
// GoogleTest keeps them.
struct LineCase {
    const char* name;
    NotedProgram program;
    const char* line; // the report's line
    const char* finding; // the tooltip's second line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase. Without it, a failure would print the row as raw bytes instead of its name.
void PrintTo(const LineCase& c, std::ostream* out)
{
    *out << c.name;
}

class NotedProgramLineTest : public testing::TestWithParam<LineCase> { };

// A name or version text from the disc can carry line ends or escape sequences: written raw they
// would forge a report line or a tooltip line.
TEST_P(NotedProgramLineTest, SaysWhatTheVersionInformationCallsItAndHowItWasClassed)
{
    // The line is path, size, version name, then " - " and the note; an empty part is dropped with
    // its separator. The finding starts with "found by content" only when that flag is set, and ";
    // " joins the note to it.
    const LineCase& c = GetParam();
    EXPECT_EQ(NotedProgramLine(c.program), QString::fromUtf8(c.line));
    EXPECT_EQ(FindingText(c.program), QString::fromUtf8(c.finding));
}

// The finding omits the version name for programs not found by content, so escaping there needs
// its own row with that flag set. Doubled backslashes in the expected text stand for a visible
// backslash: a real line feed must come out as the two characters \n.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotedProgramLineTest,
    testing::Values(
        LineCase {"FoundByContentUnknown", Program("/disc/INSTALL", "NOBODY.EXE", "", true, false, false),
                  "/disc/INSTALL (3 KB) NOBODY.EXE", "found by content: NOBODY.EXE"},
        LineCase {"FoundByContentWithoutVersionInformation", Program("/disc/DATA.BIN", "", "", true, false, false),
                  "/disc/DATA.BIN (3 KB)", "found by content"},
        LineCase {"FoundByContentIdentified",
                  Program("/disc/SETUP.DAT", "MASTER.EXE", "identified by version information as MASTER.EXE", true,
                          true, false),
                  "/disc/SETUP.DAT (3 KB) MASTER.EXE - identified by version information as MASTER.EXE",
                  "found by content: MASTER.EXE; identified by version information as MASTER.EXE"},
        LineCase {"ExeIdentified",
                  Program("/disc/install.exe", "SETUP.EXE", "identified by version information as SETUP.EXE", false,
                          true, false),
                  "/disc/install.exe (3 KB) SETUP.EXE - identified by version information as SETUP.EXE",
                  "identified by version information as SETUP.EXE"},
        LineCase {"ControlCharactersEscaped",
                  Program("/disc/two\nlines.exe", "EVIL\r\nFAKE LINE", "its version information names A.EXE of B",
                          false, false, true),
                  "/disc/two\\nlines.exe (3 KB) EVIL\\r\\nFAKE LINE - its version information names A.EXE of B",
                  "its version information names A.EXE of B"},
        LineCase {"ControlCharactersEscapedInTheFinding",
                  Program("/disc/x.bin", "\x1b[31mRED.EXE", "", true, false, false),
                  "/disc/x.bin (3 KB) \\x1b[31mRED.EXE", "found by content: \\x1b[31mRED.EXE"}));

// Each program is in one list; the counts are those of the report's first two sections, and the
// summary's text is empty when both are 0, so that a disc without such programs shows no line.
TEST(ProgramFindings, ListsCountsAndTheSummaryLine)
{
    LicenceAuditResult result;
    EXPECT_FALSE(CountProgramFindings(result).Any());
    EXPECT_EQ(ProgramFindingsSummaryText(CountProgramFindings(result)), QString());

    // SETUP.DAT sets both the content and the identified flag, to pin down which list wins.
    result.NotedPrograms = {
        Program("/disc/SETUP.DAT", "MASTER.EXE", "identified by version information as MASTER.EXE", true, true, false),
        Program("/disc/install.exe", "SETUP.EXE", "identified by version information as SETUP.EXE", false, true, false),
        Program("/disc/Edit.exe", "MASTER.EXE", "its version information names MASTER.EXE of Mastering Suite", false,
                false, true),
        Program("/disc/INSTALL", "NOBODY.EXE", "", true, false, false),
    };
    const auto paths = [&result](NotedKind kind) {
        QStringList found;
        for (const NotedProgram& program : NotedProgramsOf(result, kind))
            found << program.Path;
        return found;
    };
    // Content takes precedence, so SETUP.DAT is listed here and not under identified; the order is
    // that of NotedPrograms. The extra parentheses keep the macro from splitting the braced list
    // at its comma.
    EXPECT_EQ(paths(NotedKind::FoundByContent),
              (QStringList {QStringLiteral("/disc/SETUP.DAT"), QStringLiteral("/disc/INSTALL")}));
    EXPECT_EQ(paths(NotedKind::IdentifiedByVersionInformation), QStringList {QStringLiteral("/disc/install.exe")});
    EXPECT_EQ(paths(NotedKind::VersionInformationDisagrees), QStringList {QStringLiteral("/disc/Edit.exe")});
    EXPECT_EQ(NotedProgramsByPath(result).value(QStringLiteral("/disc/Edit.exe")).VersionName,
              QStringLiteral("MASTER.EXE"));

    struct SummaryCase {
        qsizetype byContent;
        qsizetype identified;
        const char* text;
    };
    // A zero count drops its half of the sentence, and the remaining half still begins with
    // "Programs".
    for (const SummaryCase& c :
         {SummaryCase {2, 1, "Programs found by content: 2, identified by version information: 1"},
          SummaryCase {3, 0, "Programs found by content: 3"},
          SummaryCase {0, 1, "Programs identified by version information: 1"}, SummaryCase {0, 0, ""}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ProgramFindingsSummaryText({c.byContent, c.identified}), QString::fromUtf8(c.text));
    }
    // Of the four programs, SETUP.DAT and INSTALL give 2 and install.exe gives 1; Edit.exe, whose
    // version information disagrees, adds to neither count.
    const ProgramFindingCounts counts = CountProgramFindings(result);
    EXPECT_EQ(counts.FoundByContent, 2);
    EXPECT_EQ(counts.IdentifiedByVersionInformation, 1);
}

} // namespace
} // namespace telva
