/*
 * Checks on each engine listed by the test support that ReadRows hands over a result whole, in
 * order and without repeats, and that it reports a refused statement. A case builds its rows in
 * memory, Insert stores them through Db(), and only then does the test open the program's
 * connection and rebuild the list from what the row callback receives. The callback passed last
 * empties that list, so rows given before a fresh start are not counted twice. Row counts and text
 * lengths are worked out from kBlockRows and kBlockValueCharacters, so the cases stay at the
 * block's edges when those constants change.
 */
#include "db/BlockRead.h"

#include "RecordingServices.h"
#include "TestDatabase.h"
#include "db/Database.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace telva::db {
namespace {

using Text = std::optional<QString>; // nullopt for a database Null
using Row = std::array<Text, 3>; // APP_NAME, EXE_PATH, EXE_NAME

constexpr int kBlockRowCount = int(kBlockRows);

QString Repeated(const QString& unit, int times)
{
    QString text;
    for (int at = 0; at < times; ++at)
        text += unit;
    return text;
}

// The row number stands in all three columns, so a lost, repeated or shifted row shows up in the
// comparison. Row 2 is "Application 2", "D:\DISC\F2\PROG2.EXE" and "PROG2.EXE"; arg() fills both
// %1 marks of the path.
QList<Row> Plain(int count)
{
    QList<Row> rows;
    for (int at = 0; at < count; ++at) {
        rows.append({QStringLiteral("Application %1").arg(at), QStringLiteral("D:\\DISC\\F%1\\PROG%1.EXE").arg(at),
                     QStringLiteral("PROG%1.EXE").arg(at)});
    }
    return rows;
}

// Many rows, one of which carries path as its EXE_PATH.
QList<Row> PlainWithPath(int count, int at, const Text& path)
{
    QList<Row> rows = Plain(count);
    // Index 1 is EXE_PATH. The position must be below count, since the list is not extended here.
    rows[at][1] = path;
    return rows;
}

// The rows are given as a function, so the long texts are built when a test runs and not when the
// cases are listed.
struct ReadCase {
    const char* name;
    std::function<QList<Row>()> rows;
    // GoogleTest finds this overload and prints the case's name instead of the raw bytes of the
    // struct.
    friend void PrintTo(const ReadCase& readCase, std::ostream* out) { *out << readCase.name; }
};

const QString kEmoji = QStringLiteral("\U0001F600"); // two UTF-16 units

std::vector<ReadCase> Cases()
{
    return {
        {"NoRows", [] { return QList<Row>(); }},
        {"OneRow", [] { return Plain(1); }},
        {"ExactlyOneBlock", [] { return Plain(kBlockRowCount); }},
        {"OneRowPastABlock", [] { return Plain(kBlockRowCount + 1); }},
        {"SeveralBlocks", [] { return Plain(2 * kBlockRowCount + 37); }},
        {"NullsAndEmptyTexts",
         [] {
             QList<Row> rows = Plain(kBlockRowCount + 3);
             rows[0] = {std::nullopt, std::nullopt, std::nullopt};
             rows[1] = {QStringLiteral(""), QStringLiteral(""), QStringLiteral("")};
             // This is the first row after a full block, so a null and an empty text are checked
             // there as well as at the start.
             rows[kBlockRowCount] = {std::nullopt, QStringLiteral(""), QStringLiteral("LAST.EXE")};
             return rows;
         }},
        {"NonAsciiNames",
         [] {
             return QList<Row> {
                 {QStringLiteral("Bücher & Äpfel"), QStringLiteral("D:\\ÑANDÚ\\SETUP.EXE"),
                  QStringLiteral("SETUP.EXE")},
                 {QStringLiteral("日本語のアプリ"), QStringLiteral("D:\\日本\\起動.EXE"), QStringLiteral("起動.EXE")},
                 {kEmoji + QStringLiteral(" Smile"), QStringLiteral("D:\\") + kEmoji + QStringLiteral(".EXE"),
                  kEmoji + QStringLiteral(".EXE")},
                 {QStringLiteral("Ωmega\u00A0Tools"), QStringLiteral("D:\\ΩMEGA.EXE"), QStringLiteral("ΩMEGA.EXE")}};
         }},
        // The widest value a block holds, in a block of its own rows.
        {"ValueAsWideAsTheBlockBuffers",
         [] { return PlainWithPath(kBlockRowCount + 5, 3, Repeated(QStringLiteral("ä"), kBlockValueCharacters)); }},
        // One unit wider, in the second block: the rows of the first are not given twice.
        {"ValueOneUnitWiderInTheSecondBlock",
         [] {
             return PlainWithPath(2 * kBlockRowCount + 9, kBlockRowCount + 4,
                                  Repeated(QStringLiteral("x"), kBlockValueCharacters + 1));
         }},
        // Characters outside the Basic Multilingual Plane take two units each.
        {"PairsPastTheBlockWidth",
         [] { return PlainWithPath(10, 9, Repeated(kEmoji, kBlockValueCharacters / 2 + 1)); }},
        // Past the 64 KiB the SQLite driver declares for TEXT, read in many parts whose
        // boundaries split character pairs.
        {"ValueLongerThanTheDeclaredWidth",
         [] {
             // One unit of the text is Ü (1), the emoji (2) and a backslash (1), so 25000 repeats
             // make 100000 UTF-16 units. The row is the last of the result.
             QList<Row> rows = PlainWithPath(kBlockRowCount + 2, kBlockRowCount + 1,
                                             Repeated(QStringLiteral("Ü") + kEmoji + QStringLiteral("\\"), 25000));
             // The null and the empty text must stay distinct even in a result that also holds the
             // very long value.
             rows[0][0] = std::nullopt;
             rows[2][2] = QStringLiteral("");
             return rows;
         }},
    };
}

// Engines × cases, each on a fresh database.
class BlockReadCaseTest : public test::DatabaseCaseTest<ReadCase> {
protected:
    void TearDown() override
    {
        // Also closes the connection when a failed assertion ended the test before its own
        // CloseDatabase.
        db::CloseDatabase();
        test::DatabaseCaseTest<ReadCase>::TearDown();
    }

