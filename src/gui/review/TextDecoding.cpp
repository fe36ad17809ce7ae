/*
 * Turns the raw bytes of a file into text for a preview. Strict UTF-8 is tried first, and a table
 * with one character per byte takes over when that fails, so undecodable input is not a case
 * callers have to handle. Line ends are made uniform last, whichever decoding was used.
 */
#include "review/TextDecoding.h"

#include <QStringDecoder>

#include <array>

namespace telva {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five unassigned bytes keep
// their Latin-1 meaning, as Windows itself maps them.
constexpr std::array<char16_t, 32> kCp1252High { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

// Each byte gives exactly one character, so the string is sized up front and every slot gets
// written: 0x80 becomes U+20AC through the table, 0xE9 stays U+00E9.
QString DecodeWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        // Plain char may be signed; without the cast 0xE9 could end up as U+FFE9.
        const auto value = static_cast<unsigned char>(byte);
        *out++ = (value >= 0x80 && value <= 0x9F) ? QChar(kCp1252High.at(value - 0x80))
                                                  : QChar(static_cast<char16_t>(value));
    }
    return text;
}

} // namespace

QString DecodePreviewText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result becomes a QString, so hasError() means something only
    // after this line.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = DecodeWindows1252(bytes);
    else if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Pairs go first: replacing single CRs before them would make two line breaks of each CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace telva
