/*
 * Runs the command-line program on small made-up discs and checks its exit status, its two output
 * streams and its JSON document; a short test does the same for the windowed program's own
 * options. A table of rows covers argument handling and early failures, ScanOutput covers the
 * content of a scan's output, and DatabaseCommandLine repeats the client, connection and report
 * cases for each database engine. The fixtures build their disc in SetUp, and a test may add to it
 * before it calls Scan. Where a test scans more than once, the order matters, because the later
 * runs find the folders and files the earlier ones left.
 */
#include "CliRun.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace telva::cli {
namespace {

using test::CliResult;
using test::RunCli;
using test::SchemaErrors;

// Makes the missing parent folders and replaces an existing file. The assertion leaves only this
// helper: the test is marked as failed, but its caller carries on.
void Write(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Built from the build's own numbers, so the tests follow a new version by themselves. Major 2,
// minor 3 and revision 4 give "2.3.4", with a dot before the revision that the About window's text
// does not have.
const QString Version
    = QStringLiteral("%1.%2.%3").arg(TELVA_VERSION_MAJOR).arg(TELVA_VERSION_MINOR).arg(TELVA_VERSION_REVISION);

// One row: the arguments (@DRIVE and @FILE stand for the fixture's folder and file), the status,
// texts standard output and standard error must hold, and whether standard error stays empty.
struct Row {
    // Becomes part of the test's name, so it has to be unique in the table and hold only letters,
    // digits and underscores.
    const char* Name;
    QStringList Arguments;
    int Status;
    QStringList Out;
    // An empty list is a check of its own: standard error must then be empty.
    QStringList Err;
    // The fixture's application folder is a file: no extract folder can be made there.
    bool HomeIsAFile = false;
};

class CommandLine : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        drive = root.filePath(QStringLiteral("drive"));
        // Only the path is set here. The program makes the folder itself, and a row with
        // HomeIsAFile needs the path free to put a file there.
        home = root.filePath(QStringLiteral("home"));
        file = root.filePath(QStringLiteral("plain.txt"));
        Write(drive + QStringLiteral("/MOVIE.AVI"));
        Write(file);
    }
    QProcessEnvironment Environment() const
    {
        // Starts from the whole system environment, so the program still finds its libraries and
        // tools; only its application folder is redirected.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TELVA_HOME"), home);
        return environment;
    }
    // Works on a copy, so the row itself keeps its placeholders. Expected texts go through it as
    // well as arguments, because the temporary folder's name is known only at run time:
    // "@DRIVE/absent" becomes the fixture's drive path followed by "/absent".
    QStringList Expand(QStringList arguments) const
    {
        for (QString& argument : arguments)
            argument.replace(QLatin1String("@DRIVE"), drive).replace(QLatin1String("@FILE"), file);
        return arguments;
    }

    // Removes the folder and what the run left in it when the fixture ends.
    QTemporaryDir root;
    QString drive;
    QString home;
    QString file;
};

TEST_P(CommandLine, GivesTheDocumentedStatusAndSaysWhy)
{
    const Row& row = GetParam();
    // This has to happen before the run: the program must meet a file where its folder should be.
    if (row.HomeIsAFile)
        Write(home);
    const CliResult run = RunCli(Expand(row.Arguments), Environment());
    // The checks from here on do not stop the test, so one run shows a wrong status together with
    // the texts that are missing.
    EXPECT_EQ(run.Status, row.Status) << run.Err.toStdString();
    const QString out = QString::fromUtf8(run.Out);
    for (const QString& text : row.Out)
        EXPECT_TRUE(out.contains(Expand({text}).first())) << text.toStdString() << " not in\n" << out.toStdString();
    for (const QString& text : row.Err)
        EXPECT_TRUE(run.Err.contains(Expand({text}).first())) << text.toStdString() << " not in\n"
                                                              << run.Err.toStdString();
    if (row.Err.isEmpty()) {
        EXPECT_EQ(run.Err, QString());
    }
    // Help wins over --json. The row scan_help_among_others passes both and gets the plain help
    // text, which is no JSON document, so the schema check is left out for it.
    const bool help = row.Arguments.contains(QStringLiteral("--help")) || row.Arguments.contains(QStringLiteral("-h"));
    if (row.Arguments.contains(QStringLiteral("--json")) && !help) {
        // The errors come back as text, so comparing with an empty string prints them when the
        // check fails.
        EXPECT_EQ(SchemaErrors(run.Out), QString()) << out.toStdString();
        if (row.Status != 0) {
            // The document has to repeat the exit status. For the row no_drive both the process
            // and error.status give 64.
            const QJsonObject error = run.Json.value(QStringLiteral("error")).toObject();
            EXPECT_EQ(error.value(QStringLiteral("status")).toInt(), row.Status) << out.toStdString();
            EXPECT_FALSE(error.value(QStringLiteral("message")).toString().isEmpty());
        }
    }
}

