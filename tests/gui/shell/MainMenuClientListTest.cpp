/*
 * Opens the main menu over a live database, once for each engine in test::DatabaseEngines(). A
 * test first brings TELVA_CLIENTS into the wanted state, then calls ShowMenu, which makes the menu
 * read the table, and looks at the name box and the recorded messages.
 */
#include "RecordingServices.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/frmMainMenu.h"

#include <QComboBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace telva {
namespace {

// The client list read on the engines themselves: a list that cannot be read is reported with
// the database's own words, and the menu stays open with nothing to choose.
class MainMenuClientListTest : public test::DatabaseTest {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }
    void SetUp() override
    {
        test::DatabaseTest::SetUp();
        // The session is shared by the whole program, so what an earlier test left in it is
        // dropped.
        Session() = ScanSession {};
    }
    void TearDown() override
    {
        // The screens go first, while the base fixture's database is still there.
        Screens().DeleteScreens();
        test::DatabaseTest::TearDown();
    }
    // Gives null when there is no menu or no name box; the tests assert on that before they count
    // names.
    QComboBox* ShowMenu()
    {
        menu_ = Screens().ShowMainMenu(QPoint(40, 30));
        return menu_ ? menu_->findChild<QComboBox*>(QStringLiteral("cmbClientName")) : nullptr;
    }

    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
    QPointer<frmMainMenu> menu_;
};

TEST_P(MainMenuClientListTest, AReadableListShowsNoMessage)
{
    // Exec gives an empty text on success and the failure otherwise, so ASSERT_EQ prints the
    // reason.
    ASSERT_EQ(
        Db().Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"), {QStringLiteral("Omega")}),
        QString());
    QComboBox* names = ShowMenu();
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->count(), 1);
    EXPECT_TRUE(messages_.Texts().isEmpty());
}

TEST_P(MainMenuClientListTest, AMissingClientTableIsReportedWithTheDatabasesWords)
{
    ASSERT_EQ(Db().Exec(QStringLiteral("DROP TABLE TELVA_CLIENTS")), QString());
    QComboBox* names = ShowMenu();
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->count(), 0);
    ASSERT_EQ(messages_.Shown().size(), 1);
    const Message shown = messages_.Shown().first();
    EXPECT_EQ(shown.icon, MessageIcon::Error);
    EXPECT_TRUE(shown.text.startsWith(QLatin1String("Error "))) << shown.text.toStdString();
    // Both engines name the table they could not find.
    EXPECT_TRUE(shown.text.contains(QLatin1String("telva_clients"), Qt::CaseInsensitive)) << shown.text.toStdString();
    EXPECT_FALSE(desktop_.Ended());
    EXPECT_TRUE(menu_->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, MainMenuClientListTest, ::testing::ValuesIn(test::DatabaseEngines()),
                         test::EngineParamName);

} // namespace
} // namespace telva
