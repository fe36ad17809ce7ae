/*
 * Builds the main menu, records the chosen client and catalogue number in the session, and opens
 * the other screens. LoadForm reads the clients into two combo boxes, visible names and hidden
 * codes, paired by index. Menu entries and buttons share the same handlers, which end in OpenForm:
 * it has the target built, slides the menu away, shows the target and closes the menu. Pause and
 * processEvents can let the window be destroyed in between, so a QPointer is tested before its
 * members are used again.
 */
#include "shell/frmMainMenu.h"

#include "db/Clients.h"
#include "shell/Artwork.h"
#include "shell/CAutoComplete.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/SmallWindows.h"
#include "shell/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace telva {
namespace {

constexpr int kSlideSteps = 4;
constexpr int kSlipStep = 600;  // 2400 twips in four steps
// The logo starts at 120 and ends at 15000, well past the window's right edge at 9435.
constexpr int kLogoStep = 3720; // 14880 twips in four steps
constexpr int kSlidePause = 20;
constexpr int kButtonSize = 615;
constexpr int kButtonTop = 2040;
constexpr int kLabelTop = 2715;
constexpr int kLabelWidth = 1440;

const QString kNoClient = QStringLiteral("You must select a client to work with.");
const QString kNoCatalogue = QStringLiteral("You must enter a catalogue number.");

QLabel* MakePicture(QWidget* parent, const QString& objectName, const QString& artwork, const QRect& geometry)
{
    auto* picture = new QLabel(parent);
    picture->setObjectName(objectName);
    picture->setPixmap(Artwork(artwork));
    picture->setGeometry(geometry);
    return picture;
}

QLabel* MakeLabel(QWidget* parent, const QString& objectName, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setGeometry(geometry);
    return label;
}

} // namespace

frmMainMenu::frmMainMenu(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMainMenu"));
    setWindowTitle(QStringLiteral("TELVA - Main Menu"));
    // The controls must exist before LoadForm, which sets the button icons and fills the combo
    // boxes.
    BuildControls();
    setFixedSize(PxSize(9435, 5910));
    LoadForm();
}

frmMainMenu::~frmMainMenu() = default;

