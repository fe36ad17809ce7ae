// Every screen of the program: its menu bar is shown with all its menus, every screen has the
// one window size, and the keyboard works there as the operator expects.
#include "RecordingServices.h"
#include "ScreenRegistry.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "licence/frmScanResultsEXEs.h"
#include "maintenance/PictureButton.h"
#include "maintenance/frmClientControl.h"
#include "maintenance/frmFileControl.h"
#include "maintenance/frmFileEntry.h"
#include "maintenance/frmLicenseControl.h"
#include "maintenance/frmLicenseEntry.h"
#include "maintenance/frmOwnerEntry.h"
#include "report/frmReportViewer.h"
#include "report/frmScanSummary.h"
#include "review/frmScanResultsAudio.h"
#include "review/frmScanResultsImages.h"
#include "review/frmScanResultsOther.h"
#include "review/frmScanResultsText.h"
#include "review/frmScanResultsVideo.h"
#include "scan/frmScanDisc.h"
#include "scan/frmScanProgress.h"
#include "shell/Grid.h"
#include "shell/Screens.h"
#include "shell/Twips.h"
#include "shell/frmMainMenu.h"
#include "shell/frmOptions.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace telva {
namespace {

// One screen to test. The screen is made by a function because kScreens is filled before main
// runs, when no QApplication exists yet and a widget cannot be built.
struct ScreenCase {
    const char* name;
    std::function<QMainWindow*()> make;
    // True where the wording "&Options" and "&Scan Disc" is checked in the menus.
    bool maintenance;
};

// The made screen belongs to the caller; each call of make gives a new one.
template<typename Screen> ScreenCase Case(const char* name, bool maintenance = false)
{
    return {name, [] { return new Screen(); }, maintenance};
}

const ScreenCase kScreens[] = {
    Case<frmMainMenu>("frmMainMenu"),
    Case<frmScanDisc>("frmScanDisc"),
    Case<frmScanProgress>("frmScanProgress"),
    Case<frmScanResultsEXEs>("frmScanResultsEXEs"),
    Case<frmScanResultsVideo>("frmScanResultsVideo"),
    Case<frmScanResultsAudio>("frmScanResultsAudio"),
    Case<frmScanResultsImages>("frmScanResultsImages"),
    Case<frmScanResultsText>("frmScanResultsText"),
    Case<frmScanResultsOther>("frmScanResultsOther"),
    Case<frmScanSummary>("frmScanSummary"),
    Case<frmReportViewer>("frmReportViewer"),
    Case<frmClientControl>("frmClientControl", true),
    Case<frmFileControl>("frmFileControl", true),
    Case<frmFileEntry>("frmFileEntry", true),
    Case<frmOwnerEntry>("frmOwnerEntry", true),
    Case<frmLicenseControl>("frmLicenseControl", true),
    Case<frmLicenseEntry>("frmLicenseEntry", true),
};

const char* const kMenus[] = {"mnuFile", "mnuScanEngine", "mnuDatabase", "mnuTools", "mnuHelp"};

class ScreenFrameTest : public ::testing::TestWithParam<ScreenCase> {
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        qputenv("TELVA_HOME", QFile::encodeName(home_.path()));
        ASSERT_TRUE(database_.IsReady()) << database_.Error().toStdString();
        ASSERT_EQ(database_.Exec(QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) VALUES (?)"),
                                 {QStringLiteral("Acme")}),
                  QString());
        RegisterScreens();
    }
    void TearDown() override
    {
        // The screen is deleted while database, recorders and TELVA_HOME are still in place.
        screen_.reset();
        Screens().DeleteScreens();
        qunsetenv("TELVA_HOME");
    }

    QMainWindow* Show(const ScreenCase& screenCase)
    {
        // The new screen is built before reset deletes the previous one, so both exist for a
        // moment.
        screen_.reset(screenCase.make());
        screen_->show();
        // The keyboard tests need the active window; otherwise focus and keys go elsewhere.
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen_.get()));
        return screen_.get();
    }

    QTemporaryDir home_;
    test::TestDatabase database_ {test::Engine::SQLite};
    test::RecordingMessages messages_;
    test::RecordingDesktop desktop_;
    std::unique_ptr<QMainWindow> screen_;
};

