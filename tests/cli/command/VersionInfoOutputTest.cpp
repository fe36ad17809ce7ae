#include "VersionInfoOutput.h"

#include "shell/FileHelpers.h"

#include <QString>

#include <gtest/gtest.h>
#include <string>

namespace telva::cli {
namespace {

std::string Utf8(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1).toStdString();
}

// Standard error names a file as the program with Qt does, for every character there is.
TEST(VersionInfoOutput, NamesAreEscapedAsTheProgramWithQtEscapesThem)
{
    int disagreements = 0;
    for (char32_t code = 0; code <= 0x10FFFF && disagreements < 10; ++code) {
        if (code >= 0xD800 && code < 0xE000)
            continue;
        const std::string name = "a" + Utf8(code) + "b";
        const std::string qt = EscapeControlCharacters(QString::fromStdString(name)).toStdString();
        if (EscapedName(name) != qt) {
            ADD_FAILURE() << "U+" << std::hex << unsigned(code) << ": " << EscapedName(name) << " against " << qt;
            ++disagreements;
        }
    }
}

// Only a name that Qt reads as its very bytes is served without Qt; the others are left to it.
TEST(VersionInfoOutput, OnlyNamesQtReadsAsTheirOwnBytesAreServedHere)
{
    const struct {
        const char* Case;
        std::string Bytes;
        bool Served;
    } cases[] = {
        {"ASCII", "SETUP.EXE", true},
        {"two-byte", "Soci\xC3\xA9t\xC3\xA9.exe", true},
        {"three-byte", "\xE4\xB8\xAD\xE6\x96\x87.dll", true},
        {"four-byte", "\xF0\x9F\x98\x80.exe", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"noncharacters", "\xEF\xBF\xBF\xEF\xB7\x90", true},
        {"byte order mark inside", "a\xEF\xBB\xBF", true},
        {"byte order mark first",
         "\xEF\xBB\xBF"
         "a",
         false},
        {"Latin-1", "Caf\xE9.exe", false},
        {"lone continuation", "a\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three-byte", "\xE0\x80\xAF", false},
        {"overlong four-byte", "\xF0\x80\x80\xAF", false},
        {"encoded surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead byte F5", "\xF5\x80\x80\x80", false},
        {"cut short", "a\xE4\xB8", false},
        {"lead without continuation", "\xC3(", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(ReadsAsItsOwnBytes(c.Bytes), c.Served);
        // The decoding QCoreApplication gives its arguments, and back.
        EXPECT_EQ(QString::fromLocal8Bit(c.Bytes).toLocal8Bit().toStdString() == c.Bytes, c.Served);
    }
}

} // namespace
} // namespace telva::cli
