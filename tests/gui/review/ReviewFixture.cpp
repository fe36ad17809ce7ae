#include "ReviewFixture.h"

#include "ScreenRegistry.h"
#include "scan/ScanWizard.h"
#include "scan/frmScanDisc.h"
#include "shell/AppPaths.h"
#include "shell/Grid.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/SmallWindows.h"

#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTest>

namespace telva::test {
namespace {

// ChooseKinds pairs these names with its values by position, so index 3, chkImageFiles, goes with
// kinds.Images and index 5, chkOtherFiles, with kinds.External. A reordering has to be made in
// both places.
const char* const kKindBoxes[]
    = {"chkEXEFiles", "chkVideoFiles", "chkAudioFiles", "chkImageFiles", "chkTextFiles", "chkOtherFiles"};

const char* const kSummaryLabels[]
    = {"lblVideoTotal",   "lblAudioTotal",   "lblImagesTotal",   "lblTextTotal",   "lblExternalTotal",
       "lblVideoChecked", "lblAudioChecked", "lblImagesChecked", "lblTextChecked", "lblExternalChecked"};

QWidget* StandIn(const char* name)
{
    auto* screen = new QWidget(nullptr);
    screen->setObjectName(QLatin1String(name));
    screen->resize(629, 394);
    return screen;
}

QWidget* Summary()
{
    QWidget* summary = StandIn("frmScanSummary");
    for (const char* name : kSummaryLabels) {
        auto* label = new QLabel(QStringLiteral("0"), summary);
        label->setObjectName(QLatin1String(name));
    }
    return summary;
}

// The grid counts its header rows, the model does not: with one fixed row, grid row 1 is model row
// 0. A header row gives a negative number and so an invalid index.
QModelIndex CellIndex(const Grid* grid, int row, int col)
{
    return grid->model()->index(row - grid->FixedRows(), col);
}

} // namespace

void ReviewFixture::ChooseKinds(const ChosenKinds& kinds)
{
    const bool chosen[] = {kinds.Executables, kinds.Video, kinds.Audio, kinds.Images, kinds.Text, kinds.External};
    for (int i = 0; i < 6; ++i)
        scanDisc_->findChild<QCheckBox*>(QLatin1String(kKindBoxes[i]))->setChecked(chosen[i]);
}

ProgressWatcher::ProgressWatcher()
{
    // The box is made on its first use; make it now so that every update can be watched.
    ShowProgress(0, QString());
    CloseProgress();
    QWidget* box = ProgressBox();
    auto* bar = box->findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
    auto* text = box->findChild<QLabel*>(QStringLiteral("lblStatus"));
    bar->reset();
    // The box sets its text before its value, so the text is current when the value changes.
    connect(bar, &QProgressBar::valueChanged, this, [this, bar, text](int value) {
        if (value < 0)
            return;
        Updates.emplace_back(value, text->text());
        // A progress bar stays silent when it is given the value it already has. Resetting it puts
        // the value below the minimum, so two updates of 100 in a row are both recorded.
        bar->reset();
    });
    box->installEventFilter(this);
}

ProgressWatcher::~ProgressWatcher()
{
    if (QWidget* box = ProgressBox())
        box->removeEventFilter(this);
}

bool ProgressWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // The filter goes on after the constructor's own show and close, so these do not count.
    if (event->type() == QEvent::Show)
        ++Appearances;
    return QObject::eventFilter(watched, event);
}

void ReviewFixture::SetUp()
{
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(disc_.isValid());
    // Set before ExtractFolder() is called and taken away in TearDown, so that one test's folder
    // is not seen by the next.
    qputenv("TELVA_HOME", QFile::encodeName(home_.path()));
    ASSERT_TRUE(QDir().mkpath(ExtractFolder()));
    ScanSession& session = Session();
    session.ClearScan();
    session.ScanDrive = disc_.path();
    session.FilesScanned = 1;

    scanDisc_ = new frmScanDisc(nullptr);
    ScanWizard& wizard = Wizard();
    wizard.DiscardResultScreens();
    wizard.SetScanDisc(scanDisc_);
    wizard.SetFactory(WizardStep::Applications, [] { return StandIn("frmScanResultsEXEs"); });
    wizard.SetFactory(WizardStep::Video, [] { return StandIn("frmScanResultsVideo"); });
    wizard.SetFactory(WizardStep::Audio, [] { return StandIn("frmScanResultsAudio"); });
    wizard.SetFactory(WizardStep::Summary, [] { return Summary(); });
    RegisterScreens();
}

