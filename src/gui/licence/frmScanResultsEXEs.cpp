/*
 * Shows what the licence matching found for one scan: two trees of applications with their
 * executables and a grid of unknown programs, with a side panel for the version texts of the file
 * last picked. The constructor builds the controls, runs the matching once, fills the lists from
 * result_ and publishes that result to the wizard for the report. Clicks and keys in the trees
 * arrive through eventFilter, those in the grid through its signals, and both end in
 * ShowFileVersionInfo. Sorting the grid also reorders result_, so the report follows the view.
 * Next leaves the screen alive, Back gives it up.
 */
#include "licence/frmScanResultsEXEs.h"

#include "licence/LicenceLinks.h"
#include "licence/MatchExecutables.h"
#include "licence/ProgramFindings.h"
#include "scan/ScanWizard.h"
#include "shell/AppPaths.h"
#include "shell/Artwork.h"
#include "shell/FileHelpers.h"
#include "shell/Grid.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Settings.h"
#include "shell/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace telva {
namespace {

// Item data under this role holds an executable's listed path. Application nodes carry none, and
// that absence is how the tree code tells the two kinds of node apart.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kZipIconTwips = 255;

// The column order must match the tab-separated fields that FillUnknownGrid passes to AddItem: an
// empty field for the icon, then path, file name and size.
constexpr int kIconCol = 0;
constexpr int kPathCol = 1;
constexpr int kFileNameCol = 2;
constexpr int kFileSizeCol = 3;

const QString kLaunchCaption = QStringLiteral("La&unch Exe");
const QString kWebLicenseCaption = QStringLiteral("Show &Web License");
const QString kSearchWebCaption = QStringLiteral("Search On &Web");

// The screen whose result the report reads; the newest one, since a discarded screen is
// deleted only later.
QPointer<frmScanResultsEXEs> gCurrentScreen;

// The hourglass for as long as the object lives.
class BusyPointer final {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair
    // to an object's lifetime keeps them balanced on early returns and when two of them nest; a
    // copy would restore twice, hence the deleted copy operations.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

// A default-constructed QColor is invalid, so leaving the colour out makes the text bold and keeps
// the palette's own text colour.
void MakeBold(QLabel* label, const QColor& colour = QColor())
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    if (colour.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
}

QFrame* MakeLine(QWidget* parent, const QString& name, const QRect& geometry, const QColor& colour)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setGeometry(geometry);
    // A child widget does not paint its Window colour unless it fills its own background; without
    // this the line would not be seen.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

// A file expanded from an archive is named by its place inside the archive.
QString ExecutableToolTip(const QString& path)
{
    return EscapeControlCharacters(ChangePathIfCompressed(path));
}

// Gives an empty string for no node and for an application node, whose missing role data converts
// to an empty text.
QString NodePath(const QTreeWidgetItem* node)
{
    return node != nullptr ? node->data(0, kPathRole).toString() : QString();
}

// True for a file under an application, false for the application itself and for null. The
// pop-up's two actions divide along this test.
bool IsExecutableNode(const QTreeWidgetItem* node)
{
    return node != nullptr && !NodePath(node).isEmpty();
}

// The trees allow a single selection, so the first item is the whole selection; null when nothing
// is selected.
QTreeWidgetItem* SelectedNode(const QTreeWidget* tree)
{
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

} // namespace

// The controls must exist before the matching, which writes into the labels, trees and grid. The
// screen is published only after that, so a report asked for in the meantime would not read a
// half-filled result from here.
frmScanResultsEXEs::frmScanResultsEXEs(QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmScanResultsEXEs"));
    setWindowTitle(QStringLiteral("TELVA - Application Viewer"));
    BuildControls();
    MatchExecutables();

    gCurrentScreen = this;
    // A matching that failed has no result to report: the empty lists on view are not an
    // audit, and a report from them would show a clean disc.
    Wizard().AuditResult = []() -> const LicenceAuditResult* {
        // The function captures nothing and looks up gCurrentScreen on each call, so it answers
        // for the newest screen, and with null once there is none. The pointer it returns leads
        // into that screen's result_ and must not be kept beyond the screen's life.
        return gCurrentScreen != nullptr && gCurrentScreen->matched_ ? &gCurrentScreen->AuditResult() : nullptr;
    };
}

// With Back and a new visit the next screen may already have registered itself before this one is
// destroyed. Clearing only when this is still the current one keeps the newer screen's result
// available.
frmScanResultsEXEs::~frmScanResultsEXEs()
{
    if (gCurrentScreen == this) {
        gCurrentScreen = nullptr;
        Wizard().AuditResult = nullptr;
    }
}

// Creates each control once with fixed geometry. The captions come from the still default result_
// here, and MatchExecutables replaces them.
void frmScanResultsEXEs::BuildControls()
{
    menu_ = BuildMenuBar(this, MenuBarKind::OtherScreen);
    // This screen ends the program at once, without the clean-up of the review screens.
    connect(menu_.FileExit, &QAction::triggered, this, [] { Desktop().EndProcess(0); });

    auto* form = MakeScreenArea(this, "picForm");

    auto* banner = MakeLabel(form, QStringLiteral("picBanner"), QString(), PxRect(0, 0, 9495, 495));
    banner->setPixmap(Artwork(QStringLiteral("banner-wizard.png")));

    lblUnlicensedPrograms_ = MakeLabel(form, QStringLiteral("lblUnlicensedPrograms"), result_.UnlicensedCaption,
                                       PxRect(240, 720, 6135, 255));
    MakeBold(lblUnlicensedPrograms_, Qt::red);
    treUnlicensedEXEs_ = MakeTree(QStringLiteral("treUnlicensedEXEs"), PxRect(240, 1080, 6015, 975), unlicensedPopup_,
                                  QStringLiteral("mnuUnlicensedPopup"));

    lblLicensedPrograms_
        = MakeLabel(form, QStringLiteral("lblLicensedPrograms"), result_.LicensedCaption, PxRect(240, 2160, 6135, 255));
    MakeBold(lblLicensedPrograms_, QColor(0, 0, 192));
    treLicensedEXEs_ = MakeTree(QStringLiteral("treLicensedEXEs"), PxRect(240, 2520, 6015, 975), licensedPopup_,
                                QStringLiteral("mnuLicensedPopup"));

    lblUnknownPrograms_
        = MakeLabel(form, QStringLiteral("lblUnknownPrograms"), result_.UnknownCaption, PxRect(240, 3600, 6015, 255));
    MakeBold(lblUnknownPrograms_);

    gridUnknownEXEs_ = new Grid(form);
    gridUnknownEXEs_->setObjectName(QStringLiteral("gridUnknownEXEs"));
    gridUnknownEXEs_->setGeometry(PxRect(240, 3840, 6015, 1060));
    connect(gridUnknownEXEs_, &Grid::EnterCell, this, &frmScanResultsEXEs::OnGridEnterCell);
    connect(gridUnknownEXEs_, &Grid::MouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { OnGridMouseUp(button, x, y); });

    auto* fileInfoCaption = MakeLabel(form, QStringLiteral("lblFileInfoCaption"), QStringLiteral("File Information"),
                                      PxRect(6480, 720, 2175, 255));
    MakeBold(fileInfoCaption);
    txtFileInfo_ = new QPlainTextEdit(form);
    txtFileInfo_->setObjectName(QStringLiteral("txtFileInfo"));
    txtFileInfo_->setGeometry(PxRect(6480, 960, 2655, 3855));
    txtFileInfo_->setReadOnly(true);
    txtFileInfo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtFileInfo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont small = txtFileInfo_->font();
    small.setPointSizeF(6.75);
    txtFileInfo_->setFont(small);

    // The etched line between the lists and the buttons.
    MakeLine(form, QStringLiteral("linEtchDark"), PxRect(120, 5040, 9120, 15), QColor(0x80, 0x80, 0x80));
    // Shifted by 15 to the right and down from the dark line, which gives the pair its engraved
    // look.
    MakeLine(form, QStringLiteral("linEtchLight"), PxRect(135, 5055, 9120, 15), Qt::white);

    cmdPrevious_ = new QPushButton(QStringLiteral("< &Back"), form);
    cmdPrevious_->setObjectName(QStringLiteral("cmdPrevious"));
    cmdPrevious_->setGeometry(PxRect(120, 5280, 1095, 375));
    connect(cmdPrevious_, &QPushButton::clicked, this, &frmScanResultsEXEs::Back);
    cmdNext_ = new QPushButton(QStringLiteral("&Next >"), form);
    cmdNext_->setObjectName(QStringLiteral("cmdNext"));
    cmdNext_->setGeometry(PxRect(8160, 5280, 1095, 375));
    connect(cmdNext_, &QPushButton::clicked, this, &frmScanResultsEXEs::Next);

    // The three icon labels stay hidden and serve as stores for their pixmaps, which FillTree and
    // FillUnknownGrid read. They therefore have to be made before the matching runs.
    picZipIcon_ = MakeLabel(form, QStringLiteral("picZipIcon"), QString(), QRect());
    picZipIcon_->setPixmap(Artwork(QStringLiteral("icon-archive.png")));
    picZipIcon_->hide();
    picHiddenIcon_ = MakeLabel(form, QStringLiteral("picHiddenIcon"), QString(), QRect());
    picHiddenIcon_->setPixmap(Artwork(QStringLiteral("icon-hidden.png")));
    picHiddenIcon_->hide();
    picContentIcon_ = MakeLabel(form, QStringLiteral("picContentIcon"), QString(), QRect());
    picContentIcon_->setPixmap(Artwork(QStringLiteral("icon-content.png")));
    picContentIcon_->hide();

    unknownPopup_ = new QMenu(this);
    unknownPopup_->setObjectName(QStringLiteral("mnuUnknownPopup"));
    unknownLaunch_ = unknownPopup_->addAction(kLaunchCaption);
    unknownLaunch_->setObjectName(QStringLiteral("mnuUnknownLaunch"));
    unknownPopup_->addSeparator();
    unknownSearchWeb_ = unknownPopup_->addAction(kSearchWebCaption);
    unknownSearchWeb_->setObjectName(QStringLiteral("mnuUnknownSearchWeb"));
    // The grid's actions work on the current row, which a right click does not move.
    connect(unknownLaunch_, &QAction::triggered, this, [this] {
        // The pop-up enables its actions whichever row is current, so this test is what keeps the
        // header row, current after filling, from being launched as a program.
        if (OnDataRow())
            LaunchProgram(UnknownRowPath(gridUnknownEXEs_->Row()));
    });
    connect(unknownSearchWeb_, &QAction::triggered, this, [this] {
        // The file name is taken from the grid as shown, while the launch above needs the listed
        // path and so goes through UnknownRowPath.
        if (OnDataRow())
            SearchWebForProgram(gridUnknownEXEs_->TextMatrix(gridUnknownEXEs_->Row(), kFileNameCol));
    });

    cmdNext_->setFocus();
}

// Makes a tree together with its own pop-up, whose menu and actions are handed back through popup.
// The parent is centralWidget(), so a central widget must be set before the call. Action names
// extend the menu's: mnuLicensedPopup gives mnuLicensedPopupLaunch and mnuLicensedPopupWebLicense.
QTreeWidget* frmScanResultsEXEs::MakeTree(const QString& name, const QRect& geometry, TreePopup& popup,
                                          const QString& menuName)
{
    auto* tree = new QTreeWidget(centralWidget());
    tree->setObjectName(name);
    tree->setGeometry(geometry);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both objects are watched because Qt delivers mouse events to the viewport and key events to
    // the tree. Events that arrive before BuildControls has stored the returned pointer match
    // neither member in eventFilter and go to the base class.
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);

