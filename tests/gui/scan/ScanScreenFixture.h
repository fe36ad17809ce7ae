#pragma once

#include "RecordingServices.h"

#include "shell/Wizard.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

class QWidget;

namespace telva {
class frmScanDisc;
class frmScanProgress;
} // namespace telva

namespace telva::test {

// A folder scanned as a drive: top folders with subfolders, every folder holding files of
// several kinds, and in the root a real ZIP archive (X.TXT and SUB/Y.JPG), a file named
// like an archive that is none, and READ.ME.
struct TestDisc {
    QString Root;
    int DiscFiles = 0;    // files on the disc itself
    int ArchiveFiles = 2; // entries of ARCHIVE.ZIP
    [[nodiscard]] int AllFiles() const { return DiscFiles + ArchiveFiles; }
};
bool MakeTestDisc(const QString& root, int topFolders, int subfoldersPerTop, int filesPerFolder, TestDisc& disc);
// A ZIP archive made with zip from files named in `entries` (relative paths, small texts).
bool MakeZip(const QString& zipPath, const QStringList& entries, const QString& password = QString());

// Looks at the progress window on every pass of the event loop while a scan runs, as an
// operator would, and acts once when `When` first holds.
class ScanProbe final {
public:
    struct Sample {
        QString Caption;
        QString CurrentAction;
        QString FilesScanned;
        QString Decompressing;
        QString FilesHashed; // empty while the hashing line is not on view
        int Progress = 0;
        bool Busy = false;
        bool CancelPointerNormal = false;
    };

    ScanProbe();
    std::function<bool(frmScanProgress& progress)> When;
    std::function<void(frmScanProgress& progress)> Act;
    [[nodiscard]] bool Acted() const { return acted_; }
    [[nodiscard]] const std::vector<Sample>& Samples() const { return samples_; }

private:
    void Look();

    QTimer timer_;
    bool acted_ = false;
    bool acting_ = false;
    std::vector<Sample> samples_;
};

// The progress window on view, else nullptr.
frmScanProgress* VisibleProgress();
// A stand-in result screen made by a factory, named like the real one.
QWidget* MakeStandIn(const QString& objectName);

class ScanScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Writes telva.ini with DefaultDevice naming `drive`.
    void SetDefaultDevice(const QString& drive) const;
    // Opens the set-up screen as the main menu does (Create, show, AfterShown).
    frmScanDisc* OpenScanDisc();
    // The named stand-ins become the result screens of these steps.
    void RegisterStandIns(const std::vector<WizardStep>& steps);
    static void Uncheck(QWidget* scanDisc, const QStringList& boxes);
    static void ClickNext(QWidget* scanDisc);
    // Lets deferred deletions run.
    static void Settle();

    QTemporaryDir home_;
    QTemporaryDir discFolder_;
    TestDisc disc_;
    RecordingMessages messages_;
    RecordingDesktop desktop_;
    QPoint at_{60, 40};
};

QString StandInName(WizardStep step);

} // namespace telva::test
