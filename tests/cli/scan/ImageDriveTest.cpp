#include "../../core/scan/ContainerFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct CliRun {
    // Stays at -1 when the process does not finish in time, so a hung run cannot pass for a
    // successful one.
    int exitCode = -1;
    QJsonObject json;
    QByteArray err;
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A master folder with a program found by content, a ZIP and a 7-Zip archive each holding another program,
// and the ISO 9660 image xorriso makes of it (Rock Ridge and Joliet names).
class ImageDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(root.filePath(QStringLiteral("home")));
        const QByteArray program = ReadAll(QStringLiteral(TELVA_TEST_DATA "/pe/basic32.exe"));
        ASSERT_FALSE(program.isEmpty());
        const struct {
            const char* path;
            QByteArray content;
        } files[] = {
            {"SETUP.EXE", program},
            {"readme.txt", "read me\n"},
            {"Docs/Manual Chapter One.txt", QByteArray(5000, 'm')},
            {"Docs/cover.jpg", QByteArray(100, 'j')},
            {"Media/Intro Movie.mpg", QByteArray(2048, 'v')},
            {"Media/Sound/theme.wav", QByteArray(700, 'w')},
            {"Tools/helper.bin", "binary"},
            {"Tools/INSTALL.DAT", program},
            {"pack/inner/tool.exe", program},
            {"pack/inner/notes.txt", "notes\n"},
            {"more/app.exe", program},
        };
        for (const auto& file : files) {
            const QString path = master() + u'/' + QString::fromUtf8(file.path);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(file.content);
        }
        // The archive holds the "pack" folder, which then leaves the master.
        ASSERT_TRUE(QDir().mkpath(master() + QStringLiteral("/Setup")));
        ASSERT_EQ(Tool(QStringLiteral("zip"),
                       {QStringLiteral("-qr"), master() + QStringLiteral("/Setup/PACK.ZIP"), QStringLiteral("inner")},
                       master() + QStringLiteral("/pack")),
                  QString());
        QDir(master() + QStringLiteral("/pack")).removeRecursively();
        // A 7-Zip archive is expanded from the image as from the disc.
        ASSERT_EQ(Tool(QStringLiteral("7z"),
                       {QStringLiteral("a"), QStringLiteral("-bd"), master() + QStringLiteral("/Setup/DATA.7Z"),
                        QStringLiteral("app.exe")},
                       master() + QStringLiteral("/more")),
                  QString());
        QDir(master() + QStringLiteral("/more")).removeRecursively();
    }

    // Runs a tool; gives its error output when it fails.
    static QString Tool(const QString& program, const QStringList& arguments, const QString& folder = {})
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return program + QStringLiteral(": ") + QString::fromUtf8(process.readAllStandardError());
        return {};
    }

    [[nodiscard]] QString master() const { return root.filePath(QStringLiteral("master")); }

    QString MakeImage(const QString& name) const
    {
        const QString iso = root.filePath(name);
        EXPECT_EQ(Tool(QStringLiteral("xorriso"),
                       {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                        QStringLiteral("-R"), QStringLiteral("-J"), QStringLiteral("-V"),
                        QStringLiteral("CLIENT_MASTER"), QStringLiteral("-o"), iso, master()}),
                  QString());
        return iso;
    }

    // The space reserve beside the extract folder, when given, in bytes.
    CliRun Run(const QStringList& arguments, const QString& reserve = {}) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TELVA_HOME"), root.filePath(QStringLiteral("home")));
        if (!reserve.isEmpty())
            environment.insert(QStringLiteral("TELVA_TEST_EXTRACT_RESERVE_BYTES"), reserve);
        process.setProcessEnvironment(environment);
        process.start(qEnvironmentVariable("TELVA_CLI"), QStringList {QStringLiteral("scan")} + arguments);
        CliRun run;
        if (!process.waitForFinished(60000))
            return run;
        run.exitCode = process.exitCode();
        run.json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        run.err = process.readAllStandardError();
        return run;
    }

    // A list's paths with the scanned root written as "<drive>/"; files expanded from archives
    // lie in the extract folder on both sides.
    static QStringList Shown(const QJsonValue& list, const QString& root)
    {
        QStringList paths;
        for (const QJsonValue& item : list.toArray()) {
            QString path = item.isObject() ? item.toObject().value(QStringLiteral("path")).toString() : item.toString();
            if (path.startsWith(root + u'/'))
                path = QStringLiteral("<drive>") + path.mid(root.size());
            paths.append(path);
        }
        return paths;
    }

    // Removes the folder with its contents when the test object is destroyed, including the images
    // made by the tests.
    QTemporaryDir root;
};