    popup.Menu = new QMenu(this);
    popup.Menu->setObjectName(menuName);
    popup.Launch = popup.Menu->addAction(kLaunchCaption);
    popup.Launch->setObjectName(menuName + QStringLiteral("Launch"));
    popup.Menu->addSeparator();
    popup.WebLicense = popup.Menu->addAction(kWebLicenseCaption);
    popup.WebLicense->setObjectName(menuName + QStringLiteral("WebLicense"));
    // The handlers look up the selection when triggered, not when the menu is built, so one menu
    // serves whatever node is selected at that time.
    connect(popup.Launch, &QAction::triggered, this, [this, tree] { LaunchSelectedNode(tree); });
    connect(popup.WebLicense, &QAction::triggered, this, [this, tree] { WebLicenseOfSelectedNode(tree); });
    return tree;
}

// Runs the matching and spreads its result over the lists and the summary. After a failure the
// same path runs with an empty result, so the screen still opens, but matched_ stays false and the
// report gets null instead of that empty result.
void frmScanResultsEXEs::MatchExecutables()
{
    const BusyPointer busy;
    // The member function of the same name hides the free one, so the call has to be qualified;
    // without telva:: it would look for a member taking two arguments.
    LicenceAuditOutcome outcome = telva::MatchExecutables(Session(), Session().CurrentClientCode);
    if (!outcome.Succeeded()) {
        ShowMessage(QStringLiteral("Error occurred while matching the programs with the database: ") + outcome.Error,
                    MessageIcon::Error);
        outcome.Result = LicenceAuditResult();
    }
    matched_ = outcome.Succeeded();
    result_ = std::move(outcome.Result);
    // Must come before the lists are filled: FillTree and FillUnknownGrid look up here which
    // programs were found by content and need the icon.
    notedByPath_ = NotedProgramsByPath(result_);

    lblUnlicensedPrograms_->setText(result_.UnlicensedCaption);
    lblLicensedPrograms_->setText(result_.LicensedCaption);
    lblUnknownPrograms_->setText(result_.UnknownCaption);
    FillTree(treUnlicensedEXEs_, result_.UnlicensedGroups);
    FillTree(treLicensedEXEs_, result_.LicensedGroups);
    FillUnknownGrid();

    // The two totals are passed on only when the matching wrote its group counts; otherwise the
    // summary labels keep what they had. The unknown total below is passed on in either case.
    if (result_.GroupCountsWritten) {
        Wizard().SetSummaryLabel(QStringLiteral("lblUnlicensedTotal"), QString::number(result_.UnlicensedCount));
        Wizard().SetSummaryLabel(QStringLiteral("lblLicensedTotal"), QString::number(result_.LicensedCount));
    }
    Wizard().SetSummaryLabel(QStringLiteral("lblUnknownTotal"), QString::number(result_.UnknownCount));
    // Empty when there are none: the summary then keeps the line hidden.
    Wizard().SetSummaryLabel(QStringLiteral("lblProgramFindings"),
                             ProgramFindingsSummaryText(CountProgramFindings(result_)));
}

// Builds two levels: an application node with only its name, and under it one node per executable
// reading "name (size)". The application name goes in unchanged because WebLicenseOfSelectedNode
// reads it back as the key for the licence page.
void frmScanResultsEXEs::FillTree(QTreeWidget* tree, const QList<ApplicationGroup>& groups) const
{
    tree->clear();
    for (const ApplicationGroup& group : groups) {
        auto* application = new QTreeWidgetItem(tree, QStringList {group.AppName});
        for (const AuditedExecutable& executable : group.Executables) {
            auto* node
                = new QTreeWidgetItem(application,
                                      QStringList {EscapeControlCharacters(executable.ExeName) + QStringLiteral(" (")
                                                   + executable.SizeText + QLatin1Char(')')});
            // The listed path is stored unescaped, since it is used to open and launch the file
            // and as the key into notedByPath_; only the visible text is escaped.
            node->setData(0, kPathRole, executable.ExePath);
            if (const auto noted = notedByPath_.constFind(executable.ExePath);
                noted != notedByPath_.cend() && noted->FoundByContent)
                node->setIcon(0, QIcon(picContentIcon_->pixmap()));
        }
    }
    tree->collapseAll();
}

// Remembers the listed path only when escaping changed it. A path with a tab in it gets an entry
// from its escaped form back to the real one; an ordinary path gets none, and UnknownRowPath then
// returns the shown text as it is.
QString frmScanResultsEXEs::ShownPath(const QString& listed)
{
    QString shown = EscapeControlCharacters(listed);
    if (shown != listed)
        listedByShown_.insert(shown, listed);
    return shown;
}

// Every use of a row's path as a file or as a key has to go through here. The raw cell text of an
// escaped path would name no file and match no entry in notedByPath_.
QString frmScanResultsEXEs::UnknownRowPath(int row) const
{
    const QString shown = gridUnknownEXEs_->TextMatrix(row, kPathCol);
    return listedByShown_.value(shown, shown);
}

// Fills the grid from result_.UnknownPrograms, then walks the rows once more for the icons. With
// three programs there are four rows: the header at 0 and the programs at 1 to 3.
void frmScanResultsEXEs::FillUnknownGrid()
{
    Grid* grid = gridUnknownEXEs_;
    // Painting is held back while rows and pictures go in; the matching call at the end must be
    // reached on every way through.
    grid->SetRedraw(false);
    grid->SetRows(0);
    grid->SetCols(4);
    grid->SetColWidth(kIconCol, kZipIconTwips + 80);
    // Width 0 hides the path from the operator, yet the cell still holds it, and so it travels
    // with its row when the grid is sorted.
    grid->SetColWidth(kPathCol, 0);
    grid->SetColWidth(kFileNameCol, 4110);
    grid->SetColWidth(kFileSizeCol, 1240);
    grid->SetColAlignment(kFileNameCol, Qt::AlignLeft | Qt::AlignVCenter);
    // With no unknown programs the grid stays without rows, not even the header.
    if (!result_.UnknownPrograms.isEmpty()) {
        grid->SetFixedRows(1);
        grid->AddItem(QStringLiteral("\tPath\tFile Name\tFile Size"));
        for (const UnknownProgram& program : result_.UnknownPrograms)
            grid->AddItem(QString() + QLatin1Char('\t') + ShownPath(program.Path) + QLatin1Char('\t')
                          + EscapeControlCharacters(program.FileName) + QLatin1Char('\t') + program.SizeText);
        // Starts at 1 to pass over the header, which stands for no file.
        for (int row = 1; row < grid->Rows(); ++row) {
            const QString path = UnknownRowPath(row);
            const QString status = FileStatus(Session(), path);
            // A program found by its content shows that first; its tooltip names the archive.
            const auto noted = notedByPath_.constFind(path);
            const QLabel* icon = noted != notedByPath_.cend() && noted->FoundByContent ? picContentIcon_.data()
                : status == QLatin1String("Zip")                                       ? picZipIcon_.data()
                : status == QLatin1String("Hidden")                                    ? picHiddenIcon_.data()
                                                                                       : nullptr;
            if (icon == nullptr)
                continue;
            // The picture goes to the current cell, so row and column have to be set first.
            // OnGridEnterCell ignores such moves made by code; otherwise filling the list would
            // read each marked file's version texts.
            grid->SetRow(row);
            grid->SetCol(kIconCol);
            grid->SetCellPicture(icon->pixmap());
            grid->SetCellPictureAlignment(Qt::AlignCenter);
        }
        // No file is selected until the operator picks one.
        grid->SetRow(0);
        grid->SetCol(kIconCol);
    }
    grid->SetRedraw(true);
}

// Reads the version texts of one listed file into versionInfo_ and the panel. The path to read
// comes from file, which therefore has to live until the reading is over.
void frmScanResultsEXEs::ShowFileVersionInfo(const QString& path)
{
    const ReachedFile file(Session(), path);
    const QString& diskPath = file.Path();
    // Only a plain file is read: opening a named pipe from a disc would wait for a writer
    // that never comes.
    if (diskPath.isEmpty() || !QFileInfo(diskPath).isFile()) {
        // The stored fields are emptied along with the panel, or a web search would still use the
        // company name of the program shown before.
        versionInfo_ = VersionInfoFields();
        txtFileInfo_->setPlainText(NoVersionInformationText);
        return;
    }
    QString text = FileVersionInfoText(diskPath, versionInfo_);
    // The text box breaks lines at line feeds; the carriage returns would show as blanks.
    text.remove(QLatin1Char('\r'));
    txtFileInfo_->setPlainText(text);
}

// For an executable it shows the version texts and the path tooltip, for an application it empties
// both. The tooltip belongs to the whole tree and not to the node, so it has to be renewed at each
// change of selection.
void frmScanResultsEXEs::ShowSelectedNode(QTreeWidget* tree)
{
    const QTreeWidgetItem* node = SelectedNode(tree);
    if (tree->topLevelItemCount() == 0 || node == nullptr)
        return;
    if (IsExecutableNode(node)) {
        const QString path = NodePath(node);
        ShowFileVersionInfo(path);
        tree->setToolTip(ProgramToolTip(path));
    } else {
        txtFileInfo_->clear();
        tree->setToolTip(QString());
    }
}

// Offers the launch for an executable and the licence page for an application, so at most one
// action is enabled, and none when no node is selected. An empty tree shows no menu.
void frmScanResultsEXEs::ShowTreePopup(QTreeWidget* tree, const QPoint& globalPos)
{
    if (tree->topLevelItemCount() == 0)
        return;
    const TreePopup& popup = tree == treUnlicensedEXEs_ ? unlicensedPopup_ : licensedPopup_;
    const QTreeWidgetItem* node = SelectedNode(tree);
    popup.Launch->setEnabled(IsExecutableNode(node));
    popup.WebLicense->setEnabled(node != nullptr && !IsExecutableNode(node));
    popup.Menu->exec(globalPos);
}

void frmScanResultsEXEs::LaunchSelectedNode(QTreeWidget* tree)
{
    const QTreeWidgetItem* node = SelectedNode(tree);
    if (IsExecutableNode(node))
        LaunchProgram(NodePath(node));
}

void frmScanResultsEXEs::WebLicenseOfSelectedNode(QTreeWidget* tree)
{
    const QTreeWidgetItem* node = SelectedNode(tree);
    if (node != nullptr && !IsExecutableNode(node))
        DisplaySelectedLicenseWebsite(node->text(0));
}

// Tells whether the current row is a program. With three programs the grid has 4 rows, 1 of them
// fixed: row 2 passes, row 0, the header, does not. A grid without rows fails the first
// comparison.
bool frmScanResultsEXEs::OnDataRow() const
{
    const Grid* grid = gridUnknownEXEs_;
    return grid->Rows() > grid->FixedRows() && grid->Row() >= grid->FixedRows();
}

void frmScanResultsEXEs::OnGridEnterCell()
{
    // The screen's own moves (filling, sorting) select nothing.
    if (gridUnknownEXEs_->IsCodeMove() || !OnDataRow())
        return;
    ShowUnknownRow(gridUnknownEXEs_->Row());
}

void frmScanResultsEXEs::ShowUnknownRow(int row)
{
    const QString path = UnknownRowPath(row);
    ShowFileVersionInfo(path);
    // Only a noted program has a tooltip here: the grid names every other by its path already.
    gridUnknownEXEs_->SetToolTipText(notedByPath_.contains(path) ? ProgramToolTip(path) : QString());
}

// For a program without a note this is the path alone; for a noted one the finding follows on a
// second line.
QString frmScanResultsEXEs::ProgramToolTip(const QString& path) const
{
    const auto noted = notedByPath_.constFind(path);
    if (noted == notedByPath_.cend())
        return ExecutableToolTip(path);
    return ExecutableToolTip(path) + QLatin1Char('\n') + FindingText(*noted);
}

// Handles three things in turn: a left click on the header sorts, a right click opens the menu,
// and then the current row is shown whichever button was released.
void frmScanResultsEXEs::OnGridMouseUp(Qt::MouseButton button, int x, int y)
{
    Grid* grid = gridUnknownEXEs_;
    if (grid->Rows() == 0)
        return;
    // A click on the size header sorts by size; any other header, the icon column's included,
    // sorts by file name. The hidden path is thus not a sort key.
    if (button == Qt::LeftButton && grid->MouseRow() == 0 && grid->FixedRows() == 1)
        SortUnknownGrid(grid->MouseCol() == kFileSizeCol ? kFileSizeCol : kFileNameCol);
    if (button == Qt::RightButton) {
        unknownLaunch_->setEnabled(true);
        unknownSearchWeb_->setEnabled(true);
        unknownPopup_->exec(grid->mapToGlobal(QPoint(x, y)));
    }
    // This also runs when the click left the current row where it was, so the panel returns to the
    // grid's program after a tree node had taken it over.
    if (OnDataRow())
        ShowUnknownRow(grid->Row());
}

// Each of the two columns keeps its own direction, ascending at first and turned round after each
// sort. Clicking name, size, name gives name ascending, size ascending, name descending.
void frmScanResultsEXEs::SortUnknownGrid(int col)
{
    Grid* grid = gridUnknownEXEs_;
    bool& descending = col == kFileSizeCol ? fileSizeDescending_ : fileNameDescending_;
    GridSortOrder order;
    if (col == kFileSizeCol)
        order = descending ? GridSortOrder::NumericDescending : GridSortOrder::NumericAscending;
    else
        order = descending ? GridSortOrder::GenericDescending : GridSortOrder::GenericAscending;
    // Sort is given only the order, so the column has to be made current beforehand; afterwards
    // the icon column becomes current again, as it was after filling.
    grid->SetCol(col);
    grid->Sort(order);
    descending = !descending;
    grid->SetCol(kIconCol);
    // Has to follow the sort, since it reads the new order back from the rows.
    KeepUnknownOrder();
}

// Rebuilds the list by walking the rows and looking each program up by its listed path. A path
// missing from the hash would give an empty UnknownProgram, which is why the rows are read through
// UnknownRowPath and not from the cell. With 4 rows and 1 fixed, rows 1 to 3 give three programs.
void frmScanResultsEXEs::KeepUnknownOrder()
{
    // The report lists the unknown programs in the order the operator left the grid in.
    QHash<QString, UnknownProgram> byPath;
    for (const UnknownProgram& program : std::as_const(result_.UnknownPrograms))
        byPath.insert(program.Path, program);
    QList<UnknownProgram> ordered;
    const Grid* grid = gridUnknownEXEs_;
    for (int row = grid->FixedRows(); row < grid->Rows(); ++row)
        ordered.append(byPath.value(UnknownRowPath(row)));
    result_.UnknownPrograms = ordered;
}

void frmScanResultsEXEs::LaunchProgram(const QString& path)
{
    // The program itself, never a command line: a path with blanks stays one path.
    const QString& program = path;
    if (!Desktop().StartProgram(program, {}, QFileInfo(program).absolutePath()))
        ShowMessage(QStringLiteral("Program can not run - it may be corrupt."), MessageIcon::Error);
}

// Opens the licence page stored for an application. A failed lookup, a blank address and an
// address that is no web page each get their own message; an application the lookup does not find
// ends the call silently.
void frmScanResultsEXEs::DisplaySelectedLicenseWebsite(const QString& applicationName)
{
    const LicencePageLookup lookup = ReadLicenceWebAddress(applicationName);
    if (!lookup.Succeeded()) {
        ShowMessage(QStringLiteral("Error occurred while reading the licence web-site: ") + lookup.Error,
                    MessageIcon::Error);
        return;
    }
    if (!lookup.Found)
        return;
    if (lookup.Address.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("No web-site listed for this program."), MessageIcon::Information);
        return;
    }
    // The application entry screen takes an address that begins with "www." as a licence
    // page (its clipboard monitor stores them as copied), so it is read as a web address.
    QString address = lookup.Address.trimmed();
    if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        address.prepend(QStringLiteral("http://"));
    // Only a web page is opened: any other text from the database could name a local program.
    const QUrl page = LicenceWebPage(address);
    if (!page.isValid()) {
        // The message quotes the address as it is stored, without the prefix that may have been
        // added above, so that the operator can recognise the entry.
        ShowMessage(QStringLiteral("The web-site listed for this program is not a web address: ") + lookup.Address,
                    MessageIcon::Warning);
        return;
    }
    OpenWithDefaultProgram(page.toString(QUrl::FullyEncoded));
}

