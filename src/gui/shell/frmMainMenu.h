#pragma once

#include "shell/MenuBar.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace telva {

class CAutoComplete;
struct ScreenOpener;

// The hub: the operator chooses the client and types the catalogue number, then opens the
// scan or one of the reference-data screens. Built afresh each time it is shown (its load
// step empties the session lists and reads the clients); closed when another screen opens.
class frmMainMenu final : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMainMenu(QWidget* parent = nullptr);
    ~frmMainMenu() override;

    // The client with this code becomes the chosen one, as if its name had been chosen from
    // the list. An unknown code changes nothing.
    void SelectClientByCode(const QString& code);

    // The commands of the big buttons and the Scan Engine and Database menus.
    void ScanDisc();
    void Reports();
    void FileControl();
    void LicenseControl();
    void ClientControl();

    // The exit animation run before another screen is shown.
    void SlideAway();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void LoadForm();
    void ChooseClientAt(int index);
    void OnClientTextChanged(const QString& text);
    [[nodiscard]] bool HasChosenClient() const;
    void ShowNormalPictures();
    void OpenScanDiscForm();
    void OpenReportsForm();
    void OpenFileControlForm();
    void OpenLicenseControlForm();
    void OpenClientControlForm();
    void OpenForm(const ScreenOpener& opener, bool processEventsAfterShow);

    struct BigButton {
        QPointer<QToolButton> Button;
        QPointer<QLabel> Label;
        QPointer<QLabel> Normal;
        QPointer<QLabel> Hover;
    };

    MenuBarActions menu_;
    QPointer<QWidget> background_;
    QPointer<QLabel> picBanner_;
    QPointer<QLabel> picLogo_;
    QPointer<QFrame> shpSlip_;
    QPointer<QLabel> picScanEngineTitle_;
    QPointer<QLabel> picDatabaseTitle_;
    QPointer<QFrame> linDivider_;
    BigButton scanDisc_;
    BigButton reports_;
    BigButton fileControl_;
    BigButton licenseControl_;
    BigButton clients_;
    QPointer<QLabel> lblClientName_;
    QPointer<QComboBox> cmbClientName_;
    QPointer<QComboBox> cmbClientCode_;
    QPointer<QLabel> lblCatNo_;
    QPointer<QLineEdit> txtCatNo_;
    std::unique_ptr<CAutoComplete> autoComplete_;
};

} // namespace telva
