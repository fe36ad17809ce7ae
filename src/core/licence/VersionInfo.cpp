#include "VersionInfo.h"

#include "PeVersionResource.h"

#include <QtEndian>

#include <optional>

namespace telva {

namespace {

// One node of the version block: wLength, wValueLength, wType, a NUL-terminated UTF-16 key,
// the value and the children, each part starting on a four-byte boundary of the block.
struct VersionNode {
    qint64 End = 0;
    QString Key;
    qint64 ValueStart = 0;
    qint64 ValueBytes = 0; // as declared, clipped to the node
    qint64 ChildrenStart = 0;
};

constexpr qint64 NodeHeaderSize = 6;

qint64 Align4(qint64 offset)
{
    return (offset + 3) & ~qint64(3);
}

quint16 U16(QByteArrayView block, qint64 offset)
{
    return offset >= 0 && offset + 2 <= block.size() ? qFromLittleEndian<quint16>(block.data() + offset) : 0;
}

// The node at `offset`, which must lie wholly before `limit` (the end of its parent).
std::optional<VersionNode> ParseNode(QByteArrayView block, qint64 offset, qint64 limit)
{
    if (offset + NodeHeaderSize > limit)
        return std::nullopt;
    const qint64 length = U16(block, offset);
    if (length < NodeHeaderSize || length > limit - offset)
        return std::nullopt;
    VersionNode node;
    node.End = offset + length;
    qint64 at = offset + NodeHeaderSize;
    for (;;) {
        if (at + 2 > node.End)
            return std::nullopt;
        const quint16 unit = U16(block, at);
        at += 2;
        if (unit == 0)
            break;
        node.Key.append(QChar(unit));
    }
    const quint16 valueLength = U16(block, offset + 2);
    const bool isText = U16(block, offset + 4) == 1;
    node.ValueStart = std::min(Align4(at), node.End);
    node.ValueBytes = std::min<qint64>(isText ? 2 * qint64(valueLength) : valueLength, node.End - node.ValueStart);
    node.ChildrenStart = std::min(Align4(node.ValueStart + node.ValueBytes), node.End);
    return node;
}

// The first child whose key matches `key` without regard to case. Each step moves on by at
// least one node header, so the walk ends within the parent; a damaged child ends it early.
std::optional<VersionNode> FindChild(QByteArrayView block, const VersionNode& parent, QStringView key)
{
    qint64 at = parent.ChildrenStart;
    while (at + NodeHeaderSize <= parent.End) {
        auto child = ParseNode(block, at, parent.End);
        if (!child)
            return std::nullopt;
        if (child->Key.compare(key, Qt::CaseInsensitive) == 0)
            return child;
        at = Align4(child->End);
    }
    return std::nullopt;
}

// A string value: the text up to its first NUL, at most MaxVersionValueLength units.
QString StringValue(QByteArrayView block, const VersionNode& node)
{
    QString text;
    if (node.ValueBytes == 0)
        return text;
    // Some resource compilers count string values in bytes, not characters; the text then
    // runs on to the end of the node, which the NUL ends anyway.
    for (qint64 at = node.ValueStart; at + 2 <= node.End && text.size() < MaxVersionValueLength; at += 2) {
        const quint16 unit = U16(block, at);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

VersionInfoFields ParseVersionBlock(QByteArrayView block)
{
    VersionInfoFields fields;
    const auto root = ParseNode(block, 0, block.size());
    if (!root)
        return fields;
    const auto varFileInfo = FindChild(block, *root, u"VarFileInfo");
    if (!varFileInfo)
        return fields;
    const auto translation = FindChild(block, *varFileInfo, u"Translation");
    if (!translation || translation->ValueBytes < 4)
        return fields;
    const quint32 language = U16(block, translation->ValueStart);
    const quint32 codePage = U16(block, translation->ValueStart + 2);
    fields.TranslationKey = QStringLiteral("%1").arg(language << 16 | codePage, 8, 16, QLatin1Char('0')).toUpper();

    const auto stringFileInfo = FindChild(block, *root, u"StringFileInfo");
    if (!stringFileInfo)
        return fields;
    const auto table = FindChild(block, *stringFileInfo, fields.TranslationKey);
    if (!table)
        return fields;
    for (const VersionInfoField& field : VersionInfoFieldTable()) {
        if (const auto value = FindChild(block, *table, QString(field.Name)))
            fields.*field.Member = StringValue(block, *value);
    }
    return fields;
}

} // namespace

VersionInfoReading ReadVersionInfoFromSource(const PeByteSource& source)
{
    VersionInfoReading reading;
    reading.FileReadable = true;
    const auto block = FindVersionResource(source);
    if (!block)
        return reading;
    reading.Fields = ParseVersionBlock(QByteArrayView(block->data(), qsizetype(block->size())));
    reading.HasVersionInfo = !reading.Fields.ProductVersion.trimmed().isEmpty();
    return reading;
}

const std::array<VersionInfoField, 8>& VersionInfoFieldTable()
{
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
    fields = reading.Fields;
    return reading.HasVersionInfo;
}

QString AddReturnIfNonEmptyString(const QString& text)
{
    return text.isEmpty() ? QString() : QStringLiteral("\r\n");
}

QString VersionInfoText(const VersionInfoFields& fields)
{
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
        text += labels[i] + lineBreak + value + lineBreak + AddReturnIfNonEmptyString(value);
    }
    text += labels.back() + lineBreak + fields.ProductVersion;
    return text;
}

QString FileVersionInfoText(const QString& path, VersionInfoFields& fields)
{
    if (!ReadVersionInfo(path, fields))
        return NoVersionInformationText;
    return VersionInfoText(fields);
}

} // namespace telva