// Builds the query from the company name last read by ShowFileVersionInfo and the given file name.
// The base address can be set in telva.ini, where the 49-character limit of ReadSetting applies to
// it.
void frmScanResultsEXEs::SearchWebForProgram(const QString& fileName) const
{
    const QString base
        = ReadSetting(QStringLiteral("Web"), QStringLiteral("WebSearchBaseUrl"), DefaultWebSearchBaseUrl);
    const QUrl url = WebSearchUrl(base, WebSearchQueryText(versionInfo_.CompanyName, fileName));
    OpenWithDefaultProgram(url.toString(QUrl::FullyEncoded));
}

// The screen is not closed here, so result_ stays available to the report while the later screens
// are on view.
void frmScanResultsEXEs::Next()
{
    const BusyPointer busy;
    Wizard().Next(WizardStep::Applications, this);
}

void frmScanResultsEXEs::Back()
{
    Wizard().Back(WizardStep::Applications, this);
    // The result is lost with the screen: the next visit runs the matching again.
    if (Wizard().Screen(WizardStep::Applications) == this)
        Wizard().Discard(WizardStep::Applications);
    else
        CloseForSwitch(this);
}

// Closing the window by hand ends the whole program, just as File Exit does. Only a close that
// CloseForSwitch has announced lets the program go on.
void frmScanResultsEXEs::closeEvent(QCloseEvent* event)
{
    if (!ClosingForSwitch(this))
        Desktop().EndProcess(0);
    event->accept();
}

