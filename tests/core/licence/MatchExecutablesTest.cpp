/*
 * Runs the licence audit against real database engines and real files, and compares its groups,
 * unknown programs, captions and counts with what a table of cases expects. A fixture seeds
 * applications, components and licences, lists found files in Session(), and then calls
 * MatchExecutables, or an EarlyAudit begun before the files are listed. AuditBesideOthersFixture
 * adds a second connection or process that writes rows or holds locks meanwhile. The failure tests
 * check that no result rows, messages or connections stay behind. Session() and TELVA_HOME are
 * shared by the whole process, so Prepare must come before any seeding and Finish after every
 * test.
 */
#include "licence/MatchExecutables.h"

#include "RecordingServices.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "licence/AuditStatements.h"
#include "licence/EarlyAudit.h"
#include "report/SummaryCounts.h"
#include "shell/FileHelpers.h"
#include "shell/ScanSession.h"
#include "shell/Settings.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

namespace telva {
namespace {

using db::Engine;
using test::TestDatabase;

// One application with its components. SeedApps inserts both in list order, and that order matters
// to cases where two applications share an executable name.
struct AppSeed {
    const char* name;
    std::optional<bool> requiresLicence; // nullopt: the column left Null
    QList<const char*> exeNames;
};

// One licence row. An invalid date, written {} in the table, is stored as Null, and an invalid
// validTo also marks the licence as permanent.
struct LicenceSeed {
    const char* client;
    // May lie past the end of the list on purpose: SeedLicences then stores the id 9999, a licence
    // for an application that was not seeded.
    int app; // index into the case's applications
    QDate validFrom;
    QDate validTo;
};

// One entry of the session's found files. Entries are appended in table order, which is the order
// expected inside a group.
struct FoundSeed {
    const char* path; // below the application folder, '/' separated; extract/... lies in ExtractFolder
    int size; // -1: listed but missing on disk
};

struct GroupExpect {
    const char* app;
    QList<const char*> paths; // in the order shown
};

// Input and expected outcome of one audit. The expected lists are compared position by position,
// and the expected counts are taken from their sizes, so only the captions repeat a number that
// must be kept in step with the lists.
struct AuditCase {
    const char* name;
    QList<AppSeed> apps;
    QList<LicenceSeed> licences;
    QList<FoundSeed> found;
    // Groups in ascending order of application name, whatever the order of seeding.
    QList<GroupExpect> unlicensed;
    QList<GroupExpect> licensed;
    QList<const char*> unknown;
    const char* unlicensedCaption;
    const char* licensedCaption;
    const char* unknownCaption;
};

// Lets GoogleTest print the case by its name instead of dumping the bytes of the struct.
void PrintTo(const AuditCase& c, std::ostream* out)
{
    *out << c.name;
}

// Group captions of a result whose catalogue was empty: they carry no count, because the grouping
// step that writes the counted captions did not run.
const char* const kFirstUnlicensedCaption = "Un-licensed Programs";
const char* const kFirstLicensedCaption = "Licensed Programs / No License Required";
// Taken from today's date, so that the licence has already ended whenever the tests are run.
const QDate kLastYearStart(QDate::currentDate().year() - 1, 1, 1);
const QDate kLastYearEnd(QDate::currentDate().year() - 1, 12, 31);

// Builds the table on the first call and hands out the same list afterwards. The dates above must
// be initialised by then, which holds once main has started.
const QList<AuditCase>& Cases()
{
    // Two cases worth tracing. In GroupsByName..., client 7 holds a licence for index 0, Zeta;
    // Alpha has none; Mid's flag is Null and counts as no licence needed. That leaves Alpha
    // unlicensed and Beta, Mid, Zeta licensed, in name order. The unknown 10.exe comes before
    // 9.exe, because file names are compared as text. In ThreeExecutables..., index 5 points past
    // the single application, so the client's licence is for something else and Editor stays
    // unlicensed, counted once for its three files.
    static const QList<AuditCase> cases = {
        {"EmptyCatalogueLeavesEverythingUnknown",
         {},
         {},
         {{"disc/Setup.exe", 100}, {"disc/README.EXE.TXT", 10}, {"disc/Alpha.exe", 10}},
         {},
         {},
         {"disc/Alpha.exe", "disc/Setup.exe"},
         kFirstUnlicensedCaption,
         kFirstLicensedCaption,
         "Unknown Programs - 2"},
        {"NoExecutables",
         {{"Installer", false, {"SETUP.EXE"}}},
         {},
         {{"disc/readme.txt", 10}},
         {},
         {},
         {},
         "Unlicensed Applications - 0",
         "Licensed Applications - 0",
         "Unknown Programs - 0"},
        {"NameMatchedWithoutRegardToCaseOnlyForExecutables",
         {{"Installer", false, {"setup.exe"}}, {"Readme Reader", false, {"README.EXE.TXT"}}},
         {},
         {{"disc/Setup.exe", 3000}, {"disc/README.EXE.TXT", 10}},
         {},
         {{"Installer", {"disc/Setup.exe"}}},
         {},
         "Unlicensed Applications - 0",
         "Licensed Applications - 1",
         "Unknown Programs - 0"},
        {"ExecutableInExtractFolderMatched",
         {{"Zip Tools", false, {"TOOL.EXE"}}},
         {},
         {{"extract/ARCHIVE/Tool.exe", 2048}},
         {},
         {{"Zip Tools", {"extract/ARCHIVE/Tool.exe"}}},
         {},
         "Unlicensed Applications - 0",
         "Licensed Applications - 1",
         "Unknown Programs - 0"},
        {"EndedLicenceStillLicensesOnlyItsClient",
         {{"Editor", true, {"EDIT.EXE"}}, {"Viewer", true, {"VIEW.EXE"}}},
         {{"7", 0, kLastYearStart, kLastYearEnd}, {"8", 1, {}, {}}},
         {{"disc/Edit.exe", 10}, {"disc/View.exe", 10}},
         {{"Viewer", {"disc/View.exe"}}},
         {{"Editor", {"disc/Edit.exe"}}},
         {},
         "Unlicensed Applications - 1",
         "Licensed Applications - 1",
         "Unknown Programs - 0"},
        {"SharedNameLicensedUnderTheLastApplication",
         {{"Suite Pro", true, {"RUNTIME.EXE"}}, {"Runtime Free", false, {"runtime.exe"}}},
         {},
         {{"disc/Runtime.exe", 10}},
         {},
         {{"Runtime Free", {"disc/Runtime.exe"}}},
         {},
         "Unlicensed Applications - 0",
         "Licensed Applications - 1",
         "Unknown Programs - 0"},
        {"SharedNameStaysLicensedUnderALaterUnlicensedApplication",
         {{"Runtime Free", false, {"RUNTIME.EXE"}}, {"Suite Pro", true, {"RUNTIME.EXE"}}},
         {},
         {{"disc/Runtime.exe", 10}},
         {},
         {{"Suite Pro", {"disc/Runtime.exe"}}},
         {},
         "Unlicensed Applications - 0",
         "Licensed Applications - 1",
         "Unknown Programs - 0"},
        {"TwoCopiesOneGroupInFoundOrder",
         {{"Installer", true, {"SETUP.EXE"}}},
         {},
         {{"disc/B/Setup.exe", 10}, {"disc/A/Setup.exe", 5000}},
         {{"Installer", {"disc/B/Setup.exe", "disc/A/Setup.exe"}}},
         {},
         {},
         "Unlicensed Applications - 1",
         "Licensed Applications - 0",
         "Unknown Programs - 0"},
        {"ThreeExecutablesOfOneUnlicensedApplicationCountOnce",
         {{"Editor", true, {"EDIT.EXE", "EDITHELP.EXE", "CONVERT.EXE"}}},
         {{"7", 5, {}, {}}},
         {{"disc/Edit.exe", 10}, {"disc/Convert.exe", 10}, {"disc/EditHelp.exe", -1}},
         {{"Editor", {"disc/Edit.exe", "disc/Convert.exe", "disc/EditHelp.exe"}}},
         {},
         {},
         "Unlicensed Applications - 1",
         "Licensed Applications - 0",
         "Unknown Programs - 0"},
        {"ApostrophesStoredAndShownUnchanged",
         {{"O'Reilly's Tool", true, {"TOOL'S.EXE"}}},
         {},
         {{"disc/Bob's Files/Tool's.exe", 10}, {"disc/Bob's Files/Other's.exe", 10}},
         {{"O'Reilly's Tool", {"disc/Bob's Files/Tool's.exe"}}},
         {},
         {"disc/Bob's Files/Other's.exe"},
         "Unlicensed Applications - 1",
         "Licensed Applications - 0",
         "Unknown Programs - 1"},
        {"GroupsByNameUnknownInGenericOrderNullFlagNeedsNoLicence",
         {{"Zeta", true, {"Z.EXE"}},
          {"Alpha", true, {"A.EXE"}},
          {"Mid", std::nullopt, {"M.EXE"}},
          {"Beta", false, {"B.EXE"}}},
         {{"7", 0, {}, {}}},
         {{"disc/M.exe", 10},
          {"disc/10.exe", 10},
          {"disc/A.exe", 10},
          {"disc/Z.exe", 10},
          {"disc/9.exe", -1},
          {"disc/B.exe", 10}},
         {{"Alpha", {"disc/A.exe"}}},
         {{"Beta", {"disc/B.exe"}}, {"Mid", {"disc/M.exe"}}, {"Zeta", {"disc/Z.exe"}}},
         {"disc/10.exe", "disc/9.exe"},
         "Unlicensed Applications - 1",
         "Licensed Applications - 3",
         "Unknown Programs - 2"},
    };
    return cases;
}

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

QVariant NullOf(QMetaType type)
{
    // A null that still carries its type, so the driver can bind a NULL of the right kind; a plain
    // QVariant() would have no type to pass on.
    return QVariant(type);
}

// A real application folder with the found files on disk, a temporary database and
// recording seams; the session is reset around every case.
class AuditFixture {
protected:
    // Returns false when the test cannot go on. An engine that is not available gives false
    // without a failure, so the caller can skip; a database that is available but does not get
    // ready is also recorded as a failure here.
    bool Prepare(Engine engine)
    {
        EXPECT_TRUE(home_.isValid());
        qputenv("TELVA_HOME", home_.path().toUtf8());
        Session() = ScanSession();
        // Set after the reset, which would wipe it. Client 7 is the one whose licences count in
        // the table; a licence of client 8 must change nothing.
        Session().CurrentClientCode = QStringLiteral("7");
        if (!test::EngineUnavailableReason(engine).isEmpty())
            return false;
        database_ = std::make_unique<TestDatabase>(engine);
        EXPECT_TRUE(database_->IsReady()) << database_->Error().toStdString();
        return database_->IsReady();
    }
    // Also runs after a skipped set-up, when database_ is still null; resetting a null pointer
    // does nothing, so no check is needed.
    void Finish()
    {
        database_.reset();
        Session() = ScanSession();
    }