TEST_P(ScreenFrameTest, MenuBarShowsAllItsMenusAboveTheCommonArea)
{
    const ScreenCase& screenCase = GetParam();
    QMainWindow* screen = Show(screenCase);
    EXPECT_EQ(screen->objectName(), QLatin1String(screenCase.name));

    QMenuBar* bar = screen->menuBar();
    ASSERT_TRUE(bar->isVisible());
    // A bar can count as visible and still be squeezed to almost nothing, hence a minimum height.
    ASSERT_GT(bar->height(), 10);
    for (const char* name : kMenus) {
        SCOPED_TRACE(name);
        const auto* menu = screen->findChild<QMenu*>(QLatin1String(name));
        ASSERT_NE(menu, nullptr);
        // The rectangle is in the bar's own coordinates and can be held against bar->rect(); a
        // title pushed out of the bar fails one of the two checks.
        const QRect place = bar->actionGeometry(menu->menuAction());
        EXPECT_FALSE(place.isEmpty());
        EXPECT_TRUE(bar->rect().contains(place)) << "the menu title lies inside the bar";
    }
    const auto* options = screen->findChild<QAction*>(QStringLiteral("mnuOptions"));
    ASSERT_NE(options, nullptr);
    if (screenCase.maintenance) {
        EXPECT_EQ(options->text(), QStringLiteral("&Options"));
        EXPECT_EQ(screen->findChild<QAction*>(QStringLiteral("mnuScanDisc"))->text(), QStringLiteral("&Scan Disc"));
    }

    // The design's 9435 x 5910 twips lie under the bar, on every screen alike, so the window
    // neither grows nor shrinks when one screen follows another.
    const QWidget* area = screen->centralWidget();
    ASSERT_NE(area, nullptr);
    // At 15 twips to the pixel, 9435 x 5910 is 629 x 394 pixels.
    EXPECT_EQ(area->size(), PxSize(9435, 5910));
    // QRect::bottom() is the last row inside the bar, so the area starts one below: a bar with top
    // 0 and height 22 has bottom 21, and the area's top is 22.
    EXPECT_EQ(area->geometry().top(), bar->geometry().bottom() + 1);
    // The bar's height is added to the design height, since the bar takes nothing away from the
    // area.
    EXPECT_EQ(screen->size(), QSize(Px(9435), Px(5910) + bar->height()));
    EXPECT_EQ(screen->minimumSize(), screen->maximumSize()) << "fixed";
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFrameTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// Run with TEST_F, so there is no parameter and GetParam() must not be called; a test hands Show a
// case of its own.
class KeyboardTest : public ScreenFrameTest { };

TEST_F(KeyboardTest, EnterPressesTheFocusedButtonAsSpaceDoes)
{
    Show(Case<frmClientControl>("frmClientControl", true));
    for (const char* name : {"cmdAddRecord", "cmdBrowse"}) {
        SCOPED_TRACE(name);
        auto* button = screen_->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        int presses = 0;
        const QMetaObject::Connection counting
            = QObject::connect(button, &QPushButton::clicked, [&presses] { ++presses; });
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            // Repeated for each key, because a press may have moved the focus away.
            screen_->activateWindow();
            button->setFocus();
            ASSERT_TRUE(button->hasFocus());
            // Sent to whatever has the focus, as a real key would be, not straight to the button.
            QTest::keyClick(QApplication::focusWidget(), key);
        }
        // The lambda refers to presses, which ends with this round, while the button lives on.
        QObject::disconnect(counting);
        EXPECT_EQ(presses, 3);
    }
}

TEST_F(KeyboardTest, EnterOnAFocusedDialogButtonPressesThatButtonOnly)
{
    Show(Case<frmMainMenu>("frmMainMenu"));
    frmOptions options(screen_.get());
    auto* ok = options.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    auto* cancel = options.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    int okPresses = 0;
    QObject::connect(ok, &QPushButton::clicked, [&okPresses] { ++okPresses; });
    // Enter on Cancel, although OK is the dialog's default button.
    QTimer::singleShot(0, cancel, [cancel] {
        // Runs inside exec(), whose event loop delivers the timer; exec() blocks, so the key has
        // to be arranged beforehand.
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
    });
    // Way out if the key closes nothing: after five seconds the dialog ends with 99, which is not
    // Rejected, and the test fails instead of hanging.
    QTimer::singleShot(5000, &options, [&options] { options.done(99); });
    EXPECT_EQ(options.exec(), QDialog::Rejected);
    EXPECT_EQ(okPresses, 0);
}

