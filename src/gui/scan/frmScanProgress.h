#pragma once

#include "scan/ScanEngine.h"
#include "shell/MenuBar.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace telva {

class DriveList;

// Shows one scan while the engine walks the drive, and lets the operator cancel it. Created
// anew for every scan by the set-up screen; at the end it opens the next screen and closes.
//
// The engine's messages of a failed folder ("Error " + number) and of an archive that could
// not be read are shown as they arise. Its other warnings (names, archives left unexpanded,
// the drive gone) can come by the hundred on one disc, so they are gathered and shown in one
// box when the walk is over.
class frmScanProgress final : public QMainWindow, public ScanObserver {
    Q_OBJECT
public:
    static constexpr int MaxWarningLines = 20;

    explicit frmScanProgress(QWidget* parent = nullptr);
    ~frmScanProgress() override;

    // Makes the hidden drive list show the drive; false when it is not there or not ready.
    bool SetDrive(const QString& drive);

    // The whole scan of the drive set, then the next screen: the set-up screen after a cancel
    // or when the drive could not be read, else the first result screen taking part. This
    // window is closed when it returns.
    ScanOutcome ScanFiles();

    // The command of cmdCancel.
    void Cancel();

    // ScanObserver
    void PassStarted(ScanPass pass, const QString& caption) override;
    void BusyChanged(bool busy) override;
    void MainProgress(int percent) override;
    void FileListed(const QString& listedPath, std::int32_t filesScanned) override;
    void FilesScannedShown(std::int32_t filesScanned) override;
    void ArchiveStarted(const QString& listedPath) override;
    void ArchiveProgress(int percent) override;
    void ArchiveFinished() override;
    void ProcessEvents() override;
    void Problem(const ScanMessage& message) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void ShowGatheredWarnings();
    void ShowScanDisc();
    void ShowHashing();

    std::unique_ptr<ScanEngine> engine_;
    QStringList gatheredWarnings_;

    MenuBarActions menu_;
    QPointer<QGroupBox> frmWhatIsProgressing_;
    QPointer<QProgressBar> ProgressBar_;
    QPointer<QLabel> lblCurrentAction_;
    QPointer<QLabel> lblFilesScannedNumber_;
    QPointer<QPushButton> cmdCancel_;
    QPointer<QProgressBar> ProgressBarZip_;
    QPointer<QLabel> lblCompressedFileProgress_;
    QPointer<QLabel> lblFilesHashed_;
    QPointer<QLabel> lblFilesHashedNumber_;
    QPointer<DriveList> Drive1_;
};

} // namespace telva