// The image is walked as the disc: the same lists, counts, programs, hashes and archive members
// as the folder it was made from, under a root that names the image, with its volume label.
TEST_F(ImageDrive, ScansAnImageAsTheFolderItWasMadeFrom)
{
    const QString iso = MakeImage(QStringLiteral("master.iso"));
    const QString folderManifest = root.filePath(QStringLiteral("folder.sha256"));
    const QString imageManifest = root.filePath(QStringLiteral("image.sha256"));
    const CliRun folder = Run(
        {QStringLiteral("--drive"), master(), QStringLiteral("--json"), QStringLiteral("--manifest"), folderManifest});
    const CliRun image
        = Run({QStringLiteral("--drive"), iso, QStringLiteral("--json"), QStringLiteral("--manifest"), imageManifest});
    ASSERT_EQ(folder.exitCode, 0) << folder.err.toStdString();
    ASSERT_EQ(image.exitCode, 0) << image.err.toStdString();

    const QString imageRoot = image.json.value(QStringLiteral("drive")).toString();
    EXPECT_EQ(imageRoot, iso);
    const QString folderRoot = folder.json.value(QStringLiteral("drive")).toString();
    EXPECT_EQ(image.json.value(QStringLiteral("files_scanned")), folder.json.value(QStringLiteral("files_scanned")));
    EXPECT_EQ(image.json.value(QStringLiteral("files_scanned")).toInt(), 13);
    for (const char* list : {"found", "external", "programs_found_by_content"}) {
        QStringList fromImage = Shown(image.json.value(QLatin1String(list)), imageRoot);
        QStringList fromFolder = Shown(folder.json.value(QLatin1String(list)), folderRoot);
        // Sibling order is the file system's own on both sides; the sets and counts must agree.
        fromImage.sort();
        fromFolder.sort();
        EXPECT_EQ(fromImage, fromFolder) << list;
    }
    EXPECT_TRUE(Shown(image.json.value(QStringLiteral("programs_found_by_content")), imageRoot)
                    .contains(QStringLiteral("<drive>/Tools/INSTALL.DAT")));
    const QStringList found = Shown(image.json.value(QStringLiteral("found")), imageRoot);
    EXPECT_EQ(found.filter(QStringLiteral("/extract/Setup/PACK.ZIP/inner/tool.exe")).size(), 1)
        << found.join(u' ').toStdString();
    EXPECT_EQ(found.filter(QStringLiteral("/app.exe")).size(), 1) << found.join(u' ').toStdString();
    // Sizes and version information are the disc's own.
    const auto firstByContent = [](const auto& run, const char* member) {
        return run.json.value(QStringLiteral("programs_found_by_content"))
            .toArray()
            .at(0)
            .toObject()
            .value(QLatin1String(member));
    };
    for (const char* member : {"bytes", "version_name"})
        EXPECT_EQ(firstByContent(image, member), firstByContent(folder, member)) << member;
    // Every file hashed as it was read out of the image, by its path below the drive.
    const QByteArray manifest = ReadAll(imageManifest);
    EXPECT_FALSE(manifest.isEmpty());
    EXPECT_EQ(manifest, ReadAll(folderManifest));

    const QJsonObject about = image.json.value(QStringLiteral("image")).toObject();
    EXPECT_EQ(about.value(QStringLiteral("volume_label")).toString(), QStringLiteral("CLIENT_MASTER"));
    EXPECT_FALSE(about.value(QStringLiteral("truncated")).toBool());
    EXPECT_FALSE(folder.json.contains(QStringLiteral("image")));
    // Nothing of the image is left behind beside the extract folder.
    EXPECT_EQ(
        QDir(root.filePath(QStringLiteral("home"))).entryList({QStringLiteral("extract-image-*")}, QDir::AllEntries),
        QStringList());
}

