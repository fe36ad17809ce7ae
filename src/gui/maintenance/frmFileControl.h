#pragma once

#include <QMainWindow>
#include <QPointer>

class QMenu;
class QPushButton;

namespace telva {

class Grid;
class frmFileEntry;

// The known applications by name: from here they are added, edited and deleted on the
// application entry screen, and the owners screen is opened.
class frmFileControl final : public QMainWindow {
    Q_OBJECT

public:
    explicit frmFileControl(QWidget* parent = nullptr);
    ~frmFileControl() override;

    void ShowFilesInDB();
    void InitializeForm();
    void DeleteSelectedRecord();
    // Loads the current row's application into the entry screen and shows it for editing.
    void EditSelectedRecord();
    void AddRecord();
    void EditOwners();
    void Back();

    // The entry screen while it is open (for the tests), else nullptr.
    [[nodiscard]] frmFileEntry* EntryScreen() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    [[nodiscard]] bool HasRows() const;
    frmFileEntry* NewEntryScreen();
    void OnGridClick();
    void OnGridMouseUp(Qt::MouseButton button, int x, int y);

    QPointer<Grid> gridFiles_;
    QPointer<QPushButton> cmdDeleteRecord_;
    QPointer<QPushButton> cmdEditRecord_;
    QPointer<QMenu> mnuFileGridContext_;
    QPointer<frmFileEntry> entry_;
    QPointer<QWidget> owners_;
};

} // namespace telva
