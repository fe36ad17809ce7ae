// Reads telva.ini made of arbitrary bytes, then writes one key, and checks that the
// write changed nothing but that key's line and that the key reads back.
#include "shell/Settings.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

[[noreturn]] void Fault(const char* what)
{
    std::fprintf(stderr, "settings fuzz: %s\n", what);
    std::abort();
}

// The first byte chooses the spelling of the names; the writer must find them all.
const char* const kSections[] = {"Devices", " devices ", "DEVICES", "Reports"};
const char* const kKeys[] = {"DefaultDevice", "DefaultDevice ", " defaultdevice", "DefaultReportType"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!Folder().isValid() || size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const QByteArray before(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const QString path = Folder().filePath(QStringLiteral("telva.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(before) != before.size())
            return 0;
    }
    const QString section = QString::fromLatin1(kSections[choice & 3]);
    const QString key = QString::fromLatin1(kKeys[(choice >> 2) & 3]);

    // The default device is a mount point and is read whole; every other value passes the
    // 50-character buffer.
    const bool whole = section.trimmed().compare(QLatin1String("Devices"), Qt::CaseInsensitive) == 0
        && key.trimmed().compare(QLatin1String("DefaultDevice"), Qt::CaseInsensitive) == 0;
    const QString read = telva::ReadProfileString(path, section, key, QStringLiteral("Nowt"));
    if (!whole && read.size() > 49)
        Fault("a value longer than 49 characters arrived");

    // A value of printable bytes taken from the input, sometimes longer than the buffer.
    QString value;
    for (qsizetype i = 0; i < before.size() && value.size() < (choice >> 4) * 5; ++i)
        value += QLatin1Char(static_cast<char>(0x21 + static_cast<std::uint8_t>(before.at(i)) % 0x5e));
    if (!telva::WriteProfileString(path, section, key, value))
        Fault("a write with plain names and value failed");

    QByteArray after;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            Fault("the file went away");
        after = file.readAll();
    }
    if (telva::ReadProfileString(path, section, key, QStringLiteral("Nowt")) != (whole ? value : value.left(49)))
        Fault("the written value does not read back");

    // Everything before and after the changed part is the old file's, and the old part
    // that was replaced is at most one line.
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before.at(head) == after.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    const QByteArray removed = before.mid(head, before.size() - head - tail);
    const QByteArray added = after.mid(head, after.size() - head - tail);
    if (removed.contains('\n'))
        Fault("the write changed more than one line");
    if (added.count('\n') > 3)
        Fault("the write added more than a section and a key");
    if (!after.contains(QByteArray(key.trimmed().toLatin1() + '=' + value.toLatin1())))
        Fault("the key line is not in the file");
    return 0;
}
