#pragma once

#include "licence/LicenceAudit.h"
#include "licence/VersionInfo.h"
#include "shell/MenuBar.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace telva {

class Grid;

// The applications of one scan: which are licensed for the client, which are not, and the
// executables no known application claims. Creating the screen runs the matching once; the
// result lives as long as the screen and is what the report's application section reads
// (Wizard().AuditResult). Next hides the screen, Back discards it.
class frmScanResultsEXEs final : public QMainWindow {
    Q_OBJECT
public:
    explicit frmScanResultsEXEs(QWidget* parent = nullptr);
    ~frmScanResultsEXEs() override;

    // The matching's result, its unknown programs in the grid's current order.
    [[nodiscard]] const LicenceAuditResult& AuditResult() const { return result_; }
    // The version texts last read for the information panel.
    [[nodiscard]] const VersionInfoFields& VersionInfo() const { return versionInfo_; }

    void ShowFileVersionInfo(const QString& path);
    void LaunchProgram(const QString& path);
    void DisplaySelectedLicenseWebsite(const QString& applicationName);
    void SearchWebForProgram(const QString& fileName) const;

    void Next();
    void Back();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The grid shows paths with control characters escaped (a tab would split the row); the
    // listed path of a row comes back through this.
    QString ShownPath(const QString& listed);
    [[nodiscard]] QString UnknownRowPath(int row) const;
    QHash<QString, QString> listedByShown_;

    struct TreePopup {
        QPointer<QMenu> Menu;
        QPointer<QAction> Launch;
        QPointer<QAction> WebLicense;
    };

    void BuildControls();
    QTreeWidget* MakeTree(const QString& name, const QRect& geometry, TreePopup& popup, const QString& menuName);
    void MatchExecutables();
    void FillTree(QTreeWidget* tree, const QList<ApplicationGroup>& groups) const;
    // The path as the tooltip names it, with how the matching found or identified the program.
    [[nodiscard]] QString ProgramToolTip(const QString& path) const;
    void ShowUnknownRow(int row);
    void FillUnknownGrid();
    void ShowSelectedNode(QTreeWidget* tree);
    void ShowTreePopup(QTreeWidget* tree, const QPoint& globalPos);
    void LaunchSelectedNode(QTreeWidget* tree);
    void WebLicenseOfSelectedNode(QTreeWidget* tree);
    void OnGridMouseUp(Qt::MouseButton button, int x, int y);
    void OnGridEnterCell();
    void SortUnknownGrid(int col);
    void KeepUnknownOrder();
    [[nodiscard]] bool OnDataRow() const;

    LicenceAuditResult result_;
    QHash<QString, NotedProgram> notedByPath_;
    bool matched_ = false; // the matching ran to its end; result_ is an audit
    VersionInfoFields versionInfo_;
    bool fileNameDescending_ = false;
    bool fileSizeDescending_ = false;

    MenuBarActions menu_;
    QPointer<QLabel> lblUnlicensedPrograms_;
    QPointer<QTreeWidget> treUnlicensedEXEs_;
    QPointer<QLabel> lblLicensedPrograms_;
    QPointer<QTreeWidget> treLicensedEXEs_;
    QPointer<QLabel> lblUnknownPrograms_;
    QPointer<Grid> gridUnknownEXEs_;
    QPointer<QPlainTextEdit> txtFileInfo_;
    QPointer<QPushButton> cmdPrevious_;
    QPointer<QPushButton> cmdNext_;
    QPointer<QLabel> picZipIcon_;
    QPointer<QLabel> picHiddenIcon_;
    QPointer<QLabel> picContentIcon_;
    TreePopup unlicensedPopup_;
    TreePopup licensedPopup_;
    QPointer<QMenu> unknownPopup_;
    QPointer<QAction> unknownLaunch_;
    QPointer<QAction> unknownSearchWeb_;
};

} // namespace telva
