/*
 * Checks saved reports from the outside: a test saves or builds a report for a ScannedDisc, then
 * looks at the bytes on disk, the messages shown and the files opened. Whole reports are compared
 * line by line with golden files whose placeholders are filled in for the current run. Other tests
 * cover file names, the manifest of hashes, the overwrite question, failures, the content setting
 * and the display of archive paths. The recording services are not passed to SaveReport; they are
 * created before the call and asked afterwards what happened.
 */
#include "report/ReportWriter.h"

#include "RecordingServices.h"
#include "ReportFixture.h"
#include "hash/ManifestVerify.h"
#include "hash/ScanHashes.h"
#include "shell/AppPaths.h"
#include "shell/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace telva {
namespace {

using test::ReadAll;
using test::RecordingDesktop;
using test::RecordingMessages;
using test::ScannedDisc;

const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// The lines of a written report; every line, the last included, must end in CR LF.
QStringList ReportFileLines(QByteArray bytes, QString& fault)
{
    // The decoder does its work when its result is turned into a QString, so hasError() means
    // something only after the next line. Declaring text as auto would put the decoding off.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        fault = QStringLiteral("not UTF-8");
    else if (!text.endsWith(QLatin1String("\r\n")))
        fault = QStringLiteral("last line does not end in CR LF");
    // Splitting "a\r\nb\r\n" gives "a", "b" and an empty piece after the last CR LF, which is
    // dropped. Even empty text gives one piece, so removeLast() has something to remove; if the
    // ending was missing, the piece dropped is the unfinished line and fault is already set.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    for (const QString& line : lines) {
        // The pairs are gone after the split, so a CR or LF still in a line stood alone. Fault is
        // written only when something is wrong, and a later fault replaces an earlier one, so
        // callers pass in an empty string.
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            fault = QStringLiteral("a bare CR or LF in: ") + line;
    }
    return lines;
}

// A golden report with the fixture's folders and the program's version put in; the
// line holding @DATE@ matches any date-and-time text there.
QStringList GoldenLines(const QString& name, const ScannedDisc& disc)
{
    QFile file(QStringLiteral(TELVA_TEST_DATA "/report/") + name);
    // The single line returned here then fails the comparison, so the test's output names the
    // golden file that could not be read.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read golden file ") + name};
    // Golden files are split at LF alone, unlike the reports. A golden file saved with CR LF would
    // keep a CR in each line and match nothing.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const ProgramVersion version = Version();
    // No dot stands between the minor number and the revision: 2, 3 and 4 give "2.34".
    const QString versionText = QStringLiteral("%1.%2%3").arg(version.Major).arg(version.Minor).arg(version.Revision);
    QString title;
    for (QString& line : lines) {
        // The extract folder, as the file system spells it; the golden files name it in capitals.
        line.replace(QStringLiteral("@HOME@") + QDir::separator() + QStringLiteral("EXTRACT"), ExtractFolder());
        // Has to follow the replacement of the longer text above. If it ran first, no @HOME@ would
        // be left for that one to find, and EXTRACT would stay in capitals.
        line.replace(QStringLiteral("@HOME@"), disc.Home());
        line.replace(QStringLiteral("@DISC@"), disc.Disc());
        line.replace(QStringLiteral("@VERSION@"), versionText);
        // Taken after the replacements, so that its length counts the real version text and not
        // the placeholder.
        if (line.contains(QLatin1String("Full Scan Report")))
            title = line;
    }
    // A second pass is needed because a row of plus signs also stands above the title, whose
    // length is not known when the first pass reaches that row.
    for (QString& line : lines) {
        if (line == QLatin1String("@PLUSROW@"))
            line = QString(title.size(), QLatin1Char('+'));
    }
    return lines;
}

