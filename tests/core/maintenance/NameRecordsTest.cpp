/*
 * Checks how client and owner names are loaded, saved as a grid of rows and deleted, on each
 * database engine. A NameTable lets one test body run against either table: the test puts rows in
 * with direct SQL, calls the load, save or delete function through its pointer and reads the table
 * back with direct SQL. A save goes row by row and stops at the first failure, with the earlier
 * rows kept. The later tests make the database fail by a dropped table, a cut connection and a
 * lock held elsewhere, and compare the resulting messages.
 */
#include "RecordingServices.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "maintenance/ClientRecords.h"
#include "maintenance/OwnerRecords.h"
#include "maintenance/SaveMarker.h"
#include "shell/Settings.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace telva::maintenance {
namespace {

using test::TestDatabase;

// Pairs the SQL names used for direct checks with the functions under test, kept as plain function
// pointers. Load and Delete take no connection, so they have to find the current database
// themselves.
struct NameTable {
    const char* Label;
    QString Table;
    QString IdColumn;
    QString NameColumn;
    LoadResult<NameRecord> (*Load)();
    std::unique_ptr<NameWriter> (*Writer)();
    std::optional<DbFailure> (*Delete)(const QString&);
};

const NameTable kClients{"Clients",         QStringLiteral("TELVA_CLIENTS"), QStringLiteral("CLIENT_ID"),
                         QStringLiteral("CLIENT_NAME"), LoadClients,         ClientWriter,
                         DeleteClient};
const NameTable kOwners{"Owners",         QStringLiteral("TELVA_OWNERS"), QStringLiteral("OWNER_ID"),
                        QStringLiteral("OWNER_NAME"), LoadOwners,         OwnerWriter,
                        DeleteOwner};

class NameRecordsTest : public test::DatabaseTest {
protected:
    // Binds the name as a parameter and does not use the writer under test, so a name such as
    // alpha's is stored with its apostrophe. The highest id is taken as that of the new row, which
    // holds as long as ids grow and nobody else inserts in between. An empty string from Exec
    // counts as success.
    QString Insert(const NameTable& table, const QString& name)
    {
        EXPECT_EQ(Db().Exec(QStringLiteral("INSERT INTO ") + table.Table + QStringLiteral(" (") + table.NameColumn
                                + QStringLiteral(") VALUES (?)"),
                            {name}),
                  QString());
        return Db()
            .Value(QStringLiteral("SELECT MAX(") + table.IdColumn + QStringLiteral(") FROM ") + table.Table)
            .toString();
    }
    // Sorts by id and so in order of insertion: first() is the oldest row and last() the newest,
    // which the checks below depend on.
    QStringList StoredNames(const NameTable& table)
    {
        QStringList names;
        for (const QVariantList& row : Db().Select(QStringLiteral("SELECT ") + table.NameColumn
                                                   + QStringLiteral(" FROM ") + table.Table + QStringLiteral(" ORDER BY ")
                                                   + table.IdColumn))
            names.append(row.value(0).toString());
        return names;
    }