void frmMainMenu::BuildControls()
{
    menu_ = BuildMenuBar(this, MenuBarKind::MainMenu);
    connect(menu_.FileExit, &QAction::triggered, this, [] { Desktop().EndProcess(0); });
    connect(menu_.ScanDisc, &QAction::triggered, this, &frmMainMenu::ScanDisc);
    connect(menu_.Reports, &QAction::triggered, this, &frmMainMenu::Reports);
    connect(menu_.Licenses, &QAction::triggered, this, &frmMainMenu::LicenseControl);
    connect(menu_.Applications, &QAction::triggered, this, &frmMainMenu::FileControl);
    connect(menu_.Clients, &QAction::triggered, this, &frmMainMenu::ClientControl);

    background_ = new QWidget(this);
    background_->setObjectName(QStringLiteral("picBackground"));
    background_->setAutoFillBackground(true);
    // Without tracking, mouse moves arrive only while a button is held down, and eventFilter needs
    // the plain moves to take the hover pictures away.
    background_->setMouseTracking(true);
    background_->installEventFilter(this);
    QPalette palette = background_->palette();
    palette.setColor(QPalette::Window, QColor(0xe4, 0xe9, 0xef));
    background_->setPalette(palette);
    setCentralWidget(background_);

    picBanner_ = MakePicture(background_, QStringLiteral("picBanner"), QStringLiteral("banner.png"),
                             PxRect(0, 0, 9435, 1260));
    picLogo_ = MakePicture(background_, QStringLiteral("picLogo"), QStringLiteral("logo.png"),
                           PxRect(120, 1440, 2640, 3960));

    // Sibling widgets made later lie above earlier ones, so the slip is made before the titles,
    // the divider, the buttons and the labels that stand on it.
    shpSlip_ = new QFrame(background_);
    shpSlip_->setObjectName(QStringLiteral("shpSlip"));
    shpSlip_->setGeometry(PxRect(3000, 1380, 6300, 2100));
    shpSlip_->setStyleSheet(QStringLiteral("QFrame#shpSlip { background-color: #8e99a6; border: 1px solid black; }"));

    picScanEngineTitle_ = MakePicture(background_, QStringLiteral("picScanEngineTitle"),
                                      QStringLiteral("title-scanengine.png"), PxRect(3180, 1530, 2100, 270));
    picDatabaseTitle_ = MakePicture(background_, QStringLiteral("picDatabaseTitle"),
                                    QStringLiteral("title-database.png"), PxRect(5820, 1530, 3300, 270));

    linDivider_ = new QFrame(background_);
    linDivider_->setObjectName(QStringLiteral("linDivider"));
    linDivider_->setGeometry(PxRect(5580, 1530, 15, 1800));
    linDivider_->setStyleSheet(QStringLiteral("QFrame#linDivider { background-color: #d3d9e0; }"));

    auto makeButton = [this](BigButton& big, const QString& name, const QString& labelName, const QString& caption,
                             const QString& picture, const QString& normalName, const QString& hoverName,
                             int left) {
        // The two picture labels stay hidden and serve as stores for the pixmaps.
        // ShowNormalPictures and eventFilter copy one or the other into the button's icon, so the
        // button has no picture until LoadForm runs.
        big.Normal = MakePicture(background_, normalName, picture + QStringLiteral("-normal.png"),
                                 PxRect(left, kButtonTop, kButtonSize, kButtonSize));
        big.Hover = MakePicture(background_, hoverName, picture + QStringLiteral("-hover.png"),
                                PxRect(left, kButtonTop, kButtonSize, kButtonSize));
        big.Normal->hide();
        big.Hover->hide();
        big.Button = new QToolButton(background_);
        big.Button->setObjectName(name);
        big.Button->setToolTip(caption);
        big.Button->setGeometry(PxRect(left, kButtonTop, kButtonSize, kButtonSize));
        big.Button->setIconSize(PxSize(kButtonSize, kButtonSize));
        big.Button->setAutoRaise(true);
        big.Button->setCursor(Qt::PointingHandCursor);
        big.Button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        big.Button->installEventFilter(this);
        // Moves the wider label left by half the difference, (1440 - 615) / 2 = 412 twips, to
        // centre it under its button: for a button at 3480 the label starts at 3068, and both
        // middles lie at about 3787.
        big.Label = MakeLabel(background_, labelName, caption,
                              PxRect(left - (kLabelWidth - kButtonSize) / 2, kLabelTop, kLabelWidth, 270));
        big.Label->setAlignment(Qt::AlignCenter);
        big.Label->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 11px;"));
    };
    makeButton(scanDisc_, QStringLiteral("cmdScanDisc"), QStringLiteral("lblScanDisc"), QStringLiteral("Scan Disc"),
               QStringLiteral("scandisc"), QStringLiteral("picScanDiscNormal"), QStringLiteral("picScanDiscHover"),
               3480);
    makeButton(reports_, QStringLiteral("cmdReports"), QStringLiteral("lblReports"), QStringLiteral("Reports"),
               QStringLiteral("reports"), QStringLiteral("picReportsNormal"), QStringLiteral("picReportsHover"), 4560);
    makeButton(licenseControl_, QStringLiteral("cmdLicenseControl"), QStringLiteral("lblLicenseControl"),
               QStringLiteral("Licenses"), QStringLiteral("licenses"), QStringLiteral("picLicensesNormal"),
               QStringLiteral("picLicencesHover"), 6060);
    makeButton(fileControl_, QStringLiteral("cmdFileControl"), QStringLiteral("lblFileControl"),
               QStringLiteral("Applications"), QStringLiteral("applications"), QStringLiteral("picApplicationsNormal"),
               QStringLiteral("picApplicationsHover"), 7140);
    makeButton(clients_, QStringLiteral("cmdClients"), QStringLiteral("lblClientControl"), QStringLiteral("Clients"),
               QStringLiteral("clients"), QStringLiteral("picClientsNormal"), QStringLiteral("picClientsHover"), 8220);
    connect(scanDisc_.Button, &QToolButton::clicked, this, &frmMainMenu::ScanDisc);
    connect(reports_.Button, &QToolButton::clicked, this, &frmMainMenu::Reports);
    connect(fileControl_.Button, &QToolButton::clicked, this, &frmMainMenu::FileControl);
    connect(licenseControl_.Button, &QToolButton::clicked, this, &frmMainMenu::LicenseControl);
    connect(clients_.Button, &QToolButton::clicked, this, &frmMainMenu::ClientControl);

    lblClientName_ = MakeLabel(background_, QStringLiteral("lblClientName"), QStringLiteral("Client Name:"),
                               PxRect(3000, 4185, 1200, 300));
    cmbClientName_ = new QComboBox(background_);
    cmbClientName_->setObjectName(QStringLiteral("cmbClientName"));
    cmbClientName_->setGeometry(PxRect(4260, 4140, 5040, 360));
    cmbClientName_->setEditable(true);
    // Typed text never becomes a list entry, and the completion is CAutoComplete's alone.
    cmbClientName_->setInsertPolicy(QComboBox::NoInsert);
    cmbClientName_->setCompleter(nullptr);
    lblClientName_->setBuddy(cmbClientName_);

    // Row n here holds the code of the client in row n of the name box. Adding, removing or
    // sorting entries in one box alone would pair names with the wrong codes.
    cmbClientCode_ = new QComboBox(background_);
    cmbClientCode_->setObjectName(QStringLiteral("cmbClientCode"));
    cmbClientCode_->hide();

    lblCatNo_ = MakeLabel(background_, QStringLiteral("lblCatNo"), QStringLiteral("Catalogue:"),
                          PxRect(3000, 4815, 1200, 300));
    txtCatNo_ = new QLineEdit(background_);
    txtCatNo_->setObjectName(QStringLiteral("txtCatNo"));
    txtCatNo_->setGeometry(PxRect(4260, 4770, 5040, 360));
    lblCatNo_->setBuddy(txtCatNo_);
    // The session follows the box from the first edit on. A new menu's empty box sends no signal,
    // so the session keeps its earlier catalogue number until the operator types.
    connect(txtCatNo_, &QLineEdit::textChanged, this, [](const QString& text) { Session().CatalogueNumber = text; });

    setTabOrder(cmbClientName_, txtCatNo_);
    // The operator starts by naming the client.
    cmbClientName_->setFocus();
}

