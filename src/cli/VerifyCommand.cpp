#include "CommandLine.h"
#include "Commands.h"
#include "hash/Manifest.h"
#include "hash/ManifestVerify.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTextStream>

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
    // QCommandLineParser takes the first element for the program's name and skips it, so one is
    // put in front; without it the first real option would be lost.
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
    // An option left out and one given an empty value both read as an empty string, so this one
    // test refuses either.
    if (options.Drive.isEmpty() || options.Manifest.isEmpty()) {
        error = QStringLiteral("--drive and --manifest are required");
        return false;
    }
    return true;
}

// Paths are the replica's own bytes; JSON needs text, so names that are not UTF-8 are shown
// with replacement characters there.
JsonMembers::Writer PathsToJson(const std::vector<QByteArray>& paths)
{
    return [&paths](JsonWriter& writer) {
        writer.BeginArray();
        for (const QByteArray& path : paths)
            writer.StringUtf8(path);
        writer.EndArray();
    };
}

// Written as it is made: a replica that differs everywhere lists every file of the disc.
std::optional<Failure> PrintJson(const VerifyOptions& options, const ReplicaComparison& result)
{
    JsonMembers out;
    out.Set(QStringLiteral("drive"), QDir::cleanPath(QFileInfo(options.Drive).absoluteFilePath()));
    out.Set(QStringLiteral("manifest"), QFileInfo(options.Manifest).absoluteFilePath());
    out.Set(QStringLiteral("identical"), result.Same());
    out.Set(QStringLiteral("files_identical"), QJsonValue(qint64(result.Identical)));
    out.Set(QStringLiteral("changed"), PathsToJson(result.Changed));
    out.Set(QStringLiteral("missing"), PathsToJson(result.Missing));
    out.Set(QStringLiteral("extra"), PathsToJson(result.Extra));
    out.Set(QStringLiteral("unreadable"), [&result](JsonWriter& writer) {
        writer.BeginArray();
        for (const UnreadablePath& path : result.Unreadable)
            writer.Value(QJsonObject {{QStringLiteral("path"), QString::fromUtf8(path.Path)},
                                      {QStringLiteral("error"), SystemErrorText(path.Error)}});
        writer.EndArray();
    });
    out.Set(QStringLiteral("summary"), ReplicaSummaryLine(result));
    return PrintJsonObject(out);
}

// One line per difference, the path written as its bytes so that any name can be copied back.
std::optional<Failure> PrintText(const ReplicaComparison& result)
{
    return PrintOutput([&result](OutputStream& out) {
        const auto print = [&out](const char* what, const QByteArray& path, const QByteArray& detail = {}) {
            out.Write(what);
            out.Write('\t');
            out.Write(path);
            if (!detail.isEmpty()) {
                out.Write('\t');
                out.Write(detail);
            }
            out.Write('\n');
        };
        for (const QByteArray& path : result.Changed)
            print("changed", path);
        for (const QByteArray& path : result.Missing)
            print("missing", path);
        for (const QByteArray& path : result.Extra)
            print("extra", path);
        for (const UnreadablePath& path : result.Unreadable)
            print("unreadable", path.Path, SystemErrorText(path.Error).toUtf8());
        out.WriteUtf8(ReplicaSummaryLine(result));
        out.Write('\n');
    });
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
    // A list cut short by a full disc is no answer, whatever the replica holds.
    if (const std::optional<Failure> failure = options.Json ? PrintJson(options, result) : PrintText(result))
        return Report(QStringLiteral("telva-cli verify"), *failure);
    if (!result.Unreadable.empty())
        return ExitIoError;
    return result.Same() ? ExitIdentical : ExitDifferent;
}

} // namespace telva::cli