// Uses EXPECT throughout, so one run reports each differing line and then a difference in length.
void ExpectSameLines(const QStringList& actual, const QStringList& expected)
{
    const qsizetype common = std::min(actual.size(), expected.size());
    for (qsizetype i = 0; i < common; ++i) {
        const QString& want = expected.at(i);
        // Only the first @DATE@ of a line is treated as a placeholder, and it must stand for at
        // least one character.
        if (const qsizetype at = want.indexOf(QLatin1String("@DATE@")); at >= 0) {
            // The text around the placeholder is escaped, since report lines hold brackets and
            // dots that a pattern would read as operators. The 6 is the length of "@DATE@": with
            // the placeholder at index 5, the fixed rest of the line starts at index 11.
            const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(want.left(at))
                                             + QStringLiteral(".+") + QRegularExpression::escape(want.mid(at + 6))
                                             + QStringLiteral("$"));
            EXPECT_TRUE(pattern.match(actual.at(i)).hasMatch())
                << "line " << i + 1 << ": " << actual.at(i).toStdString();
        } else {
            EXPECT_EQ(actual.at(i).toStdString(), want.toStdString()) << "line " << i + 1;
        }
    }
    EXPECT_EQ(actual.size(), expected.size())
        << "first extra or missing line: "
        << (actual.size() > common ? actual.at(common) : expected.value(common)).toStdString();
}

struct GoldenCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    ReportType type;
    // Goes into telva.ini as DefaultReportContent.
    const char* reportContent;
    // Chooses the fixture's emptyAudit, in which all three executables are unknown programs.
    bool emptyCatalogue;
    const char* golden;
};

