/*
 * Runs ListClientsByName against a real table, once for each engine that DatabaseEngines gives.
 * The tests write rows through Db(), call the function and compare what it returns with what Db()
 * reads back. The recorders then tell whether a message was shown or the process told to end.
 */
#include "RecordingServices.h"
#include "TestDatabase.h"
#include "db/Clients.h"

#include <gtest/gtest.h>

namespace telva::db {
namespace {

class ClientsTest : public test::DatabaseTest {
protected:
    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
};

TEST_P(ClientsTest, ListsClientsOrderedByNameWithTheirIds)
{
    // Deliberately out of order. "Alpha" comes after "Alpha Media", so the shorter of two names
    // sharing a prefix has to be moved ahead of the longer one.
    const QStringList inserted = {QStringLiteral("Zeta Records"), QStringLiteral("Alpha Media"),
                                  QStringLiteral("Mid Client"), QStringLiteral("Alpha"), QStringLiteral("O'Neill Discs")};
    for (const QString& name : inserted)
        ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"), {name}), QString());

    const QList<ClientRow> clients = ListClientsByName();
    QStringList names;
    for (const ClientRow& client : clients) {
        names.append(client.Name);
        EXPECT_EQ(client.Id, Db().Value(QStringLiteral("SELECT CLIENT_ID FROM TELVA_CLIENTS WHERE CLIENT_NAME = ?"),
                                        {client.Name})
                                 .toString());
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Alpha Media"), QStringLiteral("Mid Client"),
                                  QStringLiteral("O'Neill Discs"), QStringLiteral("Zeta Records")}));
    EXPECT_TRUE(messages_.Shown().isEmpty());
}

TEST_P(ClientsTest, AnEmptyTableGivesAnEmptyList)
{
    EXPECT_TRUE(ListClientsByName().isEmpty());
    EXPECT_TRUE(messages_.Shown().isEmpty());
    EXPECT_FALSE(desktop_.Ended());
}

TEST_P(ClientsTest, AnUnreachableDatabaseEndsTheProcessWithAnEmptyList)
{
    ASSERT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"), {QStringLiteral("A")}),
              QString());
    Db().UseDataSource(Db().DataSourceName() + QStringLiteral("_MISSING"));
    // An empty table gives the same empty list, so a caller can't tell the two apart by the
    // result. Only the single message and exit code 1 mark the failure.
    EXPECT_TRUE(ListClientsByName().isEmpty());
    EXPECT_EQ(messages_.Shown().size(), 1);
    EXPECT_EQ(desktop_.ExitCodes(), QList<int>{1});
}

INSTANTIATE_TEST_SUITE_P(Engines, ClientsTest, ::testing::ValuesIn(test::DatabaseEngines()), test::EngineParamName);

} // namespace
} // namespace telva::db
