/*
 * Builds the JSON line and the printable file name of version-info with standard strings alone.
 * VersionInfoLine joins the pieces: the file name goes through the UTF-8 writer, the field values
 * through the UTF-16 one, and both share AppendJsonEscape. ReadsAsItsOwnBytes has to accept a name
 * before it reaches VersionInfoLine or EscapedName, since neither checks the encoding again. The
 * JSON must stay equal to what JsonLine in VersionInfoCommand.cpp makes, so a change to the format
 * belongs in both places.
 */
#include "VersionInfoOutput.h"

#include <cstdint>

namespace telva::cli {

namespace {

constexpr char HexDigits[] = "0123456789abcdef";

// Writes exactly `digits` lowercase digits, highest first: 0x1b with four digits gives 001b. Bits
// above them are dropped.
void AppendHex(std::string& out, std::uint32_t value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += HexDigits[(value >> shift) & 0xF];
}

void AppendUtf8(std::string& out, std::uint32_t codePoint)
{
    // The lead byte holds the top bits and each later byte six more: U+00E9 becomes C3 A9.
    // Surrogates are not checked for here; the UTF-16 writer replaces them before it calls.
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | codePoint >> 6);
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | codePoint >> 12);
        out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | codePoint >> 18);
        out += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The code point that starts at `at` of well-formed UTF-8, and how many bytes it takes.
std::uint32_t DecodeAt(std::string_view text, std::size_t at, std::size_t& length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. E2 80 A8 starts as 2, grows to 0x80 and ends as 0x2028. Nothing here guards against
    // reading past the end, so the whole sequence must be present.
    std::uint32_t codePoint = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i)
        codePoint = codePoint << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return codePoint;
}

// The JSON escapes of the command's own writer: the two that must be escaped, the three named
// controls and \u00XX for the other C0 controls.
bool AppendJsonEscape(std::string& out, std::uint32_t unit)
{
    switch (unit) {
    case '"':
        out += "\\\"";
        return true;
    case '\\':
        out += "\\\\";
        return true;
    case '\n':
        out += "\\n";
        return true;
    case '\r':
        out += "\\r";
        return true;
    case '\t':
        out += "\\t";
        return true;
    default:
        if (unit >= 0x20)
            return false;
        out += "\\u";
        AppendHex(out, unit, 4);
        return true;
    }
}

// A name is well-formed UTF-8, so every character to escape is one ASCII byte of it.
void AppendJsonString(std::string& out, std::string_view utf8)
{
    out += '"';
    for (const char byte : utf8) {
        if (!AppendJsonEscape(out, static_cast<unsigned char>(byte)))
            out += byte;
    }
    out += '"';
}

bool IsHighSurrogate(std::uint32_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowSurrogate(std::uint32_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

void AppendJsonString(std::string& out, std::u16string_view utf16)
{
    constexpr std::uint32_t Replacement = 0xFFFD;
    out += '"';
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const std::uint32_t unit = utf16[i];
        if (AppendJsonEscape(out, unit))
            continue;
        // The size is tested before the next unit is read, so a high surrogate at the very end
        // counts as unpaired. D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600, and the
        // extra step of i passes over the second half.
        if (IsHighSurrogate(unit) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? Replacement : unit);
        }
    }
    out += '"';
}

} // namespace

bool ReadsAsItsOwnBytes(std::string_view argument)
{
    // Only a mark at the start matters; the same three bytes further on are accepted.
    if (argument.starts_with("\xEF\xBB\xBF"))
        return false;
    std::size_t at = 0;
    while (at < argument.size()) {
        const auto lead = static_cast<unsigned char>(argument[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t lowest = 0;
        // C0 and C1 could only begin overlong forms, F5 and above would pass U+10FFFF, and 80 to
        // BF never begin a character, so all of these end in the refusal below.
        if (lead >= 0xC2 && lead < 0xE0) {
            length = 2;
            lowest = 0x80;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            lowest = 0x800;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            length = 4;
            lowest = 0x10000;
        } else {
            return false;
        }
        // This and the loop after it must come before DecodeAt, which trusts that the bytes are
        // there and are continuation bytes.
        if (argument.size() - at < length)
            return false;
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(argument[at + i]) & 0xC0) != 0x80)
                return false;
        }
        std::size_t decoded = 0;
        const std::uint32_t codePoint = DecodeAt(argument, at, decoded);
        // Catches what the byte patterns let through: E0 80 AF decodes to 0x2F, below the 0x800
        // that three bytes need; ED A0 80 is the surrogate D800; F4 90 80 80 is 0x110000.
        if (codePoint < lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000))
            return false;
        at += length;
    }
    return true;
}

std::string EscapedName(std::string_view name)
{
    std::string escaped;
    escaped.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        std::size_t length = 0;
        const std::uint32_t codePoint = DecodeAt(name, at, length);
        // Tested on whole code points, because bytes 80 to 9F also occur inside ordinary
        // characters.
        const bool control
            = codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0) || codePoint == 0x2028 || codePoint == 0x2029;
        if (!control) {
            escaped.append(name.substr(at, length));
        } else {
            switch (codePoint) {
            case '\a':
                escaped += "\\a";
                break;
            case '\b':
                escaped += "\\b";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\v':
                escaped += "\\v";
                break;
            case '\f':
                escaped += "\\f";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                // U+009B becomes \x9b; of the characters escaped here, only the two separators
                // U+2028 and U+2029 need the four-digit form.
                escaped += codePoint < 0x100 ? "\\x" : "\\u";
                AppendHex(escaped, codePoint, codePoint < 0x100 ? 2 : 4);
            }
        }
        at += length;
    }
    return escaped;
}

std::string VersionInfoLine(std::string_view file, const PeVersionReading& reading)
{
    std::string line;
    // Room for the names and the usual values, so that the line is not copied as it grows.
    line.reserve(file.size() + 512);
    line += "{\"file\":";
    AppendJsonString(line, file);
    // FileReadable is not consulted: an unreadable file gets its line too, and the caller reports
    // the failure.
    line += reading.HasVersionInfo ? ",\"has_version_info\":true" : ",\"has_version_info\":false";
    line += ",\"translation\":";
    AppendJsonString(line, reading.Fields.TranslationKey);
    // The table sets both the order of the members and, through the member pointer, which value
    // goes with each name.
    for (const PeVersionField& field : PeVersionFieldTable()) {
        line += ',';
        AppendJsonString(line, field.Name);
        line += ':';
        AppendJsonString(line, reading.Fields.*field.Member);
    }
    // No newline is added; the caller ends the line.
    line += '}';
    return line;
}

} // namespace telva::cli