// The heading expected in the general help and in the help of scan, db and version-info.
const QString Exits = QStringLiteral("Exit status:\n");

// Status 64 marks arguments the program does not accept, 66 a drive or program file it cannot use,
// and 73 an extract folder it cannot make. Most rows with a bad value are otherwise complete, so
// that the named fault is the one reported: unknown_kind has an existing drive and one valid kind
// beside the bogus one. The row missing_program expects output on both streams, as version-info
// still prints its JSON for a file it cannot read. The last argument names the tests after their
// rows, which makes a single row selectable with a filter.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        Row {"help",
             {QStringLiteral("--help")},
             0,
             {QStringLiteral("usage: telva-cli scan --drive DIR"), QStringLiteral("version-info"),
              QStringLiteral("db init|check|example"), Exits, QStringLiteral("  3   the scan was incomplete")},
             {}},
        Row {"short_help", {QStringLiteral("-h")}, 0, {QStringLiteral("usage: telva-cli"), Exits}, {}},
        Row {"scan_help",
             {QStringLiteral("scan"), QStringLiteral("--help")},
             0,
             {QStringLiteral("--drive <DIR>"), QStringLiteral("--keep-extract"), QStringLiteral("--quiet"), Exits},
             {}},
        Row {"scan_help_among_others",
             {QStringLiteral("scan"), QStringLiteral("--json"), QStringLiteral("-h")},
             0,
             {QStringLiteral("--kinds <exe,video,audio,image,text,other>")},
             {}},
        Row {"db_help",
             {QStringLiteral("db"), QStringLiteral("--help")},
             0,
             {QStringLiteral("init|check|example"), Exits},
             {}},
        Row {"version_info_help",
             {QStringLiteral("version-info"), QStringLiteral("-h")},
             0,
             {QStringLiteral("version-info FILE..."), Exits},
             {}},
        Row {"version", {QStringLiteral("--version")}, 0, {QStringLiteral("telva-cli ") + Version + u'\n'}, {}},
        Row {"no_command", {}, 64, {}, {QStringLiteral("usage: telva-cli"), QStringLiteral("--help")}},
        Row {"unknown_command",
             {QStringLiteral("frobnicate")},
             64,
             {},
             {QStringLiteral("Unknown command 'frobnicate'.")}},
        Row {"unknown_program_option", {QStringLiteral("--frob")}, 64, {}, {QStringLiteral("Unknown option 'frob'.")}},
        Row {"unknown_scan_option",
             {QStringLiteral("scan"), QStringLiteral("--drive"), QStringLiteral("@DRIVE"), QStringLiteral("--frob")},
             64,
             {},
             {QStringLiteral("telva-cli scan: Unknown option 'frob'."), QStringLiteral("Try 'telva-cli scan --help'")}},
        Row {"unknown_option_json",
             {QStringLiteral("scan"), QStringLiteral("--frob"), QStringLiteral("--json")},
             64,
             {QStringLiteral("\"error\"")},
             {QStringLiteral("Unknown option 'frob'.")}},
        Row {"missing_value",
             {QStringLiteral("scan"), QStringLiteral("--drive")},
             64,
             {},
             {QStringLiteral("Missing value after '--drive'.")}},
        Row {"no_drive",
             {QStringLiteral("scan"), QStringLiteral("--json")},
             64,
             {},
             {QStringLiteral("--drive is required.")}},
        Row {"unknown_kind",
             {QStringLiteral("scan"), QStringLiteral("--drive"), QStringLiteral("@DRIVE"), QStringLiteral("--kinds"),
              QStringLiteral("video,bogus")},
             64,
             {},
             {QStringLiteral("unknown kind 'bogus'")}},
        Row {"no_kind",
             {QStringLiteral("scan"), QStringLiteral("--drive"), QStringLiteral("@DRIVE"), QStringLiteral("--kinds"),
              QStringLiteral(",")},
             64,
             {},
             {QStringLiteral("You must select something to scan.")}},
        Row {"unknown_report",
             {QStringLiteral("scan"), QStringLiteral("--drive"), QStringLiteral("@DRIVE"),
              QStringLiteral("--client-id"), QStringLiteral("1"), QStringLiteral("--catalogue"), QStringLiteral("C"),
              QStringLiteral("--report"), QStringLiteral("pdf")},
             64,
             {},
             {QStringLiteral("unknown type 'pdf'")}},
        Row {"unknown_db_action",
             {QStringLiteral("db"), QStringLiteral("drop")},
             64,
             {},
             {QStringLiteral("Unknown action 'drop'")}},
        Row {"missing_drive",
             {QStringLiteral("scan"), QStringLiteral("--drive"), QStringLiteral("@DRIVE/absent"),
              QStringLiteral("--json")},
             66,
             {QStringLiteral("No such file or directory")},
             {QStringLiteral("Device is not available or media is not loaded."),
              QStringLiteral("@DRIVE/absent: No such file or directory")}},
        Row {
            "file_as_drive",
            {QStringLiteral("scan"), QStringLiteral("--drive"), QStringLiteral("@FILE")},
            66,
            {},
            {QStringLiteral("Device is not available or media is not loaded."), QStringLiteral("@FILE: not a folder nor an ISO 9660 disc image")}},
        Row {"missing_program",
             {QStringLiteral("version-info"), QStringLiteral("@DRIVE/absent.exe")},
             66,
             {QStringLiteral("\"has_version_info\":false")},
             {QStringLiteral("cannot read @DRIVE/absent.exe")}},
        Row {"extract_folder_cannot_be_made",
             {QStringLiteral("scan"), QStringLiteral("--drive"), QStringLiteral("@DRIVE"), QStringLiteral("--json")},
             73,
             {QStringLiteral("Not a directory")},
             {QStringLiteral("Error deleting and creating temp extract folder. Error #20"),
              QStringLiteral("/extract: Not a directory")},
             true},
        Row {"complete_scan",
             {QStringLiteral("scan"), QStringLiteral("--drive"), QStringLiteral("@DRIVE"), QStringLiteral("--json")},
             0,
             {QStringLiteral("\"complete\":true")},
             {}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.Name); });

