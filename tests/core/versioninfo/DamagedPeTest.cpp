/*
 * Checks that a PE image with a damaged structure, or one cut short, yields no version
 * information. Locate follows the headers and resource tree of an intact fixture to file offsets,
 * and a Damage uses these to overwrite fields in the bytes. The damaged bytes then go through the
 * in-memory reader and the file reader, which have to agree. A second suite tries each prefix of a
 * fixture and expects success from the end of the version block onwards. Offsets have to be taken
 * before the damage, because Locate relies on intact structures.
 */
#include "PeTestSupport.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

namespace telva {
namespace {

// Little-endian value of `Size` bytes, read byte by byte.
template <int Size>
quint32 Get(const QByteArray& bytes, qint64 at)
{
    quint32 value = 0;
    // Starts at the highest byte: for the bytes 78 56 the value goes from 0x56 to 0x5678. The
    // quint8 cast keeps bytes from 0x80 up from being sign-extended.
    for (int i = Size - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

quint32 Get32(const QByteArray& bytes, qint64 at)
{
    return Get<4>(bytes, at);
}

quint16 Get16(const QByteArray& bytes, qint64 at)
{
    return quint16(Get<2>(bytes, at));
}

// When the value would run past the end, nothing is written and the test is marked failed, but the
// assertion leaves just this helper and the caller runs on.
void Put32(QByteArray& bytes, qint64 at, quint32 value)
{
    ASSERT_LE(at + 4, bytes.size());
    qToLittleEndian(value, bytes.data() + at);
}

void Put16(QByteArray& bytes, qint64 at, quint16 value)
{
    ASSERT_LE(at + 2, bytes.size());
    qToLittleEndian(value, bytes.data() + at);
}

// File offsets of the structures on the way to the version values of an intact fixture,
// found by following the format by hand.
struct PeLayout {
    qint64 Pe = 0;
    qint64 Optional = 0;
    qint64 DirectoryCount = 0;
    qint64 ResourceDirectory = 0; // the data-directory entry
    qint64 ResourceSection = 0;   // its section-table entry
    qint64 ResourceRaw = 0;
    qint64 TypeEntry = 0;
    qint64 NameDirectory = 0;
    qint64 NameEntry = 0;
    qint64 LanguageEntry = 0;
    qint64 DataEntry = 0;
    qint64 Block = 0;
    qint64 BlockEnd = 0;
    qint64 StringFileInfo = 0;
    qint64 StringTable = 0;
    qint64 Translation = 0;
};

// Finds the first place where the key stands as UTF-16 with its closing zero, and returns the
// start of its block, or -1. The key follows three 16-bit fields (length, value length, type),
// hence the 6 bytes back.
qint64 FindKey(const QByteArray& bytes, const char* key)
{
    QByteArray utf16;
    for (const char* c = key; *c != 0; ++c)
        utf16.append(*c).append('\0');
    utf16.append(2, '\0');
    const qint64 at = bytes.indexOf(utf16);
    return at < 0 ? -1 : at - 6;
}

// A resource directory has a 16-byte header, with the counts of named and numbered entries at 12
// and 14, and then entries of 8 bytes. Named entries have the top bit set in their first word, so
// a small id matches none of them.
qint64 FindEntry(const QByteArray& bytes, qint64 directory, quint32 id)
{
    const int count = Get16(bytes, directory + 12) + Get16(bytes, directory + 14);
    for (int i = 0; i < count; ++i) {
        if (Get32(bytes, directory + 16 + i * 8) == id)
            return directory + 16 + i * 8;
    }
    return -1;
}

// The image needs a .rsrc section that begins with the resource root, an entry of type 16
// (version) and a name entry 1, because the later offsets build on these.
PeLayout Locate(const QByteArray& bytes)
{
    PeLayout l;
    l.Pe = Get32(bytes, 0x3C);
    // Skips the 4-byte signature and the 20-byte file header. With Pe at 0x80 in a 64-bit image,
    // Optional is 0x98, DirectoryCount 0x104 and ResourceDirectory 0x118.
    l.Optional = l.Pe + 24;
    const bool is64 = Get16(bytes, l.Optional) == 0x20B;
    l.DirectoryCount = l.Optional + (is64 ? 108 : 92);
    l.ResourceDirectory = l.DirectoryCount + 4 + 16;
    const qint64 table = l.Optional + Get16(bytes, l.Pe + 20);
    for (int i = 0; i < Get16(bytes, l.Pe + 6); ++i) {
        if (bytes.mid(table + i * 40, 6) == QByteArrayLiteral(".rsrc\0"))
            l.ResourceSection = table + i * 40;
    }
    const quint32 resourceVa = Get32(bytes, l.ResourceSection + 12);
    l.ResourceRaw = Get32(bytes, l.ResourceSection + 20);
    l.TypeEntry = FindEntry(bytes, l.ResourceRaw, 16);
    // The top bit marks a subdirectory; the other 31 bits are an offset from the start of the
    // resource section.
    l.NameDirectory = l.ResourceRaw + (Get32(bytes, l.TypeEntry + 4) & 0x7FFFFFFF);
    l.NameEntry = FindEntry(bytes, l.NameDirectory, 1);
    l.LanguageEntry = l.ResourceRaw + (Get32(bytes, l.NameEntry + 4) & 0x7FFFFFFF) + 16;
    l.DataEntry = l.ResourceRaw + Get32(bytes, l.LanguageEntry + 4);
    // The data entry holds an address in the loaded image, not a section offset. With resourceVa
    // 0x5000 and 0x5060 stored, the block starts 0x60 bytes into the section.
    l.Block = l.ResourceRaw + (Get32(bytes, l.DataEntry) - resourceVa);
    l.BlockEnd = l.Block + Get32(bytes, l.DataEntry + 4);
    l.StringFileInfo = FindKey(bytes, "StringFileInfo");
    l.StringTable = FindKey(bytes, "040904B0");
    l.Translation = FindKey(bytes, "Translation");
    return l;
}

struct Damage {
    const char* Name;
    std::function<void(QByteArray&, const PeLayout&)> Apply;
};

// Names become part of test names, so they have to be unique and free of spaces. For
// TranslationCutByItsLength, the block has 6 header bytes, 24 for the key and 2 of padding; its
// 4-byte value ends at 36, so a length of 34 cuts it in half.
const Damage Damages[] = {
    {"NoDosSignature", [](QByteArray& b, const PeLayout&) { b[0] = 'X'; }},
    {"PeOffsetPastEnd", [](QByteArray& b, const PeLayout&) { Put32(b, 0x3C, quint32(b.size()) + 100); }},
    {"PeOffsetHuge", [](QByteArray& b, const PeLayout&) { Put32(b, 0x3C, 0xFFFFFFF0); }},
    {"PeOffsetAtLastBytes", [](QByteArray& b, const PeLayout&) { Put32(b, 0x3C, quint32(b.size()) - 4); }},
    {"NoPeSignature", [](QByteArray& b, const PeLayout& l) { b[l.Pe] = 'X'; }},
    {"UnknownOptionalMagic", [](QByteArray& b, const PeLayout& l) { Put16(b, l.Optional, 0x0107); }},
    {"OptionalHeaderSizeZero", [](QByteArray& b, const PeLayout& l) { Put16(b, l.Pe + 20, 0); }},
    {"OptionalHeaderSizeHuge", [](QByteArray& b, const PeLayout& l) { Put16(b, l.Pe + 20, 0xFFFF); }},
    {"TwoDataDirectoriesOnly", [](QByteArray& b, const PeLayout& l) { Put32(b, l.DirectoryCount, 2); }},
    {"NoResourceDirectory", [](QByteArray& b, const PeLayout& l) { Put32(b, l.ResourceDirectory, 0); }},
    {"ResourceDirectorySizeZero", [](QByteArray& b, const PeLayout& l) { Put32(b, l.ResourceDirectory + 4, 0); }},
    {"ResourceAddressInNoSection", [](QByteArray& b, const PeLayout& l) { Put32(b, l.ResourceDirectory, 0x7FFFFFF0); }},
    {"NoSections", [](QByteArray& b, const PeLayout& l) { Put16(b, l.Pe + 6, 0); }},
    {"SectionTablePastEnd", [](QByteArray& b, const PeLayout& l) { Put16(b, l.Pe + 6, 0xFFFF); }},
    {"SectionDataPastEnd", [](QByteArray& b, const PeLayout& l) { Put32(b, l.ResourceSection + 20, 0xFFFFFF00); }},
    {"SectionSizeZero", [](QByteArray& b, const PeLayout& l) { Put32(b, l.ResourceSection + 16, 0); }},
    {"SectionHugeAtEnd",
     [](QByteArray& b, const PeLayout& l) {
         // With this size and a start 8 bytes before the end of the file, a sum in 32 bits would
         // wrap round to 9 bytes before the end and seem to fit.
         Put32(b, l.ResourceSection + 16, 0xFFFFFFFF);
         Put32(b, l.ResourceSection + 20, quint32(b.size()) - 8);
     }},
    {"TypeDirectoryCountsHuge",
     [](QByteArray& b, const PeLayout& l) {
         // Both counts together claim 131070 entries, about 1 MB. The version entry itself is
         // untouched, so the expected rejection rests on the counts alone.
         Put16(b, l.ResourceRaw + 12, 0xFFFF);
         Put16(b, l.ResourceRaw + 14, 0xFFFF);
     }},
    {"VersionTypeLoopsToRoot", [](QByteArray& b, const PeLayout& l) { Put32(b, l.TypeEntry + 4, 0x80000000); }},
    {"NameDirectoryLoopsToItself",
     [](QByteArray& b, const PeLayout& l) {
         // The entry points back at the directory it is in, so a reader that descends for as long
         // as the top bit is set would go round for ever.
         Put32(b, l.NameEntry + 4, 0x80000000 | quint32(l.NameDirectory - l.ResourceRaw));
     }},
    {"LanguageEntryIsADirectory",
     [](QByteArray& b, const PeLayout& l) {
         Put32(b, l.LanguageEntry + 4, 0x80000000 | quint32(l.NameDirectory - l.ResourceRaw));
     }},
    {"VersionTypeIsDataEntry",
     [](QByteArray& b, const PeLayout& l) { Put32(b, l.TypeEntry + 4, Get32(b, l.TypeEntry + 4) & 0x7FFFFFFF); }},
    {"DirectoryOffsetPastSection", [](QByteArray& b, const PeLayout& l) { Put32(b, l.TypeEntry + 4, 0xFFFFFFF0); }},
    {"NoVersionId", [](QByteArray& b, const PeLayout& l) { Put32(b, l.NameEntry, 2); }},
    {"DataSizeZero", [](QByteArray& b, const PeLayout& l) { Put32(b, l.DataEntry + 4, 0); }},
    {"DataSizeHuge", [](QByteArray& b, const PeLayout& l) { Put32(b, l.DataEntry + 4, 0xFFFFFFFF); }},
    {"DataAddressInNoSection", [](QByteArray& b, const PeLayout& l) { Put32(b, l.DataEntry, 0x7FFFFFF0); }},
    {"DataAddressWraps", [](QByteArray& b, const PeLayout& l) { Put32(b, l.DataEntry, 0xFFFFFFFF); }},
    {"BlockLengthZero", [](QByteArray& b, const PeLayout& l) { Put16(b, l.Block, 0); }},
    {"BlockLengthBelowHeader", [](QByteArray& b, const PeLayout& l) { Put16(b, l.Block, 5); }},
    {"BlockLengthPastResource", [](QByteArray& b, const PeLayout& l) { Put16(b, l.Block, 0xFFFF); }},
    {"StringFileInfoLengthZero", [](QByteArray& b, const PeLayout& l) { Put16(b, l.StringFileInfo, 0); }},
    {"StringFileInfoPastParent", [](QByteArray& b, const PeLayout& l) { Put16(b, l.StringFileInfo, 0xFFF0); }},
    {"StringFileInfoKeyUnterminated",
     [](QByteArray& b, const PeLayout& l) {
         // Overwrites the key and what follows it, so no terminating zero is left before the end
         // of the block.
         for (qint64 at = l.StringFileInfo + 6; at < l.BlockEnd; ++at)
             b[at] = 'A';
     }},
    {"StringTableLengthZero", [](QByteArray& b, const PeLayout& l) { Put16(b, l.StringTable, 0); }},
    {"TranslationValueTooShort", [](QByteArray& b, const PeLayout& l) { Put16(b, l.Translation + 2, 2); }},
    {"TranslationCutByItsLength", [](QByteArray& b, const PeLayout& l) { Put16(b, l.Translation, 34); }},
    {"TranslationLengthZero", [](QByteArray& b, const PeLayout& l) { Put16(b, l.Translation, 0); }},
};

struct DamageCase {
    const char* File;
    const Damage* Hurt;
};

// The cases keep pointers into Damages, which stay valid because that array lives as long as the
// program.
std::vector<DamageCase> DamageCases()
{
    std::vector<DamageCase> cases;
    for (const char* file : {"basic32.exe", "basic64.dll"}) {
        for (const Damage& damage : Damages)
            cases.push_back({file, &damage});
    }
    return cases;
}

class DamagedPe : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPe, GivesNoVersionInformation)
{
    QByteArray bytes = test::PeFixtureBytes(QLatin1String(GetParam().File));
    const PeLayout layout = Locate(bytes);
    // A key that FindKey did not find is -1 and fails here, before a damage writes to a wrong
    // place.
    ASSERT_GT(layout.StringFileInfo, layout.Block);
    ASSERT_GT(layout.Translation, layout.StringFileInfo);
    // Shows that the intact bytes do give version information, so the failure expected below comes
    // from the damage.
    ASSERT_TRUE(ReadVersionInfoFromBytes(bytes).HasVersionInfo);

    GetParam().Hurt->Apply(bytes, layout);
    const VersionInfoReading fromBytes = ReadVersionInfoFromBytes(bytes);
    EXPECT_FALSE(fromBytes.HasVersionInfo);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("damaged.exe"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const VersionInfoReading fromFile = ReadVersionInfoFromFile(path);
    EXPECT_TRUE(fromFile.FileReadable);
    EXPECT_FALSE(fromFile.HasVersionInfo);
    // Values can be filled in while HasVersionInfo is false, so equal flags alone would not show
    // that the readers agree.
    EXPECT_EQ(fromFile.Fields, fromBytes.Fields);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedPe, testing::ValuesIn(DamageCases()),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                             // Index 5 is '3' in basic32.exe and '6' in basic64.dll. The prefix
                             // keeps the names of the two fixtures apart, as in Pe32_DataSizeHuge
                             // and Pe32Plus_DataSizeHuge.
                             return std::string(info.param.File[5] == '3' ? "Pe32_" : "Pe32Plus_")
                                 + info.param.Hurt->Name;
                         });

class TruncatedPe : public testing::TestWithParam<const char*> {};

// Cut at every length: nothing is found until the whole version block is there.
TEST_P(TruncatedPe, GivesNoVersionInformationUntilTheBlockIsWhole)
{
    const QByteArray bytes = test::PeFixtureBytes(QLatin1String(GetParam()));
    const PeLayout layout = Locate(bytes);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("truncated.exe"));
    for (qint64 length = 0; length <= bytes.size(); ++length) {
        const QByteArray cut = bytes.left(length);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(cut);
        file.close();
        const VersionInfoReading fromFile = ReadVersionInfoFromFile(path);
        const VersionInfoReading fromBytes = ReadVersionInfoFromBytes(cut);
        // If BlockEnd were 1000, 999 bytes would have to give nothing and 1000 would have to
        // succeed, whatever the file holds after that.
        ASSERT_EQ(fromFile.HasVersionInfo, length >= layout.BlockEnd) << "length " << length;
        ASSERT_EQ(fromBytes.HasVersionInfo, length >= layout.BlockEnd) << "length " << length;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TruncatedPe, testing::Values("basic32.exe", "basic64.dll"));

} // namespace
} // namespace telva
