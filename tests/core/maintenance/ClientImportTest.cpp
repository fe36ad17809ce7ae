/*
 * Checks the import of client names from a text file, first the splitting and decoding of the
 * contents and then the storing of one client per line. ImportLines is tested alone on byte
 * arrays, while the database tests write a real file and hand its path to ImportClients in append
 * or replace mode. The two modes differ when a line is refused: appending keeps the lines before
 * it, and replacing puts the old clients back. Refused lines are provoked with empty lines, which
 * the client table does not accept.
 */
#include "RecordingServices.h"
#include "TestDatabase.h"
#include "maintenance/ClientRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace telva::maintenance {
namespace {

// One input with the lines expected from it. The label is printed when the comparison fails,
// because the cases share a single loop.
struct LinesCase {
    const char* Label;
    QByteArray Contents;
    QStringList Lines;
};

TEST(ImportLinesTest, SplitsEveryLineAsItStands)
{
    // Contents that are not valid UTF-8 are read as Windows-1252: in the last case \xfc is
    // followed by a plain "l", which no UTF-8 sequence allows, so it becomes "ü" and \x80 becomes
    // "€". When adding cases, mind that a hex escape swallows any hex digits after it, so the next
    // character must not be one of 0-9 or a-f.
    const QList<LinesCase> cases = {
        {"empty file", QByteArray(), {}},
        {"last line without ending", "Alpha\nBeta", {QStringLiteral("Alpha"), QStringLiteral("Beta")}},
        {"final line ending adds no line", "Alpha\nBeta\n", {QStringLiteral("Alpha"), QStringLiteral("Beta")}},
        {"CR LF", "Alpha\r\nBeta\r\n", {QStringLiteral("Alpha"), QStringLiteral("Beta")}},
        {"lone CR", "Alpha\rBeta", {QStringLiteral("Alpha"), QStringLiteral("Beta")}},
        {"empty lines and spaces stay", "\n  Padded \n\nLast",
         {QString(), QStringLiteral("  Padded "), QString(), QStringLiteral("Last")}},
        {"apostrophes and semicolons stay", "O'Neill; Sons\n", {QStringLiteral("O'Neill; Sons")}},
        {"UTF-8", "M\xc3\xbcller\n\xe2\x82\xac Discs", {QStringLiteral("Müller"), QStringLiteral("€ Discs")}},
        {"UTF-8 byte order mark dropped", "\xef\xbb\xbfM\xc3\xbcller", {QStringLiteral("Müller")}},
        {"Windows-1252", "M\xfcller\n\x80 Discs \x93q\x94", {QStringLiteral("Müller"), QStringLiteral("€ Discs “q”")}},
    };
    for (const LinesCase& linesCase : cases)
        EXPECT_EQ(ImportLines(linesCase.Contents), linesCase.Lines) << linesCase.Label;
}

// Gives each test a temporary folder for its import files and direct access to the client table,
// so that neither setup nor checks go through the import itself.
class ClientImportTest : public test::DatabaseTest {
protected:
    // Each call uses a new number, giving "clients 1.txt", then "clients 2.txt", so a test can
    // import several files without overwriting one. The QFile is flushed and closed when it goes
    // out of scope, before the caller opens the path.
    QString WriteFile(const QByteArray& contents)
    {
        const QString path = QDir(files_.path()).filePath(QStringLiteral("clients %1.txt").arg(++fileNumber_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }
    // Order of id stands for order of insertion, which lets the tests check that lines are stored
    // in file order.
    QStringList StoredNames()
    {
        QStringList names;
        for (const QVariantList& row : Db().Select(QStringLiteral("SELECT CLIENT_NAME FROM TELVA_CLIENTS ORDER BY CLIENT_ID")))
            names.append(row.value(0).toString());
        return names;
    }
    // The ASSERT leaves only this helper when it fails. The calling test carries on with the
    // failure recorded.
    void AddClient(const QString& name)
    {
        ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"), {name}), QString());
    }

    QTemporaryDir files_;
    int fileNumber_ = 0;
    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
};

// Appending does not look for existing names, so "Alpha" ends up stored twice. Unlike application
// names, client names keep their apostrophes, and the last line is stored as text instead of being
// run.
TEST_P(ClientImportTest, AppendAddsEveryLineEvenWhenTheNamesExist)
{
    AddClient(QStringLiteral("Alpha"));
    const ImportOutcome outcome = ImportClients(WriteFile("Alpha\nO'Neill Discs\nx'); DELETE FROM TELVA_CLIENTS; --"),
                                                ImportMode::Append);
    EXPECT_FALSE(outcome.FileMissing);
    EXPECT_FALSE(outcome.Failure);
    // Counts the lines taken from this file, not the clients in the table, of which there are
    // four.
    EXPECT_EQ(outcome.LinesStored, 3);
    EXPECT_EQ(StoredNames(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Alpha"),
                                          QStringLiteral("O'Neill Discs"),
                                          QStringLiteral("x'); DELETE FROM TELVA_CLIENTS; --")}));
}

TEST_P(ClientImportTest, ReplaceDeletesEveryClientFirstEvenForAnEmptyFile)
{
    AddClient(QStringLiteral("Old one"));
    AddClient(QStringLiteral("Old two"));
    ImportOutcome outcome = ImportClients(WriteFile("New\r\nNewer"), ImportMode::Replace);
    EXPECT_FALSE(outcome.Failure) << (outcome.Failure ? outcome.Failure->Description.toStdString() : std::string());
    EXPECT_EQ(StoredNames(), (QStringList {QStringLiteral("New"), QStringLiteral("Newer")}));

    // An empty file has no lines to store, but it does exist, so the delete still runs and leaves
    // no clients.
    outcome = ImportClients(WriteFile(QByteArray()), ImportMode::Replace);
    EXPECT_FALSE(outcome.Failure);
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_CLIENTS")), 0);
}

// The paths are an empty one, a file that was never written and the folder itself. Replace mode is
// used because it would delete the existing client if the file were not checked first.
TEST_P(ClientImportTest, AMissingFileChangesNothing)
{
    AddClient(QStringLiteral("Stays"));
    for (const QString& path : {QString(), QDir(files_.path()).filePath(QStringLiteral("missing.txt")), files_.path()}) {
        const ImportOutcome outcome = ImportClients(path, ImportMode::Replace);
        EXPECT_TRUE(outcome.FileMissing) << path.toStdString();
    }
    EXPECT_EQ(StoredNames(), QStringList{QStringLiteral("Stays")});
}

TEST_P(ClientImportTest, AnEmptyLineTheDatabaseRefusesStopsTheImportNamingItsLine)
{
    // The third line is empty. Lines are counted from 1, so the failed line is 3 while two lines
    // were stored, and "Fourth" is not tried.
    const ImportOutcome outcome = ImportClients(WriteFile("First\nSecond\n\nFourth\n"), ImportMode::Append);
    ASSERT_TRUE(outcome.Failure);
    EXPECT_EQ(outcome.Failure->Kind, FailureKind::Constraint);
    EXPECT_EQ(outcome.FailedLine, 3);
    EXPECT_EQ(outcome.LinesStored, 2);
    EXPECT_EQ(StoredNames(), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    const std::optional<Message> message = ImportFailureMessage(*outcome.Failure, *outcome.FailedLine);
    ASSERT_TRUE(message);
    // The message is built from the failure's own number and description, so the test does not
    // depend on the wording of a particular engine.
    EXPECT_EQ(message->text, QStringLiteral("Error ") + QString::number(outcome.Failure->Number)
                                 + QStringLiteral(" occurred.  Line 3 of the file was not imported.  ")
                                 + outcome.Failure->Description);
    EXPECT_FALSE(outcome.Failure->Description.isEmpty());
    // A refused line is an ordinary failure to report and must not end the desktop session.
    EXPECT_FALSE(desktop_.Ended());
}

// The long file makes sure the count of stored lines and the number of the failed line stay right
// well into the import, and not just near its start.
TEST_P(ClientImportTest, ARefusedLineDeepInALongFileKeepsEveryLineBeforeItWhenAppending)
{
    QByteArray contents;
    for (int line = 1; line <= 250; ++line)
        contents += line == 137 ? QByteArray("\n") : QByteArray("Client ") + QByteArray::number(line) + '\n';
    const ImportOutcome outcome = ImportClients(WriteFile(contents), ImportMode::Append);
    ASSERT_TRUE(outcome.Failure);
    EXPECT_EQ(outcome.FailedLine, 137);
    const QStringList names = StoredNames();
    ASSERT_EQ(names.size(), 136);
    EXPECT_EQ(names.first(), QStringLiteral("Client 1"));
    EXPECT_EQ(names.last(), QStringLiteral("Client 136"));

    // Fills the gap by turning the double line ending into one that encloses "Client 137". The
    // same 250 lines then import in full and replace the 136 stored before.
    EXPECT_FALSE(ImportClients(WriteFile(contents.replace("\n\n", "\nClient 137\n")), ImportMode::Replace).Failure);
    EXPECT_EQ(StoredNames().size(), 250);
    EXPECT_EQ(StoredNames().at(136), QStringLiteral("Client 137"));
}

// Replacing is all or nothing: the refused line may lie in the first block of lines or in a
// later one, after whole blocks were stored.
TEST_P(ClientImportTest, AReplaceThatMeetsARefusedLineLeavesTheClientsAsTheyWere)
{
    AddClient(QStringLiteral("Old one"));
    AddClient(QStringLiteral("Old two"));
    // The ids are read along with the names, so clients that were deleted and added again under
    // new ids would not pass as unchanged.
    const QList<QVariantList> before = Db().Select(QStringLiteral("SELECT CLIENT_ID, CLIENT_NAME FROM TELVA_CLIENTS"));
    for (const int refusedLine : {1, 3, 137, 250}) {
        QByteArray contents;
        for (int line = 1; line <= 250; ++line)
            contents
                += line == refusedLine ? QByteArray("\n") : QByteArray("Client ") + QByteArray::number(line) + '\n';
        const ImportOutcome outcome = ImportClients(WriteFile(contents), ImportMode::Replace);
        ASSERT_TRUE(outcome.Failure) << refusedLine;
        EXPECT_EQ(outcome.Failure->Kind, FailureKind::Constraint) << refusedLine;
        EXPECT_EQ(outcome.FailedLine, refusedLine);
        EXPECT_EQ(outcome.LinesStored, 0) << refusedLine;
        EXPECT_EQ(Db().Select(QStringLiteral("SELECT CLIENT_ID, CLIENT_NAME FROM TELVA_CLIENTS")), before)
            << refusedLine;
        const std::optional<Message> message = ImportFailureMessage(*outcome.Failure, *outcome.FailedLine);
        ASSERT_TRUE(message);
        EXPECT_TRUE(message->text.contains(
            QStringLiteral(" occurred.  Line %1 of the file was not imported.  ").arg(refusedLine)))
            << message->text.toStdString();
    }
    // The connection is left clean: the next import runs and commits.
    EXPECT_FALSE(ImportClients(WriteFile("New"), ImportMode::Replace).Failure);
    EXPECT_EQ(StoredNames(), QStringList {QStringLiteral("New")});
}

// In the first file \xe9 is followed by a space, which is not valid UTF-8, so it is read as
// Windows-1252. The second spells the same letters as two-byte UTF-8 sequences, and both must give
// the same stored name.
TEST_P(ClientImportTest, WindowsAndUtf8FilesStoreTheSameNames)
{
    ImportClients(WriteFile("Caf\xe9 M\xfcller"), ImportMode::Append);
    ImportClients(WriteFile("Caf\xc3\xa9 M\xc3\xbcller"), ImportMode::Append);
    EXPECT_EQ(StoredNames(), (QStringList{QStringLiteral("Café Müller"), QStringLiteral("Café Müller")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ClientImportTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva::maintenance
