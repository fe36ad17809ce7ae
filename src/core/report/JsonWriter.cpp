#include "report/JsonWriter.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <charconv>

namespace telva {
namespace {

unsigned HexDigit(unsigned value)
{
    value &= 0xFU;
    return value < 10 ? '0' + value : 'a' + value - 10;
}

// The bytes of valid UTF-8 that a JSON string holds as they are: all but control characters,
// quote and backslash (delete and everything from 0x80 included, as QJsonDocument writes them).
constexpr std::array<bool, 256> PlainBytes = [] {
    std::array<bool, 256> plain {};
    for (std::size_t byte = 0x20; byte < plain.size(); ++byte)
        plain[byte] = byte != '"' && byte != '\\';
    return plain;
}();

} // namespace

JsonWriter::JsonWriter(OutputStream& out, Layout layout) : out_(out), indented_(layout == Layout::Indented) { }

void JsonWriter::AppendEscaped(QByteArray& out, QStringView text)
{
    // Written through a pointer into room for the longest form (six bytes a unit, \uXXXX): a
    // document of a million paths spends its time here.
    const qsizetype start = out.size();
    out.resize(start + text.size() * 6);
    char* cursor = out.data() + start;
    const auto put = [&cursor](unsigned byte) { *cursor++ = static_cast<char>(byte); };
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    while (at != end) {
        const char16_t unit = *at++;
        if (unit < 0x80) {
            if (unit >= 0x20 && unit != u'"' && unit != u'\\') {
                put(unit);
                continue;
            }
            put('\\');
            switch (unit) {
            case u'"':
                put('"');
                break;
            case u'\\':
                put('\\');
                break;
            case u'\b':
                put('b');
                break;
            case u'\f':
                put('f');
                break;
            case u'\n':
                put('n');
                break;
            case u'\r':
                put('r');
                break;
            case u'\t':
                put('t');
                break;
            default:
                put('u');
                put('0');
                put('0');
                put(HexDigit(unit >> 4U));
                put(HexDigit(unit));
            }
        } else if (unit < 0x800) {
            put(0xC0U | (unit >> 6U));
            put(0x80U | (unit & 0x3FU));
        } else if (!QChar::isSurrogate(unit)) {
            put(0xE0U | (unit >> 12U));
            put(0x80U | ((unit >> 6U) & 0x3FU));
            put(0x80U | (unit & 0x3FU));
        } else if (QChar::isHighSurrogate(unit) && at != end && QChar::isLowSurrogate(*at)) {
            const char32_t point = QChar::surrogateToUcs4(unit, *at++);
            put(0xF0U | (point >> 18U));
            put(0x80U | ((point >> 12U) & 0x3FU));
            put(0x80U | ((point >> 6U) & 0x3FU));
            put(0x80U | (point & 0x3FU));
        } else {
            // A surrogate without its other half is no UTF-8 at all: QJsonDocument writes it as
            // an escape, and the next unit stands on its own.
            put('\\');
            put('u');
            put(HexDigit(unit >> 12U));
            put(HexDigit(unit >> 8U));
            put(HexDigit(unit >> 4U));
            put(HexDigit(unit));
        }
    }
    out.truncate(cursor - out.constData());
}

void JsonWriter::AppendEscapedUtf8(QByteArrayView bytes)
{
    // Runs of plain bytes are copied at once; a path seldom holds anything else.
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at != end) {
        const char* const run = at;
        while (at != end && PlainBytes[static_cast<unsigned char>(*at)])
            ++at;
        scratch_.append(run, at - run);
        if (at == end)
            break;
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(*at++));
        AppendEscaped(scratch_, QStringView(&unit, 1));
    }
}

void JsonWriter::Indent(qsizetype depth)
{
    for (qsizetype i = 0; i < depth; ++i)
        out_.Write(QByteArrayView("    ", 4));
}

void JsonWriter::BeforeValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty())
        return;
    Level& level = levels_.back();
    if (level.Count++ > 0)
        out_.Write(indented_ ? QByteArrayView(",\n", 2) : QByteArrayView(",", 1));
    if (indented_)
        Indent(qsizetype(levels_.size()));
}

void JsonWriter::Open(char bracket, bool object)
{
    BeforeValue();
    out_.Write(bracket);
    if (indented_)
        out_.Write('\n');
    levels_.push_back(Level {object, 0});
}

void JsonWriter::Close(char bracket)
{
    const bool any = levels_.back().Count > 0;
    levels_.pop_back();
    if (indented_) {
        if (any)
            out_.Write('\n');
        Indent(qsizetype(levels_.size()));
    }
    out_.Write(bracket);
    // The whole document ends with a line end in the indented form only.
    if (indented_ && levels_.empty())
        out_.Write('\n');
}

void JsonWriter::BeginObject()
{
    Open('{', true);
}

void JsonWriter::EndObject()
{
    Close('}');
}

void JsonWriter::BeginArray()
{
    Open('[', false);
}