// The program takes the same conventions for its own few options; it never gets as far as a window.
TEST(ProgramCommandLine, HelpVersionAndUnknownOptions)
{
    // Out and Err are texts the streams must contain, not their whole content.
    const struct {
        const char* Argument;
        int Status;
        QString Out;
        QString Err;
    } cases[] = {
        {"--help", 0, QStringLiteral("--drive <path>"), {}},
        {"-h", 0, QStringLiteral("Usage: telva [options]"), {}},
        {"--version", 0, QStringLiteral("telva ") + Version + u'\n', {}},
        {"--frob", 64, {}, QStringLiteral("telva: Unknown option 'frob'.")},
        {"stray", 64, {}, QStringLiteral("telva: Unexpected argument 'stray'.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Argument);
        QProcess process;
        // The test run has to supply the windowed program's path in TELVA_GUI.
        process.start(qEnvironmentVariable("TELVA_GUI"), {QLatin1String(c.Argument)});
        // Stops the test if the program hangs, for instance because it opened a window after all;
        // the exit code of an unfinished process would mean nothing.
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), c.Status);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // Unlike in the table, a text left out here checks nothing, because a string always
        // contains the empty one.
        EXPECT_TRUE(out.contains(c.Out)) << out.toStdString();
        EXPECT_TRUE(err.contains(c.Err)) << err.toStdString();
    }
}

// A scan fixture disc for the output checks; names in upper case, as the lists have always kept them.
class ScanOutput : public ::testing::Test {
protected:
    // The sizes return as expected values in the first test, so the two have to change together.
    void SetUp() override
    {
        drive = root.filePath(QStringLiteral("drive"));
        home = root.filePath(QStringLiteral("home"));
        Write(drive + QStringLiteral("/MOVIE.AVI"), QByteArray(1500, 'v'));
        Write(drive + QStringLiteral("/SONG.MP3"), "mp3");
        Write(drive + QStringLiteral("/DOCS/README.TXT"), "hello");
        Write(drive + QStringLiteral("/SETUP.EXE"), QByteArray(70, 'e'));
        Write(drive + QStringLiteral("/NOTES.DOC"), "doc");
    }
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TELVA_HOME"), home);
        return environment;
    }
    // Gives neither a client nor a catalogue number. Further options go after the drive.
    CliResult Scan(const QStringList& more = {}) const
    {
        return RunCli(QStringList {QStringLiteral("scan"), QStringLiteral("--drive"), drive} + more, Environment());
    }
    // The path below the drive, whatever case the lists give the drive's own folders.
    QString BelowDrive(const QString& path) const
    {
        // With the drive "/t/drive", the path "/T/DRIVE/SONG.MP3" gives "/SONG.MP3". A path
        // outside the drive gets a question mark in front, so it cannot match an expected name,
        // which starts with a slash, and shows up in the failure.
        return path.startsWith(drive, Qt::CaseInsensitive) ? path.mid(drive.size()) : QStringLiteral("?") + path;
    }
    // The j option drops the member's folders, so the archive holds the bare file name. The
    // options come before the archive name, as zip reads its command line.
    void Zip(const QString& archive, const QString& member, const QStringList& options = {}) const
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("zip"),
                                    QStringList {QStringLiteral("-qj")} + options + QStringList {archive, member}),
                  0);
    }

    QTemporaryDir root;
    QString drive;
    QString home;
};

