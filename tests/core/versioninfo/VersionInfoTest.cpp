/*
 * Checks the version information reader inside the test process, against fixture programs with
 * known contents, recorded exiftool output and installed MinGW-w64 libraries. A reading answers
 * three separate questions: whether the file could be read, whether it counts as having version
 * information, and which values were found. The tests keep these apart, since a file can be
 * readable without version information, or have values and still not count. Further tests cover
 * paths that must not be opened blindly, a file too large to load, the text rules shared with
 * QString, and the text made for the panel.
 */
#include "PeTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <string_view>
#include <sys/stat.h>

namespace telva {
namespace {

using test::PeFixture;

// One fixture file with the complete reading expected of it. HasVersionInfo is stated apart from
// Fields because it does not follow from them being filled: blank_product_version.dll has values
// and still expects false.
struct FixtureCase {
    const char* File;
    bool HasVersionInfo;
    VersionInfoFields Fields;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FixtureCase. A failure then names the file instead of dumping the bytes of the struct.
void PrintTo(const FixtureCase& fixture, std::ostream* out)
{
    *out << fixture.File;
}

using F = VersionInfoFields;

// Fields not listed stay empty, and the tests compare the whole struct, so a value the reader
// finds where none is expected also fails. Each pair names its field by a member pointer, so the
// order of the list does not matter.
VersionInfoFields Expect(const QString& key, std::initializer_list<std::pair<QString F::*, QString>> values)
{
    VersionInfoFields fields;
    fields.TranslationKey = key;
    for (const auto& [member, value] : values)
        fields.*member = value;
    return fields;
}

// The repeated text is 18 * 12 = 216 characters long and is cut to 127: seven whole repeats make
// 126, and the last character is the "L" of the eighth.
const QString LongCompany = QStringLiteral("Long Company Name ").repeated(12).left(127);

// The values of sources/basic.rc, built as a 32-bit program and a 64-bit library.
const VersionInfoFields BasicFields = Expect(QStringLiteral("040904B0"), {{&F::CompanyName, QStringLiteral("Société Générale de Logiciels")},
      {&F::FileDescription, QStringLiteral("Disc mastering helper")},
      {&F::FileVersion, QStringLiteral("3.1.4.1")},
      {&F::InternalName, QStringLiteral("mastering")},
      {&F::LegalCopyright, QStringLiteral("Copyright © 2003 Société Générale 中文")},
      {&F::OriginalFileName, QStringLiteral("MASTER.EXE")},
      {&F::ProductName, QStringLiteral("Mastering Suite")},
      {&F::ProductVersion, QStringLiteral("3.1.0.0")}});

// The rows copy LongCompany and BasicFields while this array is initialised. Objects of one source
// file are initialised in the order of their definitions, so both must stay above it.
const FixtureCase FixtureCases[] = {
    {"basic32.exe", true, BasicFields},
    {"basic64.dll", true, BasicFields},
    // Table key 040904e4 against the translation's 040904E4, value names in other cases.
    {"lower_key.dll", true,
     Expect(QStringLiteral("040904E4"), {{&F::CompanyName, QStringLiteral("Lower Case Ltd")},
      {&F::FileDescription, QStringLiteral("Upper case names")},
      {&F::FileVersion, QStringLiteral("2.0")},
      {&F::InternalName, QStringLiteral("lower")},
      {&F::LegalCopyright, QStringLiteral("(c) Lower Case Ltd")},
      {&F::OriginalFileName, QStringLiteral("LOWER.DLL")},
      {&F::ProductName, QStringLiteral("Lower")},
      {&F::ProductVersion, QStringLiteral("2.0 beta")}})},
    {"langs_neutral.dll", true,
     Expect(QStringLiteral("000004B0"), {{&F::CompanyName, QStringLiteral("Neutral Company")},
      {&F::FileDescription, QStringLiteral("Neutral resource")},
      {&F::ProductName, QStringLiteral("Neutral")},
      {&F::ProductVersion, QStringLiteral("1.0 Neutral")}})},
    {"langs_english.dll", true,
     Expect(QStringLiteral("040904B0"), {{&F::CompanyName, QStringLiteral("English Company")},
      {&F::FileDescription, QStringLiteral("English resource")},
      {&F::ProductName, QStringLiteral("English")},
      {&F::ProductVersion, QStringLiteral("1.0 English")}})},
    {"langs_first.dll", true,
     Expect(QStringLiteral("040704E4"), {{&F::CompanyName, QStringLiteral("German Company")},
      {&F::FileDescription, QStringLiteral("German resource")},
      {&F::ProductName, QStringLiteral("German")},
      {&F::ProductVersion, QStringLiteral("1.0 German")}})},
    // The first translation names the second string table.
    {"two_tables.dll", true,
     Expect(QStringLiteral("040904B0"), {{&F::CompanyName, QStringLiteral("Bilingual Inc")},
      {&F::ProductName, QStringLiteral("Bilingual")},
      {&F::ProductVersion, QStringLiteral("4.0 English")}})},
    {"long_values.dll", true,
     Expect(QStringLiteral("040904B0"), {{&F::CompanyName, LongCompany},
      {&F::FileDescription, QStringLiteral("First part")},
      {&F::ProductVersion, QStringLiteral("6.0")}})},
    // Values are read but a blank product version means no version information.
    {"blank_product_version.dll", false,
     Expect(QStringLiteral("040904B0"), {{&F::CompanyName, QStringLiteral("Blank Version Ltd")},
      {&F::FileDescription, QStringLiteral("No product version")},
      {&F::FileVersion, QStringLiteral("5.0.0.0")},
      {&F::InternalName, QStringLiteral("blank")},
      {&F::LegalCopyright, QStringLiteral("(c) Blank Version Ltd")},
      {&F::OriginalFileName, QStringLiteral("BLANK.DLL")},
      {&F::ProductName, QStringLiteral("Blank")},
      {&F::ProductVersion, QStringLiteral("   ")}})},
    {"no_translation.dll", false, VersionInfoFields{}},
    {"translation_elsewhere.dll", false, Expect(QStringLiteral("040704E4"), {})},
    {"version_id2.dll", false, VersionInfoFields{}},
    {"no_version.dll", false, VersionInfoFields{}},
};

class VersionInfoFixture : public testing::TestWithParam<FixtureCase> {};

// Each row is read twice, by path and from bytes already in memory, and both ways must give the
// same flag and fields.
TEST_P(VersionInfoFixture, ReadsWhatTheResourceHolds)
{
    const FixtureCase& fixture = GetParam();
    const VersionInfoReading reading = ReadVersionInfoFromFile(PeFixture(QLatin1String(fixture.File)));
    // This holds for no_version.dll as well: a file without version information is still a
    // readable file.
    EXPECT_TRUE(reading.FileReadable);
    EXPECT_EQ(reading.HasVersionInfo, fixture.HasVersionInfo);
    EXPECT_EQ(reading.Fields, fixture.Fields);

    const VersionInfoReading fromBytes = ReadVersionInfoFromBytes(test::PeFixtureBytes(QLatin1String(fixture.File)));
    EXPECT_EQ(fromBytes.HasVersionInfo, fixture.HasVersionInfo);
    EXPECT_EQ(fromBytes.Fields, fixture.Fields);
}

// Without a name generator the tests are numbered by row, from 0, so a row inserted in the middle
// shifts the names of those after it.
INSTANTIATE_TEST_SUITE_P(Fixtures, VersionInfoFixture, testing::ValuesIn(FixtureCases));

// exiftool stores values that look like numbers as JSON numbers, and keeps the whole value.
QString ExiftoolText(const QJsonValue& value)
{
    // Brings a recorded text to the form the reader keeps: cut at the first NUL, then at the
    // length limit. "First part", a NUL and more text becomes "First part". A missing value gives
    // an empty text, so a field exiftool does not have must be empty in our reading too. Numbers
    // are compared by the caller and do not come here.
    QString text = value.isDouble() ? QString() : value.toString();
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text.left(MaxVersionValueLength);
}

QJsonValue ExiftoolValue(const QJsonObject& reading, QLatin1StringView name)
{
    // Lookup in a QJsonObject is case-sensitive, while the two sides may write a name in different
    // case, so the keys are walked one by one. If none matches, the null value returned is read as
    // an empty text.
    for (auto it = reading.begin(); it != reading.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

TEST(VersionInfoAgainstExiftool, EveryFieldAgreesWhereBothReadTheSameTable)
{
    // The output was recorded beforehand, so the test does not run exiftool itself.
    QFile recorded(PeFixture(QStringLiteral("exiftool.json")));
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QJsonArray readings = QJsonDocument::fromJson(recorded.readAll()).array();
    ASSERT_FALSE(readings.isEmpty());

    QStringList compared;
    for (const QJsonValue& entry : readings) {
        const QJsonObject exif = entry.toObject();
        const QString file = exif.value(QLatin1String("SourceFile")).toString();
        const VersionInfoReading ours = ReadVersionInfoFromFile(PeFixture(file));
        // The two codes joined have the form of our key: "0409" and "04B0" give "040904B0".
        const QString exifKey = exif.value(QLatin1String("LanguageCode")).toString()
            + exif.value(QLatin1String("CharacterSet")).toString();
        // A file may hold several string tables, and the two readers may choose different ones;
        // their values then say nothing about each other. The test for an empty key is needed as
        // well, because two empty keys would compare as equal.
        if (ours.Fields.TranslationKey.isEmpty()
            || ours.Fields.TranslationKey.compare(exifKey, Qt::CaseInsensitive) != 0)
            continue;
        compared << file;
        for (const VersionInfoField& field : VersionInfoFieldTable()) {
            SCOPED_TRACE(file.toStdString() + " " + QString(field.Name).toStdString());
            const QJsonValue theirs = ExiftoolValue(exif, field.Name);
            const QString& value = ours.Fields.*field.Member;
            // A number in JSON no longer has its original spelling: "2.0" may come back as 2. Such
            // values are therefore compared as numbers, not as text.
            if (theirs.isDouble())
                EXPECT_EQ(value.toDouble(), theirs.toDouble());
            else
                EXPECT_EQ(value, ExiftoolText(theirs));
        }
    }
    // The rule must not let the comparison pass by comparing nothing.
    EXPECT_TRUE(compared.contains(QStringLiteral("basic32.exe")));
    EXPECT_TRUE(compared.contains(QStringLiteral("basic64.dll")));
    EXPECT_TRUE(compared.contains(QStringLiteral("lower_key.dll")));
    EXPECT_TRUE(compared.contains(QStringLiteral("long_values.dll")));
}

// Real 32- and 64-bit libraries of Debian's MinGW-w64 runtime: large images with many
// sections and no resource directory.
TEST(VersionInfoOfDebianDlls, RuntimeLibrariesHaveNoVersionInformation)
{
    const QStringList folders{QStringLiteral("/usr/lib/gcc/x86_64-w64-mingw32"),
                              QStringLiteral("/usr/lib/gcc/i686-w64-mingw32")};
    int seen = 0;
    for (const QString& folder : folders) {
        // The libraries lie one level down, in a folder for each compiler version. A folder that
        // does not exist lists nothing, so on a machine without these packages the loops simply do
        // not run.
        for (const QFileInfo& version : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QFileInfo& dll : QDir(version.filePath()).entryInfoList({QStringLiteral("*.dll")})) {
                SCOPED_TRACE(dll.filePath().toStdString());
                const VersionInfoReading reading = ReadVersionInfoFromFile(dll.filePath());
                EXPECT_TRUE(reading.FileReadable);
                EXPECT_FALSE(reading.HasVersionInfo);
                EXPECT_EQ(reading.Fields, VersionInfoFields{});
                ++seen;
            }
        }
    }
    // With no library found nothing was checked, and the test reports a skip rather than a pass.
    if (seen == 0)
        GTEST_SKIP() << "MinGW-w64 runtime packages are not installed";
}

TEST(VersionInfoFile, MissingFileFolderOrPipeIsUnreadable)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A named pipe called like a program: opening it would wait for a writer for ever.
    const QString pipe = folder.filePath(QStringLiteral("SETUP.EXE"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    // A reader that opened the pipe would hang the test here instead of failing it. Unlike
    // no_version.dll, these paths must also report that the file is unreadable.
    for (const QString& path : {folder.filePath(QStringLiteral("missing.exe")), folder.path(), pipe}) {
        const VersionInfoReading reading = ReadVersionInfoFromFile(path);
        EXPECT_FALSE(reading.FileReadable);
        EXPECT_FALSE(reading.HasVersionInfo);
    }
}

TEST(VersionInfoFile, HugeFileIsReadWithoutLoadingIt)
{
    // A sparse 6 GB file whose first bytes are a fixture: reading it whole would not fit.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("huge.exe"));
    QFile huge(path);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(test::PeFixtureBytes(QStringLiteral("basic64.dll")));
    // The shift is done in 64 bits, since 6 << 30 = 6442450944 does not fit an int. The size also
    // lies beyond what a 32-bit file offset can reach.
    if (!huge.resize(qint64(6) << 30))
        GTEST_SKIP() << "the file system cannot hold a sparse file";
    // Closing writes out what is still buffered, before the reader opens the same path.
    huge.close();
    VersionInfoFields fields;
    EXPECT_TRUE(ReadVersionInfo(path, fields));
    EXPECT_EQ(fields.ProductName, QStringLiteral("Mastering Suite"));
}

// The reader works without Qt, yet finds names and blank product versions as QString does,
// unit by unit: KELVIN SIGN matches a k, NO-BREAK SPACE is blank. Every UTF-16 unit is tried.
TEST(PeVersionRules, KeysMatchAndTextsAreBlankAsQStringSeesThem)
{
    const std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The limit keeps a broken rule from printing thousands of failures. It is tested between
    // units, so the letters of the current unit are still finished after the tenth.
    int disagreements = 0;
    // The counter is wider than the unit it stands for: a char16_t is never above 0xFFFF and would
    // wrap to 0, so the loop would not end.
    for (char32_t code = 0; code <= 0xFFFF && disagreements < 10; ++code) {
        const auto unit = char16_t(code);
        const std::u16string_view reader(&unit, 1);
        const QString qt(QChar {unit});
        // For a text of one unit, trimmed() leaves nothing exactly when QString treats that unit
        // as white space.
        if (IsBlankText(reader) != qt.trimmed().isEmpty()) {
            ADD_FAILURE() << "blank U+" << std::hex << unsigned(code);
            ++disagreements;
        }
        for (const char letter : letters) {
            const bool qtMatches = qt.compare(QString(QLatin1Char(letter)), Qt::CaseInsensitive) == 0;
            if (KeyMatches(reader, std::string_view(&letter, 1)) != qtMatches) {
                ADD_FAILURE() << "U+" << std::hex << unsigned(code) << " against " << letter;
                ++disagreements;
            }
        }
    }
    // U+017F, the long s, folds to an s, so case is ignored beyond ASCII across a whole key too.
    // The next line shows that a key cut short by one letter is no match.
    EXPECT_TRUE(KeyMatches(u"\u017FTRINGfILEiNFO", "StringFileInfo"));
    EXPECT_FALSE(KeyMatches(u"StringFileInf", "StringFileInfo"));
}

TEST(ReadVersionInfo, FailureLeavesNoValuesOfTheFileReadBefore)
{
    VersionInfoFields fields;
    ASSERT_TRUE(ReadVersionInfo(PeFixture(QStringLiteral("basic64.dll")), fields));
    for (const char* file : {"no_translation.dll", "no_version.dll", "missing.dll"}) {
        // The fields are filled again in each round, so that there are old values to clear.
        // Without this, the second and third file would start from the empty fields the first one
        // left.
        ASSERT_TRUE(ReadVersionInfo(PeFixture(QStringLiteral("basic64.dll")), fields));
        EXPECT_FALSE(ReadVersionInfo(PeFixture(QLatin1String(file)), fields)) << file;
        EXPECT_EQ(fields, VersionInfoFields{}) << file;
    }
}

// Lines end in CRLF as the expected text shows, and nothing follows the last value, neither a line
// end nor a blank line.
TEST(VersionInfoPanel, ShowsEveryBlockWithABlankLineAfterEachValue)
{
    VersionInfoFields fields;
    const QString text = FileVersionInfoText(PeFixture(QStringLiteral("basic64.dll")), fields);
    EXPECT_EQ(text, QStringLiteral("Company Name:\r\nSociété Générale de Logiciels\r\n\r\n"
                                   "File Description:\r\nDisc mastering helper\r\n\r\n"
                                   "File Version:\r\n3.1.4.1\r\n\r\n"
                                   "Internal Name:\r\nmastering\r\n\r\n"
                                   "Legal Copyright:\r\nCopyright © 2003 Société Générale 中文\r\n\r\n"
                                   "Original FileName:\r\nMASTER.EXE\r\n\r\n"
                                   "Product Name:\r\nMastering Suite\r\n\r\n"
                                   "Product Version:\r\n3.1.0.0"));
}

// This file fills three of the fields. After a filled value come two line ends, after an empty one
// a single line end, so the empty value still takes up its own line but gets no blank line after
// it.
TEST(VersionInfoPanel, EmptyValueHasNoBlankLine)
{
    VersionInfoFields fields;
    const QString text = FileVersionInfoText(PeFixture(QStringLiteral("two_tables.dll")), fields);
    EXPECT_EQ(text, QStringLiteral("Company Name:\r\nBilingual Inc\r\n\r\n"
                                   "File Description:\r\n\r\n"
                                   "File Version:\r\n\r\n"
                                   "Internal Name:\r\n\r\n"
                                   "Legal Copyright:\r\n\r\n"
                                   "Original FileName:\r\n\r\n"
                                   "Product Name:\r\nBilingual\r\n\r\n"
                                   "Product Version:\r\n4.0 English"));
}

// Four different causes give the same message: a blank product version, no translation, no version
// resource and no file at all. The text alone therefore does not tell a missing file from one
// without version information.
TEST(VersionInfoPanel, NoVersionInformationMessage)
{
    for (const char* file : {"blank_product_version.dll", "no_translation.dll", "no_version.dll", "missing.dll"}) {
        VersionInfoFields fields;
        EXPECT_EQ(FileVersionInfoText(PeFixture(QLatin1String(file)), fields),
                  QStringLiteral("(No version information for this file)"))
            << file;
    }
    // The company name stays available to the web search even without a product version.
    VersionInfoFields fields;
    FileVersionInfoText(PeFixture(QStringLiteral("blank_product_version.dll")), fields);
    // The fields are an output of their own beside the returned text, so a caller can use them
    // even when the text is just the message. This differs from the failures tested in
    // FailureLeavesNoValuesOfTheFileReadBefore, which leave them empty.
    EXPECT_EQ(fields.CompanyName, QStringLiteral("Blank Version Ltd"));
}

} // namespace
} // namespace telva
