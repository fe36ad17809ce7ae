/*
 * Runs the scan command as a child process against a small made-up disc and a database prepared
 * for each test, then checks what it leaves behind: exit code, JSON or text output, report,
 * manifest and inventory. SetUp inserts the client and the licensed application and writes the
 * disc's files; Run starts the program on drive_, and ReportArguments and ReportPath keep the
 * arguments and the expected file names in step. The counts, row totals and hashes in the tests
 * all follow from the files SetUp writes, so a change there has to be carried through the tests.
 * The runs of one test share one home folder, so a later run can overwrite the report of an
 * earlier one.
 */
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <gtest/gtest.h>

namespace telva::cli {
namespace {

// What one run of the program gave. exitCode stays -1 for a process that did not end normally, and
// json is an empty object when standard output held no JSON object, as with text output.
struct CliRun {
    int exitCode = -1;
    QJsonObject json;
    QString out;
    QString err;
};

// Creates the parent folders first and replaces a file that is already there. The one-byte default
// content is what the inventory test counts on for its size of 1 and its shared hash. A failed
// ASSERT leaves only this function: the test is marked as failed, but the caller goes on.
void Write(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as an empty string, so a check that some text is absent means
// something only beside one that finds expected text.
QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// telva-cli scan as its own process, on the data source TELVA of a temporary database; the
// disc is a folder of the application folder's temporary home.
class ScanReportCommandTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        drive_ = QDir(HomeFolder()).filePath(QStringLiteral("disc"));
        // Exec is compared with an empty string: whatever text it gives back otherwise is shown by
        // the failed assertion.
        ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"),
                            { QStringLiteral("Acme Records") }),
                  QString());
        // The highest id is taken for the row just inserted, which holds as long as ids rise and
        // nothing else inserts clients. It is kept as text because it goes onto the command line.
        clientId_ = Db().Value(QStringLiteral("SELECT MAX(CLIENT_ID) FROM TELVA_CLIENTS")).toString();
        // The application requires a licence and no licence is entered for the client, which is
        // why its component PLAYER.EXE is expected as unlicensed, while tools/other.exe matches no
        // component and is expected as unknown.
        ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_APPS (APP_NAME, APP_REQUIRES_LICENSE) VALUES (?, ?)"),
                            { QStringLiteral("Disc Player Pro"), true }),
                  QString());
        const QVariant app = Db().Value(QStringLiteral("SELECT MAX(APP_ID) FROM TELVA_APPS"));
        ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_APP_COMPONENTS (EXE_APP, EXE_NAME) VALUES (?, ?)"),
                            { app, QStringLiteral("PLAYER.EXE") }),
                  QString());
        // Eight files: two executables, one video, two audio files, one image, one text file and
        // one external document. The expected counts, the manifest's line count and the
        // inventory's row count rest on this list.
        for (const char* name : { "PLAYER.EXE", "tools/other.exe", "movie.avi", "song.mp3", "music/track.wav",
                                  "pic.jpg", "readme.txt", "notes.doc" })
            Write(drive_ + QLatin1Char('/') + QLatin1String(name));
    }

    // Waits for the program to end and collects everything it gave. The wait is checked with
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    CliRun Run(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(Db().ProcessEnvironment());
        // The program's path comes from the test's own environment, not from the one handed to the
        // child. drive_ is read at each call, so a test can point later runs at another source by
        // changing it.
        process.start(qEnvironmentVariable("TELVA_CLI"),
                      QStringList { QStringLiteral("scan"), QStringLiteral("--drive"), drive_ } + arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << process.errorString().toStdString();
        CliRun run;
        // QProcess gives a meaningful exit code only after a normal exit, so a crash is turned
        // into -1, which no test expects.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        const QByteArray out = process.readAllStandardOutput();
        run.out = QString::fromUtf8(out);
        run.json = QJsonDocument::fromJson(out).object();
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    // The order matters to callers: the client id is at index 1, where the unknown client test
    // replaces it, and --json is an entry of its own, which the text output test removes.
    QStringList ReportArguments(const char* type) const
    {
        return { QStringLiteral("--client-id"), clientId_,
                 QStringLiteral("--catalogue"), QStringLiteral("AB/12:3"),
                 QStringLiteral("--report"),    QLatin1String(type),
                 QStringLiteral("--json") };
    }
    // The catalogue code AB/12:3 becomes the file name AB_12_3, with the slash and the colon each
    // turned into an underscore. The extension is that of the file, not the report type: type text
    // goes with txt.
    QString ReportPath(const char* extension) const
    {
        return QDir(HomeFolder()).filePath(QStringLiteral("reports/AB_12_3.") + QLatin1String(extension));
    }

    // Passed as --drive by Run; a folder after SetUp, and an image file in the second half of the
    // image test.
    QString drive_;
    QString clientId_;
};

TEST_P(ScanReportCommandTest, WritesTheReportAndGivesTheSummaryCounts)
{
    // Executables are not among the kinds: the matching still runs for the report.
    const CliRun run
        = Run(ReportArguments("html") + QStringList { QStringLiteral("--kinds"), QStringLiteral("video") });
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    EXPECT_EQ(run.json.value(QStringLiteral("report")).toString(), ReportPath("html"));
    const QJsonObject counts = run.json.value(QStringLiteral("counts")).toObject();
    // The values are strings, and the whole object is compared, so an extra or missing label fails
    // too. PLAYER.EXE gives the unlicensed 1, tools/other.exe the unknown 1, and song.mp3 with
    // music/track.wav the audio 2. The three program groups show "-" for checked, the others 0.
    const QJsonObject expected {
        { QStringLiteral("lblUnlicensedTotal"), QStringLiteral("1") },
        { QStringLiteral("lblUnlicensedChecked"), QStringLiteral("-") },
        { QStringLiteral("lblLicensedTotal"), QStringLiteral("0") },
        { QStringLiteral("lblLicensedChecked"), QStringLiteral("-") },
        { QStringLiteral("lblUnknownTotal"), QStringLiteral("1") },
        { QStringLiteral("lblUnknownChecked"), QStringLiteral("-") },
        { QStringLiteral("lblVideoTotal"), QStringLiteral("1") },
        { QStringLiteral("lblVideoChecked"), QStringLiteral("0") },
        { QStringLiteral("lblAudioTotal"), QStringLiteral("2") },
        { QStringLiteral("lblAudioChecked"), QStringLiteral("0") },
        { QStringLiteral("lblImagesTotal"), QStringLiteral("1") },
        { QStringLiteral("lblImagesChecked"), QStringLiteral("0") },
        { QStringLiteral("lblTextTotal"), QStringLiteral("1") },
        { QStringLiteral("lblTextChecked"), QStringLiteral("0") },
        { QStringLiteral("lblExternalTotal"), QStringLiteral("1") },
        { QStringLiteral("lblExternalChecked"), QStringLiteral("0") },
    };
    EXPECT_EQ(counts, expected);

    const QString html = ReadAll(ReportPath("html"));
    EXPECT_TRUE(html.contains(QStringLiteral("Catalogue Code: AB/12:3 Client: Acme Records</FONT></B><BR>\r\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("Unlicensed Applications - 1</FONT></B><BR>\r\nDisc Player Pro<BR>\r\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("Unknown Programs - 1</B><BR>\r\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("Total Audio Files - 2<BR>\r\nAudio Files Checked - 0<BR>\r\n")));
    EXPECT_FALSE(html.contains(QStringLiteral("List of Checked")));
    // The other sections stay as the scan gave them.
    EXPECT_EQ(run.json.value(QStringLiteral("found")).toArray().size(), 7);
}

TEST_P(ScanReportCommandTest, ListsAllFilesAsTheContentOptionOrTheSettingSays)
{
    // With neither setting nor option only checked files are listed. The setting alone decides
    // when the option is missing, and the option wins in both directions: CHK with all lists the
    // files, ALL with checked does not.
    const struct {
        const char* setting; // DefaultReportContent in telva.ini; nullptr: no telva.ini
        const char* argument; // --content; nullptr: not given
        bool allFiles;
    } cases[] = { { nullptr, nullptr, false },
                  { "all", nullptr, true },
                  { "CHK", nullptr, false },
                  { "CHK", "all", true },
                  { "ALL", "checked", false } };
    const QString ini = QDir(HomeFolder()).filePath(QStringLiteral("telva.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("setting ") + (c.setting ? c.setting : "-") + ", --content "
                     + (c.argument ? c.argument : "-"));
        // The cases share one home folder, so the settings of the case before have to go, or a
        // case without a setting would run under them.
        QFile::remove(ini);
        if (c.setting != nullptr)
            Write(ini, QByteArrayLiteral("[Reports]\nDefaultReportContent=") + c.setting + '\n');
        QStringList arguments = ReportArguments("text");
        if (c.argument != nullptr)
            arguments << QStringLiteral("--content") << QLatin1String(c.argument);

        const CliRun run = Run(arguments);
        // Stops here on a failed run, because the report of the case before could still be at the
        // same path and be read in its place.
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

        const QString text = ReadAll(ReportPath("txt"));
        ASSERT_TRUE(text.startsWith(QStringLiteral("+++"))) << text.left(80).toStdString();
        // The totals are expected in every case; only the lists below depend on the content
        // chosen.
        EXPECT_TRUE(text.contains(QStringLiteral("\r\nTotal Video Files - 1\r\nVideo Files Checked - 0\r\n")));
        EXPECT_EQ(text.contains(QStringLiteral("\r\nList of All Video Files:\r\n")), c.allFiles);
        EXPECT_EQ(text.contains(QStringLiteral("\r\nList of All External Files:\r\n")), c.allFiles);
    }
}

// The report's lines with the drive's root written "<drive>" and each run of listed paths in
// name order (siblings come in the file system's own order); the time it was written left out.
QStringList ComparableLines(const QString& report, const QString& root)
{
    QStringList lines = report.split(QStringLiteral("\r\n"));
    // The time is the line after the first empty one: with "+++", "", time, the empty line is at 1
    // and index 2 is removed. Without an empty line indexOf gives -1, written becomes 0 and
    // nothing is removed; the upper bound covers an empty line that is the last.
    const qsizetype written = lines.indexOf(QString()) + 1;
    if (written > 0 && written < lines.size())
        lines.removeAt(written);
    const auto isPath = [](const QString& line) { return line.startsWith(u'/') || line.startsWith(u'<'); };
    // Done before sorting, so that both reports sort on the same text. The slash in the pattern
    // leaves the "Disc Image:" line alone, where a space follows the image's path, and the caller
    // can still find it by the real path.
    for (QString& line : lines)
        line.replace(root + u'/', QStringLiteral("<drive>/"));
    // Sorts only within a run of neighbouring paths, so headings and the order of sections still
    // count in the comparison. For heading, /b, /a, heading: at 0 there is no run and at moves to
    // 1; there end reaches 3, the two paths are sorted and at becomes 3.
    for (qsizetype at = 0; at < lines.size();) {
        qsizetype end = at;
        while (end < lines.size() && isPath(lines.at(end)))
            ++end;
        std::sort(lines.begin() + at, lines.begin() + end);
        // An empty run has to step over the line that is no path, or the loop would stay on it
        // forever.
        at = end == at ? at + 1 : end;
    }
    return lines;
}

// A master given as the ISO 9660 image made of it reports as the master itself, paths aside,
// and names the image with its volume label.
TEST_P(ScanReportCommandTest, AnImageOfTheDiscReportsAsTheDiscItself)
{
    Write(drive_ + QStringLiteral("/tools/inner/VIEWER.EXE"));
    Write(drive_ + QStringLiteral("/tools/inner/manual.txt"), "manual");
    QProcess zip;
    // Zipping from inside tools makes the entry names start with inner/, which the archive path
    // checked at the end relies on.
    zip.setWorkingDirectory(drive_ + QStringLiteral("/tools"));
    zip.start(QStringLiteral("zip"), {QStringLiteral("-qr"), QStringLiteral("PACK.ZIP"), QStringLiteral("inner")});
    ASSERT_TRUE(zip.waitForFinished(60000));
    ASSERT_EQ(zip.exitCode(), 0);
    // With the folder gone, VIEWER.EXE and manual.txt exist only inside PACK.ZIP, so the report
    // can name them only by looking into the archive.
    ASSERT_TRUE(QDir(drive_ + QStringLiteral("/tools/inner")).removeRecursively());
    // The image lies beside the disc folder, not in it, so it is neither packed into itself nor
    // scanned with the folder.
    const QString iso = QDir(HomeFolder()).filePath(QStringLiteral("master.iso"));
    QProcess xorriso;
    // Rock Ridge (-R) and Joliet (-J) keep the long and lower-case names that plain ISO 9660 would
    // change; the paths of the two reports could not match otherwise.
    xorriso.start(QStringLiteral("xorriso"),
                  {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"), QStringLiteral("-R"),
                   QStringLiteral("-J"), QStringLiteral("-V"), QStringLiteral("ACME_2027"), QStringLiteral("-o"), iso,
                   drive_});
    ASSERT_TRUE(xorriso.waitForFinished(60000));
    ASSERT_EQ(xorriso.exitCode(), 0) << xorriso.readAllStandardError().toStdString();

    const QStringList arguments
        = ReportArguments("text") + QStringList {QStringLiteral("--content"), QStringLiteral("all")};
    const CliRun folder = Run(arguments);
    ASSERT_EQ(folder.exitCode, 0) << folder.err.toStdString();
    // Read before the second run, which writes its report to the same path.
    const QString fromFolder = ReadAll(ReportPath("txt"));
    const QString folderDrive = drive_;
    // From here on Run scans the image; the folder's path was saved because its report still has
    // to be made comparable.
    drive_ = iso;
    const CliRun image = Run(arguments);
    ASSERT_EQ(image.exitCode, 0) << image.err.toStdString();
    const QString fromImage = ReadAll(ReportPath("txt"));

    QStringList imageLines = ComparableLines(fromImage, iso);
    const QString named = QStringLiteral("Disc Image: ") + iso + QStringLiteral(" Volume Label: ACME_2027");
    ASSERT_TRUE(imageLines.contains(named)) << fromImage.left(400).toStdString();
    // This line is the one difference allowed between the two reports, so it is taken out before
    // they are compared.
    imageLines.removeOne(named);
    EXPECT_EQ(imageLines, ComparableLines(fromFolder, folderDrive));
    // Paths inside an archive start at the disc's root, without the path of the image file.
    EXPECT_TRUE(fromImage.contains(QStringLiteral("Archive file: /tools/PACK.ZIP/inner/VIEWER.EXE")))
        << fromImage.toStdString();
    EXPECT_EQ(image.json.value(QStringLiteral("counts")), folder.json.value(QStringLiteral("counts")));
    EXPECT_FALSE(fromFolder.contains(QStringLiteral("Disc Image: ")));
}

TEST_P(ScanReportCommandTest, TextOutputNamesTheReport)
{
    QStringList arguments = ReportArguments("text");
    arguments.removeAll(QStringLiteral("--json"));
    const CliRun run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The leading line break makes sure the name stands at the start of its own line.
    EXPECT_TRUE(run.out.contains(QStringLiteral("\nReport: ") + ReportPath("txt") + QLatin1Char('\n')))
        << run.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(ReportPath("txt")));
}

TEST_P(ScanReportCommandTest, RefusesReportArgumentsItCannotUse)
{
    const QString client = clientId_;
    const QString catalogue = QStringLiteral("AB1");
    // In order: an unknown report type, an unknown content value, --content without --report, a
    // report without a catalogue code, and a report without a client.
    const QList<QStringList> refused = {
        { QStringLiteral("--client-id"), client, QStringLiteral("--catalogue"), catalogue, QStringLiteral("--report"),
          QStringLiteral("pdf") },
        { QStringLiteral("--client-id"), client, QStringLiteral("--catalogue"), catalogue, QStringLiteral("--report"),
          QStringLiteral("html"), QStringLiteral("--content"), QStringLiteral("some") },
        { QStringLiteral("--client-id"), client, QStringLiteral("--catalogue"), catalogue, QStringLiteral("--content"),
          QStringLiteral("all") },
        { QStringLiteral("--client-id"), client, QStringLiteral("--report"), QStringLiteral("html") },
        { QStringLiteral("--catalogue"), catalogue, QStringLiteral("--report"), QStringLiteral("html") },
    };
    for (const QStringList& arguments : refused) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const CliRun run = Run(arguments);
        // Unusable arguments have their own exit code, apart from the 65 for an unknown client and
        // the 74 for a failed write.
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_FALSE(run.err.isEmpty());
    }
    // Not even the folder may be there, so the arguments have to be refused before any output is
    // prepared.
    EXPECT_FALSE(QFileInfo::exists(QDir(HomeFolder()).filePath(QStringLiteral("reports"))));
}

// The plant verifies each replica against it with sha256sum alone.
TEST_P(ScanReportCommandTest, WritesTheManifestOfTheDiscBesideTheReport)
{
    const CliRun run = Run(ReportArguments("text"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString manifest = ReportPath("sha256");
    EXPECT_EQ(run.json.value(QStringLiteral("manifests")).toArray(), QJsonArray { manifest });
    QProcess check;
    // The manifest names the files relative to the disc's root, so the check has to run from
    // there. --strict makes a badly formed line fail it as well.
    check.setWorkingDirectory(drive_);
    check.start(QStringLiteral("sha256sum"), { QStringLiteral("--check"), QStringLiteral("--strict"), manifest });
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
    // sha256sum checks only the files that are listed, so a manifest that left some out would
    // pass; the line count shows that all eight are there.
    EXPECT_EQ(ReadAll(manifest).count(QLatin1Char('\n')), 8);
}

// The inventory a plant's system loads: one row per file of the scan, read back by Python.
TEST_P(ScanReportCommandTest, WritesTheInventoryAsJsonOrCsvWithEveryFile)
{
    // Brings both formats to one shape, a map from path to kind, verdict, size and hash. str()
    // makes JSON numbers equal to CSV text, and a missing verdict becomes an empty string. A
    // failed assert or schema check ends Python with a non-zero exit code, which the test sees.
    // The schema path is used for JSON only.
    const QString script = QStringLiteral("import csv, json, sys, jsonschema\n"
                                          "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                          "    text = f.read()\n"
                                          "if sys.argv[1].endswith('.csv'):\n"
                                          "    rows = list(csv.DictReader(text.splitlines(keepends=True), strict=True))\n"
                                          "else:\n"
                                          "    doc = json.loads(text)\n"
                                          "    jsonschema.validate(doc, json.load(open(sys.argv[2])))\n"
                                          "    rows = doc['files']\n"
                                          "    assert doc['catalogue'] == 'AB/12:3' and doc['client'] == 'Acme Records'\n"
                                          "    assert doc['complete'] is True, doc\n"
                                          "    assert doc['schema'] == 'telva-cli.schema.json#/$defs/inventory', doc\n"
                                          "print(json.dumps({r['path']: [r['kind'], str(r['verdict'] or ''), "
                                          "str(r['bytes']), r['sha256']] for r in rows}))\n");
    for (const char* type : { "csv", "json" }) {
        SCOPED_TRACE(type);
        const CliRun run = Run(ReportArguments(type));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.json.value(QStringLiteral("report")).toString(), ReportPath(type));
        QProcess python;
        python.start(QStringLiteral("python3"),
                     { QStringLiteral("-c"), script, ReportPath(type),
                       QStringLiteral(TELVA_TEST_DATA "/../../schema/telva-cli.schema.json") });
        ASSERT_TRUE(python.waitForFinished(60000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const QJsonObject rows = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        // The rows are keyed by path, so a path given twice would leave fewer than eight entries
        // if another file were missing.
        EXPECT_EQ(rows.size(), 8);
        const QString sha256OfX = QStringLiteral("2d711642b726b04401627ca9fbac32f5c8530fb1903cc4db02258717921a4881");
        // Inventory paths include the drive's own path. A name that is not there gives an empty
        // list, which fails the comparison.
        const auto row = [&](const char* name) {
            return rows.value(drive_ + QLatin1Char('/') + QLatin1String(name)).toArray().toVariantList();
        };
        // Only executables carry a verdict; the audio and external rows below expect an empty one.
        // Every file has the same size and hash because each holds the single byte x.
        EXPECT_EQ(row("PLAYER.EXE"), QVariantList({ u"executable"_qs, u"unlicensed"_qs, u"1"_qs, sha256OfX }));
        EXPECT_EQ(row("tools/other.exe"), QVariantList({ u"executable"_qs, u"unknown"_qs, u"1"_qs, sha256OfX }));
        EXPECT_EQ(row("music/track.wav"), QVariantList({ u"audio"_qs, QString(), u"1"_qs, sha256OfX }));
        EXPECT_EQ(row("notes.doc"), QVariantList({ u"external"_qs, QString(), u"1"_qs, sha256OfX }));
    }
}

// The report goes to its file as it is made: a full disc part-way through a long one is an
// output failure, never a report said to be written; no manifest is written either, though both
// were being written beside the report.
TEST_P(ScanReportCommandTest, AReportCutShortByAFullDiscIsAnOutputFailure)
{
    const QString asked = QDir(HomeFolder()).filePath(QStringLiteral("asked.sha256"));
    // Each path is at least 56 characters below the drive, so listing all 3000 takes more than
    // 160,000 characters.
    for (int i = 0; i < 3000; ++i)
        Write(drive_ + QStringLiteral("/a folder name long enough to fill the report/file %1.doc").arg(i));
    for (const char* type : {"html", "text"}) {
        SCOPED_TRACE(type);
        const QString report = ReportPath(type[0] == 'h' ? "html" : "txt");
        QFile::remove(report);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(report).absolutePath()));
        // On Linux /dev/full can be opened, but writing to it fails as if no space were left.
        // Through the link the program meets this at the usual report path, after a successful
        // open.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), report));
        const CliRun run = Run(
            ReportArguments(type)
            + QStringList {QStringLiteral("--content"), QStringLiteral("all"), QStringLiteral("--manifest"), asked});
        EXPECT_EQ(run.exitCode, 74) << run.err.toStdString();
        // The key has to be present with a JSON null: a missing key would give an undefined value,
        // for which isNull is false.
        EXPECT_TRUE(run.json.value(QStringLiteral("report")).isNull());
        EXPECT_EQ(run.json.value(QStringLiteral("error")).toObject().value(QStringLiteral("reason")).toString(),
                  QStringLiteral("No space left on device"));
        EXPECT_FALSE(run.json.contains(QStringLiteral("manifests")));
        EXPECT_FALSE(QFileInfo::exists(asked));
        EXPECT_FALSE(QFileInfo::exists(ReportPath("sha256")));
        // Looks for any name containing .sha256, hidden files included, so a partly written
        // manifest left under a temporary name is found too.
        EXPECT_EQ(QDir(QFileInfo(report).absolutePath()).entryList(QDir::Files | QDir::Hidden).filter(u".sha256"_qs),
                  QStringList());
    }
}

TEST_P(ScanReportCommandTest, UnknownClientWritesNoReport)
{
    QStringList arguments = ReportArguments("html");
    // Replaces the value that follows --client-id with an id that SetUp has not created.
    arguments[1] = QStringLiteral("987654");
    const CliRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 65);
    EXPECT_TRUE(run.json.contains(QStringLiteral("error")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("987654"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ReportPath("html")));
}

// Runs every test above once for each database engine that DatabaseEngines returns, with the
// engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, ScanReportCommandTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva::cli