    // Returns the new ids in the order of the seeds, so that LicenceSeed::app can be used as an
    // index into them.
    QList<qint64> SeedApps(const QList<AppSeed>& apps)
    {
        QList<qint64> ids;
        for (const AppSeed& app : apps) {
            // The flag is bound as a bool, or as a typed null where the seed left it out, which is
            // how a case gets a Null column.
            EXPECT_EQ(database_->Exec(
                          QStringLiteral("INSERT INTO TELVA_APPS (APP_NAME, APP_REQUIRES_LICENSE) "
                                         "VALUES (?, ?)"),
                          {Text(app.name),
                           app.requiresLicence ? QVariant(*app.requiresLicence) : NullOf(QMetaType::fromType<bool>())}),
                      QString());
            // The row just inserted is found by the highest id. That holds as long as the ids are
            // handed out in rising order and nobody else inserts applications between the two
            // statements.
            ids.append(database_->Value(QStringLiteral("SELECT MAX(APP_ID) FROM TELVA_APPS")).toLongLong());
            for (const char* exe : app.exeNames) {
                EXPECT_EQ(database_->Exec(QStringLiteral("INSERT INTO TELVA_APP_COMPONENTS (EXE_APP, EXE_NAME) "
                                                         "VALUES (?, ?)"),
                                          {ids.last(), Text(exe)}),
                          QString());
            }
        }
        return ids;
    }
    // Needs the ids from SeedApps, so the applications have to be seeded first. For {"8", 1, {},
    // {}} it stores two Null dates and a true permanent flag; the licence that ended last year
    // gets both dates and false.
    void SeedLicences(const QList<LicenceSeed>& licences, const QList<qint64>& appIds)
    {
        const QVariant noDate = NullOf(QMetaType::fromType<QDate>());
        for (const LicenceSeed& licence : licences) {
            EXPECT_EQ(database_->Exec(
                          QStringLiteral("INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP, "
                                         "LICENSE_VALID_FROM, LICENSE_VALID_TO, LICENSE_PERMINANT) "
                                         "VALUES (?, ?, ?, ?, ?)"),
                          {Text(licence.client), licence.app < appIds.size() ? appIds.at(licence.app) : qint64(9999),
                           licence.validFrom.isValid() ? QVariant(licence.validFrom) : noDate,
                           licence.validTo.isValid() ? QVariant(licence.validTo) : noDate, !licence.validTo.isValid()}),
                      QString());
        }
    }
    // Counts the rows of every run, not just of the last one, so zero means that nothing at all
    // was left in the table.
    qint64 ResultRows() const { return database_->Count(QStringLiteral("TELVA_APP_RESULTS")); }

    QString RealPath(const char* relative) const { return QDir::toNativeSeparators(home_.filePath(Text(relative))); }
    // Gives the same text as RealPath. Expectations use this one for the path as the session lists
    // it, and RealPath for the file on disk.
    QString Listed(const char* relative) const { return RealPath(relative); }

    // Appends the file to FoundFiles under its real path, as the scan does.
    void AddFound(const FoundSeed& found)
    {
        const QString real = RealPath(found.path);
        // With size -1 nothing is written but the path is still listed below, which gives a file
        // that vanished between the scan and the audit. A size of 0 does create an empty file.
        if (found.size >= 0) {
            QDir().mkpath(QFileInfo(real).path());
            QFile file(real);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(found.size, 'x'));
        }
        Session().FoundFiles.Append(real);
    }

