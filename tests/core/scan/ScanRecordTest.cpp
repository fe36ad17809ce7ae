/*
 * Scans real temporary folders under two locales and follows the outcome from the session's lists
 * through the hash manifest and the audit of unknown programs to the report lines and the summary
 * text. Each test makes its files through ScanTree or raw descriptors, runs a ScanEngine on the
 * shared Session() and hands that session to ReportLines. Session, environment, locale and working
 * folder belong to the whole process, so the fixture sets them before a test and restores or
 * clears them afterwards.
 */
#include "DeepTree.h"
#include "ScanTree.h"
#include "hash/ScanHashes.h"
#include "licence/ApplicationMatching.h"
#include "report/ReportWriter.h"
#include "report/SummaryLabels.h"
#include "scan/ScanEngine.h"
#include "shell/AppPaths.h"
#include "shell/FileHelpers.h"
#include "shell/ScanSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <clocale>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace telva {
namespace {

// Each level adds the two bytes "d/", so 3000 levels give 6000 bytes, well over the 4096 the test
// checks for.
constexpr int kDeepLevels = 3000;

// Takes the name as raw bytes relative to an open folder, so no text conversion alters it and the
// folder's depth does not matter. A failed ASSERT ends only this helper, not the calling test.
void WriteAt(int folder, const QByteArray& name, qint64 size)
{
    const int fd = ::openat(folder, name.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << name.constData();
    // Grows the empty file without writing data. The added range reads as zero bytes, which the
    // expected hash of DEEP.EXE relies on.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

struct LocaleCase {
    const char* name;
    const char* lang;
};

// One disc holding what used to be merged, lost or forged: case twins, names not valid UTF-8, a
// tree deeper than the path limit with a program at the bottom, a name with a line end, an
// archive expanded below a relative TELVA_HOME. Every file is listed once by its real path,
// sized and reported; no name forges a report line. The same whatever the process locale.
class ScanRecord : public ::testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override
    {
        savedLang_ = qgetenv("LANG");
        qputenv("LANG", GetParam().lang);
        std::setlocale(LC_ALL, GetParam().lang);
        savedFolder_ = QDir::currentPath();
        // TELVA_HOME relative to the working folder, made absolute at start-up.
        ASSERT_TRUE(QDir::setCurrent(tree_.Scratch().section(u'/', 0, -2)));
        QDir().mkpath(QStringLiteral("relapp/extract"));
        // Replaces the absolute home that the ScanTree constructor put there.
        qputenv("TELVA_HOME", "relapp");
        FixApplicationFolder();
        Session().ClearScan();
    }
    void TearDown() override
    {
        test::RemoveBelow(QFile::encodeName(tree_.Drive()));
        // Leaves the temporary root before the destructor of tree_ deletes it.
        QDir::setCurrent(savedFolder_);
        qputenv("LANG", savedLang_);
        std::setlocale(LC_ALL, "C");
        Session().ClearScan();
    }

    test::ScanTree tree_;
    QByteArray savedLang_;
    QString savedFolder_;
};

TEST_P(ScanRecord, EveryFileListedOnceByItsRealPathSizedAndReportedWithoutForgedLines)
{
    const QByteArray drive = QFile::encodeName(tree_.Drive());
    const int root = ::open(drive.constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(root, 0);
    // The expected texts fit rounding to the nearest KB, with at least 1 KB for a file that is not
    // empty: 3000 / 1024 = 2.93 gives 3, 10 bytes give 1, and 0 stays 0.
    struct Made {
        QByteArray bytes; // below the drive
        qint64 size;
        QString sizeText;
    };
    // The case twins differ in size, so a mix-up would show in the report. In UTF-8 the byte e9
    // needs continuation bytes after it and ff never occurs, so both those names are invalid. The
    // last name, printed raw, would begin a new line with "external".
    const QList<Made> made = {
        {"setup.exe", 86 * 1024, QStringLiteral("86 KB")},
        {"SETUP.EXE", 1361 * 1024, QStringLiteral("1361 KB")},
        {"README.TXT", 10, QStringLiteral("1 KB")},
        {"ReadMe.txt", 3000, QStringLiteral("3 KB")},
        {"caf\xe9.txt", 2048, QStringLiteral("2 KB")},
        {"pic\xff.jpg", 5120, QStringLiteral("5 KB")},
        {"notes.txt\nexternal\tFAKE.TXT", 0, QStringLiteral("0 KB")},
    };
    for (const Made& file : made)
        WriteAt(root, file.bytes, file.size);
    // A tree deeper than the path limit, made below folder handles, with a program at the bottom.
    int fd = ::dup(root);
    QByteArray deepPath;
    // Each step names one folder relative to its parent's descriptor, so no call passes a long
    // path. The parent is closed once the child is opened, which keeps the number of open
    // descriptors constant.
    for (int level = 0; level < kDeepLevels; ++level) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        ASSERT_GE(fd, 0);
        deepPath += "d/";
    }
    WriteAt(fd, "DEEP.EXE", 7000);
    ::close(fd);
    ::close(root);
    ASSERT_GT(drive.size() + deepPath.size(), 4096);
    // An archive whose program is expanded below the relative TELVA_HOME.
    tree_.Zip(tree_.Drive() + QStringLiteral("/pack.zip"), {{QStringLiteral("Inner.exe"), QByteArray(1500, 'x')}});

    ScanSession& session = Session();
    ScanEngine engine(session);
    ScanHashes hashes;
    // The order matters: the hashes are attached before the scan, finished after it, and read only
    // then.
    engine.HashFilesInto(&hashes);
    ASSERT_EQ(engine.ScanFiles(tree_.Drive()), ScanOutcome::Completed);
    EXPECT_TRUE(session.ScanWarnings.empty()) << engine.Warnings().join(u'\n').toStdString();
    hashes.Finish();
    EXPECT_TRUE(hashes.Failures().isEmpty()) << "every file hashed, the deep one too";
    const std::vector<ManifestEntry> manifest = hashes.Manifest(drive);
    const QByteArray zeros7000 = QCryptographicHash::hash(QByteArray(7000, '\0'), QCryptographicHash::Sha256).toHex();
    EXPECT_NE(std::find(manifest.cbegin(), manifest.cend(), ManifestEntry {deepPath + "DEEP.EXE", zeros7000}),
              manifest.cend())
        << "the file below the path limit in the manifest with its hash";

    QStringList listed = session.FoundFiles.Entries() + session.ExternalFiles.Entries();
    // Empty entries are dropped first, so they count neither as files nor as duplicates.
    listed.removeAll(QString());
    EXPECT_EQ(QSet<QString>(listed.cbegin(), listed.cend()).size(), listed.size()) << "each file listed once";
    EXPECT_EQ(session.FilesScanned, listed.size());
    // Listed text may hold replacement characters, so the comparison uses the real bytes that
    // FileBytesPath gives back.
    QSet<QByteArray> reached;
    for (const QString& path : listed)
        reached.insert(session.FileBytesPath(path));
    const QByteArray top = drive + '/';
    for (const Made& file : made)
        EXPECT_TRUE(reached.contains(top + file.bytes)) << file.bytes.constData();
    EXPECT_TRUE(reached.contains(top + deepPath + "DEEP.EXE"));
    EXPECT_TRUE(reached.contains(top + "pack.zip"));

    // With an empty index and an empty last argument nothing can be recognised, so the unknown
    // count equals the number of executables found.
    const QList<ExecutableMatch> matches
        = MatchAgainstCatalogue(ExecutablesIn(session.FoundFiles), ComponentIndex({}), {});
    LicenceAuditResult audit;
    SetUnknownPrograms(matches, session, audit);
    EXPECT_EQ(audit.UnknownCount, 4) << "both case twins, the deep program and the archived one";

    ReportContent content;
    content.Type = ReportType::PlainText;
    content.AllFiles = true;
    content.WrittenAt = QStringLiteral("now");
    const QStringList lines = ReportLines(content, session, CountsFoundByScan(session), audit);
    for (const Made& file : made) {
        // The expectation uses the same escaping as the report, so it cannot show by itself that
        // the escaping works. The loop over all lines further down checks that separately.
        const QString shown = EscapeControlCharacters(QFile::decodeName(top + file.bytes));
        EXPECT_TRUE(lines.contains(shown + QStringLiteral(" (") + file.sizeText + u')')) << shown.toStdString();
    }
    const QString deep = QFile::decodeName(top + deepPath + "DEEP.EXE");
    EXPECT_EQ(lines.count(deep + QStringLiteral(" (7 KB)")), 1) << "the deep program audited and sized";
    // The path starts below the extract folder, and 1500 / 1024 = 1.46 rounds to 1 KB.
    EXPECT_TRUE(lines.contains(QStringLiteral("Archive file: /pack.zip/Inner.exe (1 KB)")))
        << "the archive form below a relative TELVA_HOME";
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\t')) << line.toStdString();
        EXPECT_FALSE(line.startsWith(QLatin1String("external"))) << line.toStdString();
    }
    EXPECT_FALSE(lines.contains(QStringLiteral("SCAN WARNINGS")));
}

// A folder removed while the walk is under way: the warning names it and its reason, and the
// report's section and the summary's line give the same count.
TEST_P(ScanRecord, IncompleteScanIsWarnedOfInTheReportAndTheSummaryLineAlike)
{
    // The walk may take siblings in any order. With three folders, whichever comes first leaves
    // others still to be entered.
    for (const char* name : {"A", "B", "C"})
        tree_.File(QString::fromLatin1(name) + QStringLiteral("/f.txt"));
    // At the first file listed only its own folder has been entered: another is removed.
    struct Remover : ScanObserver {
        QString drive;
        // Also serves as the flag that the removal has been done, so later files change nothing.
        QString gone;
        void FileListed(const QString& path, std::int32_t) override
        {
            if (!gone.isEmpty())
                return;
            for (const char* name : {"A", "B", "C"}) {
                const QString folder = drive + u'/' + QLatin1String(name);
                // Skips the folder that holds the listed file. If A/f.txt comes first, B is
                // removed; if B/f.txt or C/f.txt does, A is.
                if (!path.startsWith(folder + u'/')) {
                    QDir(folder).removeRecursively();
                    gone = folder;
                    return;
                }
            }
        }
    } remover;
    remover.drive = tree_.Drive();
    ScanSession& session = Session();
    ScanEngine engine(session, &remover);
    ASSERT_EQ(engine.ScanFiles(tree_.Drive()), ScanOutcome::Completed);
    EXPECT_EQ(session.FoundFiles.Count(), 2);
    ASSERT_EQ(session.ScanWarnings.size(), 1U);
    const ScanWarning& warning = session.ScanWarnings.front();
    EXPECT_EQ(warning.Path, remover.gone);
    EXPECT_EQ(warning.Reason, QStringLiteral("no longer there"));
    // Error 2 is ENOENT, the system's code for a path that does not exist.
    EXPECT_EQ(warning.Text, QStringLiteral("Error 2 ") + remover.gone);

    for (const ReportType type : {ReportType::PlainText, ReportType::Html}) {
        ReportContent content;
        content.Type = type;
        const QStringList lines = ReportLines(content, session, CountsFoundByScan(session), LicenceAuditResult());
        const qsizetype at = lines.indexOf(QStringLiteral("SCAN WARNINGS"));
        const qsizetype htmlAt = lines.indexOf(QStringLiteral("<B><FONT color='FFFFFF'>SCAN WARNINGS</FONT></B><BR>"));
        // Only the heading that belongs to the report type is used, and a result of -1 fails the
        // assertion below.
        const qsizetype heading = type == ReportType::PlainText ? at : htmlAt;
        ASSERT_GE(heading, 0);
        const QString lineEnd = type == ReportType::Html ? QStringLiteral("<BR>") : QString();
        EXPECT_TRUE(lines.mid(heading).contains(ScanIncompleteText(1) + lineEnd));
        EXPECT_EQ(lines.last(), ScanWarningLine(warning) + lineEnd);
    }
    // The report was compared with the output of this same function, so the literal here pins the
    // actual wording.
    EXPECT_EQ(ScanIncompleteText(session.ScanWarnings.size()), QStringLiteral("Scan incomplete - 1 warning"));
}

// A folder the scan may not read: root reads mode-000 folders, so as root the scan runs in a
// child that has dropped to "nobody". The report's section names the folder and the reason and
// counts as the summary's line does.
TEST_P(ScanRecord, UnreadableFolderIsWarnedOfInTheReportAsTheSummaryCounts)
{
    for (const char* name : {"A", "B", "C"})
        tree_.File(QString::fromLatin1(name) + QStringLiteral("/f.txt"));
    const QString top = tree_.Scratch().section(u'/', 0, -2);
    // QTemporaryDir makes its folder for the owner alone. Without these rights the unprivileged
    // child could not reach the drive at all.
    QFile::setPermissions(top, QFile::permissions(top) | QFile::ReadOther | QFile::ExeOther);
    const QString locked = tree_.Drive() + QStringLiteral("/B");
    QFile::setPermissions(locked, {});
    // Runs on every way out of the test, a failed ASSERT included, so B can be emptied in the
    // cleanup. The child leaves through _exit, which skips destructors, so only the parent unlocks
    // the folder.
    const auto restored = qScopeGuard(
        [&locked] { QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });

    int channel[2] = {-1, -1};
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        // The group is dropped first, because after setuid the process no longer has the right to
        // change it. Exit codes 3, 4 and 5 tell the parent which stage failed.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        ScanSession& session = Session();
        ScanEngine engine(session);
        if (engine.ScanFiles(tree_.Drive()) != ScanOutcome::Completed)
            ::_exit(4);
        ReportContent content;
        content.Type = ReportType::PlainText;
        QStringList lines = ReportLines(content, session, CountsFoundByScan(session), LicenceAuditResult());
        // Prepended before the summary text, so the count ends up as the second line and the
        // summary as the first.
        lines.prepend(QString::number(session.FoundFiles.Count()));
        lines.prepend(ScanIncompleteText(session.ScanWarnings.size()));
        const QByteArray out = lines.join(u'\n').toUtf8();
        const bool written = ::write(channel[1], out.constData(), out.size()) == out.size();
        ::_exit(written ? 0 : 5);
    }
    ::close(channel[1]);
    QByteArray out;
    char buffer[4096];
    // The read reports the end only when no write end is open, which is why the parent closed its
    // own copy. Draining the pipe before waitpid keeps a child with much output from blocking for
    // good.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const QStringList lines = QString::fromUtf8(out).split(u'\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0), QStringLiteral("Scan incomplete - 1 warning")) << "the summary's line";
    EXPECT_EQ(lines.at(1), QStringLiteral("2")) << "the folders beside it are listed";
    const qsizetype section = lines.indexOf(QStringLiteral("SCAN WARNINGS"));
    ASSERT_GE(section, 0);
    // Compares everything from the heading to the end, so a second warning or a trailing line
    // would fail too.
    EXPECT_EQ(lines.mid(section),
              (QStringList {QStringLiteral("SCAN WARNINGS"), QStringLiteral("-------------"), lines.at(0),
                            QStringLiteral("Error 13 ") + locked + QStringLiteral(" (permission denied)")}));
}

// Test name suffixes may not contain dots or hyphens, so each case carries a plain name beside its
// locale.
INSTANTIATE_TEST_SUITE_P(Locales, ScanRecord, ::testing::Values(LocaleCase {"C", "C"}, LocaleCase {"CUtf8", "C.UTF-8"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace telva
