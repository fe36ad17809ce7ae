#include "shell/Settings.h"

#include "shell/AppPaths.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>
#include <utility>

namespace telva {
namespace {

// A value arrives through a 50-character buffer, the last place being the terminator.
constexpr qsizetype ValueCharacters = 49;
// Far above any real settings file; a larger one is not one, and reading it whole would
// hold up (or exhaust) the program for a single key.
constexpr qint64 MaximumFileBytes = qint64(1) << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

QByteArray Trimmed(const QByteArray& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text.at(begin)))
        ++begin;
    while (end > begin && IsBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool SameName(const QByteArray& name, const QString& wanted)
{
    return QString::fromUtf8(Trimmed(name)).compare(wanted.trimmed(), Qt::CaseInsensitive) == 0;
}

// One line of the file: [start, end) is its text without the line ending, next is
// where the following line starts.
struct Line {
    qsizetype start;
    qsizetype end;
    qsizetype next;
};

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QByteArray name; // section or key name, untrimmed
    QByteArray value;
};

ParsedLine Parse(const QByteArray& text)
{
    ParsedLine parsed;
    qsizetype first = 0;
    while (first < text.size() && IsBlank(text.at(first)))
        ++first;
    if (first < text.size() && text.at(first) == '[') {
        const qsizetype close = text.indexOf(']', first + 1);
        parsed.kind = LineKind::Section;
        parsed.name = text.mid(first + 1, close < 0 ? -1 : close - first - 1);
        return parsed;
    }
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.name = text.left(equals);
    parsed.value = text.mid(equals + 1);
    return parsed;
}

class ProfileText {
public:
    explicit ProfileText(QByteArray bytes)
        : bytes_(std::move(bytes))
    {
        // A byte-order mark belongs to no line, so that a first section behind it is found.
        qsizetype position = bytes_.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        while (position < bytes_.size()) {
            const qsizetype newline = bytes_.indexOf('\n', position);
            Line line{position, newline < 0 ? bytes_.size() : newline, newline < 0 ? bytes_.size() : newline + 1};
            if (newline > 0 && line.end > position && bytes_.at(line.end - 1) == '\r')
                --line.end;
            lines_.push_back(line);
            position = line.next;
        }
    }

    [[nodiscard]] const QByteArray& Bytes() const { return bytes_; }
    [[nodiscard]] QByteArray Text(qsizetype index) const
    {
        const Line& line = lines_.at(index);
        return bytes_.mid(line.start, line.end - line.start);
    }

    // The first section of that name, as the profile functions take it: index of its
    // header line.
    [[nodiscard]] std::optional<qsizetype> FindSection(const QString& section) const
    {
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            const ParsedLine parsed = Parse(Text(i));
            if (parsed.kind == LineKind::Section && SameName(parsed.name, section))
                return i;
        }
        return std::nullopt;
    }

    // One past the last line of the section that starts at header.
    [[nodiscard]] qsizetype SectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        while (i < lines_.size() && Parse(Text(i)).kind != LineKind::Section)
            ++i;
        return i;
    }

    [[nodiscard]] std::optional<qsizetype> FindKey(qsizetype header, const QString& key) const
    {
        const qsizetype end = SectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            const ParsedLine parsed = Parse(Text(i));
            if (parsed.kind == LineKind::Key && SameName(parsed.name, key))
                return i;
        }
        return std::nullopt;
    }

    // The file's own line ending, so that added lines match the rest.
    [[nodiscard]] QByteArray LineEnding() const
    {
        const qsizetype newline = bytes_.indexOf('\n');
        if (newline < 0) {
#ifdef Q_OS_WIN
            return QByteArrayLiteral("\r\n");
#else
            return QByteArrayLiteral("\n");
#endif
        }
        return newline > 0 && bytes_.at(newline - 1) == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    }

    [[nodiscard]] QByteArray WithKey(const QString& section, const QString& key, const QString& value) const
    {
        const QByteArray eol = LineEnding();
        const QByteArray keyLine = key.trimmed().toUtf8() + '=' + value.toUtf8();
        QByteArray result = bytes_;
        const std::optional<qsizetype> header = FindSection(section);
        if (!header) {
            if (!result.isEmpty() && !result.endsWith('\n'))
                result += eol;
            result += '[' + section.trimmed().toUtf8() + ']' + eol + keyLine + eol;
            return result;
        }
        if (const std::optional<qsizetype> found = FindKey(*header, key)) {
            const Line& line = lines_.at(*found);
            return result.replace(line.start, line.end - line.start, keyLine);
        }
        // A new key goes after the section's last line that is not blank, so that blank
        // lines before the next section stay where they are.
        qsizetype last = *header;
        for (qsizetype i = *header + 1; i < SectionEnd(*header); ++i) {
            if (!Trimmed(Text(i)).isEmpty())
                last = i;
        }
        const Line& line = lines_.at(last);
        const bool ended = line.next > line.end;
        // Only the file's last line can lack its line ending.
        return result.insert(line.next, ended ? keyLine + eol : eol + keyLine);
    }