    void ExpectGroups(const QList<ApplicationGroup>& groups, const QList<GroupExpect>& expected, bool licensed)
    {
        // ASSERT_* returns from this helper alone, so the calling test goes on after a failure.
        // The size checks come first because at() must not be called with an index past the end of
        // the expected list.
        ASSERT_EQ(groups.size(), expected.size()) << (licensed ? "licensed" : "unlicensed");
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const ApplicationGroup& group = groups.at(g);
            EXPECT_EQ(group.AppName, Text(expected.at(g).app));
            EXPECT_EQ(group.Licensed, licensed);
            ASSERT_EQ(group.Executables.size(), expected.at(g).paths.size()) << expected.at(g).app;
            for (qsizetype e = 0; e < group.Executables.size(); ++e) {
                const AuditedExecutable& exe = group.Executables.at(e);
                const char* path = expected.at(g).paths.at(e);
                EXPECT_EQ(exe.ExePath, Listed(path));
                // The executable name is the upper-cased one used for matching, while the path
                // keeps its spelling: disc/Setup.exe is shown with the name SETUP.EXE.
                EXPECT_EQ(exe.ExeName, FileNameFromPath(Listed(path)).toUpper()) << "the name as matched";
                // Worked out again from the file itself, so a listed but missing file is compared
                // with whatever text FileSizeText gives for it.
                EXPECT_EQ(exe.SizeText, FileSizeText(RealPath(path)));
            }
        }
    }

    QTemporaryDir home_;
    std::unique_ptr<TestDatabase> database_;
    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
};

// Compares two audits field by field, including NotedPrograms, which the table has no expectation
// for. Here that list is checked solely for being the same whichever way the audit was started.
void ExpectSameResult(const LicenceAuditResult& got, const LicenceAuditResult& want)
{
    // The lambda returns nothing because ASSERT_* needs a void function. A failed size check
    // leaves the lambda, not the whole comparison.
    const auto sameGroups = [](const QList<ApplicationGroup>& a, const QList<ApplicationGroup>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (qsizetype g = 0; g < a.size(); ++g) {
            EXPECT_EQ(a.at(g).AppName, b.at(g).AppName);
            EXPECT_EQ(a.at(g).Licensed, b.at(g).Licensed);
            ASSERT_EQ(a.at(g).Executables.size(), b.at(g).Executables.size());
            for (qsizetype e = 0; e < a.at(g).Executables.size(); ++e) {
                EXPECT_EQ(a.at(g).Executables.at(e).ExeName, b.at(g).Executables.at(e).ExeName);
                EXPECT_EQ(a.at(g).Executables.at(e).ExePath, b.at(g).Executables.at(e).ExePath);
                EXPECT_EQ(a.at(g).Executables.at(e).SizeText, b.at(g).Executables.at(e).SizeText);
            }
        }
    };
    sameGroups(got.UnlicensedGroups, want.UnlicensedGroups);
    sameGroups(got.LicensedGroups, want.LicensedGroups);
    ASSERT_EQ(got.UnknownPrograms.size(), want.UnknownPrograms.size());
    for (qsizetype u = 0; u < got.UnknownPrograms.size(); ++u) {
        EXPECT_EQ(got.UnknownPrograms.at(u).Path, want.UnknownPrograms.at(u).Path);
        EXPECT_EQ(got.UnknownPrograms.at(u).FileName, want.UnknownPrograms.at(u).FileName);
        EXPECT_EQ(got.UnknownPrograms.at(u).SizeText, want.UnknownPrograms.at(u).SizeText);
    }
    ASSERT_EQ(got.NotedPrograms.size(), want.NotedPrograms.size());
    for (qsizetype n = 0; n < got.NotedPrograms.size(); ++n) {
        EXPECT_EQ(got.NotedPrograms.at(n).Path, want.NotedPrograms.at(n).Path);
        EXPECT_EQ(got.NotedPrograms.at(n).Note, want.NotedPrograms.at(n).Note);
        EXPECT_EQ(got.NotedPrograms.at(n).AppName, want.NotedPrograms.at(n).AppName);
    }
    EXPECT_EQ(got.UnlicensedCaption, want.UnlicensedCaption);
    EXPECT_EQ(got.LicensedCaption, want.LicensedCaption);
    EXPECT_EQ(got.UnknownCaption, want.UnknownCaption);
    EXPECT_EQ(got.UnlicensedCount, want.UnlicensedCount);
    EXPECT_EQ(got.LicensedCount, want.LicensedCount);
    EXPECT_EQ(got.UnknownCount, want.UnknownCount);
    EXPECT_EQ(got.GroupCountsWritten, want.GroupCountsWritten);
}

// Takes its parameter as engine and case. The fixture part does not derive from testing::Test, so
// that the same code can serve both TEST_P and TEST_F classes without a second base of that type.
class MatchExecutablesTest : public AuditFixture, public testing::TestWithParam<std::tuple<Engine, AuditCase>> {
protected:
    void SetUp() override
    {
        // The skip is written here and not inside Prepare because GTEST_SKIP returns from the
        // function it stands in; from SetUp it also keeps the test body from running.
        if (!Prepare(std::get<0>(GetParam())))
            GTEST_SKIP() << test::EngineUnavailableReason(std::get<0>(GetParam())).toStdString();
    }
    void TearDown() override { Finish(); }
};