TEST_F(KeyboardTest, MainMenuPictureButtonsShowWhereTheFocusIs)
{
    Show(Case<frmMainMenu>("frmMainMenu"));
    auto* button = screen_->findChild<QToolButton*>(QStringLiteral("cmdReports"));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->focusPolicy() & Qt::TabFocus, 0);
    // Has to be taken while the focus is elsewhere; a button that already had it would look the
    // same twice.
    const QImage before = button->grab().toImage();
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_NE(button->grab().toImage(), before) << "the focused button looks different";
}

struct PictureButtonCase {
    const char* screen;
    const char* button;
    // Whether the button has a separate face under the pointer: true for the Control screens in
    // the table below, false for the Entry screens.
    bool hover;
};

// Gives a reference into kScreens, valid for the whole run. An unknown name throws, which
// googletest reports as a failure of the test.
const ScreenCase& ScreenNamed(const std::string& name)
{
    for (const ScreenCase& screenCase : kScreens)
        if (name == screenCase.name)
            return screenCase;
    throw std::invalid_argument(name);
}

class PictureButtonTest : public ScreenFrameTest { };

TEST_F(PictureButtonTest, ReferenceScreensHaveTheBannerAndPictureButtonsOnTheDarkStrip)
{
    // Grouped by screen, because a screen is opened when the name differs from the row before.
    const PictureButtonCase cases[] = {
        {"frmClientControl", "cmdAddRecord", true},     {"frmClientControl", "cmdDeleteRecord", true},
        {"frmClientControl", "cmdSaveRecords", true},   {"frmFileControl", "cmdAddRecord", true},
        {"frmFileControl", "cmdDeleteRecord", true},    {"frmFileControl", "cmdEditRecord", true},
        {"frmFileControl", "cmdOwners", true},          {"frmFileEntry", "cmdAddAppCompRecord", false},
        {"frmFileEntry", "cmdDelete", false},           {"frmOwnerEntry", "cmdAddRecord", false},
        {"frmOwnerEntry", "cmdDeleteRecord", false},    {"frmLicenseControl", "cmdAddRecord", true},
        {"frmLicenseControl", "cmdDeleteRecord", true}, {"frmLicenseControl", "cmdEditRecord", true},
    };
    std::string shown;
    for (const PictureButtonCase& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.button);
        // Compares text, since shown is a std::string; on the first row it is still empty and the
        // screen opens.
        if (c.screen != shown) {
            Show(ScreenNamed(c.screen));
            shown = c.screen;
            const auto* banner = screen_->findChild<QLabel*>(QStringLiteral("picBanner"));
            ASSERT_NE(banner, nullptr);
            EXPECT_FALSE(banner->pixmap().isNull());
        }
        auto* button = screen_->findChild<PictureButton*>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget()->objectName(), QStringLiteral("picButtonStrip"));
        // Done before the first picture is taken, so that a disabled look does not enter the
        // comparison.
        button->setEnabled(true);
        const QImage normal = button->grab().toImage();
        // Sent directly, so the test need not move the real pointer.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(button, &enter);
        EXPECT_EQ(button->ShowsHoverFace(), c.hover);
        // Works both ways: with hover faces the pictures must differ, without them they must be
        // the same.
        EXPECT_EQ(button->grab().toImage() != normal, c.hover)
            << "the face changes only where the screen has hover faces";
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        EXPECT_FALSE(button->ShowsHoverFace());
        EXPECT_EQ(button->grab().toImage(), normal);
    }
}

// Part of the same suite as the menu bar test, so the instantiation above runs it for the screens
// in kScreens as well.
TEST_P(ScreenFrameTest, F1OpensTheHelpAsHelpContentsDoes)
{
    Show(GetParam());
    // When no widget has the focus, the key goes to the window itself.
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : screen_.get(), Qt::Key_F1);
    // Without an installed help the desktop is not asked, and the message says why.
    const bool reached = !desktop_.Opened().isEmpty()
        || messages_.LastText().startsWith(QStringLiteral("Could not open help file, error: "));
    // Turned into a std::string so that the names are compared by text and not by address.
    if (GetParam().name == std::string("frmScanProgress"))
        EXPECT_FALSE(reached) << "nothing but Exit while a scan runs";
    else
        EXPECT_TRUE(reached);
}

} // namespace
} // namespace telva
