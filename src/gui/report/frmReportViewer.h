#pragma once

#include "report/frmVerifyReplica.h"
#include "shell/MenuBar.h"

#include <QMainWindow>
#include <QPointer>

class QPushButton;

namespace telva {

class Grid;

// The reports written by earlier scans, by name; a double-click opens one with the program
// associated with its type. The list is read afresh when the screen is shown and whenever it
// becomes active again, so reports written or deleted meanwhile show.
class frmReportViewer final : public QMainWindow {
    Q_OBJECT

public:
    explicit frmReportViewer(QWidget* parent = nullptr);
    ~frmReportViewer() override;

    // Fills gridReports from ReportsFolder.
    void ListReports();
    // The commands of the grid's double-click and of Back.
    void OpenCurrentReport();
    void Back();
    // "Verify Replica...": asks for the replica's drive and checks it against the current
    // report's manifest on a screen of its own.
    void VerifyReplica();
    // The screen of the last check, while it is open.
    [[nodiscard]] frmVerifyReplica* VerifyScreen() const { return verifyScreen_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    // The current report's manifest, or empty when it has none.
    [[nodiscard]] QString CurrentManifest() const;
    void EnableVerifyReplica();

    MenuBarActions menu_;
    QPointer<Grid> gridReports_;
    QPointer<QPushButton> cmdPrevious_;
    QPointer<QPushButton> cmdVerifyReplica_;
    QPointer<frmVerifyReplica> verifyScreen_;
    // Set while this screen's own message is up: closing it makes the screen active again,
    // which must not list (and show the message) once more.
    bool showingMessage_ = false;
    bool skipNextActivation_ = false;
    bool awaitingFirstActivation_ = false; // shown, not yet active
    bool listPending_ = false; // shown, the first list still to come
};

} // namespace telva
