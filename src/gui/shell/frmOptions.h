#pragma once

#include <QDialog>
#include <QPointer>

class QRadioButton;

namespace telva {

class DriveList;

// The Options dialog: default scan drive, report type and report content, kept in telva.ini.
class frmOptions final : public QDialog {
    Q_OBJECT

public:
    explicit frmOptions(QWidget* parent = nullptr);

private:
    void Load();
    void Save();

    QPointer<DriveList> drive_;
    QPointer<QRadioButton> html_;
    QPointer<QRadioButton> text_;
    QPointer<QRadioButton> json_;
    QPointer<QRadioButton> csv_;
    QPointer<QRadioButton> allFiles_;
    QPointer<QRadioButton> checkedFiles_;
};

// Shows the Options dialog modally, a quarter into the calling window.
void ShowOptionsDialog(QWidget* caller);

} // namespace telva