// GoogleTest finds this overload through the argument's namespace; without it, a case would be
// printed as raw bytes.
void PrintTo(const GoldenCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReportGolden : public ::testing::TestWithParam<GoldenCase> { };

TEST_P(ReportGolden, WritesEveryLineOfTheReportInOrderAndOpensIt)
{
    const GoldenCase& c = GetParam();
    RecordingMessages messages;
    RecordingDesktop desktop;
    ScannedDisc disc;
    ASSERT_TRUE(disc.IsValid());
    // SaveReport has no parameter for all or checked files, so the choice reaches it through the
    // settings file, which must be written before the call.
    disc.SetReportContent(QString::fromLatin1(c.reportContent));

    const LicenceAuditResult& audit = c.emptyCatalogue ? disc.emptyAudit : disc.audit;
    EXPECT_EQ(SaveReport(disc.session, c.type, disc.counts, FixedAudit(audit)), SaveOutcome::Written);
    EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();

    const QString path = JoinPath(
        ReportsFolder(), c.type == ReportType::Html ? QStringLiteral("CAT-001.html") : QStringLiteral("CAT-001.txt"));
    // An assertion that stops the test, because first() on an empty list is not allowed.
    ASSERT_EQ(desktop.Opened().size(), 1);
    EXPECT_EQ(desktop.Opened().first().toLocalFile().toStdString(), path.toStdString());

    QByteArray bytes = ReadAll(path);
    // Stops here if the report is missing or unreadable, since ReadAll gives an empty array for
    // both.
    ASSERT_FALSE(bytes.isEmpty());
    // Only the HTML report carries the byte-order mark, so that a browser reads UTF-8.
    EXPECT_EQ(bytes.startsWith(kByteOrderMark), c.type == ReportType::Html);
    if (bytes.startsWith(kByteOrderMark))
        bytes.remove(0, kByteOrderMark.size());
    QString fault;
    const QStringList lines = ReportFileLines(bytes, fault);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    ExpectSameLines(lines, GoldenLines(QString::fromLatin1(c.golden), disc));
}

// Both formats run with all files, with checked files, and with checked files under an empty
// catalogue. A new case needs its golden file in the report folder of the test data.
INSTANTIATE_TEST_SUITE_P(
    Formats, ReportGolden,
    ::testing::Values(GoldenCase {"HtmlAllFiles", ReportType::Html, "ALL", false, "scan_all.html"},
                      GoldenCase {"TextAllFiles", ReportType::PlainText, "ALL", false, "scan_all.txt"},
                      GoldenCase {"HtmlChecked", ReportType::Html, "CHK", false, "scan_chk.html"},
                      GoldenCase {"TextChecked", ReportType::PlainText, "CHK", false, "scan_chk.txt"},
                      GoldenCase {"HtmlEmptyCatalogue", ReportType::Html, "CHK", true, "empty_catalogue_chk.html"},
                      GoldenCase {"TextEmptyCatalogue", ReportType::PlainText, "CHK", true, "empty_catalogue_chk.txt"}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// The command line looks at each external file once, for the summary's count and the report's
// list alike: the answers must be those each would have found on its own, for files that are
// there, gone, dangling links and links to a folder.
TEST(ExternalFileSizes, GiveTheCountAndTheListsTheirOwnLooksWouldGive)
{
    ScannedDisc disc;
    ASSERT_TRUE(disc.IsValid());
    const QString data = disc.Disc() + QStringLiteral("/DATA");
    // QFile::link takes the target first and the new link's name second. Nothing called "nowhere"
    // exists, so this link dangles.
    ASSERT_TRUE(QFile::link(data + QStringLiteral("/nowhere"), data + QStringLiteral("/dangling.doc")));
    // The link leads back to the very folder it lies in, so its target exists but is not a file.
    ASSERT_TRUE(QFile::link(data, data + QStringLiteral("/folder.doc")));
    // No file is made for gone.doc. The names are appended after the fixture's own two external
    // files, so they are the last three of five.
    for (const char* name : {"dangling.doc", "folder.doc", "gone.doc"})
        disc.session.ExternalFiles.Append(data + u'/' + QLatin1String(name));

    const ExternalFileSizes measured = MeasureExternalFiles(disc.session);
    EXPECT_EQ(CountsFoundByScan(disc.session, measured).lblExternalTotal,
              CountsFoundByScan(disc.session).lblExternalTotal);
    // The dangling link, the link to a folder and the missing file all show "Error" where a size
    // would stand.
    EXPECT_EQ(measured.Texts.mid(measured.Texts.size() - 3),
              QStringList({QStringLiteral("Error"), QStringLiteral("Error"), QStringLiteral("Error")}));
    for (const ReportType type : {ReportType::Html, ReportType::PlainText}) {
        ReportContent content;
        content.Type = type;
        content.AllFiles = true;
        // ExternalSizes is not set yet, so these lines come from looking at the files; the second
        // call gets the measured sizes and must give the same lines.
        const QStringList looked = ReportLines(content, disc.session, disc.counts, disc.audit);
        // Holds a pointer, not a copy, so measured must outlive each use of content.
        content.ExternalSizes = &measured;
        EXPECT_EQ(ReportLines(content, disc.session, disc.counts, disc.audit), looked);
    }
}

// The slash and the colon each become an underscore, so "AB/12:3" gives "AB_12_3". A slash left in
// would name a subfolder instead.
TEST(ReportFile, CatalogueNumberIsMadeSafeForTheFileName)
{
    RecordingMessages messages;
    RecordingDesktop desktop;
    ScannedDisc disc;
    disc.session.CatalogueNumber = QStringLiteral("AB/12:3");

    EXPECT_EQ(SaveReport(disc.session, ReportType::Html, disc.counts, FixedAudit(disc.audit)), SaveOutcome::Written);
    // Lists the whole folder, so a second file beside the report would fail the test as well.
    EXPECT_EQ(QDir(ReportsFolder()).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString(), "AB_12_3.html");
    ASSERT_EQ(desktop.Opened().size(), 1);
    EXPECT_EQ(desktop.Opened().first().toLocalFile().toStdString(),
              JoinPath(ReportsFolder(), QStringLiteral("AB_12_3.html")).toStdString());
}

// The lists of all files are written from the list's bytes where they show as they are: the file
// holds the very lines ReportLines makes, for names that need escaping, or are no plain ASCII, too.
TEST(ReportFile, HoldsTheReportLinesForNamesOfEveryKind)
{
    RecordingMessages messages;
    ScannedDisc disc;
    ASSERT_TRUE(disc.IsValid());
    // The NAMES folder is never created. Each entry brings its own status, so the names need not
    // be ones that a file system accepts.
    const QByteArray folder = QFile::encodeName(disc.Disc()) + "/NAMES/";
    // The names cover characters that HTML escapes, control characters, accented letters, bytes
    // that are not valid UTF-8, and line separators other than CR and LF. When adding one, note
    // that a hex escape takes in every hex digit after it, so a letter from a to f right behind it
    // would change the byte.
    const QByteArray names[] = {
        "plain.txt",       "TOM & JERRY <1>.TXT",  "say \"hi\".TXT",
        "tab\there.txt",   "bell\x07.txt",         "caf\xC3\xA9.txt",
        "bad\xFF\xFE.txt", "next\xC2\x85line.txt", "para\xE2\x80\xA8.txt",
        "del\x7F.txt",     "~tilde.txt",           "plain.doc",
        "R&D.doc",         "caf\xC3\xA9.doc",      "ctl\x1B.doc",
    };
    for (const QByteArray& name : names) {
        // Both lists get plain and awkward names: the four ending in ".doc" go to the external
        // files, the other eleven to the found files.
        SessionList& list = name.endsWith(".doc") ? disc.session.ExternalFiles : disc.session.FoundFiles;
        list.Append(folder, name, ListedStatus {2500, true, true, false, true});
    }
    const QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    for (const ReportType type : {ReportType::Html, ReportType::PlainText}) {
        // Both formats write to the same path, so the second pass must fully replace the file left
        // by the first.
        const QString path = scratch.filePath(QStringLiteral("names-report"));
        // The optional result holds a value when writing failed. The argument true asks for all
        // files and must agree with content.AllFiles below, or the two sides would hold different
        // lists.
        ASSERT_FALSE(WriteReportFile(path, disc.session, type, true, disc.counts, disc.audit).has_value());
        QByteArray bytes = ReadAll(path);
        EXPECT_EQ(bytes.startsWith(kByteOrderMark), type == ReportType::Html);
        if (type == ReportType::Html)
            bytes.remove(0, kByteOrderMark.size());
        // Shows that the names did reach the file, so the comparison below is not between two
        // reports that both lack them. The size comes from the status: 2500 / 1024 is about 2.44,
        // shown as 2 KB.
        EXPECT_TRUE(bytes.contains(QByteArray(folder + "plain.txt (2 KB)")));
        QString fault;
        QStringList written = ReportFileLines(bytes, fault);
        EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
        ReportContent content;
        content.Type = type;
        content.AllFiles = true;
        QStringList lines = ReportLines(content, disc.session, disc.counts, disc.audit);
        // From the application results on: the header holds the time the file was written.
        const auto results = [](QStringList& all) {
            // Cuts the list in place. If no line holds the heading, the search ends at end() and
            // the list becomes empty.
            all.erase(all.begin(), std::find_if(all.begin(), all.end(), [](const QString& line) {
                          return line.contains(QLatin1String("APPLICATION RESULTS"));
                      }));
            return all;
        };
        // Besides checking, this call cuts lines, which the comparison below relies on. The list
        // must be longer than the 15 names, so a missing heading or missing names cannot pass as
        // two equal, empty lists.
        ASSERT_GT(results(lines).size(), qsizetype(std::size(names)));
        ExpectSameLines(results(written), lines);
    }
}

// A scan that hashed its files leaves the manifest beside the report; sha256sum reads it.
TEST(ReportFile, ManifestOfAHashedScanLiesBesideTheReport)
{
    RecordingMessages messages;
    RecordingDesktop desktop;
    ScannedDisc disc;
    disc.session.ScanDrive = disc.Disc();
    // The fixture leaves Hashes unset, so a test that wants a manifest has to supply the object
    // and submit the files itself.
    disc.session.Hashes = std::make_shared<ScanHashes>();
    const QByteArray drive = QFile::encodeName(disc.Disc());
    // The listed paths are relative to the drive, so the drive is put in front again for Submit.
    const DriveFiles files = ListDriveFiles(drive);
    ASSERT_FALSE(files.Files.empty());
    for (const QByteArray& relative : files.Files)
        disc.session.Hashes->Submit(drive + '/' + relative);

    EXPECT_EQ(SaveReport(disc.session, ReportType::PlainText, disc.counts, FixedAudit(disc.audit)),
              SaveOutcome::Written);
    EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    const QString manifest = JoinPath(ReportsFolder(), QStringLiteral("CAT-001.sha256"));
    // One line per file: the fixture puts seven files on the disc, and the two archive members lie
    // in the extract folder, outside it.
    EXPECT_EQ(ReadAll(manifest).count('\n'), qsizetype(files.Files.size()));
    QProcess check;
    // sha256sum looks up relative names from its working directory, so it has to run in the disc
    // folder.
    check.setWorkingDirectory(disc.Disc());
    // Without --strict, badly formed lines would bring only a warning and the exit code could
    // still be 0.
    check.start(QStringLiteral("sha256sum"), {QStringLiteral("--check"), QStringLiteral("--strict"), manifest});
    // False if sha256sum cannot be started or runs for more than 60 seconds, so the exit code is
    // read only after a finished run.
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
}

TEST(ReportTitle, PlainTextTitleCarriesTheVersionNumbersUnderARowOfPlusSigns)
{
    ScannedDisc disc;
    ReportContent content;
    content.Type = ReportType::PlainText;
    content.Version = {2, 3, 4};
    const QStringList lines = ReportLines(content, disc.session, disc.counts, disc.audit);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0), QString(28, QLatin1Char('+')));
    EXPECT_EQ(lines.at(1), QStringLiteral("TELVA v2.34 Full Scan Report"));
    EXPECT_EQ(lines.at(2), lines.at(0));
}

// The log still holds the ticked Intro.avi while its count says 0. Both the heading and the file's
// line must then be missing from the report.
TEST(ReportCheckedLists, TheCheckedCountDecidesNotTheLog)
{
    ScannedDisc disc;
    disc.counts.lblVideoChecked = QStringLiteral("0");
    const QString intro = disc.DiscPath(QStringLiteral("Video/Intro.avi"));
    for (const ReportType type : {ReportType::Html, ReportType::PlainText}) {
        ReportContent content;
        content.Type = type;
        const QStringList lines = ReportLines(content, disc.session, disc.counts, disc.audit);
        for (const QString& line : lines) {
            EXPECT_FALSE(line.contains(QLatin1String("List of Checked Video Files:"))) << line.toStdString();
            EXPECT_FALSE(line.contains(intro)) << line.toStdString();
        }
        // The other kinds still list what was checked.
        EXPECT_TRUE(lines.contains(type == ReportType::Html ? QStringLiteral("<I>List of Checked Audio Files:</I><BR>")
                                                            : QStringLiteral("List of Checked Audio Files:")));
    }
}

struct OverwriteCase {
    const char* name;
    MessageAnswer answer;
    // Tells whether the second save is expected to replace the first report.
    bool replaced;
};

void PrintTo(const OverwriteCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReportOverwrite : public ::testing::TestWithParam<OverwriteCase> { };

// Saves twice under one catalogue number. The first save finds no file and must ask nothing; the
// second finds the first report and must ask exactly once.
TEST_P(ReportOverwrite, AsksBeforeReplacingAnEarlierReport)
{
    const OverwriteCase& c = GetParam();
    RecordingMessages messages;
    RecordingDesktop desktop;
    ScannedDisc disc;
    ASSERT_EQ(SaveReport(disc.session, ReportType::PlainText, disc.counts, FixedAudit(disc.audit)),
              SaveOutcome::Written);
    const QString path = ReportFilePath(disc.session.CatalogueNumber, ReportType::PlainText);
    const QByteArray first = ReadAll(path);
    ASSERT_TRUE(messages.Shown().isEmpty());

    // Changes the content, so that the file shows which of the two saves wrote it.
    disc.session.CurrentClientName = QStringLiteral("Second Client");
    messages.SetNextAnswers({c.answer});
    int matchings = 0;
    // Counts how often SaveReport asks for the licence result. The pointer it hands out refers to
    // the fixture's audit, which outlives both calls.
    const AuditSource counted = [&] {
        ++matchings;
        return AuditForReport {&disc.audit, {}};
    };
    const SaveOutcome outcome = SaveReport(disc.session, ReportType::PlainText, disc.counts, counted);

    ASSERT_EQ(messages.Shown().size(), 1);
    const Message& question = messages.Shown().first();
    EXPECT_EQ(question.text,
              QStringLiteral("A report for this media already exists. Are you sure you want to overwrite this file?"));
    EXPECT_EQ(question.icon, MessageIcon::Warning);
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    const QByteArray now = ReadAll(path);
    if (c.replaced) {
        EXPECT_EQ(outcome, SaveOutcome::Written);
        EXPECT_TRUE(now.contains("Client: Second Client\r\n"));
        // The first save opened its report too, so a replaced report makes two and a refusal
        // leaves one.
        EXPECT_EQ(desktop.Opened().size(), 2);
        EXPECT_EQ(matchings, 1);
    } else {
        EXPECT_EQ(outcome, SaveOutcome::OverwriteRefused);
        EXPECT_EQ(now, first);
        EXPECT_EQ(desktop.Opened().size(), 1);
        EXPECT_EQ(matchings, 0); // nothing is written, so the matching need not run
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ReportOverwrite,
                         ::testing::Values(OverwriteCase {"No", MessageAnswer::No, false},
                                           OverwriteCase {"Yes", MessageAnswer::Yes, true}),
                         [](const ::testing::TestParamInfo<OverwriteCase>& info) {
                             return std::string(info.param.name);
                         });

// A folder nobody can write into. Permission bits do not stop root, so as root the
// immutable attribute is set as well; undone when the guard goes.
class UnwritableFolder {
public:
    // Takes away write permission, then tries to create a file. Only if that still works is chattr
    // used, so an ordinary user never needs it.
    explicit UnwritableFolder(const QString& folder) : folder_(folder)
    {
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        if (!CanCreateFileIn())
            return;
        // A chattr that is missing or fails gives a result other than 0 and leaves immutable_
        // false. The folder may then still be writable, so callers must ask CanCreateFileIn().
        immutable_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder_}) == 0;
    }
    // The attribute has to go first, because permissions cannot be changed while it is set. Write
    // permission is then given back so that the temporary folder can be removed.
    ~UnwritableFolder()
    {
        if (immutable_)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder_});
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A copy would lift the protection when it is destroyed, while the first guard is still in
    // use.
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    // Really creates a file and removes it again, since permission bits alone do not tell what
    // root may do.
    [[nodiscard]] bool CanCreateFileIn() const
    {
        QFile probe(JoinPath(folder_, QStringLiteral("probe")));
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        probe.remove();
        return true;
    }

private:
    QString folder_;
    bool immutable_ = false;
};