TEST_P(MatchExecutablesTest, ClassesGroupsAndCounts)
{
    const AuditCase& c = std::get<1>(GetParam());
    // SeedApps is the argument, so the applications are in the table before the first licence that
    // refers to them.
    SeedLicences(c.licences, SeedApps(c.apps));
    // Begun before the files are listed, as the command line begins it before the walk; the
    // second is handed the files as the walk hands them over (every other one with its probe's
    // answer, none of names, given only in the next hand-over), and classes them as they come.
    EarlyAudit early(Session().CurrentClientCode);
    EarlyAudit handedOver(Session().CurrentClientCode);
    // Answers held back by one step. With three files, file 0 goes without an answer to come, file
    // 1 is announced as having one, and its answer travels with file 2.
    std::vector<ProgramVersionNamesRead> answers;
    for (qsizetype at = 0; at < c.found.size(); ++at) {
        AddFound(c.found.at(at));
        const QString path = Listed(c.found.at(at).path);
        const bool namesComing = at % 2 == 1;
        // std::exchange hands over the collected answers and leaves an empty list behind, so none
        // is delivered twice.
        handedOver.ProgramsFound({{path, QFile::encodeName(path), namesComing}}, std::exchange(answers, {}));
        if (namesComing)
            answers.push_back({QFile::encodeName(path), std::nullopt});
    }
    // Delivers the answer that has no later file to travel with: with two files, the one for file
    // 1 comes only here. The list of programs may be empty in such a call.
    handedOver.ProgramsFound({}, std::move(answers));
    const std::optional<LicenceAuditOutcome> earlyOutcome = early.Finish(Session());
    const std::optional<LicenceAuditOutcome> handedOverOutcome = handedOver.Finish(Session());

    // The plain run after the walk. It is checked against the table, and the two early outcomes
    // are then checked against it.
    const LicenceAuditOutcome outcome = MatchExecutables(Session(), Session().CurrentClientCode);
    ASSERT_TRUE(outcome.Succeeded()) << outcome.Error.toStdString();
    const LicenceAuditResult& result = outcome.Result;
    ExpectGroups(result.UnlicensedGroups, c.unlicensed, false);
    ExpectGroups(result.LicensedGroups, c.licensed, true);
    // Fatal, because the loop below indexes the result by the size of the expected list.
    ASSERT_EQ(result.UnknownPrograms.size(), c.unknown.size());
    for (qsizetype u = 0; u < c.unknown.size(); ++u) {
        const UnknownProgram& unknown = result.UnknownPrograms.at(u);
        EXPECT_EQ(unknown.Path, Listed(c.unknown.at(u)));
        EXPECT_EQ(unknown.FileName, FileNameFromPath(Listed(c.unknown.at(u))));
        EXPECT_EQ(unknown.SizeText, FileSizeText(RealPath(c.unknown.at(u))));
    }
    EXPECT_EQ(result.UnlicensedCaption, Text(c.unlicensedCaption));
    EXPECT_EQ(result.LicensedCaption, Text(c.licensedCaption));
    EXPECT_EQ(result.UnknownCaption, Text(c.unknownCaption));
    EXPECT_EQ(result.UnlicensedCount, c.unlicensed.size());
    EXPECT_EQ(result.LicensedCount, c.licensed.size());
    EXPECT_EQ(result.UnknownCount, c.unknown.size());

    // The summary gets the group counts only when the catalogue was not empty.
    SummaryCounts counts;
    // A marker text: a label that still reads "earlier" afterwards was not written.
    counts.lblUnlicensedTotal = counts.lblLicensedTotal = counts.lblUnknownTotal = QStringLiteral("earlier");
    WriteSummaryCounts(result, counts);
    // Depends on the catalogue and not on the files: NoExecutables finds no program but has one
    // application, so its labels become "0", while the empty catalogue leaves them as they were.
    const bool written = !c.apps.isEmpty();
    EXPECT_EQ(result.GroupCountsWritten, written);
    EXPECT_EQ(counts.lblUnlicensedTotal, written ? QString::number(c.unlicensed.size()) : QStringLiteral("earlier"));
    EXPECT_EQ(counts.lblLicensedTotal, written ? QString::number(c.licensed.size()) : QStringLiteral("earlier"));
    EXPECT_EQ(counts.lblUnknownTotal, QString::number(c.unknown.size()));

    // Checked after all three audits have finished, so it covers the rows of the early ones too.
    EXPECT_EQ(ResultRows(), 0) << "the scratch table is empty after a run";
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    EXPECT_FALSE(desktop_.Ended());

    // The audits begun during the walk come to the same result.
    for (const std::optional<LicenceAuditOutcome>* begun : {&earlyOutcome, &handedOverOutcome}) {
        // An early audit may give no outcome at all, which is allowed elsewhere but not here,
        // where nothing stands in its way.
        ASSERT_TRUE(begun->has_value());
        ASSERT_TRUE((*begun)->Succeeded()) << (*begun)->Error.toStdString();
        ExpectSameResult((*begun)->Result, result);
    }
}

// Combine crosses the engines with the cases, so a new table entry runs once for each engine
// without further code.
INSTANTIATE_TEST_SUITE_P(Engines, MatchExecutablesTest,
                         testing::Combine(testing::ValuesIn(test::DatabaseEngines()), testing::ValuesIn(Cases())),
                         test::EngineCaseParamName<AuditCase>);

