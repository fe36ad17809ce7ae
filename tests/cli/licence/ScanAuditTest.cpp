/*
 * Runs the command line program's scan as a separate process and checks what comes out of it: exit
 * code, JSON, standard error and, in two tests, the text report. The fixture's SetUp prepares a
 * folder that stands for the drive and a client numbered 7. A test then puts files in that folder
 * and rows in the database, and only afterwards starts the process, which shares the folder, the
 * home folder and the database with it. What the process prints is parsed into a CliRun and
 * compared with expected values built from the same relative paths. The whole suite is
 * instantiated over a list of database engines, so expectations have to hold for each of them.
 */
#include "CliRun.h"
#include "PeFixtures.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the global namespace,
// where QString is. Without it a failed comparison would show a string as a list of characters.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace telva {
namespace {

// What one run left behind. The raw output is kept beside the parsed object because the schema
// check and a failure message need the text itself.
struct CliRun {
    // Stays -1 when the process doesn't start or doesn't finish in time, so a check for 0 or 69
    // fails.
    int exitCode = -1;
    // Empty when the output is not a JSON object. A check that a member is absent passes on an
    // empty object too, so the tests pair it with an exit code or with a member that must be
    // there.
    QJsonObject json;
    QByteArray out;
    QByteArray err;
};

// telva-cli scan run as a process against a temporary TELVA data source.
class ScanAuditTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base goes first: the home folder and the database used below come from it.
        DatabaseTest::SetUp();
        // A skip in the base's SetUp only returns from that function, so this one has to stop by
        // itself before it touches the database.
        if (IsSkipped())
            return;
        drive_ = HomeFolder() + QStringLiteral("/disc");
        // Makes the drive folder and the subfolder in one call. QFile creates no folders, so a
        // test that writes elsewhere on the drive must make the folder first. The space in the
        // name also goes through the paths in the results.
        ASSERT_TRUE(QDir().mkpath(drive_ + QStringLiteral("/Pro Tools")));
        // The client the licences below are held by; an unknown client is refused.
        ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_ID, CLIENT_NAME) VALUES (?, ?)"),
                            {7, QStringLiteral("Client Seven")}),
                  QString());
    }

    // Fills the file with the letter x, so it is a program by name at most, never by content. The
    // exact length matters where a test compares sizes. The file is closed on return, before a
    // process reads it.
    void Write(const QString& relative, int bytes)
    {
        QFile file(drive_ + QLatin1Char('/') + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }

    // Adds an application with one executable name and returns its id for a licence row. The
    // checks are EXPECT and not ASSERT because ASSERT can't be used in a function that returns a
    // value.
    qint64 AddApp(const QString& name, bool requiresLicence, const QString& exe)
    {
        EXPECT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_APPS (APP_NAME, APP_REQUIRES_LICENSE) VALUES (?, ?)"),
                            {name, requiresLicence}),
                  QString());
        // The highest id is that of the row just inserted, as long as ids grow and nothing else
        // adds applications in the meantime.
        const qint64 id = Db().Value(QStringLiteral("SELECT MAX(APP_ID) FROM TELVA_APPS")).toLongLong();
        EXPECT_EQ(
            Db().Exec(QStringLiteral("INSERT INTO TELVA_APP_COMPONENTS (EXE_APP, EXE_NAME) VALUES (?, ?)"), {id, exe}),
            QString());
        return id;
    }

    // Scans the test's drive with JSON output and the given arguments added at the end; an empty
    // list gives a plain scan without a client. It blocks until the process ends.
    CliRun Run(const QStringList& arguments)
    {
        QProcess process;
        // Starts from the variables the test database supplies, so that the process opens the same
        // database as the test.
        QProcessEnvironment environment = Db().ProcessEnvironment();
        environment.insert(QStringLiteral("TELVA_HOME"), HomeFolder());
        process.setProcessEnvironment(environment);
        // The program's path comes from the environment of the test run. Arguments go as a list,
        // so spaces in them need no quoting.
        process.start(qEnvironmentVariable("TELVA_CLI"),
                      QStringList {QStringLiteral("scan"), QStringLiteral("--drive"), drive_, QStringLiteral("--json")}
                          + arguments);
        CliRun run;
        // Also false when the program could not be started. The untouched result with exit code -1
        // is then returned, and leaving the function ends a process that is still running.
        if (!process.waitForFinished(60000))
            return run;
        run.exitCode = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.json = QJsonDocument::fromJson(run.out).object();
        run.err = process.readAllStandardError();
        return run;
    }

    // Paths are built with forward slashes here but expected in the platform's own form, so
    // expected paths go through this.
    [[nodiscard]] QString Listed(const QString& relative) const
    {
        return QDir::toNativeSeparators(drive_ + QLatin1Char('/') + relative);
    }

    // Absolute, with forward slashes and no slash at the end; the helpers add the separator.
    QString drive_;
};