TEST_F(ScanOutput, ListsEveryFileWithItsKindAndSizeTheSameFromRunToRun)
{
    // This run is kept whole, since the second one is compared with it at the end.
    const CliResult first = Scan({QStringLiteral("--json")});
    ASSERT_EQ(first.Status, 0) << first.Err.toStdString();
    EXPECT_EQ(SchemaErrors(first.Out), QString());
    EXPECT_EQ(first.Json.value(QStringLiteral("schema")).toInt(), 1);
    EXPECT_TRUE(first.Json.value(QStringLiteral("complete")).toBool());
    // A map puts the entries in order of path, so this comparison does not depend on the order in
    // which the program lists them.
    QMap<QString, QPair<QString, qint64>> files;
    for (const QJsonValue& value : first.Json.value(QStringLiteral("files")).toArray()) {
        const QJsonObject entry = value.toObject();
        // A size that is missing or not a whole number becomes -1 and matches no expected entry.
        files.insert(
            BelowDrive(entry.value(QStringLiteral("path")).toString()),
            {entry.value(QStringLiteral("kind")).toString(), entry.value(QStringLiteral("bytes")).toInteger(-1)});
    }
    // The sizes are those SetUp wrote: "hello" is 5 bytes, "mp3" and "doc" are 3. The .DOC file is
    // expected as external, not as text.
    const QMap<QString, QPair<QString, qint64>> expected {
        {QStringLiteral("/MOVIE.AVI"), {QStringLiteral("video"), 1500}},
        {QStringLiteral("/SONG.MP3"), {QStringLiteral("audio"), 3}},
        {QStringLiteral("/DOCS/README.TXT"), {QStringLiteral("text"), 5}},
        {QStringLiteral("/SETUP.EXE"), {QStringLiteral("exe"), 70}},
        {QStringLiteral("/NOTES.DOC"), {QStringLiteral("external"), 3}},
    };
    EXPECT_EQ(files, expected);

    const CliResult second = Scan({QStringLiteral("--json")});
    // The comparison is byte for byte, so it also covers the order of the entries and fails if the
    // document carries a value that changes between runs, such as a time.
    EXPECT_EQ(second.Out, first.Out);
}

