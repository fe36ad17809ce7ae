#pragma once

#include "RecordingServices.h"
#include "TestMain.h"
#include "review/ReviewScreen.h"
#include "scan/frmScanDisc.h"
#include "shell/Wizard.h"

#include <QCheckBox>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>
#include <ostream>
#include <utility>
#include <vector>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace telva::test {

// What the progress box showed: one entry per update, and how often it was put on view.
class ProgressWatcher final : public QObject {
public:
    ProgressWatcher();
    ~ProgressWatcher() override;
    std::vector<std::pair<int, QString>> Updates;
    int Appearances = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A temporary application folder and disc, the session's lists filled with real files on
// it, recording seams, and a wizard whose steps the review screens do not build are plain
// stand-in windows (named after the step) and a summary holding the count labels.
class ReviewFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override;
    void TearDown() override;
    // Ticks the set-up screen's kind boxes, which the wizard reads.
    void ChooseKinds(const ChosenKinds& kinds);

    // A file on the disc (relative path, contents); gives its listed (upper-case) path.
    QString MakeFile(const QString& relative, const QByteArray& contents = {});
    QString AddFound(const QString& relative, const QByteArray& contents = {});
    QString AddExternal(const QString& relative, const QByteArray& contents = {});
    // A file expanded from an archive: under the extract folder, listed in FoundFiles.
    QString AddArchiveMember(const QString& relative, const QByteArray& contents = {});

    // Image bytes in a format QImage writes ("JPG", "BMP").
    static QByteArray ImageBytes(const QSize& size, const char* format, QColor colour = Qt::darkCyan);
    // A real GIF made by ffmpeg; empty when ffmpeg is missing.
    QByteArray GifBytes(const QSize& size);

    // The screen of a step, made by its factory and shown at the top left.
    QWidget* ShowStep(WizardStep step);
    template<class Screen> Screen* Show(WizardStep step) { return qobject_cast<Screen*>(ShowStep(step)); }

    // The operator's actions on a review grid.
    static void ClickRow(Grid* grid, int row, int col = 2);
    static void ClickHeader(Grid* grid, int col);
    static void RightClickRow(Grid* grid, int row);
    static void DoubleClickRow(Grid* grid, int row);
    static QStringList Column(const Grid* grid, int col);
    static bool Ticked(Grid* grid, int row);

    static QString SummaryLabel(const char* name);

    QTemporaryDir home_;
    QTemporaryDir disc_;
    RecordingMessages messages_;
    RecordingDesktop desktop_;
    QPointer<frmScanDisc> scanDisc_;
};

} // namespace telva::test
