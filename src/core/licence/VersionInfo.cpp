/*
 * Turns the version resource of an executable into Qt strings and into the text of the information
 * panel. The readers by path and by bytes each wrap their input in a source and meet in
 * ReadVersionInfoFromSource, which has ReadPeVersion do the parsing and converts the result.
 * Conversion and panel text both walk VersionInfoFieldTable by position, so its order ties
 * together the reader's table, the fields and the labels.
 */
#include "VersionInfo.h"

#include "PeVersionResource.h"

namespace telva {

namespace {

QString FromUtf16(const std::u16string& text)
{
    // The length is passed along, so the conversion does not depend on a terminating zero.
    return text.empty() ? QString() : QString::fromUtf16(text.data(), qsizetype(text.size()));
}

} // namespace

VersionInfoReading ReadVersionInfoFromSource(const PeByteSource& source)
{
    const PeVersionReading read = ReadPeVersion(source);
    VersionInfoReading reading;
    reading.FileReadable = read.FileReadable;
    reading.HasVersionInfo = read.HasVersionInfo;
    const auto& from = PeVersionFieldTable();
    const auto& to = VersionInfoFieldTable();
    // Entries are paired by index and their names are not compared: both tables must list the same
    // values in the same order, or a text lands in the wrong field.
    for (size_t i = 0; i < to.size(); ++i)
        reading.Fields.*to[i].Member = FromUtf16(read.Fields.*from[i].Member);
    // The translation key is no entry of the tables, so the loop does not reach it.
    reading.Fields.TranslationKey = FromUtf16(read.Fields.TranslationKey);
    return reading;
}

const std::array<VersionInfoField, 8>& VersionInfoFieldTable()
{
    // Static, because callers keep a reference to it. Reordering it means reordering the labels in
    // VersionInfoText and the table of the PE reader as well.
    static const std::array<VersionInfoField, 8> table {{
        {QLatin1StringView("CompanyName"), &VersionInfoFields::CompanyName},
        {QLatin1StringView("FileDescription"), &VersionInfoFields::FileDescription},
        {QLatin1StringView("FileVersion"), &VersionInfoFields::FileVersion},
        {QLatin1StringView("InternalName"), &VersionInfoFields::InternalName},
        {QLatin1StringView("LegalCopyright"), &VersionInfoFields::LegalCopyright},
        {QLatin1StringView("OriginalFileName"), &VersionInfoFields::OriginalFileName},
        {QLatin1StringView("ProductName"), &VersionInfoFields::ProductName},
        {QLatin1StringView("ProductVersion"), &VersionInfoFields::ProductVersion},
    }};
    return table;
}

VersionInfoReading ReadVersionInfoFromFile(const QString& path)
{
    const PeFileSource source(path);
    if (!source.IsOpen())
        return {};
    return ReadVersionInfoFromSource(source);
}

VersionInfoReading ReadVersionInfoFromBytes(QByteArrayView bytes)
{
    return ReadVersionInfoFromSource(PeMemorySource(bytes));
}

bool ReadVersionInfo(const QString& path, VersionInfoFields& fields)
{
    // Every failure leaves the fields empty, so a web search never uses the company of the
    // file shown before.
    const VersionInfoReading reading = ReadVersionInfoFromFile(path);
    // Assigned even when the result is false, so no value of an earlier file remains.
    fields = reading.Fields;
    return reading.HasVersionInfo;
}

QString AddReturnIfNonEmptyString(const QString& text)
{
    return text.isEmpty() ? QString() : QStringLiteral("\r\n");
}

QString VersionInfoText(const VersionInfoFields& fields)
{
    // Matched to the field table by position; the label texts are for display and differ from the
    // names in the resource.
    static const std::array<QLatin1StringView, 8> labels {
        QLatin1StringView("Company Name:"),    QLatin1StringView("File Description:"),
        QLatin1StringView("File Version:"),    QLatin1StringView("Internal Name:"),
        QLatin1StringView("Legal Copyright:"), QLatin1StringView("Original FileName:"),
        QLatin1StringView("Product Name:"),    QLatin1StringView("Product Version:"),
    };
    const QString lineBreak = QStringLiteral("\r\n");
    QString text;
    const auto& table = VersionInfoFieldTable();
    for (size_t i = 0; i + 1 < table.size(); ++i) {
        const QString& value = fields.*table[i].Member;
        // The extra break keeps one blank line before the next label either way: "Acme" gives
        // label, "Acme", blank line, while an empty value gives label, blank line.
        text += labels[i] + lineBreak + value + lineBreak + AddReturnIfNonEmptyString(value);
    }
    // The product version is last in the table and is added outside the loop, so that the text
    // does not end in line breaks.
    text += labels.back() + lineBreak + fields.ProductVersion;
    return text;
}

QString FileVersionInfoText(const QString& path, VersionInfoFields& fields)
{
    // The notice also replaces the panel text when other values were read but the product version
    // is missing; `fields` still holds those values.
    if (!ReadVersionInfo(path, fields))
        return NoVersionInformationText;
    return VersionInfoText(fields);
}

} // namespace telva
