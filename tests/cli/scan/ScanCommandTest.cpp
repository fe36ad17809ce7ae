#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct CliRun {
    int exitCode = -1;
    QJsonObject json;
    QByteArray out;
    QByteArray err;
};

// Makes the parent folders as needed. A failed open ends just this helper and marks the test as
// failed.
void Write(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A value that is missing or not an array gives an empty list, and an item that is not a string
// gives an empty text; tests that care about the difference check isArray themselves.
QStringList Texts(const QJsonValue& value)
{
    QStringList texts;
    for (const QJsonValue& item : value.toArray())
        texts.append(item.toString());
    return texts;
}

class ScanCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drive and home are siblings, so files the program extracts into its home do not lie
        // inside the scanned folder.
        drive = root.filePath(QStringLiteral("drive"));
        home = root.filePath(QStringLiteral("home"));
        QDir().mkpath(drive);
        QDir().mkpath(home);
    }

    // Runs telva-cli; when asUnprivileged is set the child drops to the "nobody" user first.
    CliRun Run(const QStringList& arguments, bool asUnprivileged = false)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TELVA_HOME"), home);
        process.setProcessEnvironment(environment);
        if (asUnprivileged) {
            process.setChildProcessModifier([] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(99);
            });
        }
        QString program = qEnvironmentVariable("TELVA_CLI");
        if (asUnprivileged) {
            // The build tree may lie where "nobody" cannot reach it (a checkout under /root):
            // a copy of the program and of the library beside it, with its commands, in the
            // test's own folder can always be started.
            const QString folder = QFileInfo(program).absolutePath();
            for (const QString& name : {QStringLiteral("telva-cli"), QStringLiteral("libtelva-cli.so")}) {
                const QString copy = root.filePath(name);
                if (!QFile::exists(copy) && QFile::copy(folder + u'/' + name, copy))
                    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ReadOther | QFile::ExeOther);
            }
            program = root.filePath(QStringLiteral("telva-cli"));
        }
        if (!outputFile.isEmpty())
            process.setStandardOutputFile(outputFile);
        process.start(program, QStringList {QStringLiteral("scan")} + arguments);
        CliRun run;
        if (!process.waitForFinished(60000))
            return run;
        run.exitCode = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        run.json = QJsonDocument::fromJson(run.out).object();
        return run;
    }

    // The form in which the program lists a file of the drive: the full path, not the relative
    // one.
    QString Listed(const QString& relative) const { return drive + u'/' + relative; }

    QTemporaryDir root;
    QString drive;
    QString home;
    QString outputFile; // standard output goes here when set
};

// A file named by raw bytes, which need not be valid UTF-8.
void WriteRaw(const QString& folder, const QByteArray& name)
{
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
}