// The kind of a found file follows the upper case of its whole name as text, also where that
// is not a byte-wise upper case: a letter outside ASCII that becomes one inside, a name that is
// not valid UTF-8, a Video CD track in a lower-case folder. Each is listed as found, under the
// name as shown, and the document is the one QJsonDocument writes.
TEST_F(ScanOutput, KindsFollowTheUpperCaseOfTheNameAsText)
{
    // With its two dotless letters upper-cased, the first name ends in ".INI"; the long s turns
    // the second into ".ASF". A byte-wise upper case would leave those letters alone and miss both
    // kinds.
    const struct {
        const char* Case;
        // The f of the second name is written as \x66 because a plain f after \xbf would be read
        // as another digit of that escape.
        QByteArray Bytes; // below the drive
        const char* Kind;
    } cases[] = {
        {"dotless i upper-cases to I", "/NOTES.\xc4\xb1n\xc4\xb1", "text"},
        {"long s upper-cases to S", "/CLIP.a\xc5\xbf\x66", "video"},
        {"not valid UTF-8", "/PIC\xff\xfe.jpg", "image"},
        {"encoded surrogate", "/CLIP\xed\xa0\x80.wmv", "video"},
        {"Video CD track", "/vcd/mpegav/avseq01.dat", "video"},
        {"short name", "/a.me", "text"},
        {"quote and backslash", "/Q\"B\\S.jpeg", "image"},
    };
    for (const auto& c : cases) {
        // The name is put together as bytes. Passed through a QString, the sequences that are not
        // valid UTF-8 would be replaced before they reached the disc.
        const QByteArray path = QFile::encodeName(drive) + c.Bytes;
        // Only the Video CD track needs a new folder; for the other names the part before the last
        // slash is the drive or one that mkpath simply finds in place.
        QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
        // The system call takes the raw bytes as they are. The files stay empty, so their kind can
        // come only from their names.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << c.Case;
        ::close(fd);
    }
    const CliResult run = Scan({QStringLiteral("--json")});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    // Reading the output and writing it again must give the same bytes. That holds the program to
    // QJsonDocument's key order, escapes and lack of spaces, plus one newline at the end.
    EXPECT_EQ(run.Out, QJsonDocument(run.Json).toJson(QJsonDocument::Compact) + "\n");
    QMap<QString, QString> kinds;
    for (const QJsonValue& value : run.Json.value(QStringLiteral("files")).toArray())
        kinds.insert(BelowDrive(value.toObject().value(QStringLiteral("path")).toString()),
                     value.toObject().value(QStringLiteral("kind")).toString());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Bytes that are not valid UTF-8 turn into replacement characters here, and the program is
        // expected to show the name in the same way.
        const QString shown = QString::fromUtf8(c.Bytes);
        // The fallback tells a file that was not listed at all from one listed with the wrong
        // kind.
        EXPECT_EQ(kinds.value(shown, QStringLiteral("missing")), QLatin1String(c.Kind));
        // The found list is checked without BelowDrive, so it must keep the exact case of the
        // drive's path and of the name.
        EXPECT_TRUE(run.Json.value(QStringLiteral("found")).toArray().contains(QString(drive + shown)));
    }
}

// An encrypted entry cannot be expanded: the scan says so in every form and ends with its own status.
TEST_F(ScanOutput, AnIncompleteScanSaysSoAndEndsWithItsStatus)
{
    // Zips a file already on the disc, so the archive's single entry is an encrypted one.
    Zip(drive + QStringLiteral("/SECRET.ZIP"), drive + QStringLiteral("/SETUP.EXE"),
        {QStringLiteral("-P"), QStringLiteral("secret")});
    const CliResult json = Scan({QStringLiteral("--json")});
    EXPECT_EQ(json.Status, 3) << json.Err.toStdString();
    EXPECT_EQ(SchemaErrors(json.Out), QString());
    // The default is true, so a document without the key fails instead of passing as incomplete.
    EXPECT_FALSE(json.Json.value(QStringLiteral("complete")).toBool(true));
    const QJsonArray warnings = json.Json.value(QStringLiteral("warnings")).toArray();
    // Stops here when there is no warning, because the next check reads the first one.
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(
        warnings.first().toObject().value(QStringLiteral("text")).toString().contains(QStringLiteral("encrypted")));

    // The same disc without --json: the status must not depend on the form of the output, and the
    // warnings go to standard error.
    const CliResult text = Scan();
    EXPECT_EQ(text.Status, 3);
    EXPECT_TRUE(text.Err.contains(QStringLiteral("warning: "))) << text.Err.toStdString();
    EXPECT_TRUE(text.Err.contains(QStringLiteral("the scan is incomplete"))) << text.Err.toStdString();
}

// A name can forge no line of the text output and send no escape sequence to the terminal.
TEST_F(ScanOutput, ControlCharactersInNamesAreEscaped)
{
    // Printed as it is, this one name would give a second line, "external", a tab and "FAKE.TXT",
    // which looks like a listed file.
    Write(drive + QStringLiteral("/NOTES.TXT\nexternal\tFAKE.TXT"));
    Write(drive + QStringLiteral("/RED\x1b[31m.TXT"));
    const CliResult run = Scan();
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    const QString out = QString::fromUtf8(run.Out);
    EXPECT_FALSE(out.contains(QChar(0x1b)));
    // The escapes must appear as visible characters, a backslash and what follows it. Case is
    // ignored because the lists may show names in upper case.
    EXPECT_TRUE(out.contains(QStringLiteral("\\x1b[31m.TXT"), Qt::CaseInsensitive)) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("NOTES.TXT\\nEXTERNAL\\tFAKE.TXT"), Qt::CaseInsensitive))
        << out.toStdString();
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("found\t")) || line.startsWith(QLatin1String("external\t"))) {
            // A found or external line has its label, one tab and the name. A second tab would
            // mean that a name brought its own tab into the output.
            EXPECT_FALSE(line.mid(line.indexOf(u'\t') + 1).contains(u'\t')) << line.toStdString();
        }
    }
}

