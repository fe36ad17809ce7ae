#include "Commands.h"
#include "hash/Manifest.h"
#include "hash/ManifestVerify.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace telva::cli {

namespace {

// The replica carries exactly the master's bytes, or it does not; the rest are the
// command line's usual reasons for not getting that far.
constexpr int ExitIdentical = 0;
constexpr int ExitDifferent = 1;
constexpr int ExitUsage = 64;
constexpr int ExitBadManifest = 65; // the manifest holds a line that is no manifest line
constexpr int ExitNoInput = 66; // the manifest or the replica cannot be opened
constexpr int ExitIoError = 74; // a file or folder of the replica could not be read

struct VerifyOptions {
    QString Drive;
    QString Manifest;
    bool Json = false;
};

bool ParseOptions(const QStringList& arguments, VerifyOptions& options, QString& error)
{
    QCommandLineParser parser;
    const QCommandLineOption drive(QStringLiteral("drive"), QStringLiteral("The replica: a mounted disc or a folder."),
                                   QStringLiteral("DIR"));
    const QCommandLineOption manifest(QStringLiteral("manifest"), QStringLiteral("The master's SHA-256 manifest."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print one JSON object."));
    parser.addOptions({drive, manifest, json});
    if (!parser.parse(QStringList {QStringLiteral("telva-cli verify")} + arguments)) {
        error = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument ") + parser.positionalArguments().first();
        return false;
    }
    options.Drive = parser.value(drive);
    options.Manifest = parser.value(manifest);
    options.Json = parser.isSet(json);
    if (options.Drive.isEmpty() || options.Manifest.isEmpty()) {
        error = QStringLiteral("--drive and --manifest are required");
        return false;
    }
    return true;
}

// Paths are the replica's own bytes; JSON needs text, so names that are not UTF-8 are shown
// with replacement characters there.
QJsonArray PathsToJson(const std::vector<QByteArray>& paths)
{
    QJsonArray array;
    for (const QByteArray& path : paths)
        array.append(QString::fromUtf8(path));
    return array;
}

void PrintJson(const VerifyOptions& options, const ReplicaComparison& result)
{
    QJsonArray unreadable;
    for (const UnreadablePath& path : result.Unreadable)
        unreadable.append(QJsonObject {{QStringLiteral("path"), QString::fromUtf8(path.Path)},
                                       {QStringLiteral("error"), SystemErrorText(path.Error)}});
    const QJsonObject out {
        {QStringLiteral("drive"), QDir::cleanPath(QFileInfo(options.Drive).absoluteFilePath())},
        {QStringLiteral("manifest"), QFileInfo(options.Manifest).absoluteFilePath()},
        {QStringLiteral("identical"), result.Same()},
        {QStringLiteral("files_identical"), QJsonValue(qint64(result.Identical))},
        {QStringLiteral("changed"), PathsToJson(result.Changed)},
        {QStringLiteral("missing"), PathsToJson(result.Missing)},
        {QStringLiteral("extra"), PathsToJson(result.Extra)},
        {QStringLiteral("unreadable"), unreadable},
        {QStringLiteral("summary"), ReplicaSummaryLine(result)},
    };
    QTextStream(stdout) << QJsonDocument(out).toJson(QJsonDocument::Compact) << '\n';
}

// One line per difference, the path written as its bytes so that any name can be copied back.
void PrintText(const ReplicaComparison& result)
{
    std::fflush(stdout);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return;
    const auto print = [&out](const char* what, const QByteArray& path, const QByteArray& detail = {}) {
        out.write(QByteArray(what) + '\t' + path + (detail.isEmpty() ? QByteArray() : '\t' + detail) + '\n');
    };
    for (const QByteArray& path : result.Changed)
        print("changed", path);
    for (const QByteArray& path : result.Missing)
        print("missing", path);
    for (const QByteArray& path : result.Extra)
        print("extra", path);
    for (const UnreadablePath& path : result.Unreadable)
        print("unreadable", path.Path, SystemErrorText(path.Error).toUtf8());
    out.write(ReplicaSummaryLine(result).toUtf8() + '\n');
}

} // namespace

int RunVerifyCommand(const QStringList& arguments)
{
    VerifyOptions options;
    QString error;
    if (!ParseOptions(arguments, options, error)) {
        QTextStream(stderr) << "telva-cli verify: " << error << '\n';
        return ExitUsage;
    }
    const ManifestContents manifest = ReadManifest(options.Manifest);
    if (manifest.Error) {
        QTextStream(stderr) << "telva-cli verify: " << manifest.Error->What << '\n';
        return manifest.Error->Line > 0 ? ExitBadManifest : ExitNoInput;
    }
    const ReplicaComparison result
        = VerifyReplica(QFile::encodeName(options.Drive), manifest.Entries, HashWorkersFor(options.Drive));
    if (!result.RootReadable) {
        QTextStream(stderr) << "telva-cli verify: cannot read the replica " << options.Drive << '\n';
        return ExitNoInput;
    }
    if (options.Json)
        PrintJson(options, result);
    else
        PrintText(result);
    if (!result.Unreadable.empty())
        return ExitIoError;
    return result.Same() ? ExitIdentical : ExitDifferent;
}

} // namespace telva::cli
