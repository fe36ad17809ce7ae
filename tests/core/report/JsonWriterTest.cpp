/*
 * Compares the streaming JSON writer and the output stream beneath it with what Qt produces in one
 * go. A shared list of awkward texts feeds most tests, and Qt's own result is the expected value,
 * so no escaped output is spelled out here. Further tests cover members formatted ahead of time,
 * paths given as raw bytes and a device that refuses data. Where a stream is used directly, Finish
 * is called before the bytes are looked at, as it hands on the last piece and reports failure.
 */
#include "report/JsonWriter.h"

#include "report/OutputStream.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <gtest/gtest.h>

namespace telva {
namespace {

// Builds the string unit by unit, which allows surrogates without a partner that could not be
// written as ordinary text.
QString Units(std::initializer_list<char16_t> units)
{
    QString text;
    for (const char16_t unit : units)
        text.append(QChar(unit));
    return text;
}

// Names a disc may carry, each as the session would hold it.
struct Text {
    // Names the entry in the failure trace, because many of the values would be unreadable there.
    const char* Case;
    QString Value;
};

std::vector<Text> Texts()
{
    // The loop begins at U+0000, so the text has a zero in the middle of data that follows it and
    // must be handled by length, not by terminator.
    QString controls;
    for (char16_t unit = 0; unit < 0x20; ++unit)
        controls.append(QChar(unit));
    controls.append(QChar(0x7F));
    // The boundary entry takes the last code point of one UTF-8 length and the first of the next,
    // for example 0x7F with one byte and 0x80 with two. In "two highs then a low" only the second
    // and third units form a pair; the first stays alone.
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
    return JsonInMemory(layout, [&document](JsonWriter& writer) { writer.Value(document); });
}

// Each text as a key, as a value in an object and in an array, nested among the shapes an empty
// or numeric member takes, in both layouts.
TEST(JsonWriter, WritesEveryTextAsQJsonDocumentDoes)
{
    for (const Text& text : Texts()) {
        SCOPED_TRACE(text.Case);
        // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so it shows
        // whether integers keep their own path. 3.0 and 1e21 test how whole and very large doubles
        // are spelled.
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

QByteArray Written(const JsonMembers& members)
{
    return JsonInMemory(JsonWriter::Layout::Compact, [&members](JsonWriter& writer) { members.Write(writer); });
}

// Members formatted ahead, some of them streamed, set among others before and after them in the
// order of keys: the document is the one written in one go, whatever the values hold.
TEST(JsonMembers, FormattedAheadWriteTheDocumentOfTheirMembers)
{
    for (const Text& text : Texts()) {
        SCOPED_TRACE(text.Case);
        const QString value = text.Value;
        JsonMembers ahead;
        // The keys b, d and e fall between a, c and f of the other set, so joining the two has to
        // merge by key and cannot simply append.
        ahead.Set(QStringLiteral("b"), value);
        // The callback is kept and run when the members are formatted or written, so it captures
        // the text by value. It has to write exactly one complete value, here an array of the text
        // and an object with -7 under that text.
        ahead.Set(QStringLiteral("d"), [value](JsonWriter& writer) {
            writer.BeginArray();
            writer.String(value);
            writer.BeginObject();
            writer.Key(value);
            writer.Integer(-7);
            writer.EndObject();
            writer.EndArray();
        });
        ahead.Set(QStringLiteral("e"), QJsonObject {{value, QJsonArray {}}, {QStringLiteral("n"), QJsonValue()}});
        JsonMembers whole;
        whole.Set(QStringLiteral("a"), true);
        whole.Set(QStringLiteral("c"), QJsonArray {value});
        whole.Set(QStringLiteral("f"), 1.5);
        // The copy is taken before anything from the ahead set is added, so both sides start from
        // a, c and f and differ only in how b, d and e arrive.
        JsonMembers joined = whole;
        joined.Set(ahead.Formatted());
        whole.Set(ahead);
        EXPECT_EQ(Written(joined), Written(whole));
        EXPECT_EQ(Written(ahead.Formatted()), Written(ahead));
    }
}

// Encodes by bit pattern alone and does not refuse surrogates, which Qt's own conversion would
// replace. U+00E9 gives C3 A9, U+1F3B5 gives F0 9F 8E B5, and the surrogate 0xD800 gives the
// ill-formed ED A0 80.
QByteArray Utf8(char32_t point)
{
    QByteArray bytes;
    if (point < 0x80) {
        bytes.append(char(point));
    } else if (point < 0x800) {
        bytes.append(char(0xC0 | (point >> 6))).append(char(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        bytes.append(char(0xE0 | (point >> 12))).append(char(0x80 | ((point >> 6) & 0x3F)));
        bytes.append(char(0x80 | (point & 0x3F)));
    } else {
        bytes.append(char(0xF0 | (point >> 18))).append(char(0x80 | ((point >> 12) & 0x3F)));
        bytes.append(char(0x80 | ((point >> 6) & 0x3F))).append(char(0x80 | (point & 0x3F)));
    }
    return bytes;
}

// A path given as the bytes a list keeps, folder and name, is written as the text shown for it:
// QString::fromUtf8 of the whole, replacement characters and all.
TEST(JsonWriter, WritesBytesAsTheTextTheyDecodeTo)
{
    QByteArray everyPoint;
    QByteArray everySurrogate;
    // Surrogates are collected apart so that the valid text contains no ill-formed sequence. Zero
    // is left out.
    for (char32_t point = 1; point <= 0x10FFFF; ++point)
        (point >= 0xD800 && point <= 0xDFFF ? everySurrogate : everyPoint).append(Utf8(point));
    const struct {
        const char* Case;
        QByteArray First;
        QByteArray Second;
    } cases[] = {
        {"plain path", "/media/disc/", "SETUP.EXE"},
        {"empty", "", ""},
        {"quote, backslash, tab, line end and delete", "/a\"b\\/", "c\td\ne\x7f\x01"},
        {"every code point", everyPoint, "/"},
        {"every surrogate, encoded", "/", everySurrogate},
        {"byte order mark first", "\xef\xbb\xbf/", "x"},
        {"noncharacters", "/\xef\xbf\xbe", "\xef\xbf\xbf\xf4\x8f\xbf\xbf"},
        {"replacement character", "/", "\xef\xbf\xbd"},
        {"byte that is never UTF-8", "/pic", "\xff\xfe.jpg"},
        {"overlong slash", "/", "a\xc0\xaf"},
        {"beyond U+10FFFF", "/", "\xf4\x90\x80\x80"},
        {"sequence cut short", "/caf\xc3", ""},
        {"sequence split between the parts", "/\xe6\x9d", "\xb1\xe4\xba\xac"},
        {"Latin-1 name", "/", "caf\xe9.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        for (const auto layout : {JsonWriter::Layout::Compact, JsonWriter::Layout::Indented}) {
            // Both ways of writing go through the same steps, so a difference in the bytes can
            // only come from the call under test.
            const auto written = [layout](const std::function<void(JsonWriter&)>& write) {
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                OutputStream out(buffer);
                JsonWriter writer(out, layout);
                writer.BeginArray();
                write(writer);
                // An element after the text shows that the writer still places its separator
                // correctly once the string is done.
                writer.Integer(0);
                writer.EndArray();
                EXPECT_TRUE(out.Finish());
                return bytes;
            };
            // The parts are joined before decoding: E6 9D at the end of one and B1 at the start of
            // the next make a single character, whereas decoding each part alone would give
            // replacement characters.
            const QString text = QString::fromUtf8(c.First + c.Second);
            EXPECT_EQ(written([&c](JsonWriter& writer) { writer.StringUtf8(c.First, c.Second); }),
                      written([&text](JsonWriter& writer) { writer.String(text); }));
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
        // The line end goes out as raw bytes between two encoded pieces. A high surrogate at the
        // end of the first piece must therefore be settled before it and not wait for a partner in
        // the next piece.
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
        // On Linux this device opens normally and answers each write with the error for a full
        // disc.
        QFile full(QStringLiteral("/dev/full"));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        OutputStream out(full);
        const QByteArray line(99, 'x');
        // Each round writes 99 bytes and a line feed. A limit of 100 gives a single round, so the
        // error may first appear in Finish; 1 MiB gives 10486 rounds, with writing going on after
        // a failure.
        for (qsizetype written = 0; written < c.Bytes; written += line.size() + 1) {
            out.Write(line);
            out.Write('\n');
        }
        EXPECT_FALSE(out.Finish());
        // The message must still be that of the failed write after all later calls.
        EXPECT_EQ(out.ErrorString(), QStringLiteral("No space left on device"));
    }
}

} // namespace
} // namespace telva
