#pragma once

#include <QMainWindow>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace telva {

class Grid;
class GridEditing;

// The application owners, added, renamed and deleted in an editable grid and saved together.
class frmOwnerEntry final : public QMainWindow {
    Q_OBJECT

public:
    explicit frmOwnerEntry(QWidget* parent = nullptr);

    void ShowDBOwners();
    void SaveRecords();
    // The screen to show again on Back, as it was.
    void SetReturnScreen(QWidget* screen) { returnScreen_ = screen; }
    void Back();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<Grid> gridOwners_;
    QPointer<QLineEdit> txtEdit_;
    QPointer<QPushButton> cmdDeleteRecord_;
    QPointer<QPushButton> cmdSaveRecords_;
    QPointer<QWidget> returnScreen_;
    GridEditing* editing_ = nullptr;
};

} // namespace telva
