#pragma once

#include "FixtureDisc.h"
#include "RecordingServices.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

class QComboBox;
class QLineEdit;

namespace telva {
class Grid;
}

namespace telva::test {

// Keeps a screen that blocks in open() on a named pipe from hanging the test: every two
// seconds a writer opens and closes each pipe, which lets a waiting reader go on, and the
// number of such rescues says that a screen waited.
class PipeWatch final {
public:
    explicit PipeWatch(const QStringList& pipes);
    ~PipeWatch();
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

    [[nodiscard]] int Rescues() const { return rescues_; }
    void Reset() { rescues_ = 0; }

private:
    QStringList pipes_;
    std::atomic<bool> done_ = false;
    std::atomic<int> rescues_ = 0;
    std::thread watcher_;
};

// The program as Main starts it, on a fixture disc, against a fresh database of either
// engine; the operator is played by the helpers below, which work only through the
// windows' own controls.
class JourneyTest : public DatabaseTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // What Main does between creating the application and its event loop.
    void StartProgram();

    // The one visible window of that class, once it is on view (nullptr after the wait).
    template<typename Screen> Screen* WaitForScreen()
    {
        Screen* found = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            found = VisibleScreen<Screen>();
            return found != nullptr;
        });
        (void)shown;
        EXPECT_NE(found, nullptr) << Screen::staticMetaObject.className() << " never came on view";
        return found;
    }
    template<typename Screen> static Screen* VisibleScreen()
    {
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (auto* screen = qobject_cast<Screen*>(window); screen != nullptr && screen->isVisible())
                return screen;
        }
        return nullptr;
    }
    static QStringList VisibleWindowNames();
    // The visible top-level window of that objectName ("frmScanResultsVideo"), waiting for it.
    static QWidget* VisibleWindow(const QString& objectName);
    QWidget* WaitForWindow(const QString& objectName);

    // A click on a grid row's cell, as the operator selects a file.
    static void ClickRow(Grid* grid, int row, int col = 1, bool doubleClick = false);
    // The non-fixed rows' texts of one column.
    static QStringList Column(const Grid* grid, int col);

    // Tools > Options on a screen: the default drive and report settings, saved with OK.
    void SetOptions(QWidget* screen, const QString& drive, bool html, bool allFiles);

    template<typename Widget = QWidget> static Widget* Find(const QWidget* screen, const char* name)
    {
        auto* widget = screen == nullptr ? nullptr : screen->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Clicks a button that must be on view and enabled.
    static bool Click(const QWidget* screen, const char* name);
    static void ClickOption(QAbstractButton* option);
    static void TypeCell(Grid* grid, QLineEdit* editor, int row, int col, const QString& text);
    static void Choose(QComboBox* box, const QString& text);
    static int GridRowOf(const Grid* grid, int col, const QString& text);

    // The catalogue, entered on the maintenance screens from the main menu: clients
    // "Northwind Discs" and "Oakley Media", owner "Acme Software", and the applications
    // "Acme Burner" (BURN.EXE, licence needed, held by Northwind), "Warez Tools" (CRACK.EXE,
    // licence needed, not held) and "Free Viewer" (VIEWER.EXE, no licence needed).
    void EnterCatalogueThroughScreens();

    RecordingMessages messages_;
    RecordingDesktop desktop_;
    std::unique_ptr<FixtureDisc> disc_;
};

} // namespace telva::test