// Another workstation's view of the shared scratch table while, or after, this one audits.
class AuditBesideOthersFixture : public AuditFixture {
protected:
    // Seeds the smallest audit that shows something: one application that needs no licence and one
    // file of its component. ExpectOnlyOwnExecutable relies on exactly this pair.
    bool PrepareRun(Engine engine)
    {
        if (!Prepare(engine))
            return false;
        SeedApps({{"Installer", false, {"SETUP.EXE"}}});
        AddFound({"disc/Setup.exe", 10});
        return true;
    }
    // busyTimeoutMs: how long the other waits for a database SQLite holds; the driver's own when absent.
    void OpenOther(std::optional<int> busyTimeoutMs = std::nullopt)
    {
        // A name of its own keeps this connection apart from the program's, so that the two have
        // separate transactions and locks.
        other_ = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("other"));
        db::SetDataSource(other_, db::DataSourceName(), database_->Password());
        // Goes into the connection string, so it has to be added before open().
        if (busyTimeoutMs)
            other_.setDatabaseName(other_.databaseName() + QStringLiteral(";Timeout=%1").arg(*busyTimeoutMs));
        ASSERT_TRUE(other_.open()) << other_.lastError().text().toStdString();
    }
    void FinishRun()
    {
        // The order matters. An open transaction is rolled back first, so that its locks are gone;
        // the handle is then cleared, since Qt complains about removing a connection that is still
        // referred to; and the database itself is dropped last, when nobody is connected to it.
        if (other_.isOpen()) {
            other_.rollback();
            other_.close();
        }
        other_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        Finish();
    }
    // Rows of another run (or left by an older program), under its own run token.
    void InsertOtherRows(const QString& runToken, int count)
    {
        for (int row = 0; row < count; ++row) {
            QSqlQuery insert(other_);
            ASSERT_TRUE(
                insert.prepare(QStringLiteral("INSERT INTO TELVA_APP_RESULTS (APP_NAME, EXE_PATH, EXE_NAME, "
                                              "APP_LICENSED, RESULT_RUN, RESULT_SEQ) VALUES (?, ?, ?, ?, ?, ?)")));
            insert.bindValue(0, QStringLiteral("Installer"));
            // A path the session does not list, so that a row of the other run showing up in this
            // run's result would be noticed.
            insert.bindValue(1, QStringLiteral("E:\\OTHER%1\\SETUP.EXE").arg(row));
            insert.bindValue(2, QStringLiteral("SETUP.EXE"));
            insert.bindValue(3, true);
            // The run token is what tells these rows from those of the run under test; the
            // application and executable names are the same on purpose.
            insert.bindValue(4, runToken);
            insert.bindValue(5, row);
            ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
        }
    }
    // Counted on the other connection, inside its transaction when one is open.
    int OtherCount(const QString& where = QString())
    {
        QSqlQuery query(other_);
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM TELVA_APP_RESULTS") + where))
            << query.lastError().text().toStdString();
        // -1 stands for a query that gave no row, so that it cannot be mistaken for an empty
        // table.
        const int count = query.next() ? query.value(0).toInt() : -1;
        // Ends the select. Left active, it could keep a read lock on an SQLite database and get in
        // the way of the next writer.
        query.finish();
        return count;
    }
    // Refuses the run's delete, after its inserts and its read-back went through.
    void RefuseDeletes()
    {
        // The trigger gets one body per engine, both raising the same text, so that a test can
        // look for "deleting refused" in the audit's error whichever engine it runs on.
        ASSERT_EQ(database_->CreateRowTrigger(QStringLiteral("REFUSE_DELETE"), QStringLiteral("TELVA_APP_RESULTS"),
                                              QStringLiteral("BEFORE DELETE"),
                                              QStringLiteral("BEGIN SELECT RAISE(ABORT, 'deleting refused'); END"),
                                              QStringLiteral("BEGIN RAISE EXCEPTION 'deleting refused'; END")),
                  QString());
    }
    // Beside each row the run inserts, the database adds one the run never sent, under its token.
    void AddARowBesideEachOfTheRuns()
    {
        // The copy gets the number of the original plus 1000, under the same run token: row 0
        // brings in row 1000. The condition in both triggers lets numbers from 1000 up pass
        // without a copy, since otherwise the added row could fire the trigger again without end.
        // This holds for runs of fewer than 1000 rows.
        const QString row = QStringLiteral("INSERT INTO TELVA_APP_RESULTS (APP_NAME, EXE_PATH, EXE_NAME, APP_LICENSED, "
                                           "RESULT_RUN, RESULT_SEQ) VALUES (NEW.APP_NAME, NEW.EXE_PATH, NEW.EXE_NAME, "
                                           "NEW.APP_LICENSED, NEW.RESULT_RUN, NEW.RESULT_SEQ + 1000);");
        ASSERT_EQ(database_->CreateRowTrigger(
                      QStringLiteral("ADD_ROW"), QStringLiteral("TELVA_APP_RESULTS"), QStringLiteral("AFTER INSERT"),
                      QStringLiteral("WHEN NEW.RESULT_SEQ < 1000 BEGIN ") + row + QStringLiteral(" END"),
                      QStringLiteral("BEGIN IF NEW.RESULT_SEQ < 1000 THEN ") + row
                          + QStringLiteral(" END IF; RETURN NULL; END")),
                  QString());
    }
    void AllowDeletes()
    {
        // Takes the trigger away again, so that the same test can show that the next audit
        // succeeds.
        ASSERT_EQ(database_->DropTrigger(QStringLiteral("REFUSE_DELETE"), QStringLiteral("TELVA_APP_RESULTS")),
                  QString());
    }
    // Another workstation holds the database: SQLite's every table, in a process of its own as
    // another workstation's program is; PostgreSQL's scratch table.
    void HoldDatabase()
    {
        if (database_->DatabaseEngine() == Engine::SQLite) {
            // The script takes the lock, inserts a row and only then prints "held". After that it
            // blocks reading its standard input, so the hold lasts exactly until ReleaseDatabase
            // closes that channel; it then rolls back, and its row disappears with the
            // transaction.
            holder_.start(QStringLiteral("python3"),
                          {QStringLiteral("-c"),
                           QStringLiteral("import sqlite3, sys\n"
                                          "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                          "c.execute('BEGIN EXCLUSIVE')\n"
                                          "c.execute(\"INSERT INTO TELVA_APP_RESULTS (APP_NAME, EXE_PATH, EXE_NAME, "
                                          "APP_LICENSED, RESULT_RUN, RESULT_SEQ) VALUES ('Held', 'E:\\\\H.EXE', "
                                          "'H.EXE', 1, 'held', 0)\")\n"
                                          "print('held', flush=True)\n"
                                          "sys.stdin.read()\n"
                                          "c.execute('ROLLBACK')\n"),
                           database_->DatabaseName()});
            ASSERT_TRUE(holder_.waitForStarted());
            // Waiting for the printed line, not just for the process to start, makes sure the lock
            // is in place before the audit begins.
            ASSERT_TRUE(holder_.waitForReadyRead(20000)) << holder_.readAllStandardError().toStdString();
            ASSERT_EQ(holder_.readLine().trimmed(), QByteArray("held")) << holder_.readAllStandardError().toStdString();
        } else {
            OpenOther();
            // PostgreSQL allows LOCK TABLE only inside a transaction and keeps the lock until that
            // transaction ends. ACCESS EXCLUSIVE shuts out readers of this table too, but the
            // catalogue tables stay readable.
            ASSERT_TRUE(other_.transaction());
            QSqlQuery lock(other_);
            ASSERT_TRUE(lock.exec(QStringLiteral("LOCK TABLE TELVA_APP_RESULTS IN ACCESS EXCLUSIVE MODE")))
                << lock.lastError().text().toStdString();
        }
    }
    void ReleaseDatabase()
    {
        if (database_->DatabaseEngine() == Engine::SQLite) {
            // End of input lets the script's read() return, after which it rolls back and exits
            // with 0. The wait that follows ensures that the lock is gone when this method
            // returns.
            holder_.closeWriteChannel();
            ASSERT_TRUE(holder_.waitForFinished(20000));
            EXPECT_EQ(holder_.exitCode(), 0) << holder_.readAllStandardError().toStdString();
        } else {
            EXPECT_TRUE(other_.rollback());
        }
    }
    // Expects the single group and file that PrepareRun set up. The fatal checks come first
    // because first() must not be called on an empty list.
    void ExpectOnlyOwnExecutable(const LicenceAuditOutcome& outcome)
    {
        ASSERT_TRUE(outcome.Succeeded()) << outcome.Error.toStdString();
        ASSERT_EQ(outcome.Result.LicensedGroups.size(), 1);
        ASSERT_EQ(outcome.Result.LicensedGroups.first().Executables.size(), 1);
        EXPECT_EQ(outcome.Result.LicensedGroups.first().Executables.first().ExePath, Listed("disc/Setup.exe"));
    }

    QSqlDatabase other_;
    // Used for SQLite alone. If a test breaks off before releasing it, the destructor kills the
    // process, which ends the hold.
    QProcess holder_;
};

class AuditBesideOthersTest : public AuditBesideOthersFixture, public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        if (!PrepareRun(GetParam()))
            GTEST_SKIP() << test::EngineUnavailableReason(GetParam()).toStdString();
    }
    void TearDown() override { FinishRun(); }
};

// The audit must work on the rows under its own token. Two rows with the same application name are
// committed beforehand, and both have to be there afterwards, still under "older-run".
TEST_P(AuditBesideOthersTest, CommittedRowsOfOthersAreNeitherShownNorDeleted)
{
    OpenOther();
    InsertOtherRows(QStringLiteral("older-run"), 2);

    ExpectOnlyOwnExecutable(MatchExecutables(Session(), Session().CurrentClientCode));
    EXPECT_EQ(ResultRows(), 2);
    EXPECT_EQ(database_
                  ->Value(QStringLiteral("SELECT COUNT(*) FROM TELVA_APP_RESULTS WHERE RESULT_RUN = ?"),
                          {QStringLiteral("older-run")})
                  .toInt(),
              2);
}

TEST_P(AuditBesideOthersTest, FailedStatementRollsBackEverythingTheRunWrote)
{
    // The delete is the run's last statement on its rows, so failing there shows that even inserts
    // which went through are taken back.
    RefuseDeletes();
    const LicenceAuditOutcome outcome = MatchExecutables(Session(), Session().CurrentClientCode);
    EXPECT_FALSE(outcome.Succeeded());
    EXPECT_TRUE(outcome.Error.contains(QStringLiteral("deleting refused"))) << outcome.Error.toStdString();
    // A failed outcome carries no partial lists, although the rows had already been read back when
    // the delete was refused.
    EXPECT_TRUE(outcome.Result.LicensedGroups.isEmpty());
    EXPECT_TRUE(outcome.Result.UnknownPrograms.isEmpty());
    EXPECT_EQ(ResultRows(), 0) << "the run's inserts were rolled back";
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    EXPECT_FALSE(desktop_.Ended());

    // The same session is audited again, now with success, which shows that the failed run left no
    // lock or rows that would disturb the next one.
    AllowDeletes();
    ExpectOnlyOwnExecutable(MatchExecutables(Session(), Session().CurrentClientCode));
}