TEST_P(ScanAuditTest, ReportsTheAuditOfTheClientInResultOrder)
{
    // The names are stored in another case than the files written below, MASTER.EXE against
    // Master.exe and edit.exe against Edit.exe, so the match has to ignore case. Only this id is
    // kept, as only this application gets a licence.
    const qint64 suite = AddApp(QStringLiteral("Mastering Suite"), true, QStringLiteral("MASTER.EXE"));
    AddApp(QStringLiteral("Pro Editor"), true, QStringLiteral("edit.exe"));
    AddApp(QStringLiteral("Free Viewer"), false, QStringLiteral("VIEWER.EXE"));
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP) VALUES (?, ?)"),
                        {QStringLiteral("7"), suite}),
              QString());
    // Five executables and one text file. The text file counts towards the six files found but
    // belongs in none of the audit's groups.
    Write(QStringLiteral("Master.exe"), 2048);
    Write(QStringLiteral("Pro Tools/Edit.exe"), 10);
    Write(QStringLiteral("Viewer.exe"), 3000);
    Write(QStringLiteral("Zeta.exe"), 5000);
    Write(QStringLiteral("A&B #1.exe"), 1);
    Write(QStringLiteral("readme.txt"), 1);

    const CliRun run = Run({QStringLiteral("--client-id"), QStringLiteral("7")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // In the application groups the name is expected in capitals while the path keeps the file's
    // own case. Sizes are in whole kilobytes with a part counted as one: 10 bytes give 1 KB, 2048
    // give 2 KB and 3000, which is 2.93, give 3 KB.
    const auto executable = [this](const char* name, const char* path, const char* size, qint64 bytes) {
        return QJsonObject {{QStringLiteral("name"), QLatin1String(name)},
                            {QStringLiteral("path"), Listed(QLatin1String(path))},
                            {QStringLiteral("size"), QLatin1String(size)},
                            {QStringLiteral("bytes"), bytes}};
    };
    // Pro Editor requires a licence and client 7 has no row for it.
    EXPECT_EQ(run.json.value(QStringLiteral("unlicensed")).toArray(),
              (QJsonArray {QJsonObject {{QStringLiteral("app"), QStringLiteral("Pro Editor")},
                                        {QStringLiteral("executables"),
                                         QJsonArray {executable("EDIT.EXE", "Pro Tools/Edit.exe", "1 KB", 10)}}}}));
    // Free Viewer needs no licence and so counts as licensed without a row. It comes before
    // Mastering Suite although it was added later: arrays compare in order, so the order by name
    // is checked too.
    EXPECT_EQ(run.json.value(QStringLiteral("licensed")).toArray(),
              (QJsonArray {QJsonObject {{QStringLiteral("app"), QStringLiteral("Free Viewer")},
                                        {QStringLiteral("executables"),
                                         QJsonArray {executable("VIEWER.EXE", "Viewer.exe", "3 KB", 3000)}}},
                           QJsonObject {{QStringLiteral("app"), QStringLiteral("Mastering Suite")},
                                        {QStringLiteral("executables"),
                                         QJsonArray {executable("MASTER.EXE", "Master.exe", "2 KB", 2048)}}}}));
    // Unknown programs keep the case of their file name, unlike those in the groups. The
    // ampersand, the space and the number sign must come through unchanged.
    EXPECT_EQ(run.json.value(QStringLiteral("unknown")).toArray(),
              (QJsonArray {QJsonObject {{QStringLiteral("path"), Listed(QStringLiteral("A&B #1.exe"))},
                                        {QStringLiteral("name"), QStringLiteral("A&B #1.exe")},
                                        {QStringLiteral("size"), QStringLiteral("1 KB")},
                                        {QStringLiteral("bytes"), 1}},
                           QJsonObject {{QStringLiteral("path"), Listed(QStringLiteral("Zeta.exe"))},
                                        {QStringLiteral("name"), QStringLiteral("Zeta.exe")},
                                        {QStringLiteral("size"), QStringLiteral("5 KB")},
                                        {QStringLiteral("bytes"), 5000}}}));
    // Compares the whole object, so an additional caption would fail as well. The first two
    // numbers equal the number of applications in each group, the last the number of files.
    EXPECT_EQ(run.json.value(QStringLiteral("captions")).toObject(),
              (QJsonObject {{QStringLiteral("unlicensed"), QStringLiteral("Unlicensed Applications - 1")},
                            {QStringLiteral("licensed"), QStringLiteral("Licensed Applications - 2")},
                            {QStringLiteral("unknown"), QStringLiteral("Unknown Programs - 2")}}));
    // Nothing found by content or by version information: the JSON has no member for them.
    for (const char* member : {"programs_found_by_content", "programs_identified_by_version_information",
                               "version_information_disagreements", "program_findings"})
        EXPECT_FALSE(run.json.contains(QLatin1String(member))) << member;
    // The scan's own fields are still there, and the scratch table is left empty.
    EXPECT_EQ(run.json.value(QStringLiteral("found")).toArray().size(), 6);
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APP_RESULTS")), 0);
}

// The audit belongs to a client and to a scan that looks for executables.
TEST_P(ScanAuditTest, NoAuditWithoutClientOrWithoutExecutables)
{
    Write(QStringLiteral("Master.exe"), 10);
    // The first set has no client; the second has one but leaves executables out of the kinds.
    // Either alone must be enough to drop the audit.
    const QList<QStringList> argumentSets = {
        {},
        {QStringLiteral("--client-id"), QStringLiteral("7"), QStringLiteral("--kinds"), QStringLiteral("video,text")},
    };
    for (const QStringList& arguments : argumentSets) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const CliRun run = Run(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Shows that a scan was really printed; without this the absence checks below would pass
        // on empty output.
        EXPECT_TRUE(run.json.contains(QStringLiteral("found")));
        for (const char* field : {"unlicensed", "licensed", "unknown", "captions"})
            EXPECT_FALSE(run.json.contains(QLatin1String(field))) << field;
    }
    // The opposite case: the same client with exe among the kinds brings the audit back. No
    // application is registered, so Master.exe is the one unknown program.
    const CliRun chosen = Run(
        {QStringLiteral("--client-id"), QStringLiteral("7"), QStringLiteral("--kinds"), QStringLiteral("text,exe")});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err.toStdString();
    EXPECT_EQ(chosen.json.value(QStringLiteral("unknown")).toArray().size(), 1);
}

TEST_P(ScanAuditTest, DatabaseFailuresAreReportedWithTheDatabaseStatus)
{
    Write(QStringLiteral("Master.exe"), 10);
    // The connection still works and the scan can run; the audit fails when it needs the table of
    // executable names.
    ASSERT_EQ(Db().Exec(QStringLiteral("DROP TABLE TELVA_APP_COMPONENTS")), QString());
    const CliRun failing = Run({QStringLiteral("--client-id"), QStringLiteral("7")});
    // The same exit code is expected for a missing table, a refused delete and a failed
    // connection.
    EXPECT_EQ(failing.exitCode, 69);
    // Compared in capitals because PostgreSQL folds unquoted names to lower case and may report
    // the table that way.
    EXPECT_TRUE(failing.json.value(QStringLiteral("error"))
                    .toObject()
                    .value(QStringLiteral("reason"))
                    .toString()
                    .toUpper()
                    .contains(QStringLiteral("TELVA_APP_COMPONENTS")));
    EXPECT_FALSE(failing.json.contains(QStringLiteral("unknown")));
    EXPECT_TRUE(failing.err.contains("telva-cli scan: ")) << failing.err.toStdString();
    EXPECT_TRUE(failing.err.toUpper().contains("TELVA_APP_COMPONENTS")) << failing.err.toStdString();
}

// The audit's result is known before its rows are deleted: a refused delete still leaves the
// document without any of the audit's members, and the rest as a scan without a client gives it.
TEST_P(ScanAuditTest, AuditRefusedAfterItsGroupsWereReadShowsNoneOfThem)
{
    // A row trigger fires only when there is a row to delete, so the audit needs programs to
    // record before the refusal can happen.
    Write(QStringLiteral("Pro Tools/ProTools.exe"), 10);
    Write(QStringLiteral("Other.exe"), 20);
    AddApp(QStringLiteral("Pro Tools"), true, QStringLiteral("ProTools.exe"));
    // The same refusal in two dialects: the first body is SQLite's, the second PL/pgSQL's. Both
    // carry the same text, so one check of the reason fits either engine.
    ASSERT_EQ(Db().CreateRowTrigger(QStringLiteral("REFUSE_DELETE"), QStringLiteral("TELVA_APP_RESULTS"),
                                    QStringLiteral("BEFORE DELETE"),
                                    QStringLiteral("BEGIN SELECT RAISE(ABORT, 'deleting refused'); END"),
                                    QStringLiteral("BEGIN RAISE EXCEPTION 'deleting refused'; END")),
              QString());
    const CliRun refused = Run({QStringLiteral("--client-id"), QStringLiteral("7")});
    EXPECT_EQ(refused.exitCode, 69) << refused.err.toStdString();
    EXPECT_TRUE(refused.json.value(QStringLiteral("error"))
                    .toObject()
                    .value(QStringLiteral("reason"))
                    .toString()
                    .contains(QStringLiteral("deleting refused")))
        << refused.out.toStdString();
    for (const char* member : {"captions", "licensed", "unlicensed", "unknown"})
        EXPECT_FALSE(refused.json.contains(QLatin1String(member))) << member;
    // Without its error the document must equal that of a scan without a client, which starts no
    // audit and so never meets the trigger. This holds only while the scan's JSON contains nothing
    // that changes from run to run.
    QJsonObject scanned = refused.json;
    scanned.remove(QStringLiteral("error"));
    EXPECT_EQ(scanned, Run({}).json);
}

TEST_P(ScanAuditTest, UnreachableDatabaseGivesTheConnectMessage)
{
    Write(QStringLiteral("Master.exe"), 10);
    // Built by hand and not through Run, because the environment needs one more change before the
    // process starts.
    QProcess process;
    QProcessEnvironment environment = Db().ProcessEnvironment();
    environment.insert(QStringLiteral("TELVA_HOME"), HomeFolder());
    // An odbc.ini without the TELVA data source.
    QTemporaryDir elsewhere;
    // Opening the file for writing creates it, and closing it at once leaves it empty. The folder
    // is deleted with its object, so that has to live until the process has finished.
    QFile empty(elsewhere.filePath(QStringLiteral("odbc.ini")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // Set after the database's own variables, so it replaces any value they gave. The ODBC driver
    // manager then looks up its data sources in the empty file.
    environment.insert(QStringLiteral("ODBCINI"), empty.fileName());
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("TELVA_CLI"),
                  {QStringLiteral("scan"), QStringLiteral("--drive"), drive_, QStringLiteral("--json"),
                   QStringLiteral("--client-id"), QStringLiteral("7")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 69);
    const QJsonObject error
        = QJsonDocument::fromJson(process.readAllStandardOutput()).object().value(QStringLiteral("error")).toObject();
    EXPECT_TRUE(error.value(QStringLiteral("message")).toString().startsWith(QStringLiteral("Could not connect")));
    EXPECT_TRUE(process.readAllStandardError().contains("Could not connect to the TELVA Database."));
}

// Programs not named .EXE are found by their content and classed by their name, else by what their
// version information calls them; libraries and other files are left to the external list.
TEST_P(ScanAuditTest, ProgramsFoundByContentAreAudited)
{
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"), {QStringLiteral("Acme")}),
              QString());
    // The licence below and the scan both use the id read here, so they speak of the same client.
    const QString client = Db().Value(QStringLiteral("SELECT MAX(CLIENT_ID) FROM TELVA_CLIENTS")).toString();
    const qint64 suite = AddApp(QStringLiteral("Mastering Suite"), true, QStringLiteral("MASTER.EXE"));
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP) VALUES (?, ?)"),
                        {client, suite}),
              QString());
    const auto fixture = [](const char* name) {
        QFile file(QStringLiteral(TELVA_TEST_DATA "/pe/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const auto put = [this](const QString& relative, const QByteArray& bytes) {
        QFile file(drive_ + QLatin1Char('/') + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const QByteArray program = fixture("basic32.exe");
    QByteArray stranger = program;
    // Version information holds its strings as UTF-16, low byte first. For ASCII that is each
    // character followed by a zero byte: M becomes 4D 00.
    const auto utf16 = [](const char* text) {
        QByteArray bytes;
        for (const char* c = text; *c != 0; ++c)
            bytes.append(*c).append('\0');
        return bytes;
    };
    // If the name weren't in the bytes, the replacement would change nothing and the stranger
    // would be the same program as the others.
    ASSERT_TRUE(stranger.contains(utf16("MASTER.EXE")));
    // Both names have ten characters, so 20 bytes replace 20 bytes: the offsets in the program
    // stay valid and the file keeps its length.
    stranger.replace(utf16("MASTER.EXE"), utf16("NOBODY.EXE"));
    // The same program twice under names no application has, then one whose inner name is unknown
    // as well. The library and the file of plain letters must not be listed as programs.
    put(QStringLiteral("SETUP.DAT"), program);
    put(QStringLiteral("Pro Tools/INSTALL"), program);
    put(QStringLiteral("nobody.bin"), stranger);
    put(QStringLiteral("runtime.bin"), fixture("basic64.dll"));
    Write(QStringLiteral("notes.dat"), 100);

    const CliRun run = Run({QStringLiteral("--client-id"), client, QStringLiteral("--catalogue"),
                            QStringLiteral("CAT-9"), QStringLiteral("--report"), QStringLiteral("text")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray licensed = run.json.value(QStringLiteral("licensed")).toArray();
    ASSERT_EQ(licensed.size(), 1);
    EXPECT_EQ(licensed[0].toObject().value(QStringLiteral("app")).toString(), QStringLiteral("Mastering Suite"));
    QStringList names;
    for (const QJsonValue& executable : licensed[0].toObject().value(QStringLiteral("executables")).toArray())
        names.append(executable.toObject().value(QStringLiteral("name")).toString());
    // Sorted because the order within the group is not what is tested here.
    names.sort();
    EXPECT_EQ(names, (QStringList {QStringLiteral("INSTALL"), QStringLiteral("SETUP.DAT")}));
    const QJsonArray unknown = run.json.value(QStringLiteral("unknown")).toArray();
    ASSERT_EQ(unknown.size(), 1);
    EXPECT_EQ(unknown[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("nobody.bin"));
    EXPECT_TRUE(run.json.value(QStringLiteral("unlicensed")).toArray().isEmpty());

    // The JSON and the report's own section list them with what their version information calls them.
    const QJsonArray byContent = run.json.value(QStringLiteral("programs_found_by_content")).toArray();
    // The two copies and the stranger; the library is not among them.
    ASSERT_EQ(byContent.size(), 3);
    // The second number is 0 although two of the three were identified by their version
    // information: a program found by content is counted there and not a second time.
    EXPECT_EQ(run.json.value(QStringLiteral("program_findings")).toObject(),
              (QJsonObject {{QStringLiteral("found_by_content"), 3},
                            {QStringLiteral("identified_by_version_information"), 0}}));
    EXPECT_FALSE(run.json.contains(QStringLiteral("programs_identified_by_version_information")));
    QFile report(run.json.value(QStringLiteral("report")).toString());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << report.fileName().toStdString();
    // The report ends its lines with CR LF; splitting at both leaves lines that can be compared
    // whole.
    const QStringList lines = QString::fromUtf8(report.readAll()).split(QStringLiteral("\r\n"));
    const qsizetype caption = lines.indexOf(QStringLiteral("PROGRAMS FOUND BY CONTENT - 3"));
    // A missing caption gives -1, which can't be greater than the other index, so this also checks
    // that the section exists.
    ASSERT_GT(caption, lines.indexOf(QStringLiteral("Unknown Programs - 1")));
    QStringList section = lines.mid(caption + 1, 3);
    section.sort();
    // One size serves all three lines, as the three files have the same length.
    const QString size = byContent[0].toObject().value(QStringLiteral("size")).toString();
    QStringList expected {Listed(QStringLiteral("nobody.bin")) + QStringLiteral(" (") + size
                              + QStringLiteral(") NOBODY.EXE"),
                          Listed(QStringLiteral("Pro Tools/INSTALL")) + QStringLiteral(" (") + size
                              + QStringLiteral(") MASTER.EXE - identified by version information as MASTER.EXE"),
                          Listed(QStringLiteral("SETUP.DAT")) + QStringLiteral(" (") + size
                              + QStringLiteral(") MASTER.EXE - identified by version information as MASTER.EXE")};
    expected.sort();
    EXPECT_EQ(section, expected);
}

// Every program is classed by its name, else by its version information's original file name, on
// the screen's lists, in the report's sections and in the JSON; a name match wins, and where the
// version information names another application the finding says so.
TEST_P(ScanAuditTest, ProgramsAreIdentifiedByVersionInformationWhenTheirNameIsUnknown)
{
    // Three different outcomes are set up: a licensed application, one that needs no licence, and
    // one that needs a licence the client lacks.
    const qint64 suite = AddApp(QStringLiteral("Mastering Suite"), true, QStringLiteral("MASTER.EXE"));
    AddApp(QStringLiteral("Setup Kit"), false, QStringLiteral("SETUP.EXE"));
    AddApp(QStringLiteral("Pro Editor"), true, QStringLiteral("EDIT.EXE"));
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP) VALUES (?, ?)"),
                        {QStringLiteral("7"), suite}),
              QString());
    const auto put = [this](const QString& relative, const QByteArray& bytes) {
        QFile file(drive_ + QLatin1Char('/') + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const QByteArray master = test::PeFixtureBytes("basic32.exe"); // its version information says MASTER.EXE
    put(QStringLiteral("SETUP.DAT"), master); // renamed: found by content, identified
    put(QStringLiteral("Pro Tools/INSTALL"), test::ProgramCalled("NOBODY.EXE")); // no extension, unknown
    put(QStringLiteral("install.exe"), test::ProgramCalled("SETUP.EXE")); // a known program renamed
    put(QStringLiteral("Pro Tools/Edit.exe"), master); // known by its name, named otherwise inside
    put(QStringLiteral("Master.exe"), master); // name and version information agree
    Write(QStringLiteral("readme.txt"), 10);

    const CliRun run = Run({QStringLiteral("--client-id"), QStringLiteral("7"), QStringLiteral("--catalogue"),
                            QStringLiteral("CAT-7"), QStringLiteral("--report"), QStringLiteral("text")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // An empty answer means the output fits the schema. The raw bytes are checked, not the parsed
    // object.
    EXPECT_EQ(test::SchemaErrors(run.out), QString());
    // An empty list leads to an undefined value and from there to an empty string, which the check
    // below turns into a clear failure.
    const QString size = run.json.value(QStringLiteral("programs_found_by_content"))
                             .toArray()
                             .at(0)
                             .toObject()
                             .value(QStringLiteral("size"))
                             .toString();
    ASSERT_FALSE(size.isEmpty());

    // The groups and the unknown list, each executable with its note when it has one.
    const auto groups = [&run](const char* member) {
        // Flattens a group into lines such as "Setup Kit: INSTALL.EXE - identified by version
        // information as SETUP.EXE". The note is added when the member exists, so an empty note
        // would show as a dangling dash and fail.
        QStringList lines;
        for (const QJsonValue& group : run.json.value(QLatin1String(member)).toArray()) {
            for (const QJsonValue& value : group.toObject().value(QStringLiteral("executables")).toArray()) {
                const QJsonObject executable = value.toObject();
                lines << group.toObject().value(QStringLiteral("app")).toString() + QStringLiteral(": ")
                        + executable.value(QStringLiteral("name")).toString()
                        + (executable.contains(QStringLiteral("note"))
                               ? QStringLiteral(" - ") + executable.value(QStringLiteral("note")).toString()
                               : QString());
            }
        }
        return lines;
    };
    // SETUP.DAT goes to Mastering Suite by its inner name; its likeness to SETUP.EXE doesn't
    // count, as the extension differs. Master.exe has no note because name and version information
    // agree.
    EXPECT_EQ(
        groups("licensed"),
        (QStringList {QStringLiteral("Mastering Suite: MASTER.EXE"),
                      QStringLiteral("Mastering Suite: SETUP.DAT - found by content: MASTER.EXE; identified by "
                                     "version information as MASTER.EXE"),
                      QStringLiteral("Setup Kit: INSTALL.EXE - identified by version information as SETUP.EXE")}));
    // The inner name belongs to a licensed application, yet the file name decides, so the program
    // stays unlicensed and the note tells of the difference.
    EXPECT_EQ(groups("unlicensed"),
              QStringList {QStringLiteral(
                  "Pro Editor: EDIT.EXE - its version information names MASTER.EXE of Mastering Suite")});
    const QJsonArray unknown = run.json.value(QStringLiteral("unknown")).toArray();
    ASSERT_EQ(unknown.size(), 1);
    EXPECT_EQ(unknown[0].toObject().value(QStringLiteral("note")).toString(),
              QStringLiteral("found by content: NOBODY.EXE"));

    // The JSON's own lists and the summary's two counts.
    const auto noted = [&](const char* path, const char* versionName, const QJsonValue& app, bool licensed,
                           bool identified, const char* note) {
        // One size and one byte count serve all the programs, so they must all be as long as the
        // first fixture. The application is a JSON value and not a string so that an unknown one
        // can be null.
        return QJsonObject {{QStringLiteral("path"), Listed(QLatin1String(path))},
                            {QStringLiteral("size"), size},
                            {QStringLiteral("bytes"), master.size()},
                            {QStringLiteral("version_name"), QLatin1String(versionName)},
                            {QStringLiteral("app"), app},
                            {QStringLiteral("licensed"), licensed},
                            {QStringLiteral("identified_by_version_information"), identified},
                            {QStringLiteral("note"), QLatin1String(note)}};
    };
    const QJsonArray byContent = run.json.value(QStringLiteral("programs_found_by_content")).toArray();
    ASSERT_EQ(byContent.size(), 2);
    // The order of the two is left open: whichever index holds SETUP.DAT, the other must hold
    // INSTALL.
    const bool setupFirst = byContent[0].toObject().value(QStringLiteral("path")).toString().endsWith(u"SETUP.DAT");
    EXPECT_EQ(byContent[setupFirst ? 0 : 1].toObject(),
              noted("SETUP.DAT", "MASTER.EXE", QStringLiteral("Mastering Suite"), true, true,
                    "identified by version information as MASTER.EXE"));
    // The note is empty here although the unknown list says "found by content: NOBODY.EXE" for the
    // same file; in this list being found by content goes without saying.
    EXPECT_EQ(byContent[setupFirst ? 1 : 0].toObject(),
              noted("Pro Tools/INSTALL", "NOBODY.EXE", QJsonValue(), false, false, ""));
    // SETUP.DAT was identified the same way but is missing here, since it is already in the list
    // of programs found by content.
    EXPECT_EQ(run.json.value(QStringLiteral("programs_identified_by_version_information")).toArray(),
              QJsonArray {noted("install.exe", "SETUP.EXE", QStringLiteral("Setup Kit"), true, true,
                                "identified by version information as SETUP.EXE")});
    // Identified is false because the file name settled the application; the version information
    // only disagrees with it.
    EXPECT_EQ(run.json.value(QStringLiteral("version_information_disagreements")).toArray(),
              QJsonArray {noted("Pro Tools/Edit.exe", "MASTER.EXE", QStringLiteral("Pro Editor"), false, false,
                                "its version information names MASTER.EXE of Mastering Suite")});
    EXPECT_EQ(run.json.value(QStringLiteral("program_findings")).toObject(),
              (QJsonObject {{QStringLiteral("found_by_content"), 2},
                            {QStringLiteral("identified_by_version_information"), 1}}));

    // The report: the application results, then one section each, one line per program.
    QFile report(run.json.value(QStringLiteral("report")).toString());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << report.fileName().toStdString();
    const QStringList lines = QString::fromUtf8(report.readAll()).split(QStringLiteral("\r\n"));
    const qsizetype unknownCaption = lines.indexOf(QStringLiteral("Unknown Programs - 1"));
    ASSERT_GE(unknownCaption, 0);
    const qsizetype byContentCaption = lines.indexOf(QStringLiteral("PROGRAMS FOUND BY CONTENT - 2"));
    ASSERT_GT(byContentCaption, unknownCaption);
    QStringList byContentLines = lines.mid(byContentCaption + 1, 2);
    byContentLines.sort();
    EXPECT_EQ(byContentLines,
              (QStringList {Listed(QStringLiteral("Pro Tools/INSTALL")) + QStringLiteral(" (") + size
                                + QStringLiteral(") NOBODY.EXE"),
                            Listed(QStringLiteral("SETUP.DAT")) + QStringLiteral(" (") + size
                                + QStringLiteral(") MASTER.EXE - identified by version information as MASTER.EXE")}));
    EXPECT_EQ(
        lines.mid(byContentCaption + 3, 6),
        (QStringList {QString(), QStringLiteral("PROGRAMS IDENTIFIED BY VERSION INFORMATION - 1"),
                      Listed(QStringLiteral("install.exe")) + QStringLiteral(" (") + size
                          + QStringLiteral(") SETUP.EXE - identified by version information as SETUP.EXE"),
                      QString(), QStringLiteral("PROGRAMS WHOSE VERSION INFORMATION NAMES ANOTHER APPLICATION - 1"),
                      Listed(QStringLiteral("Pro Tools/Edit.exe")) + QStringLiteral(" (") + size
                          + QStringLiteral(") MASTER.EXE - its version information names MASTER.EXE of "
                                           "Mastering Suite")}));
    EXPECT_EQ(lines.at(byContentCaption + 9), QString());
    EXPECT_EQ(lines.at(byContentCaption + 10), QStringLiteral("VIDEO RESULTS"));
}

// Gives the parameterised tests their engines: each test runs once for each value in the list,
// named after its engine.
INSTANTIATE_TEST_SUITE_P(Engines, ScanAuditTest, ::testing::ValuesIn(test::DatabaseEngines()), test::EngineParamName);

} // namespace
} // namespace telva