// Readies a new menu: normal pictures, empty session lists, the clients in both boxes and nothing
// chosen. The client and catalogue number in the session are left alone.
void frmMainMenu::LoadForm()
{
    ShowNormalPictures();
    Session().FoundFiles.Clear();
    Session().ExternalFiles.Clear();
    Session().ProgramsByContent.Clear();
    Session().CheckedFilesLog.Clear();
    Session().DiskPaths.clear();

    const QList<db::ClientRow> clients = db::ListClientsByName();
    for (const db::ClientRow& client : clients) {
        cmbClientName_->addItem(client.Name);
        cmbClientCode_->addItem(client.Id);
    }
    // Filling the lists makes their first entries current; the boxes start empty and the
    // session keeps its earlier choice.
    cmbClientName_->setCurrentIndex(-1);
    cmbClientName_->setEditText(QString());
    cmbClientCode_->setCurrentIndex(-1);
    // Connected after the boxes are filled and cleared. Connected earlier, the first entry
    // becoming current would reach OnClientTextChanged and replace the session's client.
    connect(cmbClientName_, &QComboBox::activated, this, [this](int index) { ChooseClientAt(index); });
    connect(cmbClientName_, &QComboBox::editTextChanged, this, &frmMainMenu::OnClientTextChanged);

    autoComplete_ = std::make_unique<CAutoComplete>();
    autoComplete_->SetLinkedComboBox(cmbClientName_);
}

