/*
 * Lists, edits and deletes clients and imports them from a text file. An import reads and splits
 * the whole file before the database is opened, then sends the lines in blocks of
 * kLinesPerStatement to AppendLines or ReplaceLines. Both try a block as one statement first and
 * go line by line only when it is refused, to find the line to name. They report through the
 * shared ImportOutcome, while their return value becomes its Failure.
 */
#include "maintenance/ClientRecords.h"

#include "db/Database.h"
#include "maintenance/Statements.h"
#include "shell/FileHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringDecoder>

namespace telva::maintenance {
namespace {

const QString kInsertClient = QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)");

constexpr int kLinesPerStatement = 100;

// Builds one INSERT with a marker group per row: 3 gives "VALUES (?), (?), (?)". The first group
// is always there, so rows must be at least 1; the callers' loops never produce an empty block.
QString InsertManyClients(int rows)
{
    QString statement = QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)");
    for (int row = 1; row < rows; ++row)
        statement += QStringLiteral(", (?)");
    return statement;
}

class ClientStatements final : public NameWriter {
public:
    std::optional<RowFailure> Insert(const QString& name) override
    {
        // Refused before the database is asked, so the RowFailure carries its flag and no database
        // error.
        if (name.contains(QLatin1Char('\'')))
            return RowFailure{true, {}};
        return AsRowFailure(insert_.Run({name}));
    }

    std::optional<RowFailure> Update(const QString& id, const QString& name) override
    {
        // Unlike Insert, a rename drops apostrophes instead of refusing them. The name is bound
        // first because SET precedes WHERE.
        return AsRowFailure(update_.Run({StripQuotes(name), IdParameter(id)}));
    }

private:
    RepeatedStatement insert_{kInsertClient};
    RepeatedStatement update_{QStringLiteral("UPDATE TELVA_CLIENTS SET CLIENT_NAME = ? WHERE CLIENT_ID = ?")};
};

// Beginning or committing a transaction involves no query that FailureOf could read, so the error
// comes from the connection. The kind is always Other, and a native code that is not a number
// gives 0.
DbFailure FailureOfConnection(const QSqlDatabase& connection)
{
    const QSqlError error = connection.lastError();
    return DbFailure {FailureKind::Other, error.nativeErrorCode().toInt(), {}, error.text()};
}

// Many lines per statement; a refused statement is run again line by line to store the
// lines before the refused one and name it.
std::optional<DbFailure> AppendLines(const QStringList& lines, ImportOutcome& outcome)
{
    // The text for a full block is fixed, so one statement serves them all; a shorter last block
    // needs its own text. With 250 lines, the blocks at 0 and 100 use fullBlock and the last 50
    // lines go through RunStatement.
    RepeatedStatement fullBlock(InsertManyClients(kLinesPerStatement));
    RepeatedStatement single(kInsertClient);
    for (qsizetype start = 0; start < lines.size(); start += kLinesPerStatement) {
        const QStringList block = lines.mid(start, kLinesPerStatement);
        const QVariantList values(block.cbegin(), block.cend());
        const std::optional<DbFailure> blockFailure = block.size() == kLinesPerStatement
            ? fullBlock.Run(values)
            : RunStatement(InsertManyClients(int(block.size())), values);
        if (!blockFailure) {
            outcome.LinesStored += int(block.size());
            continue;
        }
        for (const QString& line : block) {
            if (auto failure = single.Run({line})) {
                outcome.FailedLine = outcome.LinesStored + 1;
                return failure;
            }
            ++outcome.LinesStored;
        }
    }
    return std::nullopt;
}

