/*
 * Checks the CSV and JSON forms of one hand-made inventory. Most tests take a fresh inventory from
 * the same builder, some blank out fields in it, and the written bytes are then parsed back and
 * compared with the input. The CSV is read by Python's csv module and the JSON by Qt, so a reader
 * independent of the writer decides whether quoting and escaping are right. The schema test also
 * needs Python's jsonschema package. Both Python steps go through a temporary file and fail the
 * test on a non-zero exit code.
 */
#include "report/InventoryReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using telva::AuditVerdict;
using telva::InventoryFile;
using telva::InventoryInput;
using telva::InventoryKind;

// Files whose fields hold what CSV and JSON must carry intact: separators, quotes, line ends,
// non-ASCII names, a member of an archive and a file that was not hashed.
InventoryInput Inventory()
{
    InventoryInput input;
    // The values are positional: client, catalogue number, drive, volume label, start, finish,
    // version and the complete flag. The client holds both a comma and quotes, and the scan is
    // marked incomplete, so "no" and false are what the tests look for.
    input.Header = {QStringLiteral("Acme, \"Games\" Ltd"),
                    QStringLiteral("CAT-7"),
                    QStringLiteral("/media/cdrom"),
                    QStringLiteral("WEEKLY_07"),
                    QDateTime(QDate(2026, 12, 18), QTime(22, 5, 0), Qt::UTC),
                    QDateTime(QDate(2026, 12, 18), QTime(22, 7, 30), Qt::UTC),
                    QStringLiteral("1.0.0"),
                    false};
    const QString hash = QStringLiteral("3e23e8160039594a33894f6564e1b1348bbd7a0088d42c4acb73eeaed59c009d");
    // Each entry is positional, in the order path, kind, bytes, size text, archive, hash, checked,
    // verdict, warnings. Tests address entries by index: 0 is the unlicensed program, 1 the only
    // checked file, 2 the archive member without a hash, 4 the one found by content. Adding or
    // moving entries means changing those indexes and the expected count of 5.
    input.Files = {
        {QStringLiteral("/media/cdrom/Setup.exe"),
         InventoryKind::Executable,
         123456,
         QStringLiteral("121 KB"),
         {},
         hash,
         false,
         AuditVerdict::Unlicensed,
         {}},
        {QStringLiteral("/media/cdrom/Films, \"best\"/Intro.mpg"),
         InventoryKind::Video,
         2048,
         QStringLiteral("2 KB"),
         {},
         hash,
         true,
         AuditVerdict::None,
         {}},
        {QStringLiteral("/home/op/extract/PACK.ZIP/Lies\nmich.txt"),
         InventoryKind::Text,
         0,
         QStringLiteral("0 KB"),
         QStringLiteral("/media/cdrom/PACK.ZIP"),
         {},
         false,
         AuditVerdict::None,
         {QStringLiteral("first warning"), QStringLiteral("second, with a comma")}},
        {QStringLiteral("/media/cdrom/Caf\u00e9/m\u00fcsik.VOB"),
         InventoryKind::Unreviewed,
         7,
         QStringLiteral("0 KB"),
         {},
         hash,
         false,
         AuditVerdict::None,
         {}},
        {QStringLiteral("/media/cdrom/lib.dll"),
         InventoryKind::Executable,
         1,
         QStringLiteral("0 KB"),
         {},
         hash,
         false,
         AuditVerdict::FoundByContent,
         {}},
    };
    // This warning belongs to the scan as a whole and is apart from the warnings kept in a file's
    // own entry.
    input.Warnings
        = {{QStringLiteral("/media/cdrom/locked"), QStringLiteral("permission denied"), QStringLiteral("Error 13")}};
    return input;
}

// Python's csv module reads the file back; its rows are printed as one JSON array of objects.
QJsonArray ReadWithPythonCsv(const QByteArray& csv)
{
    const QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("inventory.csv"));
    QFile out(file);
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(csv);
    out.close();
    QProcess python;
    // The empty newline argument hands line ends to the csv module untouched, including the one
    // inside a quoted file name. Strict mode raises an error on malformed quoting. The length
    // check is needed because zip would silently drop the surplus of a row that is longer or
    // shorter than the header.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                 "    rows = list(csv.reader(f, strict=True))\n"
                                 "assert all(len(r) == len(rows[0]) for r in rows), 'ragged rows'\n"
                                 "print(json.dumps([dict(zip(rows[0], r)) for r in rows[1:]]))\n"),
                  file});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Output that is not JSON parses to an empty array, which the caller's row count then rejects.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

