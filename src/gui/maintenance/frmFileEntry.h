#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace telva {

namespace maintenance {
struct LoadedApplication;
}

class Grid;
class GridEditing;
class frmFileControl;

// One known application, added or edited: name, owner, licence terms and flags, and the
// component executables the scan recognises it by. Made afresh for every opening.
class frmFileEntry final : public QMainWindow {
    Q_OBJECT

public:
    explicit frmFileEntry(QWidget* parent = nullptr);

    void PopulateOwnerDropdown();
    // The field the operator starts in.
    [[nodiscard]] QWidget* FirstField() const;
    // The list to go back to; ReturnFromEntry reinitialises it.
    void SetReturnScreen(frmFileControl* list) { list_ = list; }

    // Mode "Add", heading "Add Application".
    void PrepareToAdd();
    // Mode "Edit", heading "Edit Application", for the application with this id; the fields
    // and components come from the load (empty when it found nothing).
    void PrepareToEdit(const QString& appId, const maintenance::LoadedApplication& application);

    // The empty grid of one header row and one empty row marked "Insert".
    void ResetComponentsGrid();
    // Every row, the header's included, has a name and a description.
    [[nodiscard]] bool GridIsFullyPopulated() const;
    void AddComponent();
    void DeleteComponent();
    // One tick of the clipboard monitor.
    void CheckClipboard();
    void Save();
    void ReturnFromEntry();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyPerProductRule(bool perProduct);
    void MonitorClipboard(bool on);
    void EnableSave();
    [[nodiscard]] bool IsAddMode() const;

    QPointer<QLabel> lblEditMode_;
    QPointer<QLabel> lblResultComment_;
    QPointer<QLineEdit> txtAppName_;
    QPointer<QLineEdit> txtWebLicense_;
    QPointer<QComboBox> drpOwnerName_;
    QPointer<QComboBox> drpOwnerID_;
    QPointer<QCheckBox> chkRequiresLicense_;
    QPointer<QLabel> lblRequiresLicense_;
    QPointer<QCheckBox> chkPerProductLicense_;
    QPointer<QCheckBox> lblCheckClipboard_;
    QPointer<QTimer> tmrClipboardCheck_;
    QPointer<Grid> gridAppComponents_;
    QPointer<QLineEdit> txtEdit_;
    QPointer<QPushButton> cmdDelete_;
    QPointer<QPushButton> cmdSave_;
    QPointer<frmFileControl> list_;
    GridEditing* editing_ = nullptr;
    QString appId_;
};

} // namespace telva
