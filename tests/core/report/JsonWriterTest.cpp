#include "report/JsonWriter.h"

#include "report/OutputStream.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace telva {
namespace {

QString Units(std::initializer_list<char16_t> units)
{
    QString text;
    for (const char16_t unit : units)
        text.append(QChar(unit));
    return text;
}

// Names a disc may carry, each as the session would hold it.
struct Text {
    const char* Case;
    QString Value;
};

std::vector<Text> Texts()
{
    QString controls;
    for (char16_t unit = 0; unit < 0x20; ++unit)
        controls.append(QChar(unit));
    controls.append(QChar(0x7F));
    return {
        {"every control character and delete", controls},
        {"quote, backslash and slash", QStringLiteral("a\"b\\c/d")},
        {"Latin, Greek and CJK", QStringLiteral(u"café Ωμέγα 東京")},
        {"two- and three-byte boundaries", Units({0x7F, 0x80, 0x7FF, 0x800, 0xFFFF})},
        {"non-BMP pair", QStringLiteral(u"track \U0001F3B5.mp3")},
        {"replacement character", Units({u'a', 0xFFFD, u'b'})},
        {"line and paragraph separators", Units({0x2028, 0x2029})},
        {"lone high surrogate", Units({u'x', 0xD83C, u'y'})},
        {"lone low surrogate", Units({u'x', 0xDFB5, u'y'})},
        {"high surrogate at the end", Units({u'x', 0xD800})},
        {"two highs then a low", Units({0xD800, 0xD83C, 0xDFB5})},
        {"low before high", Units({0xDFB5, 0xD83C})},
        {"empty", QString()},
    };
}

QByteArray Streamed(const QJsonObject& document, JsonWriter::Layout layout)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    OutputStream out(buffer);
    JsonWriter writer(out, layout);
    writer.Value(document);
    EXPECT_TRUE(out.Finish());
    return bytes;
}

// Each text as a key, as a value in an object and in an array, nested among the shapes an empty
// or numeric member takes, in both layouts.
TEST(JsonWriter, WritesEveryTextAsQJsonDocumentDoes)
{
    for (const Text& text : Texts()) {
        SCOPED_TRACE(text.Case);
        const QJsonObject document {
            {text.Value, text.Value},
            {QStringLiteral("list"), QJsonArray {text.Value, QJsonArray {}, QJsonObject {}, QJsonValue()}},
            {QStringLiteral("nested"), QJsonObject {{QStringLiteral("inner"), QJsonArray {text.Value}}}},
            {QStringLiteral("numbers"), QJsonArray {0, -1, qint64(9007199254740993LL), 1.5, 1e21, 3.0, true, false}},
        };
        for (const auto layout : {QJsonDocument::Compact, QJsonDocument::Indented}) {
            SCOPED_TRACE(layout == QJsonDocument::Compact ? "compact" : "indented");
            const QByteArray expected = QJsonDocument(document).toJson(layout);
            EXPECT_EQ(
                Streamed(document,
                         layout == QJsonDocument::Compact ? JsonWriter::Layout::Compact : JsonWriter::Layout::Indented),
                expected);
        }
    }
}

// Report lines go out one at a time; the bytes are those of the whole text converted at once.
TEST(OutputStream, EncodesEachPieceAsTheWholeTextWouldBe)
{
    for (const Text& text : Texts()) {
        SCOPED_TRACE(text.Case);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        OutputStream out(buffer);
        out.WriteUtf8(text.Value);
        out.Write(QByteArrayView("\r\n"));
        out.WriteUtf8(text.Value);
        ASSERT_TRUE(out.Finish());
        EXPECT_EQ(bytes, (text.Value + QStringLiteral("\r\n") + text.Value).toUtf8());
    }
}

// A full disc takes the first pieces or none: the failure is kept, whether it comes while the
// document is written or only when the last piece is handed on.
TEST(OutputStream, KeepsTheFailureOfADeviceThatStopsTakingBytes)
{
    const struct {
        const char* Case;
        qsizetype Bytes;
    } cases[] = {{"fails at the end", 100}, {"fails part-way", 1024 * 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        QFile full(QStringLiteral("/dev/full"));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        OutputStream out(full);
        const QByteArray line(99, 'x');
        for (qsizetype written = 0; written < c.Bytes; written += line.size() + 1) {
            out.Write(line);
            out.Write('\n');
        }
        EXPECT_FALSE(out.Finish());
        EXPECT_EQ(out.ErrorString(), QStringLiteral("No space left on device"));
    }
}

} // namespace
} // namespace telva