    // These record what is shown and whether the program was ended, so the failure tests can check
    // that a failure is handed back to the caller instead.
    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
};

TEST_P(NameRecordsTest, LoadsBothTablesOrderedByNameWithTheirIds)
{
    for (const NameTable* table : {&kClients, &kOwners}) {
        const QString zeta = Insert(*table, QStringLiteral("Zeta"));
        // Inserted directly, since saving it through a writer would refuse or drop the apostrophe;
        // loading must give it back unchanged.
        const QString alpha = Insert(*table, QStringLiteral("alpha's"));
        const LoadResult<NameRecord> loaded = table->Load();
        ASSERT_FALSE(loaded.Failure) << table->Label;
        ASSERT_EQ(loaded.Rows.size(), 2);
        // Byte order on both engines: upper case first.
        EXPECT_EQ(loaded.Rows.at(0).Name, QStringLiteral("Zeta"));
        EXPECT_EQ(loaded.Rows.at(0).Id, zeta);
        EXPECT_EQ(loaded.Rows.at(1).Name, QStringLiteral("alpha's"));
        EXPECT_EQ(loaded.Rows.at(1).Id, alpha);
    }
}

// What reaches the table for a typed name: new clients may not hold an apostrophe, all other
// names lose theirs; semicolons and SQL text are stored as typed and run nothing.
struct NameCase {
    const NameTable* Table;
    QString Marker;
    QString Typed;
    std::optional<QString> Stored; // empty: refused
};

TEST_P(NameRecordsTest, StoresTypedNamesByTheApostropheRulesAndRunsNothingElse)
{
    // If a name were pasted into a quoted SQL value as typed, the apostrophe would close the value
    // and the DELETE would run. Without the apostrophe the whole text is just a long name.
    const QString injection = QStringLiteral("x'); DELETE FROM TELVA_CLIENTS; --");
    // Holds no apostrophe, so neither rule touches it, for a new client or for an owner.
    const QString semicolons = QStringLiteral("A; B; DROP TABLE TELVA_OWNERS");
    const QList<NameCase> cases = {
        {&kClients, MarkerInsert(), QStringLiteral("O'Neill Discs"), std::nullopt},
        {&kClients, MarkerInsert(), injection, std::nullopt},
        {&kClients, MarkerInsert(), semicolons, semicolons},
        {&kClients, MarkerInsert(), QStringLiteral("Ünïcode \"quoted\" Ltd"), QStringLiteral("Ünïcode \"quoted\" Ltd")},
        {&kClients, MarkerUpdate(), QStringLiteral("O'Neill Discs"), QStringLiteral("ONeill Discs")},
        {&kClients, MarkerUpdate(), injection, QStringLiteral("x); DELETE FROM TELVA_CLIENTS; --")},
        {&kOwners, MarkerInsert(), QStringLiteral("Acme's Tools"), QStringLiteral("Acmes Tools")},
        {&kOwners, MarkerInsert(), injection, QStringLiteral("x); DELETE FROM TELVA_CLIENTS; --")},
        {&kOwners, MarkerUpdate(), QStringLiteral("''"), std::nullopt}, // nothing left: the database refuses it
        {&kOwners, MarkerUpdate(), semicolons, semicolons},
    };
    for (const NameCase& nameCase : cases) {
        SCOPED_TRACE(std::string(nameCase.Table->Label) + " " + nameCase.Marker.toStdString() + " "
                     + nameCase.Typed.toStdString());
        // Each case starts with one bystander row in both tables and the row Before in the table
        // under test. The last name read back is then the new row after an insert, the changed row
        // after an update, or Before after a refusal.
        Insert(kClients, QStringLiteral("Kept client"));
        Insert(kOwners, QStringLiteral("Kept owner"));
        const QString existing = Insert(*nameCase.Table, QStringLiteral("Before"));

        // An update needs the id of the row it changes; a new row has none yet, because the
        // database gives it.
        const NameRow row{nameCase.Marker == MarkerUpdate() ? existing : QString(), nameCase.Typed, nameCase.Marker};
        const NameSaveOutcome outcome = SaveNameGrid(nameCase.Table->Writer, {row}, {});

        const QStringList names = StoredNames(*nameCase.Table);
        if (nameCase.Stored) {
            EXPECT_FALSE(outcome.Failure);
            EXPECT_EQ(names.last(), *nameCase.Stored);
        } else {
            ASSERT_TRUE(outcome.Failure);
            EXPECT_EQ(outcome.FailedRow, 0);
            EXPECT_EQ(names.last(), QStringLiteral("Before"));
        }
        // The SQL inside the typed names is aimed at these two tables, so a statement that really
        // ran would show as a lost row or table.
        EXPECT_EQ(StoredNames(kClients).first(), QStringLiteral("Kept client"));
        EXPECT_EQ(StoredNames(kOwners).first(), QStringLiteral("Kept owner"));
        EXPECT_EQ(Db().Count(QStringLiteral("TELVA_APPS")), 0);
        // All cases share one database, so both tables are emptied before the next case sets up
        // its rows.
        EXPECT_EQ(Db().Exec(QStringLiteral("DELETE FROM TELVA_CLIENTS")), QString());
        EXPECT_EQ(Db().Exec(QStringLiteral("DELETE FROM TELVA_OWNERS")), QString());
    }
}

TEST_P(NameRecordsTest, AnApostropheInANewClientIsRefusedBeforeTheDatabaseAndTheRowsBeforeStayStored)
{
    // The bad name is in the middle on purpose. First is already stored when the save stops and
    // stays stored, so the grid is not one transaction, and Third is not tried.
    const NameSaveOutcome outcome = SaveNameGrid(
        ClientWriter,
        {{QString(), QStringLiteral("First"), MarkerInsert()}, {QString(), QStringLiteral("Bad'Name"), MarkerInsert()},
         {QString(), QStringLiteral("Third"), MarkerInsert()}},
        {});
    ASSERT_TRUE(outcome.Failure);
    // Tells a name refused by the writer from a failure reported by the database; in the empty
    // name test below it is false.
    EXPECT_TRUE(outcome.Failure->QuoteRefused);
    // FailedRow counts from zero, so 1 is the second row of the grid.
    EXPECT_EQ(outcome.FailedRow, 1);
    EXPECT_EQ(StoredNames(kClients), QStringList{QStringLiteral("First")});
}

TEST_P(NameRecordsTest, AnEmptyNameStopsTheSaveAtItsRowAsTheConstraintFailure)
{
    for (const NameTable* table : {&kClients, &kOwners}) {
        const QString id = Insert(*table, QStringLiteral("Stored"));
        // An empty name is not caught beforehand: it goes to the database, whose constraint
        // refuses it. The insert at row 0 is kept, the update at row 1 leaves Stored as it was,
        // and the insert at row 2 does not happen.
        const NameSaveOutcome outcome =
            SaveNameGrid(table->Writer,
                         {{QString(), QStringLiteral("New one"), MarkerInsert()},
                          {id, QString(), MarkerUpdate()},
                          {QString(), QStringLiteral("Never reached"), MarkerInsert()}},
                         {});
        ASSERT_TRUE(outcome.Failure) << table->Label;
        EXPECT_FALSE(outcome.Failure->QuoteRefused);
        EXPECT_EQ(outcome.Failure->Database.Kind, FailureKind::Constraint) << outcome.Failure->Database.SqlState.toStdString();
        EXPECT_EQ(outcome.FailedRow, 1);
        EXPECT_EQ(StoredNames(*table), (QStringList{QStringLiteral("Stored"), QStringLiteral("New one")}));
        // The caller's text is used for a constraint failure, as a warning. The other kinds of
        // failure tested here get a text built from the error itself, which is why those tests
        // pass the word unused.
        const std::optional<Message> message =
            SaveFailureMessage(outcome.Failure->Database, QStringLiteral("All fields must be completed before saving."));
        ASSERT_TRUE(message);
        EXPECT_EQ(message->text, QStringLiteral("All fields must be completed before saving."));
        EXPECT_EQ(message->icon, MessageIcon::Warning);
    }
}

TEST_P(NameRecordsTest, AMissingTableIsAnInvalidStatementShownWithTheDatabasesText)
{
    ASSERT_EQ(Db().Exec(QStringLiteral("DROP TABLE TELVA_OWNERS")), QString());
    const NameSaveOutcome outcome = SaveNameGrid(OwnerWriter, {{QString(), QStringLiteral("A"), MarkerInsert()}}, {});
    ASSERT_TRUE(outcome.Failure);
    const DbFailure& failure = outcome.Failure->Database;
    EXPECT_EQ(failure.Kind, FailureKind::InvalidStatement) << failure.SqlState.toStdString();
    // PostgreSQL folds unquoted table names to lower case and SQLite repeats them as written, so
    // the name is looked for without regard to case.
    EXPECT_TRUE(failure.Description.contains(QLatin1String("telva_owners"), Qt::CaseInsensitive))
        << failure.Description.toStdString();
    const std::optional<Message> message = SaveFailureMessage(failure, QStringLiteral("unused"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, failure.Description);
    EXPECT_EQ(message->icon, MessageIcon::Error);

    // Loading from the same missing table gives a shorter message than saving: the error number
    // and the module name passed in, without the database's text and without an icon.
    const LoadResult<NameRecord> load = LoadOwners();
    ASSERT_TRUE(load.Failure);
    const std::optional<Message> loadMessage = LoadFailureMessage(*load.Failure, QStringLiteral("ShowDBOwners"));
    ASSERT_TRUE(loadMessage);
    EXPECT_EQ(loadMessage->text, QStringLiteral("Error number ") + QString::number(load.Failure->Number)
                                     + QStringLiteral(" occurred in Module ShowDBOwners."));
    EXPECT_EQ(loadMessage->icon, MessageIcon::None);
    EXPECT_FALSE(desktop_.Ended());
}

TEST_P(NameRecordsTest, TheProgressIsDueAfterRowsElevenAndTwentyOneOfTwentyFive)
{
    QList<NameRow> rows;
    // Odd indexes are new rows and even ones are unchanged, so of 25 rows the 12 with indexes 1, 3
    // and so on up to 23 are inserted. The unchanged rows write nothing but still count towards
    // the progress.
    for (int index = 0; index < 25; ++index)
        rows.append({QString(), QStringLiteral("Client %1").arg(index), index % 2 ? MarkerInsert() : MarkerOriginal()});
    QList<int> percents;
    QList<int> progressAfterRow;
    int rowsDone = 0;
    // The first callback receives the percentage and the second runs once per row. For the same
    // row the progress comes first, so rowsDone is still 10 when row 11 reports, and adding 1
    // gives the row's number.
    const NameSaveOutcome outcome = SaveNameGrid(ClientWriter, rows,
                                                 {[&](int percent) {
                                                      percents.append(percent);
                                                      progressAfterRow.append(rowsDone + 1);
                                                  },
                                                  [&] { ++rowsDone; }});
    EXPECT_FALSE(outcome.Failure);
    EXPECT_TRUE(outcome.ProgressShown);
    // 11 of 25 rows is 44 percent and 21 of 25 is 84.
    EXPECT_EQ(percents, (QList<int>{44, 84}));
    EXPECT_EQ(progressAfterRow, (QList<int>{11, 21}));
    EXPECT_EQ(rowsDone, 25);
    EXPECT_EQ(Db().Count(QStringLiteral("TELVA_CLIENTS")), 12);
}

TEST(ProgressPercentTest, RoundsToAWholeNumberAndShowsNoneForTenRows)
{
    EXPECT_EQ(ProgressPercent(11, 25), 44);
    EXPECT_EQ(ProgressPercent(21, 25), 84);
    // A third is 33.3 and goes down to 33, two thirds are 66.7 and go up to 67; cutting off the
    // decimals would give 66.
    EXPECT_EQ(ProgressPercent(1, 3), 33);
    EXPECT_EQ(ProgressPercent(2, 3), 67);
    // With no rows the result must be 0 and not a division by zero.
    EXPECT_EQ(ProgressPercent(0, 0), 0);
}

TEST_P(NameRecordsTest, DeletesOneRecordById)
{
    for (const NameTable* table : {&kClients, &kOwners}) {
        Insert(*table, QStringLiteral("Keep"));
        // The row to delete is not the only one, so a delete that ignored the id would also remove
        // Keep and fail the check.
        const QString gone = Insert(*table, QStringLiteral("Gone"));
        EXPECT_FALSE(table->Delete(gone)) << table->Label;
        EXPECT_EQ(StoredNames(*table), QStringList{QStringLiteral("Keep")});
    }
}

TEST_P(NameRecordsTest, ALostConnectionStopsTheSaveWithTheRowsBeforeStoredAndTheNextOperationWorks)
{
    // SQLite works on a file inside this process, so there is no server session to end.
    if (GetParam() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "only a server connection can be lost";
    const QString database = Db().DatabaseName();
    int rowsDone = 0;
    const NameSaveOutcome outcome = SaveNameGrid(
        ClientWriter,
        {{QString(), QStringLiteral("One"), MarkerInsert()},
         {QString(), QStringLiteral("Two"), MarkerInsert()},
         {QString(), QStringLiteral("Three"), MarkerInsert()}},
        {{},
         [&] {
             // Runs once row 2 is stored and ends every server session on the test database, the
             // one used by the save among them, so the third row, index 2, meets a dead
             // connection. A session on that database would be in the list itself, so the
             // statement goes through AdminExec.
             if (++rowsDone == 2) {
                 EXPECT_EQ(Db().AdminExec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                                         "WHERE datname = '")
                                          + database + QLatin1Char('\'')),
                           QString());
             }
         }});
    ASSERT_TRUE(outcome.Failure);
    EXPECT_EQ(outcome.FailedRow, 2);
    // A lost connection has no kind of its own. The message for Other gives the number alone,
    // while the one for Busy also gives the database's text.
    EXPECT_EQ(outcome.Failure->Database.Kind, FailureKind::Other) << outcome.Failure->Database.SqlState.toStdString();
    const std::optional<Message> message = SaveFailureMessage(outcome.Failure->Database, QStringLiteral("unused"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, QStringLiteral("Error ") + QString::number(outcome.Failure->Database.Number)
                                 + QStringLiteral(" occurred.  Can not save record."));
    EXPECT_FALSE(desktop_.Ended()) << messages_.LastText().toStdString();
    EXPECT_EQ(StoredNames(kClients), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    // Nothing here reconnects: the load has to get a working connection by itself after the old
    // one was cut.
    const LoadResult<NameRecord> again = LoadClients();
    EXPECT_FALSE(again.Failure);
    EXPECT_EQ(again.Rows.size(), 2);
}

// Another workstation holding the clients: SQLite from a process of its own in an exclusive
// transaction, PostgreSQL from another connection's table lock.
class HeldDatabase {
public:
    // Keeps only a reference, so the database must outlive this object. Nothing is locked until
    // Hold is called.
    explicit HeldDatabase(const test::TestDatabase& database) : database_(database) {}
    // A copy would release the same lock and remove the same named connection a second time.
    HeldDatabase(const HeldDatabase&) = delete;
    HeldDatabase& operator=(const HeldDatabase&) = delete;
    // Frees the lock even when a test stops at a failed ASSERT. Qt needs every QSqlDatabase handle
    // to a connection gone before removeDatabase, so other_ is replaced by an empty one first.
    // With SQLite no connection named other was added, and the removal does nothing.
    ~HeldDatabase()
    {
        Release();
        other_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    // Returns only once the lock is really held, or after a failed ASSERT. Such a failure ends
    // just this function, so the caller wraps the call in ASSERT_NO_FATAL_FAILURE.
    void Hold()
    {
        if (database_.DatabaseEngine() == db::Engine::SQLite) {
            // isolation_level=None stops Python from opening transactions by itself, so BEGIN
            // EXCLUSIVE runs as written. The script prints held after it has the lock, flushed
            // because output to a pipe is buffered, and then blocks on its standard input until
            // Release closes it. The row Held exists only inside this transaction and is rolled
            // back.
            holder_.start(QStringLiteral("python3"),
                          {QStringLiteral("-c"),
                           QStringLiteral("import sqlite3, sys\n"
                                          "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                          "c.execute('BEGIN EXCLUSIVE')\n"
                                          "c.execute(\"INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES ('Held')\")\n"
                                          "print('held', flush=True)\n"
                                          "sys.stdin.read()\n"
                                          "c.execute('ROLLBACK')\n"),
                           database_.DatabaseName()});
            ASSERT_TRUE(holder_.waitForStarted());
            // A started process does not yet have the lock; only the line it prints shows that.
            // Without this wait the save could get in first.
            ASSERT_TRUE(holder_.waitForReadyRead(20000)) << holder_.readAllStandardError().toStdString();
            ASSERT_EQ(holder_.readLine().trimmed(), QByteArray("held")) << holder_.readAllStandardError().toStdString();
            return;
        }
        // The connection has a name of its own and so a server session of its own. A lock taken in
        // the session that saves would not hold up that session.
        other_ = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("other"));
        db::SetDataSource(other_, db::DataSourceName(), database_.Password());
        ASSERT_TRUE(other_.open()) << other_.lastError().text().toStdString();
        // PostgreSQL accepts LOCK TABLE only inside a transaction and keeps the lock until that
        // transaction ends.
        ASSERT_TRUE(other_.transaction());
        QSqlQuery lock(other_);
        // This is the one lock mode that also blocks a plain SELECT, which the load in the test
        // needs in order to fail as well.
        ASSERT_TRUE(lock.exec(QStringLiteral("LOCK TABLE TELVA_CLIENTS IN ACCESS EXCLUSIVE MODE")))
            << lock.lastError().text().toStdString();
    }

    // Can be called more than once: each branch first checks whether there is still something to
    // release, so the destructor may follow an explicit call.
    void Release()
    {
        if (holder_.state() != QProcess::NotRunning) {
            // Closing the script's input ends its read, after which it rolls back and exits with
            // 0. Waiting for the exit makes sure the lock is gone when this returns.
            holder_.closeWriteChannel();
            EXPECT_TRUE(holder_.waitForFinished(20000));
            EXPECT_EQ(holder_.exitCode(), 0) << holder_.readAllStandardError().toStdString();
        }
        if (other_.isOpen()) {
            // Ending the transaction is what drops the table lock.
            EXPECT_TRUE(other_.rollback());
            other_.close();
        }
    }

private:
    const test::TestDatabase& database_;
    QProcess holder_;
    QSqlDatabase other_;
};

TEST_P(NameRecordsTest, AHeldDatabaseFailsTheSaveAfterTheBusyTimeoutWithTheReasonAndSavesOnceReleased)
{
    constexpr int kBusyTimeoutMs = 500;
    // Sets the wait to half a second before the blocked calls, so that each of them gives up soon.
    ASSERT_TRUE(
        WriteSetting(QStringLiteral("Database"), QStringLiteral("BusyTimeout"), QString::number(kBusyTimeoutMs)));
    // Has to come before Hold, because this insert would be blocked by the lock too.
    Insert(kClients, QStringLiteral("Stored"));
    const QList<NameRow> rows {{QString(), QStringLiteral("New one"), MarkerInsert()}};
    HeldDatabase held(Db());
    ASSERT_NO_FATAL_FAILURE(held.Hold());

    QElapsedTimer waited;
    waited.start();
    const NameSaveOutcome blocked = SaveNameGrid(ClientWriter, rows, {});
    // The limit is 450 ms, nine tenths of 500, to leave room for timer inaccuracy. There is no
    // upper limit, since a busy machine may take longer.
    EXPECT_GE(waited.elapsed(), kBusyTimeoutMs * 9 / 10) << "the save waits for the other workstation first";
    ASSERT_TRUE(blocked.Failure);
    EXPECT_EQ(blocked.FailedRow, 0);
    const DbFailure& failure = blocked.Failure->Database;
    EXPECT_EQ(failure.Kind, FailureKind::Busy)
        << failure.Number << " " << failure.SqlState.toStdString() << " " << failure.Description.toStdString();
    // The engines word the reason differently, so only the part they share is checked.
    EXPECT_TRUE(failure.Description.contains(QLatin1String("lock"), Qt::CaseInsensitive))
        << failure.Description.toStdString();
    const std::optional<Message> message
        = SaveFailureMessage(failure, QStringLiteral("All fields must be completed before saving."));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text,
              QStringLiteral("Error ") + QString::number(failure.Number)
                  + QStringLiteral(" occurred.  Can not save record.\n") + failure.Description);
    EXPECT_EQ(message->icon, MessageIcon::Error);
    // The message for other operations has the same number and reason, on one line and without the
    // sentence about saving.
    const std::optional<Message> operation = OperationFailureMessage(failure);
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->text,
              QStringLiteral("Error ") + QString::number(failure.Number) + QStringLiteral(" occurred.  ")
                  + failure.Description);

    // The lock stops reading as well. For a busy database the load message adds the reason on a
    // second line, which it does not do for a missing table.
    const LoadResult<NameRecord> load = LoadClients();
    ASSERT_TRUE(load.Failure);
    EXPECT_EQ(load.Failure->Kind, FailureKind::Busy) << load.Failure->Description.toStdString();
    const std::optional<Message> loadMessage = LoadFailureMessage(*load.Failure, QStringLiteral("ShowDBClients"));
    ASSERT_TRUE(loadMessage);
    EXPECT_EQ(loadMessage->text,
              QStringLiteral("Error number ") + QString::number(load.Failure->Number)
                  + QStringLiteral(" occurred in Module ShowDBClients.\n") + load.Failure->Description);
    EXPECT_TRUE(messages_.Shown().isEmpty()) << messages_.LastText().toStdString();
    EXPECT_FALSE(desktop_.Ended());

    held.Release();
    // The blocked row was not stored late, and the row Held from the other process is gone with
    // its rollback.
    EXPECT_EQ(StoredNames(kClients), QStringList {QStringLiteral("Stored")});
    // The very same rows are saved again, so the failed attempt must leave nothing behind that
    // gets in the way of a retry.
    const NameSaveOutcome saved = SaveNameGrid(ClientWriter, rows, {});
    EXPECT_FALSE(saved.Failure) << (saved.Failure ? saved.Failure->Database.Description.toStdString() : "");
    EXPECT_EQ(StoredNames(kClients), (QStringList {QStringLiteral("Stored"), QStringLiteral("New one")}));
}

// Runs each TEST_P above once per engine. ProgressPercentTest is a plain TEST, as it needs no
// database.
INSTANTIATE_TEST_SUITE_P(Engines, NameRecordsTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva::maintenance