// The extract folder is emptied when the command ends, unless it is to be inspected.
TEST_F(ScanOutput, TheExtractFolderIsEmptiedUnlessKept)
{
    // NOTES.DOC is now on the disc twice, once as a file and once inside the archive.
    Zip(drive + QStringLiteral("/PACK.ZIP"), drive + QStringLiteral("/NOTES.DOC"));
    const QDir extract(home + QStringLiteral("/extract"));
    const CliResult emptied = Scan({QStringLiteral("--json")});
    ASSERT_EQ(emptied.Status, 0) << emptied.Err.toStdString();
    bool expanded = false;
    // Only the copy from the archive has a path ending in "/PACK.ZIP/NOTES.DOC". Without this
    // proof that something was expanded, the empty folder below would show nothing.
    for (const QJsonValue& value : emptied.Json.value(QStringLiteral("external")).toArray())
        expanded = expanded || value.toString().endsWith(QStringLiteral("/PACK.ZIP/NOTES.DOC"), Qt::CaseInsensitive);
    EXPECT_TRUE(expanded) << emptied.Out.toStdString();
    // The contents go, the folder itself stays.
    EXPECT_TRUE(extract.exists());
    EXPECT_TRUE(extract.isEmpty());

    // The run before left the folder empty, so what is found in it now comes from this run.
    const CliResult kept = Scan({QStringLiteral("--keep-extract")});
    ASSERT_EQ(kept.Status, 0) << kept.Err.toStdString();
    EXPECT_FALSE(extract.isEmpty());
}

// Progress goes to standard error only when it is a terminal, never into standard output.
TEST_F(ScanOutput, ProgressIsShownOnATerminalOnly)
{
    const QString json = root.filePath(QStringLiteral("out.json"));
    // Gives back what the program wrote to the terminal, which is its standard error, while its
    // JSON goes to the file. Each call overwrites that file. The extra options are not quoted as a
    // whole, so they can hold an option and its value.
    const auto inTerminal = [&](const QString& more) {
        // script gives the command a pseudo-terminal; standard output goes to a file.
        const QString command = QStringLiteral("'%1' scan --drive '%2' --json %3 > '%4'")
                                    .arg(qEnvironmentVariable("TELVA_CLI"), drive, more, json);
        QProcess script;
        script.setProcessEnvironment(Environment());
        // The options keep script quiet, make it end with the command's own exit status and name
        // the command; its record of the session is thrown away.
        script.start(QStringLiteral("script"), {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
        // These checks cannot be the asserting kind, which may only be used in functions that
        // return nothing.
        EXPECT_TRUE(script.waitForFinished(120000));
        EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        return QString::fromUtf8(script.readAllStandardOutput());
    };
    const QString terminal = inTerminal(QString());
    // Matches 0:00 to 0:09, so a run of this small disc that reaches 0:10 fails.
    EXPECT_TRUE(terminal.contains(QStringLiteral("5 files listed, 0:0"))) << terminal.toStdString();
    EXPECT_FALSE(terminal.contains(QStringLiteral("hashed"))) << "nothing is hashed without a manifest";
    // With a manifest to write the line counts the files hashed of those listed, all at the end.
    const QString hashing
        = inTerminal(QStringLiteral("--manifest '%1'").arg(root.filePath(QStringLiteral("m.sha256"))));
    // The optional \r is there because a terminal turns a newline into a carriage return and a
    // newline. Requiring the line's end right after the full count shows that the line is finished
    // in its last state.
    EXPECT_TRUE(hashing.contains(QRegularExpression(QStringLiteral("5 files listed, 0:\\d\\d, 5 of 5 files hashed, "
                                                                   "\\d+ bytes\r?\n"))))
        << hashing.toStdString();
    // Holds the document of the manifest run. It has to be read before the quiet run below
    // replaces it.
    QFile out(json);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray written = out.readAll();
    EXPECT_FALSE(written.contains("files listed"));
    EXPECT_EQ(SchemaErrors(written), QString());

    const QString quiet = inTerminal(QStringLiteral("--quiet"));
    EXPECT_FALSE(quiet.contains(QStringLiteral("files listed"))) << quiet.toStdString();

    // No --quiet is given here: standard error stays empty because it is not a terminal.
    const CliResult redirected = Scan({QStringLiteral("--json")});
    EXPECT_EQ(redirected.Err, QString());
}

// The cases that need the database: the client, the tables, the connection and the report.
class DatabaseCommandLine : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp leaves only that function, so it has to be
        // tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        drive = QDir(HomeFolder()).filePath(QStringLiteral("disc"));
        Write(drive + QStringLiteral("/PLAYER.EXE"), QByteArray(2048, 'p'));
        Write(drive + QStringLiteral("/MOVIE.AVI"));
        // Exec gives the error as text, so an empty string stands for success and a failure shows
        // its message.
        ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"),
                            {QStringLiteral("Acme Records")}),
                  QString());
        // The row just inserted is taken to have the highest id. It is kept as text because it
        // goes on the command line.
        clientId = Db().Value(QStringLiteral("SELECT MAX(CLIENT_ID) FROM TELVA_CLIENTS")).toString();
    }
    // JSON is always asked for, so the tests can read the document beside the status. The
    // catalogue number gives the report files their name, such as CAT9.html. A test passes its own
    // environment only to change how the database is reached.
    CliResult Scan(const QString& client, const QStringList& more = {},
                   std::optional<QProcessEnvironment> environment = std::nullopt)
    {
        return RunCli(QStringList {QStringLiteral("scan"), QStringLiteral("--drive"), drive,
                                   QStringLiteral("--client-id"), client, QStringLiteral("--catalogue"),
                                   QStringLiteral("CAT9"), QStringLiteral("--json")}
                          + more,
                      environment.value_or(Db().ProcessEnvironment()));
    }
    QString drive;
    QString clientId;
};