void JsonWriter::EndArray()
{
    Close(']');
}

void JsonWriter::Key(QStringView key)
{
    BeforeValue();
    scratch_.resize(0);
    scratch_.append('"');
    AppendEscaped(scratch_, key);
    scratch_.append(indented_ ? QByteArrayView("\": ", 3) : QByteArrayView("\":", 2));
    out_.Write(scratch_);
    afterKey_ = true;
}

void JsonWriter::String(QStringView text)
{
    BeforeValue();
    scratch_.resize(0);
    scratch_.append('"');
    AppendEscaped(scratch_, text);
    scratch_.append('"');
    out_.Write(scratch_);
}

void JsonWriter::StringUtf8(QByteArrayView first, QByteArrayView second)
{
    // QString::fromUtf8 drops a byte order mark at the very start.
    const QByteArrayView start = first.isEmpty() ? second : first;
    if (!first.isValidUtf8() || !second.isValidUtf8() || start.startsWith("\xEF\xBB\xBF")) {
        // Decoded whole, as the text shown is: a broken sequence may run from one part into the
        // other, and its replacement characters are QString's to choose.
        joined_.resize(0);
        joined_.append(first);
        joined_.append(second);
        String(QString::fromUtf8(joined_));
        return;
    }
    // Valid UTF-8 is what QString::fromUtf8 and AppendEscaped make of it again, byte for byte.
    BeforeValue();
    scratch_.resize(0);
    scratch_.append('"');
    AppendEscapedUtf8(first);
    AppendEscapedUtf8(second);
    scratch_.append('"');
    out_.Write(scratch_);
}

void JsonWriter::Integer(qint64 value)
{
    BeforeValue();
    // QByteArray::number's digits, without a new array for each of a million sizes.
    std::array<char, 24> digits {};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out_.Write(QByteArrayView(digits.data(), written.ptr - digits.data()));
}

void JsonWriter::Bool(bool value)
{
    BeforeValue();
    out_.Write(value ? QByteArrayView("true", 4) : QByteArrayView("false", 5));
}

void JsonWriter::Null()
{
    BeforeValue();
    out_.Write(QByteArrayView("null", 4));
}

void JsonWriter::Value(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        Bool(value.toBool());
        return;
    case QJsonValue::String:
        String(value.toString());
        return;
    case QJsonValue::Double: {
        // Numbers take QJsonDocument's own form (integers exact, doubles shortest, non-finite null).
        BeforeValue();
        const QByteArray wrapped = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
        out_.Write(QByteArrayView(wrapped).sliced(1, wrapped.size() - 2));
        return;
    }
    case QJsonValue::Array: {
        BeginArray();
        const QJsonArray array = value.toArray();
        for (const auto& element : array)
            Value(element);
        EndArray();
        return;
    }
    case QJsonValue::Object: {
        BeginObject();
        const QJsonObject object = value.toObject();
        for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
            Key(member.key());
            Value(member.value());
        }
        EndObject();
        return;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    Null();
}

void JsonWriter::Formatted(QByteArrayView value)
{
    Q_ASSERT(!indented_);
    BeforeValue();
    out_.Write(value);
}

void JsonMembers::Set(const QString& key, const QJsonValue& value)
{
    Set(key, [value](JsonWriter& writer) { writer.Value(value); });
}

void JsonMembers::Set(const QString& key, Writer writer)
{
    const auto at
        = std::find_if(members_.begin(), members_.end(), [&key](const Member& member) { return member.Key == key; });
    if (at != members_.end())
        at->Write = std::move(writer);
    else
        members_.push_back(Member {key, std::move(writer)});
}

void JsonMembers::Set(const JsonMembers& others)
{
    for (const Member& member : others.members_)
        Set(member.Key, member.Write);
}

QByteArray JsonInMemory(JsonWriter::Layout layout, const std::function<void(JsonWriter&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    OutputStream stream(buffer);
    JsonWriter writer(stream, layout);
    write(writer);
    stream.Finish(); // into memory: it cannot fail
    return bytes;
}

JsonMembers JsonMembers::Formatted() const
{
    JsonMembers formatted;
    for (const Member& member : members_) {
        const QByteArray value = JsonInMemory(JsonWriter::Layout::Compact, member.Write);
        formatted.Set(member.Key, [value](JsonWriter& into) { into.Formatted(value); });
    }
    return formatted;
}

void JsonMembers::Write(JsonWriter& writer) const
{
    // QJsonObject keeps its keys in order; ours are ASCII, where every ordering of them agrees.
    std::vector<const Member*> ordered;
    ordered.reserve(members_.size());
    for (const Member& member : members_)
        ordered.push_back(&member);
    std::sort(ordered.begin(), ordered.end(), [](const Member* a, const Member* b) { return a->Key < b->Key; });
    writer.BeginObject();
    for (const Member* member : ordered) {
        writer.Key(member->Key);
        member->Write(writer);
    }
    writer.EndObject();
}

} // namespace telva