// An image cut short: what its file system still reaches is listed, and the scan says why the rest is not.
TEST_F(ImageDrive, ACutImageIsScannedWithTheTruncatedImageWarning)
{
    const QString iso = MakeImage(QStringLiteral("cut.iso"));
    QFile file(iso);
    ASSERT_TRUE(file.resize(file.size() - 2 * 2048 * 4));
    const CliRun run = Run({QStringLiteral("--drive"), iso, QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    const QJsonObject about = run.json.value(QStringLiteral("image")).toObject();
    EXPECT_TRUE(about.value(QStringLiteral("truncated")).toBool());
    bool warned = false;
    for (const QJsonValue& warning : run.json.value(QStringLiteral("warnings")).toArray()) {
        const QJsonObject item = warning.toObject();
        if (item.value(QStringLiteral("reason")) == QStringLiteral("truncated image")) {
            warned = true;
            EXPECT_TRUE(item.value(QStringLiteral("text")).toString().contains(QStringLiteral("is a truncated image")));
        }
    }
    EXPECT_TRUE(warned) << QJsonDocument(run.json).toJson().toStdString();
    EXPECT_GT(run.json.value(QStringLiteral("files_scanned")).toInt(), 0);
}

// Files are copied out of the image only within the space reserve: what would not leave it
// free is listed all the same, named in a warning, and neither hashed nor probed.
TEST_F(ImageDrive, FilesBeyondTheSpaceReserveAreListedAndNamed)
{
    const QString iso = MakeImage(QStringLiteral("master.iso"));
    const CliRun run
        = Run({QStringLiteral("--drive"), iso, QStringLiteral("--json")}, QStringLiteral("4611686018427387904"));
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_EQ(run.json.value(QStringLiteral("files_scanned")).toInt(), 10) << "no archive could be expanded";
    QStringList named;
    for (const QJsonValue& warning : run.json.value(QStringLiteral("warnings")).toArray()) {
        const QJsonObject item = warning.toObject();
        if (item.value(QStringLiteral("reason")) == QStringLiteral("disk full"))
            named.append(item.value(QStringLiteral("path")).toString().mid(iso.size()));
    }
    named.sort();
    EXPECT_EQ(named,
              (QStringList {QStringLiteral("/Docs/Manual Chapter One.txt"), QStringLiteral("/Docs/cover.jpg"),
                            QStringLiteral("/Media/Intro Movie.mpg"), QStringLiteral("/Media/Sound/theme.wav"),
                            QStringLiteral("/SETUP.EXE"), QStringLiteral("/Setup/DATA.7Z"),
                            QStringLiteral("/Setup/PACK.ZIP"),
                            QStringLiteral("/Tools/INSTALL.DAT"), QStringLiteral("/Tools/helper.bin"),
                            QStringLiteral("/readme.txt")}));
    EXPECT_FALSE(run.json.contains(QStringLiteral("programs_found_by_content")));
}

TEST_F(ImageDrive, RefusesWhatIsNoReadableImage)
{
    QFile udf(root.filePath(QStringLiteral("dvd.iso")));
    ASSERT_TRUE(udf.open(QIODevice::WriteOnly));
    udf.write(telva::test::ContainerFixtures::UdfOnlyImage());
    udf.close();
    const CliRun run = Run({QStringLiteral("--drive"), udf.fileName(), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 66);
    EXPECT_TRUE(run.err.contains("holds a UDF file system only")) << run.err.toStdString();
}

} // namespace
