#pragma once

#include "shell/MenuBar.h"
#include "shell/Wizard.h"

#include <QMainWindow>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace telva {

class DriveList;

// The first screen of the scan wizard: the drive and the six kinds of file. It stays loaded,
// hidden, while the scan and the result screens are on view, because its check boxes are the
// wizard's record of which result screens take part. Only its own Back closes it.
class frmScanDisc final : public QMainWindow {
    Q_OBJECT
public:
    explicit frmScanDisc(QWidget* parent = nullptr);
    ~frmScanDisc() override;

    // The kinds ticked now; the wizard's record of which result screens take part.
    [[nodiscard]] ChosenKinds Kinds() const;

    // Closes the result screens of an earlier scan and sets the summary's checked counts back to 0.
    void PrepareToScan();

    // The commands of cmdNext and cmdPrevious.
    void Next();
    void Back();
    // Offers a folder chosen in the folder dialog as a drive and makes it current.
    void Browse();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void LoadForm();
    QCheckBox* AddKind(const char* name, const QString& caption, int left, int top);

    MenuBarActions menu_;
    QPointer<QLabel> picBanner_;
    QPointer<QLabel> lblDriveToScan_;
    QPointer<DriveList> Drive1_;
    QPointer<QPushButton> cmdBrowse_;
    QPointer<QGroupBox> frmFilesToScan_;
    QPointer<QCheckBox> chkEXEFiles_;
    QPointer<QCheckBox> chkVideoFiles_;
    QPointer<QCheckBox> chkAudioFiles_;
    QPointer<QCheckBox> chkImageFiles_;
    QPointer<QCheckBox> chkTextFiles_;
    QPointer<QCheckBox> chkOtherFiles_;
    QPointer<QPushButton> cmdPrevious_;
    QPointer<QPushButton> cmdNext_;
};

} // namespace telva