TEST_P(DatabaseCommandLine, FailuresOfTheClientAndTheDatabaseHaveTheirOwnStatus)
{
    // The lookup itself works here and finds no such row, which sets this case apart from the
    // database failures further down.
    const CliResult unknown = Scan(QStringLiteral("987654"));
    EXPECT_EQ(unknown.Status, 65);
    EXPECT_TRUE(unknown.Err.contains(QStringLiteral("No client has the id 987654."))) << unknown.Err.toStdString();
    EXPECT_EQ(unknown.Json.value(QStringLiteral("error")).toObject().value(QStringLiteral("reason")).toString(),
              QStringLiteral("unknown client"));
    EXPECT_EQ(SchemaErrors(unknown.Out), QString());

    // The client is looked up beside the walk: whatever the walk meets, a missing client is what
    // is said, and nothing the walk expanded before it stopped is left behind.
    Write(drive + QStringLiteral("/inner/TOOL.EXE"), QByteArray(512, 't'));
    // The folder is passed as $0 instead of being written into the command, so spaces or quotes in
    // its path do no harm. The r option keeps the folder inner in the archive.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sh"),
                                {QStringLiteral("-c"), QStringLiteral("cd \"$0\" && zip -qr PACK.ZIP inner"), drive}),
              0);
    const CliResult unknownBesideAZip = Scan(QStringLiteral("987654"));
    EXPECT_EQ(unknownBesideAZip.Status, 65) << unknownBesideAZip.Err.toStdString();
    // Hidden entries are counted too, so a leftover whose name starts with a dot is noticed.
    EXPECT_TRUE(QDir(QDir(HomeFolder()).filePath(QStringLiteral("extract")))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
    // A missing drive on its own ends with 66, as the table shows. Together with an unknown client
    // it must end with 65.
    const CliResult unknownWithoutDrive
        = RunCli({QStringLiteral("scan"), QStringLiteral("--drive"), drive + QStringLiteral("/nowhere"),
                  QStringLiteral("--client-id"), QStringLiteral("987654"), QStringLiteral("--json")},
                 Db().ProcessEnvironment());
    EXPECT_EQ(unknownWithoutDrive.Status, 65) << unknownWithoutDrive.Err.toStdString();
    EXPECT_TRUE(unknownWithoutDrive.Err.contains(QStringLiteral("No client has the id 987654.")));

    QProcessEnvironment noSource = Db().ProcessEnvironment();
    // The suffix names a data source that does not exist, so the connection fails while the client
    // id is a valid one.
    noSource.insert(QStringLiteral("TELVA_DSN"), Db().DataSourceName() + QStringLiteral("_MISSING"));
    const CliResult unreachable = Scan(clientId, {}, noSource);
    EXPECT_EQ(unreachable.Status, 69);
    EXPECT_TRUE(unreachable.Err.contains(QStringLiteral("Could not connect to the TELVA Database.")))
        << unreachable.Err.toStdString();
    // The reason's wording is left open, as it may differ between engines; it only has to be
    // there.
    EXPECT_FALSE(unreachable.Json.value(QStringLiteral("error"))
                     .toObject()
                     .value(QStringLiteral("reason"))
                     .toString()
                     .isEmpty());
    EXPECT_EQ(SchemaErrors(unreachable.Out), QString());

    // This comes last because the lookups above need the table.
    ASSERT_EQ(Db().Exec(QStringLiteral("DROP TABLE TELVA_CLIENTS")), QString());
    const CliResult noTable = Scan(clientId);
    EXPECT_EQ(noTable.Status, 69);
    // A lookup that fails must not be reported as a client that does not exist.
    EXPECT_FALSE(noTable.Err.contains(QStringLiteral("No client has the id"))) << noTable.Err.toStdString();
    // Engines can differ in the case they use for table names in their messages.
    EXPECT_TRUE(noTable.Err.contains(QStringLiteral("TELVA_CLIENTS"), Qt::CaseInsensitive))
        << noTable.Err.toStdString();
    EXPECT_EQ(SchemaErrors(noTable.Out), QString());
}