// Sees the events of both trees before they do. Returning true keeps an event from the tree,
// returning false lets it through; events of other objects go to the base class.
bool frmScanResultsEXEs::eventFilter(QObject* watched, QEvent* event)
{
    QTreeWidget* tree = nullptr;
    // The members are still null while the trees are being made, so they are tested before use.
    for (QTreeWidget* candidate : {treUnlicensedEXEs_.data(), treLicensedEXEs_.data()}) {
        if (candidate != nullptr && (watched == candidate || watched == candidate->viewport()))
            tree = candidate;
    }
    if (tree == nullptr)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    // The second press of a double click arrives as its own event type, so both types have to be
    // held back for the right button. A left press passes and selects as usual.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The pop-up works on the selected node, so a right click does not select.
        return watched == tree->viewport() && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    case QEvent::MouseButtonRelease:
        if (watched != tree->viewport())
            break;
        // The menu opens on release, and the event ends here: the tree has not seen the press that
        // belongs to it.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            ShowTreePopup(tree, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        // The press has already selected the clicked node.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            ShowSelectedNode(tree);
        break;
    // By the time a key is released, its press has already moved the selection, so the panel
    // follows the arrow keys. With a key held down it is renewed when key release events arrive,
    // not at each press.
    case QEvent::KeyRelease:
        if (watched == tree)
            ShowSelectedNode(tree);
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace telva
