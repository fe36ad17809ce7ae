#pragma once

#include "report/OutputStream.h"

#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

namespace telva {

// A JSON document written value by value into an OutputStream, byte for byte as
// QJsonDocument::toJson writes the same document built whole: the same escaping, numbers,
// indentation and compact form. The caller gives an object's members in the order
// QJsonObject keeps them (JsonMembers sorts them).
class JsonWriter final {
public:
    enum class Layout { Compact, Indented };

    JsonWriter(OutputStream& out, Layout layout);

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The next member's name, inside an object; its value follows.
    void Key(QStringView key);

    void String(QStringView text);
    // The text whose UTF-8 bytes are first followed by second, exactly as String writes
    // QString::fromUtf8 of them (bytes that are not valid UTF-8 become replacement characters),
    // without making that text: a path as a list holds it, folder and name.
    void StringUtf8(QByteArrayView first, QByteArrayView second = {});
    void Integer(qint64 value);
    void Bool(bool value);
    void Null();
    // Any value: objects and arrays member by member, in their own order.
    void Value(const QJsonValue& value);
    // A value a compact writer wrote earlier, as it wrote it; in a compact document only.
    void Formatted(QByteArrayView value);

    // The text inside the quotes of a JSON string, as QJsonDocument escapes it.
    static void AppendEscaped(QByteArray& out, QStringView text);

private:
    struct Level {
        bool Object = false;
        qsizetype Count = 0;
    };

    void BeforeValue();
    void Open(char bracket, bool object);
    void Close(char bracket);
    void Indent(qsizetype depth);
    // Appends the escaped form of bytes known to be valid UTF-8 to scratch_.
    void AppendEscapedUtf8(QByteArrayView bytes);

    OutputStream& out_;
    bool indented_ = false;
    bool afterKey_ = false;
    std::vector<Level> levels_;
    QByteArray scratch_;
    QByteArray joined_; // the bytes of a string that is not valid UTF-8, to decode them whole
};

// What write writes, in memory.
[[nodiscard]] QByteArray JsonInMemory(JsonWriter::Layout layout, const std::function<void(JsonWriter&)>& write);

// The members of one object, each written when the object is: a small value given whole or a
// function that streams a large one (a list of every file). Written in QJsonObject's order of
// keys; a key set twice keeps its last value, as QJsonObject::insert does.
class JsonMembers final {
public:
    using Writer = std::function<void(JsonWriter&)>;

    void Set(const QString& key, const QJsonValue& value);
    void Set(const QString& key, Writer writer);
    // Every member of others, as Set would set each.
    void Set(const JsonMembers& others);
    void Write(JsonWriter& writer) const;
    // The same members with their values written now, compactly, into memory: a compact
    // document written later holds them byte for byte as these would have written them then.
    [[nodiscard]] JsonMembers Formatted() const;

private:
    struct Member {
        QString Key;
        Writer Write;
    };
    std::vector<Member> members_;
};

} // namespace telva
