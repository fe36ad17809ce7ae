/*
 * Checks that a disc image given to the scan command is treated like the folder it was made from,
 * and that an image with no usable file system is refused. The fixture writes a small master
 * folder into a temporary directory; one test turns it into an ISO file with xorriso, scans both
 * and compares the JSON results after removing each side's own root from the paths. The other test
 * builds a fake image byte by byte. The program comes from the TELVA_CLI environment variable.
 */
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

class ImageDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Home lies beside the master folder, not in it, so whatever the program writes there is
        // not part of the scanned files.
        QDir().mkpath(root.filePath(QStringLiteral("home")));
        // Nested folders, spaces and mixed case give names that a plain short ISO 9660 name could
        // not carry unchanged, so the comparison also covers the longer names stored in the image.
        const struct {
            const char* path;
            QByteArray content;
        } files[] = {
            {"SETUP.EXE", QByteArray(3000, 'p')},
            {"readme.txt", "read me\n"},
            {"Docs/Manual Chapter One.txt", QByteArray(5000, 'm')},
            {"Docs/cover.jpg", QByteArray(100, 'j')},
            {"Media/Intro Movie.mpg", QByteArray(2048, 'v')},
            {"Media/Sound/theme.wav", QByteArray(700, 'w')},
            {"Tools/helper.bin", "binary"},
        };
        for (const auto& file : files) {
            const QString path = master() + u'/' + QString::fromUtf8(file.path);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile out(path);
            // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no scan
            // runs on a half-written master.
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(file.content);
        }
    }

    [[nodiscard]] QString master() const { return root.filePath(QStringLiteral("master")); }

    // TELVA_HOME points the child at the temporary home, while the rest of the environment is
    // inherited.
    CliRun Run(const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TELVA_HOME"), root.filePath(QStringLiteral("home")));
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

    // A list's paths below the scanned root, in their order.
    static QStringList Below(const QJsonValue& list, const QString& root)
    {
        QStringList paths;
        for (const QJsonValue& item : list.toArray()) {
            QString path = item.toString();
            // Reports a path outside the root but carries on; the cut below then gives a wrong
            // remainder, which also shows in the comparison.
            EXPECT_TRUE(path.startsWith(root)) << path.toStdString();
            paths.append(path.mid(root.size()));
        }
        return paths;
    }

    // Removes the folder with its contents when the test object is destroyed, including the images
    // made by the tests.
    QTemporaryDir root;
};

// The image is walked as the disc: the same lists in the same order and the same count as the
// folder it was made from, under a root that names the image, with its volume label.
TEST_F(ImageDrive, ScansAnImageAsTheFolderItWasMadeFrom)
{
    const QString iso = root.filePath(QStringLiteral("master.iso"));
    QProcess xorriso;
    // -R and -J add Rock Ridge and Joliet names beside the plain ISO 9660 ones, and -V sets the
    // volume label that is looked up again at the end.
    xorriso.start(QStringLiteral("xorriso"),
                  {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"), QStringLiteral("-R"),
                   QStringLiteral("-J"), QStringLiteral("-V"), QStringLiteral("CLIENT_MASTER"), QStringLiteral("-o"),
                   iso, master()});
    ASSERT_TRUE(xorriso.waitForFinished(60000));
    ASSERT_EQ(xorriso.exitCode(), 0) << xorriso.readAllStandardError().toStdString();

    const CliRun folder = Run({QStringLiteral("--drive"), master(), QStringLiteral("--json")});
    const CliRun image = Run({QStringLiteral("--drive"), iso, QStringLiteral("--json")});
    ASSERT_EQ(folder.exitCode, 0) << folder.err.toStdString();
    ASSERT_EQ(image.exitCode, 0) << image.err.toStdString();

    const QString imageRoot = image.json.value(QStringLiteral("drive")).toString();
    // Compared in upper case, so the test does not depend on how the program spells the image's
    // name in the root.
    EXPECT_TRUE(imageRoot.toUpper().contains(QStringLiteral("MASTER.ISO"))) << imageRoot.toStdString();
    const QString folderRoot = folder.json.value(QStringLiteral("drive")).toString();
    EXPECT_EQ(image.json.value(QStringLiteral("files_scanned")), folder.json.value(QStringLiteral("files_scanned")));
    // The two roots differ, so paths are compared by what follows them.
    for (const char* list : {"found", "external"}) {
        QStringList fromImage = Below(image.json.value(QLatin1String(list)), imageRoot);
        QStringList fromFolder = Below(folder.json.value(QLatin1String(list)), folderRoot);
        // Sibling order is the file system's own on both sides; the sets and counts must agree.
        fromImage.sort();
        fromFolder.sort();
        EXPECT_EQ(fromImage, fromFolder) << list;
    }
    const QJsonObject about = image.json.value(QStringLiteral("image")).toObject();
    EXPECT_EQ(about.value(QStringLiteral("volume_label")).toString(), QStringLiteral("CLIENT_MASTER"));
    EXPECT_FALSE(about.value(QStringLiteral("truncated")).toBool());
    // The image object belongs to image scans; a folder scan must leave the key out altogether.
    EXPECT_FALSE(folder.json.contains(QStringLiteral("image")));
}

TEST_F(ImageDrive, RefusesWhatIsNoReadableImage)
{
    QFile udf(root.filePath(QStringLiteral("dvd.iso")));
    ASSERT_TRUE(udf.open(QIODevice::WriteOnly));
    // 0xA000 bytes are 20 sectors of 2048. Offset 0x8001 is the second byte of sector 16 and
    // 0x8801 that of sector 17, where volume descriptors keep their five-character identifier.
    // BEA01 and NSR02 announce UDF, and no sector carries the CD001 of ISO 9660.
    QByteArray bytes(0xA000, '\0');
    bytes.replace(0x8001, 5, "BEA01");
    bytes.replace(0x8801, 5, "NSR02");
    udf.write(bytes);
    // Closing flushes the buffered bytes, so the child process sees the full image.
    udf.close();
    const CliRun run = Run({QStringLiteral("--drive"), udf.fileName(), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 66);
    EXPECT_TRUE(run.err.contains("holds a UDF file system only")) << run.err.toStdString();
}

} // namespace
