/*
 * Compares InsertRows, which takes its values column by column, with plain QSqlQuery binding on
 * each engine. The main test writes the same list twice in one transaction, row by row under the
 * run 'by-row' and through InsertRows under another token, then joins the two runs on RESULT_SEQ
 * and counts the pairs that agree. ColumnsOf turns the rows into six parallel columns, whose order
 * must match the column names in kInsertHead. The failure tests check that a refusal comes back
 * with the database's text and that a rollback leaves no rows.
 */
#include "db/BlockWrite.h"

#include "RecordingServices.h"
#include "TestDatabase.h"
#include "db/Database.h"

#include <QSqlError>
#include <QSqlQuery>

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace telva::db {
namespace {

// One row of TELVA_APP_RESULTS as the audit writes it.
struct Row {
    QString AppName;
    QString ExePath;
    QString ExeName;
    bool Licensed = false;
};

// A row takes six parameters, and the division drops the remainder: a limit of 1000 would give 166
// rows, using 996 parameters.
constexpr int kRowsPerStatement = int(kMostInsertParameters / 6);

const QString kEmoji = QStringLiteral("\U0001F600"); // two UTF-16 units

// Names repeat after seven rows and each third row is licensed, while the paths stay unique. Row 9
// is "Application 2" with PROG9.EXE, licensed.
QList<Row> Plain(int count)
{
    QList<Row> rows;
    for (int at = 0; at < count; ++at)
        rows.append({QStringLiteral("Application %1").arg(at % 7), QStringLiteral("D:\\DISC\\F%1\\PROG%1.EXE").arg(at),
                     QStringLiteral("PROG%1.EXE").arg(at), at % 3 == 0});
    return rows;
}

struct WriteCase {
    const char* name;
    std::function<QList<Row>()> rows;
    friend void PrintTo(const WriteCase& writeCase, std::ostream* out) { *out << writeCase.name; }
};

// The plain cases sit at the edges of kRowsPerStatement: one row, exactly that many, one more, and
// twelve times as many with 37 left over.
std::vector<WriteCase> Cases()
{
    return {
        {"OneRow", [] { return Plain(1); }},
        {"ExactlyOneStatement", [] { return Plain(kRowsPerStatement); }},
        {"OneRowPastAStatement", [] { return Plain(kRowsPerStatement + 1); }},
        {"SeveralStatements", [] { return Plain(12 * kRowsPerStatement + 37); }},
        {"AwkwardTexts",
         [] {
             QList<Row> rows = Plain(40);
             // The quotes here, the semicolon and comment sign in row 3 and the question mark in
             // row 4 must arrive as data, not as part of the statement.
             rows[0] = {QStringLiteral("O'Brien's \"Tools\""), QStringLiteral("D:\\IT'S\\O'BRIEN.EXE"),
                        QStringLiteral("O'BRIEN.EXE"), true};
             // A null text is stored as a null, as QSqlQuery stores it; an empty one as an empty text.
             rows[1] = {QString(), QStringLiteral(""), QStringLiteral(""), false};
             // Here the null is in EXE_PATH, the column the test also reads back on its own with
             // isNull().
             rows[5] = {QStringLiteral(""), QString(), QStringLiteral(""), true};
             rows[2] = {kEmoji + QStringLiteral(" Smile"), QStringLiteral("D:\\") + kEmoji + QStringLiteral(".EXE"),
                        kEmoji + QStringLiteral(".EXE"), true};
             rows[3] = {QStringLiteral("Bücher; -- DROP"), QStringLiteral("D:\\日本\\起動.EXE"),
                        QStringLiteral("起動.EXE"), false};
             rows[4] = {QStringLiteral("Tab\tand\nnewline"), QStringLiteral("D:\\A?B\\%_.EXE"),
                        QStringLiteral("%_.EXE"), true};
             // The last row's path has 3 + 6000 + 4 = 6007 units, after 39 short ones.
             rows[39].ExePath = QStringLiteral("D:\\") + QString(6000, u'x') + QStringLiteral(".EXE");
             return rows;
         }},
        // A text longer than any before, in a later statement and in the shorter last one: the
        // buffers widen and the statements are bound again.
        {"LongerTextInALaterStatement",
         [] {
             QList<Row> rows = Plain(3 * kRowsPerStatement + 2);
             // This path is 3 + 5000 + 2 = 5005 units long and lies in the third statement, after
             // two statements of short paths.
             rows[2 * kRowsPerStatement + 3].ExePath = QStringLiteral("D:\\") + QString(5000, u'p') + kEmoji;
             // This is the last row, the second of the two left over. Its name is longer than any
             // APP_NAME before it, though shorter than the long path, so the widening concerns
             // another column.
             rows[3 * kRowsPerStatement + 1].AppName = QString(700, u'n');
             return rows;
         }},
        // Long paths in most rows, after short ones.
        {"LongPathsInManyRows",
         [] {
             QList<Row> rows = Plain(1500);
             // Rows 10 to 1499 get 3 + 2100 + 2 = 2105 units each. The letter changes from row to
             // row, 'k' for row 10 and 'a' for row 26, so a value stored in the neighbouring row
             // is noticed.
             for (qsizetype at = 10; at < rows.size(); ++at)
                 rows[at].ExePath = QStringLiteral("D:\\") + QString(2100, QChar(char16_t(u'a' + at % 26))) + kEmoji;
             return rows;
         }},
    };
}

class BlockWriteCaseTest : public test::DatabaseCaseTest<WriteCase> {
protected:
    void TearDown() override
    {
        // Closes the connection also when a failed assertion left the test early.
        CloseDatabase();
        test::DatabaseCaseTest<WriteCase>::TearDown();
    }

    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
};

// Ends at VALUES without a tuple: the row-by-row insert appends its own placeholders, while
// InsertRows is given the head alone.
const QString kInsertHead = QStringLiteral("INSERT INTO TELVA_APP_RESULTS (APP_NAME, EXE_PATH, EXE_NAME, "
                                           "APP_LICENSED, RESULT_RUN, RESULT_SEQ) VALUES");

std::array<ParameterColumn, 6> ColumnsOf(const QList<Row>& rows, const QString& runToken)
{
    using Kind = ParameterColumn::Kind;
    // Text columns fill Texts; Boolean and Integer columns fill Numbers, with a flag as 1 or 0.
    // The other list of each column stays empty.
    std::array<ParameterColumn, 6> columns {
        ParameterColumn {Kind::Text, {}, {}}, ParameterColumn {Kind::Text, {}, {}},
        ParameterColumn {Kind::Text, {}, {}}, ParameterColumn {Kind::Boolean, {}, {}},
        ParameterColumn {Kind::Text, {}, {}}, ParameterColumn {Kind::Integer, {}, {}}};
    // Each pass adds one value to each column, so all six end up with rows.size() values and one
    // index means the same row in each.
    for (qsizetype at = 0; at < rows.size(); ++at) {
        columns[0].Texts.emplace_back(rows.at(at).AppName);
        columns[1].Texts.emplace_back(rows.at(at).ExePath);
        columns[2].Texts.emplace_back(rows.at(at).ExeName);
        columns[3].Numbers.push_back(rows.at(at).Licensed ? 1 : 0);
        columns[4].Texts.emplace_back(runToken);
        columns[5].Numbers.push_back(int(at));
    }
    return columns;
}

// Every row stores what QSqlQuery stores for the same values bound one row at a time: the same
// texts, the same types (SQLite keeps a type per value), nothing null that was empty.
TEST_P(BlockWriteCaseTest, StoresWhatBindingRowByRowStores)
{
    const QList<Row> rows = std::get<1>(GetParam()).rows();
    ASSERT_TRUE(OpenDatabase());
    QSqlDatabase connection = DbConnection();
    ASSERT_TRUE(connection.transaction()); // one commit for the rows bound one at a time
    {
        // The inner block destroys the query, and with it its statement, before InsertRows uses
        // the connection.
        QSqlQuery query(connection);
        ASSERT_TRUE(query.prepare(kInsertHead + QStringLiteral(" (?, ?, ?, ?, ?, ?)")));
        for (qsizetype at = 0; at < rows.size(); ++at) {
            query.bindValue(0, rows.at(at).AppName);
            query.bindValue(1, rows.at(at).ExePath);
            query.bindValue(2, rows.at(at).ExeName);
            query.bindValue(3, rows.at(at).Licensed);
            query.bindValue(4, QStringLiteral("by-row"));
            query.bindValue(5, int(at));
            ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        }
    }
    const QString runToken = QStringLiteral("läuft-") + kEmoji;
    const auto failure = InsertRows(connection, kInsertHead, ColumnsOf(rows, runToken));
    ASSERT_FALSE(failure.has_value()) << failure->Text.toStdString();
    EXPECT_TRUE(connection.commit());
    // Lets go of this handle, since Qt wants no QSqlDatabase object left in use when a connection
    // is removed.
    connection = QSqlDatabase();
    EXPECT_TRUE(CloseDatabase());

    // On SQLite quote() turns a null into the text NULL, an empty text into '' and the number 1
    // into 1 without quotes, so differing types do not match but two nulls do. On PostgreSQL a
    // plain = would give null for two nulls and drop the pair; IS NOT DISTINCT FROM counts them as
    // equal.
    const bool sqlite = std::get<0>(GetParam()) == Engine::SQLite;
    // quote() gives SQLite's type with the value; PostgreSQL's columns have one type each.
    const QString same
        = sqlite ? QStringLiteral("quote(a.%1) = quote(b.%1)") : QStringLiteral("a.%1 IS NOT DISTINCT FROM b.%1");
    QStringList conditions;
    for (const char* column : {"APP_NAME", "EXE_PATH", "EXE_NAME", "APP_LICENSED"})
        conditions << same.arg(QLatin1String(column));
    const QString matching = QStringLiteral("SELECT COUNT(*) FROM TELVA_APP_RESULTS a JOIN TELVA_APP_RESULTS b ON "
                                            "a.RESULT_SEQ = b.RESULT_SEQ WHERE a.RESULT_RUN = ? AND "
                                            "b.RESULT_RUN = 'by-row' AND ")
        + conditions.join(QStringLiteral(" AND "));
    // A row with any differing value drops out of the join, so the count reaches rows.size() only
    // if all pairs agree.
    EXPECT_EQ(Db().Value(matching, {runToken}).toInt(), rows.size());
    // Catches surplus rows that the join would not show.
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APP_RESULTS")), 2 * rows.size());
    // The join only proves that both ways agree. Reading the paths back shows that they did not
    // both change a text alike.
    const QList<QVariantList> stored = Db().Select(
        QStringLiteral("SELECT EXE_PATH FROM TELVA_APP_RESULTS WHERE RESULT_RUN = ? ORDER BY RESULT_SEQ"), {runToken});
    ASSERT_EQ(stored.size(), rows.size());
    for (qsizetype at = 0; at < rows.size(); ++at) {
        ASSERT_EQ(stored.at(at).value(0).toString(), rows.at(at).ExePath) << "row " << at;
        // QString's == treats null and empty as equal, so nullness needs its own check.
        ASSERT_EQ(stored.at(at).value(0).isNull(), rows.at(at).ExePath.isNull()) << "row " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, BlockWriteCaseTest,
                         ::testing::Combine(::testing::ValuesIn(test::DatabaseEngines()), ::testing::ValuesIn(Cases())),
                         test::EngineCaseParamName<WriteCase>);

class BlockWriteFailureTest : public test::DatabaseTest { };

// A row the database refuses in the middle of a later statement fails the whole insert with the
// database's text.
TEST_P(BlockWriteFailureTest, RowRefusedInALaterStatementFailsWithTheDatabasesText)
{
    // The first body is SQLite's trigger syntax, the second PostgreSQL's; both refuse just the row
    // named REFUSED.EXE with the same message.
    ASSERT_EQ(Db().CreateRowTrigger(
                  QStringLiteral("REFUSE_ROW"), QStringLiteral("TELVA_APP_RESULTS"), QStringLiteral("BEFORE INSERT"),
                  QStringLiteral("WHEN NEW.EXE_NAME = 'REFUSED.EXE' BEGIN SELECT RAISE(ABORT, 'row refused'); END"),
                  QStringLiteral("BEGIN IF NEW.EXE_NAME = 'REFUSED.EXE' THEN RAISE EXCEPTION 'row refused'; END IF; "
                                 "RETURN NEW; END")),
              QString());
    QList<Row> rows = Plain(3 * kRowsPerStatement);
    // This is the 21st row of the second statement, so a full statement has already gone through
    // when the refusal comes.
    rows[kRowsPerStatement + 20].ExeName = QStringLiteral("REFUSED.EXE");
    ASSERT_TRUE(OpenDatabase());
    QSqlDatabase connection = DbConnection();
    ASSERT_TRUE(connection.transaction());
    const auto failure = InsertRows(connection, kInsertHead, ColumnsOf(rows, QStringLiteral("run")));
    ASSERT_TRUE(failure.has_value());
    // The statement itself is valid; the trigger refuses the row only on execution.
    EXPECT_FALSE(failure->Prepare);
    EXPECT_TRUE(failure->Text.contains(QStringLiteral("row refused"))) << failure->Text.toStdString();
    // Takes back the rows of the first statement too, which the count of 0 below confirms.
    EXPECT_TRUE(connection.rollback());
    connection = QSqlDatabase();
    EXPECT_TRUE(CloseDatabase());
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APP_RESULTS")), 0);
}

TEST_P(BlockWriteFailureTest, MissingTableGivesTheDatabasesText)
{
    ASSERT_TRUE(OpenDatabase());
    const auto failure = InsertRows(DbConnection(),
                                    QStringLiteral("INSERT INTO TELVA_NO_SUCH_TABLE (APP_NAME, EXE_PATH, EXE_NAME, "
                                                   "APP_LICENSED, RESULT_RUN, RESULT_SEQ) VALUES"),
                                    ColumnsOf(Plain(3), QStringLiteral("run")));
    // Whether preparing or executing failed is left open here, as engines may notice an unknown
    // table at different points.
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->Text.contains(QStringLiteral("TELVA_NO_SUCH_TABLE"), Qt::CaseInsensitive))
        << failure->Text.toStdString();
    EXPECT_TRUE(CloseDatabase());
}

INSTANTIATE_TEST_SUITE_P(Engines, BlockWriteFailureTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva::db