// Moves the code box to the row of the picked name and then stores code and name in the session.
// Both are read back after the pending events have run, so a choice changed by those events is the
// one stored. With no code in the box, as for index -1, the session stays as it was.
void frmMainMenu::ChooseClientAt(int index)
{
    cmbClientCode_->setCurrentIndex(index);
    const QPointer<frmMainMenu> self(this);
    QCoreApplication::processEvents();
    if (self == nullptr)
        return;
    const QString code = cmbClientCode_->currentText();
    if (code.isEmpty())
        return;
    Session().CurrentClientCode = code;
    Session().CurrentClientName = cmbClientName_->currentText();
}

void frmMainMenu::OnClientTextChanged(const QString& text)
{
    // The current row is preferred while its text matches, because names may repeat: with the same
    // name in rows 2 and 5 and row 5 current, findText would give row 2 and so the other client's
    // code.
    int index = cmbClientName_->currentIndex();
    if (index < 0 || cmbClientName_->itemText(index) != text)
        index = cmbClientName_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        // Text that names no listed client is no choice: Scan Disc and Licenses ask for a
        // client until a listed name is in the box.
        cmbClientCode_->setCurrentIndex(-1);
        // The session still holds the earlier client here; the cleared code box is what marks the
        // choice as missing.
        return;
    }
    cmbClientCode_->setCurrentIndex(index);
    Session().CurrentClientCode = cmbClientCode_->currentText();
    Session().CurrentClientName = text;
}

// Asks the hidden code box and not the session, which may hold a client from an earlier menu while
// the name box is empty or names nobody. A client whose code is empty counts as not chosen.
bool frmMainMenu::HasChosenClient() const { return !cmbClientCode_->currentText().isEmpty(); }

