#pragma once

#include <QMainWindow>
#include <QPointer>

class QMenu;
class QPushButton;

namespace telva {

class Grid;
class frmLicenseEntry;

// The distribution licences of the client chosen on the main menu, by application name;
// they are added and edited on the licence entry screen.
class frmLicenseControl final : public QMainWindow {
    Q_OBJECT

public:
    explicit frmLicenseControl(QWidget* parent = nullptr);
    ~frmLicenseControl() override;

    // The licences of Session().CurrentClientCode.
    void DisplayLicenseDetails();
    void InitializeForm();
    void ConfirmDelete();
    void DeleteSelectedLicense();
    void AddRecord();
    // Edit button, double-click and context menu alike.
    void EditRecord();
    void EditSelectedLicense(frmLicenseEntry* entry);
    void Back();

    // The entry screen while it is open (for the tests), else nullptr.
    [[nodiscard]] frmLicenseEntry* EntryScreen() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    [[nodiscard]] bool HasRows() const;
    frmLicenseEntry* NewEntryScreen();
    void OnGridMouseUp(Qt::MouseButton button, int x, int y);

    QPointer<Grid> gridLicenses_;
    QPointer<QPushButton> cmdDeleteRecord_;
    QPointer<QPushButton> cmdEditRecord_;
    QPointer<QMenu> mnuLicenseGridContext_;
    QPointer<frmLicenseEntry> entry_;
};

} // namespace telva