enum class Obstacle { ReadOnlyReportsFolder, FileInPlaceOfReportsFolder, MatchingFails };

struct FailureCase {
    const char* name;
    Obstacle obstacle;
    // The exact text of the last message shown.
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReportFailure : public ::testing::TestWithParam<FailureCase> { };

TEST_P(ReportFailure, ShowsTheMessageOpensNothingAndKeepsWhatWasThere)
{
    const FailureCase& c = GetParam();
    RecordingMessages messages;
    RecordingDesktop desktop;
    ScannedDisc disc;
    const QString reports = ReportsFolder();
    const QString path = ReportFilePath(disc.session.CatalogueNumber, ReportType::Html);
    // Declared after disc and so destroyed before it, also when the test is skipped or an
    // assertion ends it early. The folder is writable again by the time the fixture deletes it.
    std::unique_ptr<UnwritableFolder> guard;
    AuditSource audit = FixedAudit(disc.audit);

    switch (c.obstacle) {
    case Obstacle::ReadOnlyReportsFolder:
        ASSERT_TRUE(QDir().mkpath(reports));
        guard = std::make_unique<UnwritableFolder>(reports);
        if (guard->CanCreateFileIn())
            GTEST_SKIP() << "cannot make a folder read-only here (root without chattr)";
        break;
    // An empty file takes the name of the reports folder, so the folder cannot be created and no
    // report can be written below it.
    case Obstacle::FileInPlaceOfReportsFolder: {
        QFile file(reports);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        break;
    }
    // An earlier report is in place and the overwrite question is answered with Yes, so the
    // failure comes after consent was given. The earlier content must survive even then.
    case Obstacle::MatchingFails: {
        ASSERT_TRUE(QDir().mkpath(reports));
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier report\r\n");
        earlier.close();
        messages.SetNextAnswers({MessageAnswer::Yes});
        // A null audit together with an error stands for a failed matching; its number 3704 must
        // appear in the message.
        audit = [] { return AuditForReport {nullptr, {3704, QStringLiteral("statement failed")}}; };
        break;
    }
    }

    EXPECT_EQ(SaveReport(disc.session, ReportType::Html, disc.counts, audit), SaveOutcome::Failed);
    ASSERT_FALSE(messages.Shown().isEmpty());
    // Looks at the last message because in the MatchingFails case the overwrite question comes
    // before the error.
    EXPECT_EQ(messages.Shown().last().text, QString::fromLatin1(c.message));
    EXPECT_EQ(messages.Shown().last().icon, MessageIcon::Error);
    EXPECT_TRUE(desktop.Opened().isEmpty());
    if (c.obstacle == Obstacle::MatchingFails)
        EXPECT_EQ(ReadAll(path), QByteArray("earlier report\r\n"));
    else
        EXPECT_FALSE(QFileInfo(path).isFile());
}

// The messages are compared character for character, spelling and spacing included, so a text
// changed here must also change in the writer.
INSTANTIATE_TEST_SUITE_P(
    Obstacles, ReportFailure,
    ::testing::Values(FailureCase {"ReadOnlyReportsFolder", Obstacle::ReadOnlyReportsFolder,
                                   "Error 75occured while saving report.  Can not display report."},
                      FailureCase {"FileInPlaceOfReportsFolder", Obstacle::FileInPlaceOfReportsFolder,
                                   "Error 75 occured while saving report.  Can not display report."},
                      FailureCase {"MatchingFails", Obstacle::MatchingFails,
                                   "Error 3704occured while saving report.  Can not display report."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

struct ContentCase {
    const char* value; // null: no telva.ini
    bool allFiles;
};

// "AllFiles" counts because its first three characters are "All"; "AL" is too short to match. An
// empty value and a missing file both mean checked files only.
TEST(ReportContentSetting, AllFilesWhenTheFirstThreeCharactersAreAllInAnyCase)
{
    const ContentCase cases[] = {{"ALL", true},  {"all", true}, {"AllFiles", true}, {"CHK", false},
                                 {"chk", false}, {"AL", false}, {"", false},        {nullptr, false}};
    // One fixture serves all the cases, so the setting has to be read afresh on each call. The
    // null case removes the file that the case before it wrote.
    ScannedDisc disc;
    for (const ContentCase& c : cases) {
        disc.SetReportContent(c.value != nullptr ? QString::fromLatin1(c.value) : QString());
        EXPECT_EQ(ReportAllFilesMode(), c.allFiles) << (c.value != nullptr ? c.value : "(no telva.ini)");
    }
}

// The extract folder at the front of a path is replaced by "Archive file: " and the rest is kept,
// from the separator on, with any size text at the end. The last case has "extracted.txt" beside
// the folder: its path begins with the same characters but is not below the folder, so it must
// come back unchanged.
TEST(ChangePathIfCompressed, ShowsArchiveMembersBelowTheExtractFolder)
{
    ScannedDisc disc;
    const QString sep = QDir::separator();
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {disc.ExtractPath(QStringLiteral("DIR/A.ZIP/README.TXT")),
         QStringLiteral("Archive file: ") + sep + QStringLiteral("DIR") + sep + QStringLiteral("A.ZIP") + sep
             + QStringLiteral("README.TXT")},
        {disc.ExtractPath(QStringLiteral("DIR/A.ZIP/README.TXT")) + QStringLiteral(" (1 KB)"),
         QStringLiteral("Archive file: ") + sep + QStringLiteral("DIR") + sep + QStringLiteral("A.ZIP") + sep
             + QStringLiteral("README.TXT (1 KB)")},
        {disc.DiscPath(QStringLiteral("DIR/README.TXT")), disc.DiscPath(QStringLiteral("DIR/README.TXT"))},
        // Listed paths are real paths; the test is on upper-case copies, as it always was.
        {JoinPath(ExtractFolder(), QStringLiteral("a.txt")),
         QStringLiteral("Archive file: ") + sep + QStringLiteral("a.txt")},
        {JoinPath(ExtractFolder().toUpper(), QStringLiteral("A.TXT")),
         QStringLiteral("Archive file: ") + sep + QStringLiteral("A.TXT")},
        {disc.Home() + sep + QStringLiteral("extracted.txt"), disc.Home() + sep + QStringLiteral("extracted.txt")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangePathIfCompressed(c.path), c.expected) << c.path.toStdString();
}

} // namespace
} // namespace telva