// Goes through three report folders in turn: a usable one, a file in its place, and one where the
// report's own file accepts no data. The middle and last cases must end with different statuses.
TEST_P(DatabaseCommandLine, TheHtmlReportCarriesItsPicturesOrTheFailureIsNamed)
{
    const CliResult written = Scan(clientId, {QStringLiteral("--report"), QStringLiteral("html")});
    ASSERT_EQ(written.Status, 0) << written.Err.toStdString();
    EXPECT_EQ(SchemaErrors(written.Out), QString());
    const QDir reports(QDir(HomeFolder()).filePath(QStringLiteral("reports")));
    // The size of a file that does not exist is 0, so this also checks that the page and its two
    // pictures are there.
    for (const char* name : {"CAT9.html", "htmlicon.jpg", "backdrop.jpg"})
        EXPECT_TRUE(QFileInfo(reports.filePath(QLatin1String(name))).size() > 0) << name;
    // The size points to PLAYER.EXE, the 2048-byte file from SetUp; 2048 / 1024 gives the "2 KB"
    // of the readable form.
    const QJsonObject unknown = written.Json.value(QStringLiteral("unknown")).toArray().first().toObject();
    EXPECT_EQ(unknown.value(QStringLiteral("bytes")).toInteger(), 2048);
    EXPECT_EQ(unknown.value(QStringLiteral("size")).toString(), QStringLiteral("2 KB"));

    // A file now takes the folder's path, so the report has nowhere to go, whatever rights the
    // test runs with.
    ASSERT_TRUE(QDir(reports).removeRecursively());
    Write(reports.path());
    const CliResult refused = Scan(clientId, {QStringLiteral("--report"), QStringLiteral("text")});
    EXPECT_EQ(refused.Status, 73);
    // A key left out would read as undefined and not as null, so the document must carry the key
    // even though no report was written.
    EXPECT_TRUE(refused.Json.value(QStringLiteral("report")).isNull());
    EXPECT_EQ(refused.Json.value(QStringLiteral("error")).toObject().value(QStringLiteral("path")).toString(),
              QDir::toNativeSeparators(reports.path()));
    EXPECT_TRUE(refused.Err.contains(QStringLiteral("The report could not be written."))) << refused.Err.toStdString();
    EXPECT_EQ(SchemaErrors(refused.Out), QString());

    // A report cut short by a full disc is an output failure.
    ASSERT_TRUE(QFile::remove(reports.path()) && QDir().mkpath(reports.path()));
    // The link sits where the report will be written. Linux lets /dev/full be opened but fails
    // each write with "No space left on device", so the failure comes while writing and not while
    // creating.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), reports.filePath(QStringLiteral("CAT9.txt"))));
    const CliResult full = Scan(clientId, {QStringLiteral("--report"), QStringLiteral("text")});
    // 74 instead of 73: the file could be opened, and its content could not be stored.
    EXPECT_EQ(full.Status, 74);
    EXPECT_EQ(full.Json.value(QStringLiteral("error")).toObject().value(QStringLiteral("reason")).toString(),
              QStringLiteral("No space left on device"));
    EXPECT_TRUE(
        full.Err.contains(reports.filePath(QStringLiteral("CAT9.txt")) + QStringLiteral(": No space left on device")))
        << full.Err.toStdString();
    EXPECT_EQ(SchemaErrors(full.Out), QString());
}

// Runs both database tests once for each engine that DatabaseEngines lists, with the engine in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, DatabaseCommandLine, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva::cli
