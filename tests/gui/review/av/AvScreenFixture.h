#pragma once

#include "RecordingServices.h"
#include "TestMain.h"
#include "TestMedia.h"

#include "review/ReviewScreen.h"
#include "shell/Grid.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace telva::test {

inline constexpr int kWaitMs = 8000;

// Answers the desktop like RecordingDesktop and also notes, for each file handed to the
// default player, what `probe` said at that moment (whether the embedded players still play).
class ProbingDesktop final : public DesktopService {
public:
    ProbingDesktop() { InstallDesktopService(this); }
    ~ProbingDesktop() override { InstallDesktopService(nullptr); }
    ProbingDesktop(const ProbingDesktop&) = delete;
    ProbingDesktop& operator=(const ProbingDesktop&) = delete;

    bool OpenUrl(const QUrl& url) override
    {
        opened.append(url);
        probed.append(probe ? probe() : QString());
        return true;
    }
    bool StartProgram(const QString&, const QStringList&, const QString&) override { return true; }
    QString AskOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString AskFolderName(const QString&, const QString&) override { return {}; }
    void EndProcess(int exitCode) override { exitCodes.append(exitCode); }

    std::function<QString()> probe;
    QList<QUrl> opened;
    QStringList probed;
    QList<int> exitCodes;
};

// A scanned "disc" in a temporary folder whose files have lower-case names on disk, listed in
// FoundFiles in upper case as the scan lists them; the application folder is another
// temporary folder. Media files are made once per process and copied in.
class AvScreenFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override;
    void TearDown() override;

    // Makes (once) the file of a kind and copies it onto the disc (or into `folder`) under
    // `name`, listing it; gives the listed path.
    QString ListMedia(const MediaKind& kind, const QString& name, const QString& folder = QString());
    QString ListMovie(const QString& name, int width, int height);
    QString ListCorrupt(const QString& name);
    // Lists a file of any content (names the screen must pass over).
    QString ListFile(const QString& name);
    QString List(const QString& diskPath);

    // The data row that lists `listedPath`, -1 when none.
    static int RowOf(const Grid* grid, const QString& listedPath);
    static QPoint CellCentre(const Grid* grid, int row, int col = 2);
    // The operator's click, double-click and right-click on a data row.
    static void ClickRow(Grid* grid, int row);
    static void DoubleClickRow(Grid* grid, int row);
    static bool Ticked(const Grid* grid, int row);

    QTemporaryDir home_;
    QTemporaryDir disc_;
    RecordingMessages messages_;
};

} // namespace telva::test