void ReviewFixture::TearDown()
{
    Wizard().DiscardResultScreens();
    Wizard().SetScanDisc(nullptr);
    delete scanDisc_;
    DeleteSmallWindows();
    // No event loop runs between tests, so windows waiting in deleteLater() are destroyed here;
    // left alive, they could turn up in the next test's list of top-level windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qunsetenv("TELVA_HOME");
}

QString ReviewFixture::MakeFile(const QString& relative, const QByteArray& contents)
{
    const QString real = QDir(disc_.path()).filePath(relative);
    QDir().mkpath(QFileInfo(real).path());
    QFile file(real);
    // EXPECT rather than ASSERT, which needs a function that returns void; after a failed open the
    // path is still returned and the test goes on to its own checks.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    return QDir::toNativeSeparators(real);
}

QString ReviewFixture::AddFound(const QString& relative, const QByteArray& contents)
{
    const QString listed = MakeFile(relative, contents);
    Session().FoundFiles.Append(listed);
    return listed;
}

QString ReviewFixture::AddExternal(const QString& relative, const QByteArray& contents)
{
    const QString listed = MakeFile(relative, contents);
    Session().ExternalFiles.Append(listed);
    return listed;
}

// Archives in the path become plain folders: DIR/A.ZIP/LOGO.JPG makes a folder called A.ZIP under
// the extract folder, with no archive involved.
QString ReviewFixture::AddArchiveMember(const QString& relative, const QByteArray& contents)
{
    const QString real = QDir(ExtractFolder()).filePath(relative);
    QDir().mkpath(QFileInfo(real).path());
    QFile file(real);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    const QString listed = QDir::toNativeSeparators(real);
    Session().FoundFiles.Append(listed);
    return listed;
}

QByteArray ReviewFixture::ImageBytes(const QSize& size, const char* format, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    for (int x = 0; x < size.width(); x += 8)
        for (int y = 0; y < size.height(); ++y)
            image.setPixelColor(x, y, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

QByteArray ReviewFixture::GifBytes(const QSize& size)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return {};
    const QString out = QDir(home_.path()).filePath(QStringLiteral("made.gif"));
    QProcess process;
    process.start(ffmpeg,
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                   QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("testsrc=size=%1x%2:rate=1").arg(size.width()).arg(size.height()),
                   QStringLiteral("-frames:v"), QStringLiteral("1"), out});
    // False also when ffmpeg did not start. Every failure ends in an empty array, so callers have
    // to test for that before using the bytes.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QWidget* ReviewFixture::ShowStep(WizardStep step)
{
    QWidget* screen = Wizard().ShowStep(step, QPoint(0, 0), nullptr);
    EXPECT_NE(screen, nullptr);
    if (screen != nullptr) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen));
    }
    return screen;
}

void ReviewFixture::ClickRow(Grid* grid, int row, int col)
{
    const QModelIndex index = CellIndex(grid, row, col);
    // Scrolled to first: visualRect() is in viewport coordinates, and a row out of view would put
    // the click outside the viewport.
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

void ReviewFixture::ClickHeader(Grid* grid, int col)
{
    QHeaderView* header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

void ReviewFixture::RightClickRow(Grid* grid, int row)
{
    const QModelIndex index = CellIndex(grid, row, 2);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, grid->visualRect(index).center());
}

void ReviewFixture::DoubleClickRow(Grid* grid, int row)
{
    const QModelIndex index = CellIndex(grid, row, 2);
    grid->scrollTo(index);
    const QPoint at = grid->visualRect(index).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

QStringList ReviewFixture::Column(const Grid* grid, int col)
{
    QStringList texts;
    for (int row = grid->FixedRows(); row < grid->Rows(); ++row)
        texts.append(grid->TextMatrix(row, col));
    return texts;
}

bool ReviewFixture::Ticked(Grid* grid, int row)
{
    // The tick is a picture in the last column, so a row with no picture there counts as unticked.
    return !grid->Model()->Picture(row, grid->Cols() - 1).isNull();
}

QString ReviewFixture::SummaryLabel(const char* name)
{
    return Wizard().SummaryLabel(QLatin1String(name));
}

} // namespace telva::test
