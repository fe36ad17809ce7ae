#pragma once

#include "hash/ManifestVerify.h"
#include "shell/MenuBar.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <memory>
#include <thread>

class QLabel;
class QPushButton;
class QTimer;

namespace telva {

class Grid;

// A replica checked against the manifest of a report: the files missing, changed, extra or
// unreadable on it, and the summary line. The files are hashed on threads of their own, so the
// screen stays responsive and Cancel stops the check; Back returns to the screen it came from.
class frmVerifyReplica final : public QMainWindow {
    Q_OBJECT

public:
    // `back` is the screen shown again by Back.
    explicit frmVerifyReplica(QWidget* back, QWidget* parent = nullptr);
    ~frmVerifyReplica() override;
    frmVerifyReplica(const frmVerifyReplica&) = delete;
    frmVerifyReplica& operator=(const frmVerifyReplica&) = delete;

    // Starts checking the replica at `drive` against the manifest file.
    void Start(const QString& manifestFile, const QString& drive);
    [[nodiscard]] bool Running() const { return worker_.joinable(); }

    // The commands of the buttons.
    void Cancel();
    void Back();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Outcome {
        QString Failure; // the manifest or the replica could not be read
        ReplicaComparison Result;
    };
    void BuildControls();
    void ShowProgress();
    void Finished(const std::shared_ptr<Outcome>& outcome);
    void StopWorker();

    QPointer<QWidget> back_;
    MenuBarActions menu_;
    QPointer<QLabel> lblReplica_;
    QPointer<Grid> gridResult_;
    QPointer<QLabel> lblSummary_;
    QPointer<QPushButton> cmdCancel_;
    QPointer<QPushButton> cmdPrevious_;
    QPointer<QTimer> progressTimer_;
    VerifyProgress progress_;
    std::thread worker_;
};

} // namespace telva