// The rows come back by their insertion numbers: one the run did not insert is no row of its own.
TEST_P(AuditBesideOthersTest, RowReadBackThatTheRunDidNotInsertFailsTheRun)
{
    // The trigger's rows carry the run's token and so come back with its own, but under numbers it
    // did not hand out. The run has to fail and not show them as further executables.
    AddARowBesideEachOfTheRuns();
    const LicenceAuditOutcome outcome = MatchExecutables(Session(), Session().CurrentClientCode);
    EXPECT_FALSE(outcome.Succeeded());
    EXPECT_EQ(outcome.Error,
              QStringLiteral("Could not read TELVA_APP_RESULTS: a row read back was not inserted by this run"));
    EXPECT_TRUE(outcome.Result.LicensedGroups.isEmpty());
    EXPECT_EQ(ResultRows(), 0) << "the run's inserts were rolled back";
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, AuditBesideOthersTest, testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

// For behaviour that needs several writers at once: PostgreSQL locks rows and not the whole
// database, so two runs can have their inserts open side by side.
class PostgreSQLAuditBesideOthersTest : public AuditBesideOthersFixture, public testing::Test {
protected:
    void SetUp() override
    {
        if (!PrepareRun(Engine::PostgreSQL))
            GTEST_SKIP() << test::EngineUnavailableReason(Engine::PostgreSQL).toStdString();
    }
    void TearDown() override { FinishRun(); }
};

TEST_F(PostgreSQLAuditBesideOthersTest, RunsBesideAnotherRunsOpenTransaction)
{
    // The other workstation has inserted its rows and not yet read or deleted them.
    OpenOther();
    // Without an explicit transaction each insert would be committed at once, and the audit would
    // not meet an unfinished run.
    ASSERT_TRUE(other_.transaction());
    InsertOtherRows(QStringLiteral("other-run"), 3);

    ExpectOnlyOwnExecutable(MatchExecutables(Session(), Session().CurrentClientCode));

    // The other run still finds its own rows, and none of this run's.
    EXPECT_EQ(OtherCount(QStringLiteral(" WHERE RESULT_RUN = 'other-run'")), 3);
    // The total equals the other run's own three, so nothing of this run is visible to it, either
    // while it goes on or later.
    EXPECT_EQ(OtherCount(), 3);
    EXPECT_TRUE(other_.rollback());
    EXPECT_EQ(ResultRows(), 0);
}

class SQLiteAuditBesideOthersTest : public AuditBesideOthersFixture, public testing::Test {
protected:
    // Asserts where the other fixtures skip: these tests count on SQLite being there, and its
    // absence is a failure.
    void SetUp() override { ASSERT_TRUE(PrepareRun(Engine::SQLite)); }
    void TearDown() override { FinishRun(); }
};

TEST_F(SQLiteAuditBesideOthersTest, RunWaitsForAnotherRunsTransactionAndFailsCleanly)
{
    // SQLite lets one writer in at a time: a run meeting another's open transaction waits
    // for the busy timeout (short here) and then fails, leaving nothing behind.
    ASSERT_TRUE(WriteSetting(QStringLiteral("Database"), QStringLiteral("BusyTimeout"), QStringLiteral("1000")));
    OpenOther();
    ASSERT_TRUE(other_.transaction());
    InsertOtherRows(QStringLiteral("other-run"), 1);

    const LicenceAuditOutcome blocked = MatchExecutables(Session(), Session().CurrentClientCode);
    EXPECT_FALSE(blocked.Succeeded());
    EXPECT_TRUE(blocked.Result.LicensedGroups.isEmpty());
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    EXPECT_FALSE(desktop_.Ended());
    // The failed run must not have disturbed the other's open transaction, whose row is still in
    // place.
    EXPECT_EQ(OtherCount(), 1);
    EXPECT_TRUE(other_.rollback());
    EXPECT_EQ(ResultRows(), 0);

    ExpectOnlyOwnExecutable(MatchExecutables(Session(), Session().CurrentClientCode));
}

// Another workstation holds the whole database (a program in a long write transaction):
// past the busy timeout the audit fails with the database's reason instead of waiting for
// as long as the other holds it, and nothing of it stays behind.
TEST_P(AuditBesideOthersTest, HeldDatabaseFailsAfterTheBusyTimeoutWithTheReason)
{
    ASSERT_TRUE(WriteSetting(QStringLiteral("Database"), QStringLiteral("BusyTimeout"), QStringLiteral("500")));
    HoldDatabase();

    // The calling thread waits out the timeout in here and gets the failure as an outcome, with no
    // message shown to the user.
    const LicenceAuditOutcome blocked = MatchExecutables(Session(), Session().CurrentClientCode);
    EXPECT_FALSE(blocked.Succeeded());
    EXPECT_TRUE(blocked.Error.startsWith(QStringLiteral("Could not "))) << blocked.Error.toStdString();
    // Looks for the one word that both engines' messages share, without regard to case, since the
    // rest of the wording differs between them.
    EXPECT_TRUE(blocked.Error.contains(QStringLiteral("lock"), Qt::CaseInsensitive)) << blocked.Error.toStdString();
    EXPECT_TRUE(blocked.Result.LicensedGroups.isEmpty());
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    EXPECT_FALSE(desktop_.Ended());

    ReleaseDatabase();
    EXPECT_EQ(ResultRows(), 0);
    ExpectOnlyOwnExecutable(MatchExecutables(Session(), Session().CurrentClientCode));
}

// The audit begun during the walk shows nothing of its own: whatever fails (the data source, the
// catalogue, a statement after the walk) it gives nothing, and MatchExecutables after the walk
// says what the operator is told. It leaves neither rows nor a connection behind.
bool HasEarlyAuditConnection()
{
    // Qt keeps connection names in one registry for the whole process, so a connection that was
    // not removed shows up here. Ask after Finish, or after the EarlyAudit is destroyed, as the
    // name is expected to be there while it works.
    const QStringList names = QSqlDatabase::connectionNames();
    return std::any_of(names.cbegin(), names.cend(),
                       [](const QString& name) { return name.contains(QStringLiteral("early")); });
}

TEST_P(AuditBesideOthersTest, EarlyAuditWithoutItsDataSourceGivesNothingAndShowsNothing)
{
    // Has to come before the EarlyAudit is built, since the audit begins with its construction.
    database_->UseDataSource(QStringLiteral("TELVA_NO_SUCH_SOURCE"));
    EarlyAudit early(Session().CurrentClientCode);
    EXPECT_FALSE(early.Finish(Session()).has_value());
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    EXPECT_FALSE(desktop_.Ended());
    EXPECT_FALSE(HasEarlyAuditConnection());
}

TEST_P(AuditBesideOthersTest, EarlyAuditWhoseCatalogueIsRefusedGivesNothing)
{
    // The connection still works, so the failure comes from reading the catalogue and not from
    // connecting.
    ASSERT_EQ(database_->Exec(QStringLiteral("DROP TABLE TELVA_APP_COMPONENTS")), QString());
    EarlyAudit early(Session().CurrentClientCode);
    EXPECT_FALSE(early.Finish(Session()).has_value());
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    EXPECT_FALSE(HasEarlyAuditConnection());

    // What the early audit kept to itself is reported here: the plain run fails for the same
    // reason, and its error names the table.
    const LicenceAuditOutcome outcome = MatchExecutables(Session(), Session().CurrentClientCode);
    EXPECT_TRUE(outcome.Error.startsWith(QStringLiteral("Could not ")));
    EXPECT_TRUE(outcome.Error.contains(QStringLiteral("TELVA_APP_COMPONENTS"), Qt::CaseInsensitive))
        << outcome.Error.toStdString();
}

// SQLite holds every table: the catalogue cannot be read during the walk. PostgreSQL holds the
// scratch table only: the run fails at its insert after the walk, and is rolled back.
TEST_P(AuditBesideOthersTest, EarlyAuditOfAHeldDatabaseGivesNothing)
{
    ASSERT_TRUE(WriteSetting(QStringLiteral("Database"), QStringLiteral("BusyTimeout"), QStringLiteral("500")));
    HoldDatabase();
    {
        // The inner scope destroys the audit before the checks below and before the database is
        // released, so that they see what it leaves behind.
        EarlyAudit early(Session().CurrentClientCode);
        EXPECT_FALSE(early.Finish(Session()).has_value());
    }
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    EXPECT_FALSE(desktop_.Ended());
    EXPECT_FALSE(HasEarlyAuditConnection());
    ReleaseDatabase();
    EXPECT_EQ(ResultRows(), 0);
}

TEST_P(AuditBesideOthersTest, EarlyAuditWhoseStatementIsRefusedAfterTheWalkGivesNothing)
{
    // The catalogue can be read and the rows inserted, so the refusal comes only in Finish, at the
    // delete.
    RefuseDeletes();
    {
        EarlyAudit early(Session().CurrentClientCode);
        EXPECT_FALSE(early.Finish(Session()).has_value());
    }
    EXPECT_EQ(ResultRows(), 0) << "the run's inserts were rolled back";
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    EXPECT_FALSE(HasEarlyAuditConnection());
    AllowDeletes();
}

TEST_P(AuditBesideOthersTest, EarlyAuditOfAWalkThatFoundNothingToAuditLeavesNothing)
{
    {
        // Finish is not called here. The destructor alone has to stop the work and take down the
        // connection, as when a walk ends with nothing to audit.
        EarlyAudit early(Session().CurrentClientCode);
    }
    EXPECT_FALSE(HasEarlyAuditConnection());
    EXPECT_EQ(ResultRows(), 0);
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
}

// The catalogue comes in the order of its applications, then of their components, whatever order
// the rows were written in: that order decides between applications sharing an executable name.
// Its two halves, by the parity of APP_ID (a negative one too), make the same catalogue merged.
TEST_P(AuditBesideOthersTest, CatalogueIsReadInTheOrderOfApplicationsThenComponents)
{
    const QVariant notRequired = database_->DatabaseEngine() == Engine::SQLite ? QVariant(0) : QVariant(false);
    for (const char* app : {"Second", "Third"})
        ASSERT_EQ(
            database_->Exec(QStringLiteral("INSERT INTO TELVA_APPS (APP_NAME, APP_REQUIRES_LICENSE) VALUES (?, ?)"),
                            {QString::fromLatin1(app), notRequired}),
            QString());
    // The id is given explicitly, to get one that is both negative and odd and that sorts before
    // the generated ones.
    ASSERT_EQ(database_->Exec(QStringLiteral("INSERT INTO TELVA_APPS (APP_ID, APP_NAME, APP_REQUIRES_LICENSE) "
                                             "VALUES (-3, 'Negative', ?)"),
                              {notRequired}),
              QString());
    // Looks the id up by name, since two of the applications got theirs from the database.
    const auto idOf = [this](const char* app) {
        return database_
            ->Value(QStringLiteral("SELECT APP_ID FROM TELVA_APPS WHERE APP_NAME = ?"), {QString::fromLatin1(app)})
            .toLongLong();
    };
    // The later applications' components written first.
    for (const auto& [app, exe] : {std::pair {"Third", "T.EXE"},
                                   {"Second", "S.EXE"},
                                   {"Installer", "SETUP2.EXE"},
                                   {"Negative", "N.EXE"}})
        ASSERT_EQ(database_->Exec(QStringLiteral("INSERT INTO TELVA_APP_COMPONENTS (EXE_APP, EXE_NAME) VALUES (?, ?)"),
                                  {idOf(app), QString::fromLatin1(exe)}),
                  QString());
    // The catalogue is read over the program's own connection, which this test has to open and
    // close itself.
    ASSERT_TRUE(db::OpenDatabase());
    QList<CatalogueRow> catalogue;
    QList<CatalogueRow> even;
    QList<CatalogueRow> odd;
    EXPECT_EQ(ReadComponentCatalogue(db::DbConnection(), catalogue), QString());
    EXPECT_EQ(ReadComponentCatalogue(db::DbConnection(), CatalogueHalf::EvenApplicationIds, even), QString());
    EXPECT_EQ(ReadComponentCatalogue(db::DbConnection(), CatalogueHalf::OddApplicationIds, odd), QString());
    ASSERT_TRUE(db::CloseDatabase());
    // Turns rows into "application/executable" texts, so that two catalogues can be compared,
    // order included, in one expectation.
    const auto namesOf = [](const QList<CatalogueRow>& rows) {
        QStringList names;
        for (const CatalogueRow& row : rows)
            names.append(row.AppName + QLatin1Char('/') + row.ExeName);
        return names;
    };
    // The components were written as Third, Second, Installer, Negative; they come back by
    // application id, -3 first. Within Installer, SETUP.EXE precedes SETUP2.EXE because its
    // component row was written earlier.
    EXPECT_EQ(namesOf(catalogue),
              (QStringList {QStringLiteral("Negative/N.EXE"), QStringLiteral("Installer/SETUP.EXE"),
                            QStringLiteral("Installer/SETUP2.EXE"), QStringLiteral("Second/S.EXE"),
                            QStringLiteral("Third/T.EXE")}));
    for (const CatalogueRow& row : even)
        EXPECT_EQ(row.AppId % 2, 0) << row.AppName.toStdString();
    // Compared with 0 and not with 1 because C++ gives -3 % 2 as -1.
    for (const CatalogueRow& row : odd)
        EXPECT_NE(row.AppId % 2, 0) << row.AppName.toStdString();
    // The even half holds Second alone and the odd half the other four rows, so the merge has to
    // place Second between Installer and Third, not append one half to the other.
    EXPECT_EQ(namesOf(MergeCatalogueHalves(even, odd)), namesOf(catalogue));
}

// Given the odd half read elsewhere, the references hold it beside the even half read here; when
// nothing came from elsewhere, the connection reads the odd half itself.
TEST_P(AuditBesideOthersTest, ReferencesTakeTheOddHalfFromElsewhereOrReadIt)
{
    // Installer (SETUP.EXE) has APP_ID 1, Second 2, Third 3.
    const QList<qint64> ids = SeedApps({{"Second", false, {"S.EXE"}}, {"Third", false, {"T.EXE"}}});
    // The expectations below rest on which ids are even and which odd, so the test stops if the
    // database numbers them differently.
    ASSERT_EQ(ids, (QList<qint64> {2, 3}));
    // Has an odd id like Third but names the database does not contain, so a row taken from here
    // can be told from one that was read.
    const QList<CatalogueRow> elsewhere {{3, QStringLiteral("E.EXE"), QStringLiteral("Elsewhere"), false}};
    // With no function the catalogue is read whole. With a half from elsewhere, Installer (1) and
    // Third (3) are missing, as the given rows replace the odd half entirely. A function that
    // returns nothing makes the connection read the odd half itself, with the same result as one
    // read.
    const struct {
        const char* name;
        OddCatalogueHalf oddHalf;
        QStringList apps; // of SETUP.EXE, S.EXE, T.EXE and E.EXE, in that order
    } cases[] = {
        {"one read", {}, {QStringLiteral("Installer"), QStringLiteral("Second"), QStringLiteral("Third")}},
        {"odd half from elsewhere", [&elsewhere] { return std::optional(elsewhere); },
         {QStringLiteral("Second"), QStringLiteral("Elsewhere")}},
        {"nothing from elsewhere", [] { return std::optional<QList<CatalogueRow>>(); },
         {QStringLiteral("Installer"), QStringLiteral("Second"), QStringLiteral("Third")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db::OpenDatabase());
        // Fresh for each case, so that rows indexed by the one before cannot add to the names
        // collected.
        AuditReferences references;
        EXPECT_EQ(ReadAuditReferences(db::DbConnection(), Session().CurrentClientCode, references, c.oddHalf),
                  QString());
        ASSERT_TRUE(db::CloseDatabase());
        QStringList apps;
        // Asks for the four names in a fixed order. A name without rows adds nothing, which is why
        // the expected lists can be shorter than four.
        for (const char* exe : {"SETUP.EXE", "S.EXE", "T.EXE", "E.EXE"})
            references.Index.ForEachRowNamed(QString::fromLatin1(exe),
                                             [&apps](const CatalogueRow& row) { apps.append(row.AppName); });
        EXPECT_EQ(apps, c.apps);
    }
}

// Programs handed over during the walk that the walked session does not begin with (a file
// listed ahead of them, one handed over that is not listed) are rolled back and classed again.
TEST_P(AuditBesideOthersTest, EarlyAuditOfProgramsTheSessionDoesNotBeginWithClassesThemAgain)
{
    const QString listed = Listed("disc/Setup.exe");
    const QString missing = Listed("disc/Gone/SETUP.EXE");
    {
        EarlyAudit early(Session().CurrentClientCode);
        // The session lists Setup.exe alone, but the file that is not listed is handed over ahead
        // of it. The programs classed so far are therefore not the beginning of the session's
        // list, and the rows inserted for them cannot be kept.
        early.ProgramsFound({{missing, QFile::encodeName(missing), false}, {listed, QFile::encodeName(listed), false}},
                            {});
        const std::optional<LicenceAuditOutcome> outcome = early.Finish(Session());
        ASSERT_TRUE(outcome.has_value());
        ExpectOnlyOwnExecutable(*outcome);
    }
    EXPECT_EQ(ResultRows(), 0);
    EXPECT_FALSE(HasEarlyAuditConnection());
}

// A walk that goes on long after the first programs came keeps SQLite's write lock no longer than
// about a second: the rows are rolled back, and inserted again after the walk. (Rows go in a
// statement's worth at a time: enough programs for more than one.)
TEST_F(SQLiteAuditBesideOthersTest, EarlyAuditLetsOtherWritersInWhileALongWalkGoesOn)
{
    // With so short a timeout a write is refused almost at once while the database is held, so the
    // loop below sees the lock and does not just wait through it.
    OpenOther(1);
    // These 400 programs are handed over but not added to the session, so none of them may appear
    // in the outcome, which knows Setup.exe alone.
    std::vector<FoundProgram> programs;
    for (int folder = 0; folder < 400; ++folder) {
        const QString path = Listed(QStringLiteral("disc/%1/SETUP.EXE").arg(folder).toUtf8().constData());
        programs.push_back({path, QFile::encodeName(path), false});
    }
    EarlyAudit early(Session().CurrentClientCode);
    early.ProgramsFound(std::move(programs), {});
    bool held = false;
    bool released = false;
    QElapsedTimer waited;
    waited.start();
    // Tries a write about every 20 ms until one succeeds after another was refused, for ten
    // seconds at most. Writes that succeed before the first refusal do not end the loop, since the
    // early rows may not be in yet.
    while (!released && waited.elapsed() < 10000) {
        QSqlQuery insert(other_);
        const bool written = insert.exec(QStringLiteral("INSERT INTO TELVA_APP_RESULTS (APP_NAME, RESULT_RUN) "
                                                        "VALUES ('Other', 'other-run')"));
        // held stays true once a write was refused, so released needs a refusal first and a
        // successful write after it.
        held = held || !written;
        released = held && written;
        QThread::msleep(20);
    }
    EXPECT_TRUE(held) << "the early rows hold the database while they are in";
    EXPECT_TRUE(released) << "and let it go while the walk goes on";
    // The lock is expected to last for most of a second. Being let in much sooner would mean that
    // something other than the time limit had ended the hold.
    EXPECT_GE(waited.elapsed(), 900);

    const std::optional<LicenceAuditOutcome> outcome = early.Finish(Session());
    ASSERT_TRUE(outcome.has_value());
    ExpectOnlyOwnExecutable(*outcome);
    // The loop's own successful inserts are committed and remain in the table, so they are left
    // out of the count.
    EXPECT_EQ(OtherCount(QStringLiteral(" WHERE RESULT_RUN <> 'other-run'")), 0);
}

TEST_F(SQLiteAuditBesideOthersTest, UnreachableDatabaseShowsTheConnectMessageAndGivesAnError)
{
    database_->UseDataSource(QStringLiteral("TELVA_NO_SUCH_SOURCE"));

    const LicenceAuditOutcome outcome = MatchExecutables(Session(), Session().CurrentClientCode);
    EXPECT_FALSE(outcome.Succeeded());
    EXPECT_TRUE(outcome.Result.LicensedGroups.isEmpty());
    EXPECT_TRUE(outcome.Result.UnknownPrograms.isEmpty());
    // Unlike an early audit, the plain run does tell the user that there is no connection: one
    // message, and a request to end the program with exit code 1, besides the failed outcome.
    ASSERT_EQ(messages_.Shown().size(), 1);
    EXPECT_TRUE(messages_.LastText().startsWith(QStringLiteral("Could not connect to the TELVA Database.")));
    EXPECT_EQ(desktop_.ExitCodes(), QList<int> {1});
}

} // namespace
} // namespace telva