void frmMainMenu::SelectClientByCode(const QString& code)
{
    const int index = cmbClientCode_->findText(code, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An empty or unknown code leaves the boxes and the session unchanged.
    if (index < 0 || code.isEmpty())
        return;
    cmbClientName_->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which is kept for the operator's own picks, so the
    // choice is completed by a direct call.
    ChooseClientAt(index);
}

void frmMainMenu::ShowNormalPictures()
{
    for (BigButton* big : {&scanDisc_, &reports_, &fileControl_, &licenseControl_, &clients_})
        big->Button->setIcon(QIcon(big->Normal->pixmap()));
}

// Entering a button gives it the hover picture, and a mouse move over the background gives all
// five their normal ones; leaving a button changes nothing by itself. Events are passed on to the
// base class, so clicks and the style's own handling still work.
bool frmMainMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove && watched == background_) {
        ShowNormalPictures();
    } else if (event->type() == QEvent::Enter) {
        for (BigButton* big : {&scanDisc_, &reports_, &fileControl_, &licenseControl_, &clients_}) {
            if (watched == big->Button)
                big->Button->setIcon(QIcon(big->Hover->pixmap()));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The client is tested first and each failed test returns, so the operator gets one message at a
// time: with both entries missing, the one about the client.
void frmMainMenu::ScanDisc()
{
    if (!HasChosenClient()) {
        ShowMessage(kNoClient, MessageIcon::Warning);
        return;
    }
    if (txtCatNo_->text().isEmpty()) {
        ShowMessage(kNoCatalogue, MessageIcon::Warning);
        return;
    }
    OpenScanDiscForm();
}

void frmMainMenu::Reports() { OpenReportsForm(); }
void frmMainMenu::FileControl() { OpenFileControlForm(); }

// Needs a chosen client but, unlike ScanDisc, no catalogue number.
void frmMainMenu::LicenseControl()
{
    if (!HasChosenClient()) {
        ShowMessage(kNoClient, MessageIcon::Warning);
        return;
    }
    OpenLicenseControlForm();
}

void frmMainMenu::ClientControl() { OpenClientControlForm(); }

// The flag asks for a round of event processing between showing the target and closing the menu;
// the licence and client screens use it.
void frmMainMenu::OpenScanDiscForm() { OpenForm(Screens().OpenScanDisc, false); }
void frmMainMenu::OpenReportsForm() { OpenForm(Screens().OpenReports, false); }
void frmMainMenu::OpenFileControlForm() { OpenForm(Screens().OpenFileControl, false); }
void frmMainMenu::OpenLicenseControlForm() { OpenForm(Screens().OpenLicenseControl, true); }
void frmMainMenu::OpenClientControlForm() { OpenForm(Screens().OpenClientControl, true); }

void frmMainMenu::OpenForm(const ScreenOpener& opener, bool processEventsAfterShow)
{
    // A screen not yet in the program opens nothing, and the main menu stays.
    if (!opener.IsSet())
        return;
    // Create runs before anything moves, so a screen that cannot open leaves the main menu
    // complete and usable.
    QWidget* target = opener.Create(pos());
    if (target == nullptr)
        return;
    const QPointer<frmMainMenu> self(this);
    SlideAway();
    // The target is shown even if the menu was destroyed during the slide; only the menu's closing
    // is then left out. The opener belongs to the navigator, so it outlives this window. Showing
    // comes before closing because Qt by default quits the application when its last visible
    // window closes.
    target->show();
    if (opener.AfterShown)
        opener.AfterShown(target);
    if (processEventsAfterShow)
        QCoreApplication::processEvents();
    if (self != nullptr)
        CloseForSwitch(this);
}

// Moves the slip with its buttons and labels to the left, hides them, and then sends the logo out
// to the right. Nothing is put back afterwards: ShowMainMenu loads a new menu for the next visit.
void frmMainMenu::SlideAway()
{
    const QPointer<frmMainMenu> self(this);
    picScanEngineTitle_->hide();
    picDatabaseTitle_->hide();
    linDivider_->hide();
    const QList<QWidget*> sliding = {shpSlip_,         scanDisc_.Button,       reports_.Button,
                                     fileControl_.Button, licenseControl_.Button, clients_.Button,
                                     scanDisc_.Label,  reports_.Label,         fileControl_.Label,
                                     licenseControl_.Label, clients_.Label};
    for (int step = 0; step < kSlideSteps; ++step) {
        // Each step is Px(600) = 40 pixels, so the slip goes from 200 to 40 in four steps.
        for (QWidget* widget : sliding)
            widget->move(widget->x() - Px(kSlipStep), widget->y());
        Pause(kSlidePause);
        // The sliding widgets are children of the window and die with it, so the list must not be
        // used once the window is gone.
        if (self == nullptr)
            return;
    }
    for (QWidget* widget : sliding)
        widget->hide();
    for (int step = 0; step < kSlideSteps; ++step) {
        // Each step is Px(3720) = 248 pixels: from 8 the logo goes to 256, 504, 752 and 1000, and
        // is out of the 629 pixel wide window from the third step on.
        picLogo_->move(picLogo_->x() + Px(kLogoStep), picLogo_->y());
        Pause(kSlidePause);
        if (self == nullptr)
            return;
    }
}

void frmMainMenu::closeEvent(QCloseEvent* event)
{
    // The window closes in either case; the mark set by CloseForSwitch decides just whether the
    // process ends with it.
    event->accept();
    // Only the operator's close ends the program; moving to another screen never does.
    if (!ClosingForSwitch(this))
        Desktop().EndProcess(0);
}

} // namespace telva
