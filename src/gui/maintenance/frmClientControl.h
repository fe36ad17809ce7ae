#pragma once

#include <QMainWindow>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace telva {

class Grid;
class GridEditing;

// The clients: added, renamed and deleted in an editable grid, or imported from a text file.
class frmClientControl final : public QMainWindow {
    Q_OBJECT

public:
    explicit frmClientControl(QWidget* parent = nullptr);

    void ShowDBClients();
    void SaveRecords();
    void ImportClients();
    void Browse();
    void Back();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<Grid> gridClients_;
    QPointer<QLineEdit> txtEdit_;
    QPointer<QPushButton> cmdAddRecord_;
    QPointer<QPushButton> cmdDeleteRecord_;
    QPointer<QPushButton> cmdSaveRecords_;
    QPointer<QLineEdit> txtFilePath_;
    QPointer<QRadioButton> optAppend_;
    QPointer<QRadioButton> optReplace_;
    GridEditing* editing_ = nullptr;
};

} // namespace telva