TEST(InventoryCsv, ReadsBackWithPythonsCsvModuleIntoTheScansFiles)
{
    const InventoryInput input = Inventory();
    const QJsonArray rows = ReadWithPythonCsv(telva::InventoryCsv(input));
    // This must stop the test on a mismatch, since the loop pairs row i with file i and would
    // otherwise compare the wrong entries or run past the list.
    ASSERT_EQ(rows.size(), qsizetype(input.Files.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        const InventoryFile& file = input.Files.at(std::size_t(i));
        // The rows were turned into dictionaries, where columns of the same name would merge; the
        // key count therefore also shows that the column names are distinct.
        EXPECT_EQ(row.keys().size(), telva::InventoryCsvColumns().size());
        EXPECT_EQ(row.value(QStringLiteral("path")).toString(), file.Path);
        EXPECT_EQ(row.value(QStringLiteral("kind")).toString(), telva::InventoryKindName(file.Kind));
        // CSV carries no types, so numbers, flags and times all come back as strings and are
        // compared as text.
        EXPECT_EQ(row.value(QStringLiteral("bytes")).toString(), QString::number(file.Bytes));
        EXPECT_EQ(row.value(QStringLiteral("size_text")).toString(), file.SizeText);
        EXPECT_EQ(row.value(QStringLiteral("archive")).toString(), file.FromArchive);
        EXPECT_EQ(row.value(QStringLiteral("sha256")).toString(), file.Sha256);
        EXPECT_EQ(row.value(QStringLiteral("checked")).toString(), file.Checked ? u"yes" : u"no");
        EXPECT_EQ(row.value(QStringLiteral("verdict")).toString(), telva::AuditVerdictName(file.Verdict));
        // A file's warnings share one cell, separated by line feeds. Skipping empty parts turns an
        // empty cell into an empty list rather than a list with one empty string.
        EXPECT_EQ(row.value(QStringLiteral("warnings")).toString().split(u'\n', Qt::SkipEmptyParts), file.Warnings);
        // The scan's own data is repeated in each row, so a row can be understood without the
        // others.
        EXPECT_EQ(row.value(QStringLiteral("client")).toString(), input.Header.Client);
        EXPECT_EQ(row.value(QStringLiteral("started")).toString(), QStringLiteral("2026-12-18T22:05:00Z"));
        EXPECT_EQ(row.value(QStringLiteral("complete")).toString(), QStringLiteral("no"));
    }
}

TEST(InventoryCsv, EndsEveryRecordWithCrLfAndQuotesOnlyWhereNeeded)
{
    const QByteArray csv = telva::InventoryCsv(Inventory());
    EXPECT_TRUE(csv.startsWith("path,kind,bytes,size_text,archive,sha256,checked,verdict,warnings,client,"));
    const QList<QByteArray> lines = csv.split('\n');
    // Splitting at line feeds leaves an empty last piece only if the file ends with one, so the
    // final record is terminated as well.
    EXPECT_TRUE(lines.last().isEmpty());
    // The leading CR LF is the end of the header line. Nothing in this row needs quotes, and the
    // two commas at the end enclose the empty archive field.
    EXPECT_TRUE(csv.contains("\r\n/media/cdrom/Setup.exe,executable,123456,121 KB,,"));
    // The comma forces quotes around the whole field, and each quote inside it is doubled.
    EXPECT_TRUE(csv.contains("\"/media/cdrom/Films, \"\"best\"\"/Intro.mpg\""));
}

TEST(InventoryCsv, OfAScanWithoutFilesIsTheHeaderLineAlone)
{
    InventoryInput input = Inventory();
    input.Files.clear();
    // The scan's warning is still in the input, yet no line is written for it: rows come from
    // files alone.
    EXPECT_EQ(telva::InventoryCsv(input), telva::InventoryCsvColumns().join(u',').toUtf8() + "\r\n");
}

TEST(InventoryJson, HoldsTheHeaderEveryFileAndTheWarnings)
{
    const InventoryInput input = Inventory();
    QJsonParseError error {};
    const QJsonObject root = QJsonDocument::fromJson(telva::InventoryJson(input), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(root.value(QStringLiteral("client")).toString(), input.Header.Client);
    EXPECT_EQ(root.value(QStringLiteral("catalogue")).toString(), QStringLiteral("CAT-7"));
    EXPECT_EQ(root.value(QStringLiteral("volume_label")).toString(), QStringLiteral("WEEKLY_07"));
    EXPECT_EQ(root.value(QStringLiteral("finished")).toString(), QStringLiteral("2026-12-18T22:07:30Z"));
    EXPECT_EQ(root.value(QStringLiteral("telva_version")).toString(), QStringLiteral("1.0.0"));
    // The default of true makes a missing or non-boolean member fail here instead of passing as
    // false.
    EXPECT_FALSE(root.value(QStringLiteral("complete")).toBool(true));

    const QJsonArray files = root.value(QStringLiteral("files")).toArray();
    ASSERT_EQ(files.size(), 5);
    const QJsonObject setup = files.at(0).toObject();
    EXPECT_EQ(setup.value(QStringLiteral("kind")).toString(), QStringLiteral("executable"));
    // toInteger gives 0 for a string, so this also shows that the size is written as a number.
    EXPECT_EQ(setup.value(QStringLiteral("bytes")).toInteger(), 123456);
    EXPECT_EQ(setup.value(QStringLiteral("verdict")).toString(), QStringLiteral("unlicensed"));
    // A missing key would give an undefined value, for which isNull is false; the member has to be
    // present and hold null.
    EXPECT_TRUE(setup.value(QStringLiteral("archive")).isNull());
    const QJsonObject member = files.at(2).toObject();
    EXPECT_EQ(member.value(QStringLiteral("path")).toString(), input.Files[2].Path);
    EXPECT_EQ(member.value(QStringLiteral("archive")).toString(), QStringLiteral("/media/cdrom/PACK.ZIP"));
    EXPECT_TRUE(member.value(QStringLiteral("sha256")).isNull());
    EXPECT_TRUE(member.value(QStringLiteral("verdict")).isNull());
    EXPECT_EQ(member.value(QStringLiteral("warnings")).toArray().size(), 2);
    EXPECT_TRUE(files.at(1).toObject().value(QStringLiteral("checked")).toBool());
    EXPECT_EQ(files.at(4).toObject().value(QStringLiteral("verdict")).toString(), QStringLiteral("found by content"));

    const QJsonArray warnings = root.value(QStringLiteral("warnings")).toArray();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.at(0).toObject().value(QStringLiteral("reason")).toString(),
              QStringLiteral("permission denied"));
}

// The schema the plant's systems are given.
TEST(InventoryJson, ValidatesAgainstTheInventorySchema)
{
    InventoryInput withoutTimes = Inventory();
    withoutTimes.Header.Started = {};
    withoutTimes.Header.Client.clear();
    // Runs once with all header fields filled and once without start time and client, so the
    // schema must accept the nulls as well as the values.
    for (const InventoryInput& input : {Inventory(), withoutTimes}) {
        const QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("inventory.json"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(telva::InventoryJson(input));
        out.close();
        QProcess python;
        // The validator raises an exception on the first document that does not fit, which ends
        // Python with a non-zero code. Formats such as dates are checked only because a format
        // checker is passed in.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import json, sys, jsonschema\n"
                                     "schema = json.load(open(sys.argv[1]))\n"
                                     "jsonschema.validate(json.load(open(sys.argv[2])), schema,\n"
                                     "    format_checker=jsonschema.FormatChecker())\n"),
                      QStringLiteral(TELVA_TEST_DATA "/../../schema/telva-cli.schema.json"), file});
        ASSERT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    }
}

TEST(InventoryJson, GivesNullForATimeOrFieldNotKnown)
{
    InventoryInput input = Inventory();
    // An invalid time and an empty label are the two ways a header field can be unknown; both must
    // become null and not an empty string.
    input.Header.Finished = {};
    input.Header.VolumeLabel.clear();
    const QJsonObject root = QJsonDocument::fromJson(telva::InventoryJson(input)).object();
    EXPECT_TRUE(root.value(QStringLiteral("finished")).isNull());
    EXPECT_TRUE(root.value(QStringLiteral("volume_label")).isNull());
}

} // namespace
