/*
 * Turns lists of paths and SHA-256 hashes into sha256sum text and back. Writing goes through one
 * QSaveFile per manifest: Open, then Write, optionally Sync, then Commit, and without Commit the
 * target keeps its old content. Both Write overloads share WriteLines, which formats blocks side
 * by side through AppendManifestLine, the one place that decides how a line looks. Reading takes
 * the whole file into memory and passes it line by line to ParseManifestLine, which undoes the
 * escaping and refuses paths that leave the drive.
 */
#include "hash/Manifest.h"

#include "shell/AppPaths.h"
#include "shell/FileHelpers.h"
#include "shell/SideBySide.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <utility>
#include <vector>

namespace telva {

namespace {

// A SHA-256 is 32 bytes, two hexadecimal digits each.
constexpr qsizetype HexDigits = 64;

bool NeedsEscape(QByteArrayView path)
{
    return path.contains('\\') || path.contains('\n') || path.contains('\r');
}

// Checks the characters only: an empty text passes, so the caller has to settle the length first.
bool IsLowerHex(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Undoes the escaping of AppendManifestLine. A backslash at the very end, or one before any
// character but a backslash, n or r, gives nullopt, so a damaged name is refused and not guessed
// at.
std::optional<QByteArray> Unescaped(QByteArrayView name)
{
    QByteArray path;
    path.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            path += name[i];
            continue;
        }
        // Steps on to the character after the backslash; the loop's own ++i then passes over the
        // pair.
        if (++i == name.size())
            return std::nullopt;
        switch (name[i]) {
        case '\\':
            path += '\\';
            break;
        case 'n':
            path += '\n';
            break;
        case 'r':
            path += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return path;
}

// A replica is verified below its own root only.
bool StaysOnDrive(const QByteArray& path)
{
    if (path.isEmpty() || path.startsWith('/'))
        return false;
    // Whole components are compared: "a..b/c" is accepted, while "a/../b" is refused even though
    // it would end up below the root.
    const QList<QByteArray> parts = path.split('/');
    return std::none_of(parts.cbegin(), parts.cend(), [](const QByteArray& part) { return part == ".."; });
}

} // namespace

QByteArray ManifestLine(const ManifestEntry& entry)
{
    QByteArray line;
    AppendManifestLine(line, entry.Sha256, entry.Path);
    // AppendManifestLine ends the line with a line feed, which is one byte and not part of this
    // result.
    line.chop(1);
    return line;
}

void AppendManifestLine(QByteArray& out, QByteArrayView sha256, QByteArrayView path)
{
    if (!NeedsEscape(path)) {
        out.append(sha256).append("  ", 2).append(path).append('\n');
        return;
    }
    // The leading backslash tells a reader that the path is escaped. For a path of x, a line feed
    // and y, the line is a backslash, the hash, two blanks and x\ny, still a single line of text.
    out.append('\\').append(sha256).append("  ", 2);
    for (const char c : path) {
        if (c == '\\')
            out.append("\\\\", 2);
        else if (c == '\n')
            out.append("\\n", 2);
        else if (c == '\r')
            out.append("\\r", 2);
        else
            out.append(c);
    }
    out.append('\n');
}

std::optional<ManifestEntry> ParseManifestLine(QByteArrayView line)
{
    // The mark is taken off before the checks below, which count their fixed positions from the
    // first digit of the hash.
    const bool escaped = line.startsWith('\\');
    if (escaped)
        line = line.sliced(1);
    // hash, a blank, then a blank (text) or an asterisk (binary), then the path
    if (line.size() < HexDigits + 3 || line[HexDigits] != ' '
        || (line[HexDigits + 1] != ' ' && line[HexDigits + 1] != '*'))
        return std::nullopt;
    // Upper-case digits are accepted and lowered here, because hashes are later compared byte for
    // byte as text.
    const QByteArray hash = line.first(HexDigits).toByteArray().toLower();
    if (!IsLowerHex(hash))
        return std::nullopt;
    // The path starts at 64 + 2 = 66, and the size check above guarantees it has at least one
    // byte. Blanks in it are kept, leading and trailing ones too.
    const QByteArrayView name = line.sliced(HexDigits + 2);
    // A backslash in a line without the leading mark is an ordinary character of the name and
    // stays as it is.
    std::optional<QByteArray> path = escaped ? Unescaped(name) : std::optional(name.toByteArray());
    if (!path || !StaysOnDrive(*path))
        return std::nullopt;
    return ManifestEntry {std::move(*path), hash};
}

namespace {

// Lines are gathered into blocks of this many, so that a manifest of a hundred thousand files
// is a few dozen writes. Formatting them is most of the manifest's writing, and the manifest
// beside a report is waited for once the report is written: the blocks of a large disc are
// formatted a few at a time side by side, and written in their order.
constexpr std::size_t LinesPerBlock = 8192;

template<typename Lines, typename Line>
void WriteLines(QSaveFile& out, const Lines& lines, Line line)
{
    const std::size_t count = lines.size();
    // One buffer per processor thread, used again in every round, so memory is bounded by a round
    // and not by the manifest.
    std::vector<QByteArray> blocks(ProcessorThreads());
    for (std::size_t start = 0; start < count; start += blocks.size() * LinesPerBlock) {
        // The blocks still needed, rounded up, but no more than there are buffers. With 20,000
        // lines and 4 buffers: (20,000 + 8,191) / 8,192 = 3 blocks, the last one holding 3,616
        // lines.
        const std::size_t filled = std::min(blocks.size(), (count - start + LinesPerBlock - 1) / LinesPerBlock);
        SideBySide(filled, [&](std::size_t block) {
            QByteArray& text = blocks[block];
            // Emptied with resize and not clear, so that the memory of the last round is kept for
            // this one.
            text.resize(0);
            const std::size_t from = start + block * LinesPerBlock;
            for (std::size_t i = from; i < std::min(count, from + LinesPerBlock); ++i)
                line(text, lines[i]);
        });
        // Written by the calling thread alone, in block order, which needs SideBySide to have
        // returned with every block filled. A failed write is remembered by QSaveFile and makes
        // its commit fail, so it is reported there.
        for (std::size_t block = 0; block < filled; ++block)
            out.write(blocks[block]);
    }
}

template<typename Lines>
std::optional<ManifestError> WriteWhole(const QString& file, const Lines& lines)
{
    ManifestFile out(file);
    if (std::optional<ManifestError> failed = out.Open())
        return failed;
    out.Write(lines);
    return out.Commit();
}

} // namespace

ManifestFile::ManifestFile(QString file) : file_(std::move(file)) { }

// Defined here because the header only declares QSaveFile, and unique_ptr needs the whole type to
// delete it.
ManifestFile::~ManifestFile() = default;

std::optional<ManifestError> ManifestFile::Open()
{
    // out_ is null until this line, so Write, Sync and Commit may only follow an Open that
    // succeeded.
    out_ = std::make_unique<QSaveFile>(file_);
    if (!out_->open(QIODevice::WriteOnly))
        return ManifestError {QStringLiteral("cannot create ") + file_ + QStringLiteral(": ") + out_->errorString(), 0,
                              0};
    return std::nullopt;
}

void ManifestFile::Write(const ManifestLineViews& lines)
{
    // The views hold the path first and the hash second, the other way round from
    // AppendManifestLine's parameters.
    WriteLines(*out_, lines, [](QByteArray& block, const std::pair<QByteArrayView, QByteArrayView>& line) {
        AppendManifestLine(block, line.second, line.first);
    });
}

void ManifestFile::Write(const std::vector<ManifestEntry>& entries)
{
    WriteLines(*out_, entries, [](QByteArray& block, const ManifestEntry& entry) {
        AppendManifestLine(block, entry.Sha256, entry.Path);
    });
}

void ManifestFile::Sync()
{
    // flush hands Qt's own buffer to the system; without it fdatasync would miss the bytes still
    // held in the process.
    if (out_->flush())
        ::fdatasync(out_->handle());
}

std::optional<ManifestError> ManifestFile::Commit()
{
    // Only here does the new file take the old one's name; on failure the old one stays.
    if (!out_->commit())
        return ManifestError {QStringLiteral("cannot write ") + file_ + QStringLiteral(": ") + out_->errorString(), 0,
                              0};
    return std::nullopt;
}

std::optional<ManifestError> WriteManifest(const QString& file, const std::vector<ManifestEntry>& entries)
{
    return WriteWhole(file, entries);
}

std::optional<ManifestError> WriteManifestLines(const QString& file, const ManifestLineViews& lines)
{
    return WriteWhole(file, lines);
}

// All or nothing: either every line was read, or Error is set and Entries is empty. An empty file
// gives no entries and no error.
ManifestContents ReadManifest(const QString& file)
{
    ManifestContents contents;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        // ENOENT lets a caller tell a manifest that does not exist from one that exists but cannot
        // be opened.
        const int number = in.error() == QFileDevice::OpenError && !in.exists() ? ENOENT : EIO;
        contents.Error = ManifestError {QStringLiteral("cannot open ") + file + QStringLiteral(": ") + in.errorString(),
                                        0, number};
        return contents;
    }
    // readAll has no way to report a failure in its result, so the error is asked for afterwards;
    // otherwise a manifest cut short could pass for a complete one.
    const QByteArray text = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        contents.Error
            = ManifestError {QStringLiteral("cannot read ") + file + QStringLiteral(": ") + in.errorString(), 0, EIO};
        return contents;
    }
    int lineNumber = 0;
    // Walks through views into text, which has to outlive the loop; the entries hold copies. A
    // last line without a line feed is read too, and a line feed at the end adds no empty line,
    // but a blank line in between is an error.
    for (QByteArrayView rest(text); !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        ++lineNumber;
        std::optional<ManifestEntry> entry = ParseManifestLine(line);
        if (!entry) {
            contents.Error = ManifestError {file + QStringLiteral(", line ") + QString::number(lineNumber)
                                                + QStringLiteral(": not a line of a SHA-256 manifest"),
                                            lineNumber, 0};
            contents.Entries.clear();
            return contents;
        }
        contents.Entries.push_back(std::move(*entry));
    }
    return contents;
}

QString ManifestFilePath(const QString& catalogueNumber)
{
    return JoinPath(ReportsFolder(), SafeFileName(catalogueNumber + QStringLiteral(".sha256")));
}

} // namespace telva