// One transaction: a refused line leaves the clients as they were. A statement the
// database refused spoils the transaction on some engines, so the refused block's lines are
// run again one by one in a second transaction, undone as well, to name the line.
std::optional<DbFailure> ReplaceLines(const QStringList& lines, ImportOutcome& outcome)
{
    QSqlDatabase connection = db::DbConnection();
    if (!connection.transaction())
        return FailureOfConnection(connection);
    std::optional<DbFailure> failure = RunStatement(QStringLiteral("DELETE FROM TELVA_CLIENTS"), {});
    // Stays -1 when the DELETE or the commit fails; no line is to blame then, and FailedLine stays
    // unset.
    qsizetype refusedBlock = -1;
    {
        // The braces end the prepared statement before the transaction is committed or rolled
        // back.
        RepeatedStatement fullBlock(InsertManyClients(kLinesPerStatement));
        for (qsizetype start = 0; !failure && start < lines.size(); start += kLinesPerStatement) {
            const QStringList block = lines.mid(start, kLinesPerStatement);
            const QVariantList values(block.cbegin(), block.cend());
            failure = block.size() == kLinesPerStatement ? fullBlock.Run(values)
                                                         : RunStatement(InsertManyClients(int(block.size())), values);
            if (failure)
                refusedBlock = start;
        }
    }
    if (!failure) {
        if (connection.commit()) {
            // Counted only after the commit, so an import that was undone reports 0 lines stored.
            outcome.LinesStored = int(lines.size());
            return std::nullopt;
        }
        failure = FailureOfConnection(connection);
    }
    connection.rollback();
    if (refusedBlock < 0)
        return failure;
    // The first line of the block stands in until the exact one is found. It remains, together
    // with the block's own failure, if the second transaction cannot begin or no single line is
    // refused.
    outcome.FailedLine = int(refusedBlock) + 1;
    if (connection.transaction()) {
        {
            RepeatedStatement single(kInsertClient);
            const QStringList block = lines.mid(refusedBlock, kLinesPerStatement);
            for (qsizetype at = 0; at < block.size(); ++at) {
                if (auto lineFailure = single.Run({block.at(at)})) {
                    failure = lineFailure;
                    outcome.FailedLine = int(refusedBlock + at) + 1;
                    break;
                }
            }
        }
        connection.rollback();
    }
    return failure;
}

} // namespace

LoadResult<NameRecord> LoadClients()
{
    return SelectRows<NameRecord>(
        QStringLiteral("SELECT CLIENT_ID, CLIENT_NAME FROM TELVA_CLIENTS ORDER BY CLIENT_NAME"), {},
        [](const QSqlQuery& query) { return NameRecord{query.value(0).toString(), NullToEmpty(query.value(1))}; });
}

std::unique_ptr<NameWriter> ClientWriter() { return std::make_unique<ClientStatements>(); }

std::optional<DbFailure> DeleteClient(const QString& id)
{
    return WithDatabase([&] {
        return RunStatement(QStringLiteral("DELETE FROM TELVA_CLIENTS WHERE CLIENT_ID = ?"), {IdParameter(id)});
    });
}

// Decodes the bytes, then cuts at line breaks by hand so that mixed endings work: "A\r\nB\rC"
// gives A, B and C, and "A\n\nB\n" gives A, an empty line and B.
QStringList ImportLines(const QByteArray& contents)
{
    QString text;
    QStringDecoder utf8(QStringConverter::Utf8);
    // The decoder does its work when its result is converted to QString, so hasError means
    // something only after this assignment. On an error the whole file is decoded again from its
    // first byte.
    text = utf8(contents);
    if (utf8.hasError()) {
        QStringDecoder ansi("windows-1252");
        // Without ICU Qt knows no Windows code page; Latin-1 differs only in 0x80-0x9F.
        text = ansi.isValid() ? QString(ansi(contents)) : QString::fromLatin1(contents);
    }
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar character = text.at(at);
        if (character != QLatin1Char('\n') && character != QLatin1Char('\r'))
            continue;
        lines.append(text.mid(start, at - start));
        // Steps over the LF of a CR LF pair, which would otherwise count as an extra empty line.
        // The size check covers a CR at the very end.
        if (character == QLatin1Char('\r') && at + 1 < text.size() && text.at(at + 1) == QLatin1Char('\n'))
            ++at;
        start = at + 1;
    }
    // Text that ends in a line break adds no empty last line, and an empty file gives no lines.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

ImportOutcome ImportClients(const QString& path, ImportMode mode)
{
    ImportOutcome outcome;
    QFile file(path);
    // An empty path, a folder and a file that cannot be opened are all reported as FileMissing,
    // before the database is touched.
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        outcome.FileMissing = true;
        return outcome;
    }
    const QStringList lines = ImportLines(file.readAll());
    file.close();

    outcome.Failure = WithDatabase(
        [&] { return mode == ImportMode::Replace ? ReplaceLines(lines, outcome) : AppendLines(lines, outcome); });
    return outcome;
}

} // namespace telva::maintenance