// The document is written member by member as it is made: it must be the very bytes
// QJsonDocument writes for the same object, whatever the names on the disc hold.
TEST_F(ScanCommand, JsonIsTheDocumentQJsonDocumentWritesForTheSameObject)
{
    for (const QByteArray& name :
         {QByteArray("tab\there.txt"), QByteArray("line\nbreak.avi"), QByteArray("esc\x1b[31m.doc"),
          QByteArray("quote\"back\\slash.mp3"), QByteArray("del\x7f.jpg"), QByteArray("caf\xc3\xa9.EXE"),
          QByteArray("note \xf0\x9f\x8e\xb5.wav"), QByteArray("sep\xe2\x80\xa8.txt"), QByteArray("latin1 \xe9\xff.txt"),
          QByteArray("replacement \xef\xbf\xbd.txt")})
        WriteRaw(drive, name);
    const CliRun run = Run({QStringLiteral("--drive"), drive, QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(run.out, document.toJson(QJsonDocument::Compact) + '\n');
    EXPECT_EQ(document.object().value(QStringLiteral("files")).toArray().size(), 10);
}

// Standard output on a full disc: the lists are cut short, so the scan is no success, whether
// the failure comes part-way through the files or only with the last piece, as JSON or as lines.
TEST_F(ScanCommand, ListsCutShortByAFullDiscAreAnOutputFailure)
{
    const struct {
        const char* Case;
        int Files;
        QStringList Format;
    } cases[] = {{"JSON, a few files", 3, {QStringLiteral("--json")}},
                 {"JSON, more than one piece of output", 3000, {QStringLiteral("--json")}},
                 {"lines, a few files", 3, {}},
                 {"lines, more than one piece of output", 3000, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        QDir(drive).removeRecursively();
        for (int i = 0; i < c.Files; ++i)
            Write(drive + QStringLiteral("/a folder name long enough to fill the output/file %1.doc").arg(i));
        outputFile = QStringLiteral("/dev/full");
        const CliRun run = Run(QStringList {QStringLiteral("--drive"), drive} + c.Format);
        outputFile.clear();
        EXPECT_EQ(run.exitCode, 74);
        EXPECT_TRUE(run.err.contains("standard output: No space left on device")) << run.err.toStdString();
    }
}

TEST_F(ScanCommand, PrintsTheListsAsOneJsonObject)
{
    Write(drive + QStringLiteral("/movie.avi"));
    Write(drive + QStringLiteral("/notes.doc"));
    Write(home + QStringLiteral("/extract/stale.txt")); // left over from an earlier run
    // zip does not create the folder of its target, so A has to exist before the archive is
    // written.
    QDir(drive).mkdir(QStringLiteral("A"));
    // Given a full path, zip stores the folders too, without the leading slash. The extracted
    // member therefore lies several levels below the archive's folder, which is why its path is
    // checked later by its start and its end.
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("zip"),
                  {QStringLiteral("-q"), drive + QStringLiteral("/A/PACK.ZIP"), drive + QStringLiteral("/notes.doc")}),
              0);

    // Executables left out: with a client named they would bring in the licence audit and its database.
    const CliRun run = Run({QStringLiteral("--drive"), drive, QStringLiteral("--client-id"), QStringLiteral("7"),
                            QStringLiteral("--catalogue"), QStringLiteral("CAT-1"), QStringLiteral("--kinds"),
                            QStringLiteral("video,text"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_EQ(run.json.value(QStringLiteral("drive")).toString(), QDir::cleanPath(drive));
    // movie.avi, notes.doc, A/PACK.ZIP and the notes.doc extracted from the archive make four. The
    // stale file in the extract folder must not be counted.
    EXPECT_EQ(run.json.value(QStringLiteral("files_scanned")).toInt(), 4);
    const QStringList found = Texts(run.json.value(QStringLiteral("found")));
    ASSERT_EQ(found.size(), 2);
    EXPECT_TRUE(found.contains(Listed(QStringLiteral("movie.avi"))));
    EXPECT_EQ(found.last(), Listed(QStringLiteral("A/PACK.ZIP")));
    // Both copies of notes.doc are expected here although the chosen kinds are video and text,
    // with the drive's own file ahead of the extracted one.
    const QStringList external = Texts(run.json.value(QStringLiteral("external")));
    ASSERT_EQ(external.size(), 2);
    EXPECT_EQ(external.first(), Listed(QStringLiteral("notes.doc")));
    EXPECT_TRUE(external.last().startsWith(home + QStringLiteral("/extract/A/PACK.ZIP/")));
    EXPECT_TRUE(external.last().endsWith(QStringLiteral("/notes.doc")));
    EXPECT_TRUE(run.json.value(QStringLiteral("warnings")).isArray());
    EXPECT_TRUE(run.json.value(QStringLiteral("warnings")).toArray().isEmpty());
    EXPECT_TRUE(run.json.value(QStringLiteral("complete")).toBool());
}

TEST_F(ScanCommand, EmptyDriveGivesEmptyArrays)
{
    const CliRun run = Run({QStringLiteral("--drive"), drive, QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0);
    // The default of -1 tells a missing key from a real zero.
    EXPECT_EQ(run.json.value(QStringLiteral("files_scanned")).toInt(-1), 0);
    for (const char* key : {"found", "external", "warnings"}) {
        // An absent key or a null would also look empty once converted, so the type is checked
        // first.
        ASSERT_TRUE(run.json.value(QLatin1String(key)).isArray()) << key;
        EXPECT_TRUE(run.json.value(QLatin1String(key)).toArray().isEmpty()) << key;
    }
}

TEST_F(ScanCommand, DriveThatCannotBeReadIsMissingInput)
{
    EXPECT_EQ(Run({QStringLiteral("--drive"), drive + QStringLiteral("/absent"), QStringLiteral("--json")}).exitCode,
              66);
}

TEST_F(ScanCommand, BadArgumentsAreRefused)
{
    // First no drive at all, then a kind name the command does not know; both give the status for
    // wrong usage.
    EXPECT_EQ(Run({QStringLiteral("--json")}).exitCode, 64);
    EXPECT_EQ(Run({QStringLiteral("--drive"), drive, QStringLiteral("--kinds"), QStringLiteral("sound")}).exitCode, 64);
}

// Root reads mode-000 folders, so as root the scan runs in a child that has dropped to "nobody".
TEST_F(ScanCommand, UnreadableFolderIsAWarningAndTheRestIsListed)
{
    // The folder to be locked has a neighbour on either side by name, so the listing must contain
    // files from both.
    for (const char* name : {"A", "B", "C"})
        Write(drive + u'/' + QLatin1String(name) + QStringLiteral("/f.txt"));
    // This local name hides the temporary folder of the fixture, hence the this->root in the block
    // below.
    const bool root = ::geteuid() == 0;
    if (root) {
        // The temporary folder is private to root; the child needs to read the drive and write the extract folder.
        const auto others = QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(this->root.path(), QFile::permissions(this->root.path()) | others);
        QFile::setPermissions(home, QFile::permissions(home) | others | QFile::WriteOther);
    }
    // An empty set of permissions is mode 000. It is applied after the files are written, since
    // nothing could be created in the folder afterwards without root's rights.
    QFile::setPermissions(drive + QStringLiteral("/B"), {});

    const CliRun run = Run({QStringLiteral("--drive"), drive, QStringLiteral("--json")}, root);
    // Restored before the first ASSERT, which could leave the test early; otherwise the temporary
    // folder might not be removable.
    QFile::setPermissions(drive + QStringLiteral("/B"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The scan went on past the folder, and says it is incomplete.
    ASSERT_EQ(run.exitCode, 3) << run.out.toStdString();
    // With true as the default, a missing key fails the check just as a wrong value does.
    EXPECT_FALSE(run.json.value(QStringLiteral("complete")).toBool(true));
    const QJsonArray warnings = run.json.value(QStringLiteral("warnings")).toArray();
    ASSERT_EQ(warnings.size(), 1);
    // 13 is EACCES on Linux, the error for a folder that may not be opened.
    EXPECT_EQ(warnings.first().toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("Error 13 ") + QDir::cleanPath(drive) + QStringLiteral("/B"));
    QStringList found = Texts(run.json.value(QStringLiteral("found")));
    // The order between folders is not what this test checks, so it is made fixed before
    // comparing.
    found.sort();
    EXPECT_EQ(found, (QStringList {Listed(QStringLiteral("A/f.txt")), Listed(QStringLiteral("C/f.txt"))}));
}

} // namespace
