/*
 * Seeds catalogue rows with plain SQL and drives screens through simulated mouse and keyboard
 * input. The Add helpers return the new record's id as text, so the result of AddOwner can be
 * passed to AddApp, and that of AddApp to AddComponent. The screen helpers look widgets up by
 * object name below a given screen. The scan session outlives a single test, so it is emptied
 * afterwards.
 */
#pragma once

#include "RecordingServices.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "db/Values.h"
#include "shell/Grid.h"
#include "shell/ScanSession.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace telva::test {

// Owners, applications and licences put straight into the database, and the screens'
// controls found and used by name.
class CatalogueTest : public DatabaseTest {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    void TearDown() override
    {
        // Assigning a fresh session drops the client and the found files a test has set, which the
        // next test would otherwise audit.
        Session() = ScanSession();
        DatabaseTest::TearDown();
    }

    QString AddOwner(const QString& name)
    {
        EXPECT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_OWNERS (OWNER_NAME) VALUES (?)"), { name }), QString());
        // The highest id belongs to the row just inserted as long as ids grow and nobody else
        // inserts in between.
        return Db().Value(QStringLiteral("SELECT MAX(OWNER_ID) FROM TELVA_OWNERS")).toString();
    }
    QString AddApp(const QString& name, const QString& owner = QStringLiteral("0"), bool requiresLicense = true,
                   bool perMedia = false, const QString& web = QString())
    {
        EXPECT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_APPS (APP_NAME, APP_OWNER, APP_WEB_LICENSE, "
                                           "APP_REQUIRES_LICENSE, APP_LICENSE_PER_MEDIA, APP_DATE_EDITED) "
                                           "VALUES (?, ?, ?, ?, ?, ?)"),
                            { name, owner.toLongLong(), web, db::BoolParameter(requiresLicense),
                              db::BoolParameter(perMedia), db::DateParameter(QDate(2001, 2, 3)) }),
                  QString());
        return Db().Value(QStringLiteral("SELECT MAX(APP_ID) FROM TELVA_APPS")).toString();
    }
    QString AddComponent(const QString& app, const QString& name, const QString& description)
    {
        EXPECT_EQ(Db().Exec(QStringLiteral("INSERT INTO TELVA_APP_COMPONENTS (EXE_APP, EXE_NAME, EXE_DESCRIPTION) "
                                           "VALUES (?, ?, ?)"),
                            { app.toLongLong(), name, description }),
                  QString());
        return Db().Value(QStringLiteral("SELECT MAX(EXE_ID) FROM TELVA_APP_COMPONENTS")).toString();
    }

    template<typename Widget = QWidget> static Widget* Find(const QWidget* screen, const char* name)
    {
        // A missing widget is recorded as a failure, but the null pointer is still returned, so a
        // caller has to check it before use.
        auto* widget = screen->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void Click(const QWidget* screen, const char* name)
    {
        auto* button = Find<QAbstractButton>(screen, name);
        ASSERT_NE(button, nullptr);
        // A mouse click on a disabled button does nothing, so without this check a test would fail
        // later, further from the cause.
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void Activate(QWidget* window)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // Types a cell of an editable grid as the operator does: a key on the grid opens the
    // editor with that character, the rest goes into the editor, Enter commits.
    static void TypeCell(Grid* grid, QLineEdit* editor, int row, int col, const QString& text)
    {
        grid->setFocus();
        grid->SetRow(row);
        grid->SetCol(col);
        // BURN.EXE is sent as B to the grid and URN.EXE to the editor. An empty text presses no
        // key and so opens no editor.
        QTest::keyClicks(grid, text.left(1));
        ASSERT_TRUE(editor->isVisible());
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }

    RecordingMessages messages_;
    RecordingDesktop desktop_;
};

} // namespace telva::test