    // Returns void because the ASSERT macros need a function without a result.
    void Insert(const QString& runToken, const QList<Row>& rows)
    {
        // Five parameters a row make 500 in a full statement; 230 rows would go as 100, 100 and
        // 30.
        constexpr int kRowsPerStatement = 100;
        // An empty list never enters the loop, so no statement ends in a bare VALUES.
        for (qsizetype first = 0; first < rows.size(); first += kRowsPerStatement) {
            QString sql = QStringLiteral(
                "INSERT INTO TELVA_APP_RESULTS (APP_NAME, EXE_PATH, EXE_NAME, RESULT_RUN, RESULT_SEQ) VALUES ");
            QVariantList values;
            for (qsizetype at = first; at < std::min<qsizetype>(rows.size(), first + kRowsPerStatement); ++at) {
                sql += at == first ? QStringLiteral("(?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?)");
                // A missing text becomes a null QVariant of string type, which is bound as a
                // database null. An empty text stays a QString that is not null.
                for (const Text& text : rows.at(at))
                    values.append(text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>()));
                // The sequence number is the position in the whole list, not in the statement, so
                // ORDER BY RESULT_SEQ restores the list's order.
                values << runToken << int(at);
            }
            ASSERT_EQ(Db().Exec(sql, values), QString());
        }
    }

    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
};

TEST_P(BlockReadCaseTest, GivesEveryRowWholeOnceInOrder)
{
    const QList<Row> expected = std::get<1>(GetParam()).rows();
    // The parameter travels as wide text too; another run's rows stay out.
    const QString runToken = QStringLiteral("läuft-") + kEmoji;
    Insert(runToken, expected);
    // These rows carry the sequence numbers 0 to 2 as well, so they would mix with the expected
    // ones if the run were not matched.
    Insert(QStringLiteral("other-run"), Plain(3));
    ASSERT_TRUE(OpenDatabase());

    QList<Row> rows;
    const auto failure = ReadRows(
        DbConnection(),
        QStringLiteral("SELECT APP_NAME, EXE_PATH, EXE_NAME FROM TELVA_APP_RESULTS WHERE RESULT_RUN = ? "
                       "ORDER BY RESULT_SEQ"),
        {runToken},
        [&rows](FetchedRow row) {
            // Entries start as std::nullopt and a Null leaves them so, which keeps it apart from
            // an empty text.
            Row read;
            for (std::size_t column = 0; column < read.size(); ++column) {
                if (!row[column].IsNull)
                    read[column] = row[column].Text.toString();
            }
            rows.append(read);
        },
        [&rows] { rows.clear(); });
    // The text after << is evaluated only when the assertion fails, which is just when failure
    // holds a value.
    ASSERT_FALSE(failure.has_value()) << failure->Text.toStdString();
    EXPECT_TRUE(CloseDatabase()) << "the read left its statement open";

    // Equal sizes are required first, because the loop uses the same index in both lists.
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype at = 0; at < rows.size(); ++at) {
        for (std::size_t column = 0; column < Row().size(); ++column) {
            const Text& got = rows.at(at)[column];
            const Text& want = expected.at(at)[column];
            ASSERT_EQ(got.has_value(), want.has_value()) << "row " << at << " column " << column;
            if (want) {
                // Comparing lengths first makes a cut value fail with two numbers instead of
                // printing the long texts.
                ASSERT_EQ(got->size(), want->size()) << "row " << at << " column " << column;
                ASSERT_EQ(*got, *want) << "row " << at << " column " << column;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, BlockReadCaseTest,
                         ::testing::Combine(::testing::ValuesIn(test::DatabaseEngines()), ::testing::ValuesIn(Cases())),
                         test::EngineCaseParamName<ReadCase>);

class BlockReadFailureTest : public test::DatabaseTest { };

// The caller words the failure; the database's own text names what it refused.
TEST_P(BlockReadFailureTest, RefusedStatementGivesTheDatabasesText)
{
    ASSERT_TRUE(OpenDatabase());
    bool visited = false;
    const auto failure = ReadRows(
        DbConnection(), QStringLiteral("SELECT APP_NAME FROM TELVA_NO_SUCH_TABLE WHERE RESULT_RUN = ?"),
        {QStringLiteral("run")}, [&visited](FetchedRow) { visited = true; }, [] {});
    ASSERT_TRUE(failure.has_value());
    // The step may differ between engines, so the test only rules out Fetch: no row was there to
    // be fetched.
    EXPECT_NE(failure->Step, ReadStep::Fetch);
    // PostgreSQL folds unquoted names to lower case, so the table's name is looked for regardless
    // of case.
    EXPECT_TRUE(failure->Text.contains(QStringLiteral("TELVA_NO_SUCH_TABLE"), Qt::CaseInsensitive))
        << failure->Text.toStdString();
    EXPECT_FALSE(visited);
    EXPECT_TRUE(CloseDatabase());
}

INSTANTIATE_TEST_SUITE_P(Engines, BlockReadFailureTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva::db