private:
    QByteArray bytes_;
    QList<Line> lines_;
};

// The whole file when it is a regular one of at most MaximumFileBytes; nothing otherwise.
// A FIFO would block the open, a device such as /dev/zero would never end.
std::optional<QByteArray> ReadWholeFile(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > MaximumFileBytes)
        return std::nullopt;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file may have grown since it was looked at.
    QByteArray bytes = input.read(MaximumFileBytes + 1);
    if (input.error() != QFileDevice::NoError || bytes.size() > MaximumFileBytes)
        return std::nullopt;
    return bytes;
}

// The default device is a mount point here, which may be longer than the buffer (an
// automounted disc's label alone has up to 32 characters): it is read whole, so that the
// drive written is the drive read back.
bool IsReadWhole(const QString& section, const QString& key)
{
    return section.trimmed().compare(QLatin1String("Devices"), Qt::CaseInsensitive) == 0
        && key.trimmed().compare(QLatin1String("DefaultDevice"), Qt::CaseInsensitive) == 0;
}

QString FitBuffer(QString value, bool whole)
{
    if (!whole && value.size() > ValueCharacters) {
        value.truncate(ValueCharacters);
        if (value.back().isHighSurrogate())
            value.chop(1);
    }
    return value;
}

bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar());
}

} // namespace

QString ReadProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue)
{
    const bool whole = IsReadWhole(section, key);
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return FitBuffer(defaultValue, whole);
    // A file that cannot be read is read as one without the key.
    std::optional<QByteArray> bytes = ReadWholeFile(file);
    if (!bytes)
        return FitBuffer(defaultValue, whole);
    const ProfileText text(std::move(*bytes));
    const std::optional<qsizetype> header = text.FindSection(section);
    if (!header)
        return FitBuffer(defaultValue, whole);
    const std::optional<qsizetype> found = text.FindKey(*header, key);
    if (!found)
        return FitBuffer(defaultValue, whole);
    QByteArray value = Trimmed(Parse(text.Text(*found)).value);
    // The buffer ends at the first terminator, as a C string does.
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0)
        value.truncate(nul);
    return FitBuffer(QString::fromUtf8(value), whole);
}

bool WriteProfileString(const QString& file, const QString& section, const QString& key, const QString& value)
{
    // A line break or a bracket in a name, or a line break in a value, would change
    // other lines of the file than the one written.
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty() || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || section.contains(QLatin1Char(']')) || key.contains(QLatin1Char('=')) ||
        key.trimmed().startsWith(QLatin1Char('[')))
        return false;

    // The rest of the file is kept, so a file that cannot be read whole cannot be written.
    QByteArray bytes;
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
        std::optional<QByteArray> existing = ReadWholeFile(file);
        if (!existing)
            return false;
        bytes = std::move(*existing);
    }
    const QByteArray updated = ProfileText(bytes).WithKey(section, key, value);

    // Written beside the file and renamed over it, so that a failed write leaves the old file.
    QSaveFile output(file);
    if (!output.open(QIODevice::WriteOnly))
        return false;
    if (output.write(updated) != updated.size()) {
        output.cancelWriting();
        return false;
    }
    return output.commit();
}

QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    return ReadProfileString(SettingsFile(), section, key, defaultValue);
}

bool WriteSetting(const QString& section, const QString& key, const QString& value)
{
    return WriteProfileString(SettingsFile(), section, key, value);
}

QString DefaultDeviceDrive(const QString& storedValue)
{
#ifdef Q_OS_WIN
    return storedValue.left(1).toUpper() + QStringLiteral(":\\");
#else
    // A mount point is kept whole; anything else (the "Nowt" default, a letter written on
    // Windows) is read as a drive letter, which names no volume here.
    if (storedValue.startsWith(QLatin1Char('/')))
        return storedValue;
    return storedValue.left(1).toUpper() + QStringLiteral(":\\");
#endif
}

QString DefaultDeviceValue(const QString& driveText)
{
#ifdef Q_OS_WIN
    return driveText.left(1);
#else
    return driveText;
#endif
}

} // namespace telva
