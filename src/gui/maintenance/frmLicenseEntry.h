#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace telva {

namespace maintenance {
struct LicenceRecord;
}

class frmLicenseControl;

// One licence of the current client: the application it covers. Its validity is carried,
// never shown: a new licence is permanent and without dates, an edited one keeps its own.
class frmLicenseEntry final : public QMainWindow {
    Q_OBJECT

public:
    explicit frmLicenseEntry(QWidget* parent = nullptr);

    // The applications that need a licence and are licensed per client; true when there is
    // at least one. A database failure is reported here and gives false (ListFailed()).
    bool PopulateFileList();
    [[nodiscard]] bool ListFailed() const { return listFailed_; }
    // The field the operator starts in.
    [[nodiscard]] QWidget* FirstField() const;

    void SetReturnScreen(frmLicenseControl* list) { list_ = list; }
    // "Add", or "Entry" for the licence with this id.
    void PrepareToAdd(const QString& heading);
    void PrepareToEdit(const QString& licenceId, const QString& heading);
    // The loaded licence's application, validity and permanent flag.
    void ShowLicence(const maintenance::LicenceRecord& licence);

    void Save();
    void Back();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QLabel> lblEditMode_;
    QPointer<QLabel> lblResultComment_;
    QPointer<QComboBox> drpLicenseFile_;
    QPointer<QLineEdit> txtStartDate_;
    QPointer<QLineEdit> txtEndDate_;
    QPointer<QCheckBox> chkPerminantLicense_;
    QPointer<QPushButton> cmdSave_;
    QPointer<frmLicenseControl> list_;
    QString licenceId_;
    bool listFailed_ = false;
};

} // namespace telva
