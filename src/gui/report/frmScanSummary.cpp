/*
 * Builds the results screen that ends a scan and turns its choices into a saved report or
 * inventory. Labels carry the counts: they are made from one table, found again by object name,
 * and read back as text for a report. The scan's warnings and client come from the shared session.
 * Application results are fetched only when the saving code asks for them, first from the wizard
 * and, where it has no applications step, from a matching run and kept here. Finish discards the
 * screen, as does a Back that reaches the set-up screen, whereas closing the window ends the
 * program.
 */
#include "report/frmScanSummary.h"

#include "licence/MatchExecutables.h"
#include "licence/ProgramFindings.h"
#include "report/InventoryFromScan.h"
#include "report/ReportSettings.h"
#include "report/ScreenParts.h"
#include "report/SummaryLabels.h"
#include "scan/ScanWizard.h"
#include "scan/frmScanDisc.h"
#include "shell/AppPaths.h"
#include "shell/Exit.h"
#include "shell/ScanSession.h"
#include "shell/Screens.h"
#include "shell/Services.h"
#include "shell/Twips.h"
#include "shell/frmMainMenu.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include <array>

namespace telva {
namespace {

// The rows of the count table, top to bottom.
struct CountRow {
    // The three names become object names, and later lookups depend on them. A misspelt one still
    // compiles, but its count is then silently neither written nor read.
    QLatin1String CaptionName;
    QLatin1String Caption;
    QLatin1String FoundName;
    QLatin1String CheckedName;
    QLatin1String Colour; // empty: the window text's
    // ResetCheckedValues skips such a row too, so its dash is not replaced by "0".
    bool Application; // the Checked column shows a fixed "-"
};

const std::array<CountRow, 8> kRows = {{
    {QLatin1String("lblUnlicensedApps"), QLatin1String("Un-licensed Apps:"), QLatin1String("lblUnlicensedTotal"),
     QLatin1String("lblUnlicensedChecked"), QLatin1String("#ff0000"), true},
    {QLatin1String("lblLicensedApps"), QLatin1String("Licensed Apps:"), QLatin1String("lblLicensedTotal"),
     QLatin1String("lblLicensedChecked"), QLatin1String("#0000ff"), true},
    {QLatin1String("lblUnknownEXEs"), QLatin1String("Unknown EXEs:"), QLatin1String("lblUnknownTotal"),
     QLatin1String("lblUnknownChecked"), QLatin1String(), true},
    {QLatin1String("lblVideoFiles"), QLatin1String("Video Files:"), QLatin1String("lblVideoTotal"),
     QLatin1String("lblVideoChecked"), QLatin1String(), false},
    {QLatin1String("lblAudioFiles"), QLatin1String("Audio Files"), QLatin1String("lblAudioTotal"),
     QLatin1String("lblAudioChecked"), QLatin1String(), false},
    {QLatin1String("lblImageFiles"), QLatin1String("Image Files:"), QLatin1String("lblImagesTotal"),
     QLatin1String("lblImagesChecked"), QLatin1String(), false},
    {QLatin1String("lblTextFiles"), QLatin1String("Text Files:"), QLatin1String("lblTextTotal"),
     QLatin1String("lblTextChecked"), QLatin1String(), false},
    {QLatin1String("lblExternalFiles"), QLatin1String("External Files:"), QLatin1String("lblExternalTotal"),
     QLatin1String("lblExternalChecked"), QLatin1String(), false},
}};

// The matching's statement failed while the report needed its result.
constexpr int kMatchingFailed = 3146;

// The parent owns the label, so callers may drop the pointer. The object name is what SetCount and
// Counts search for.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, int left, int top)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(PxRect(left, top, 1095, 375));
    return button;
}

// Works on a copy of the base font, so the family and weight stay the same and only the size
// changes.
QFont SmallFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(6.75);
    return font;
}

} // namespace

// The order matters: the two calls after BuildControls use the radio buttons and the warning label
// that it creates.
frmScanSummary::frmScanSummary(QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmScanSummary"));
    setWindowTitle(QStringLiteral("TELVA - Scan Results Summary"));
    BuildControls();
    ReadDefaultReportType();
    ShowScanCompleteness();
}

frmScanSummary::~frmScanSummary() = default;

void frmScanSummary::BuildControls()
{
    menu_ = BuildMenuBar(this, MenuBarKind::OtherScreen);
    connect(menu_.FileExit, &QAction::triggered, this, [] { ExitApplication(); });

    auto* area = MakeScreenArea(this, "picBackground");

    MakeBanner(area, PxRect(0, 0, 9495, 495));

    auto* summary = new QGroupBox(QStringLiteral("Scan Results Summary"), area);
    summary->setObjectName(QStringLiteral("frmSummary"));
    summary->setGeometry(PxRect(2760, 840, 3855, 2895));
    const QFont small = SmallFont(summary->font());
    for (const auto& [name, text, left] :
         {std::tuple {"lblFoundHeading", "Found", 2040}, std::tuple {"lblCheckedHeading", "Checked", 2880}}) {
        QLabel* heading = MakeLabel(summary, QLatin1String(name), QLatin1String(text), PxRect(left, 300, 720, 195));
        heading->setFont(small);
        heading->setAlignment(Qt::AlignCenter);
    }
    int top = 540;
    for (const CountRow& row : kRows) {
        QLabel* caption = MakeLabel(summary, row.CaptionName, row.Caption, PxRect(240, top, 1740, 255));
        // For the first row this gives "color: #ff0000;". Rows with an empty colour get no style
        // sheet and keep the palette's text colour.
        if (!row.Colour.isEmpty())
            caption->setStyleSheet(QStringLiteral("color: ") + row.Colour + QLatin1Char(';'));
        MakeLabel(summary, row.FoundName, QStringLiteral("0"), PxRect(2040, top, 720, 255))
            ->setAlignment(Qt::AlignCenter);
        MakeLabel(summary, row.CheckedName, row.Application ? NotCheckedText : QStringLiteral("0"),
                  PxRect(2880, top, 720, 255))
            ->setAlignment(Qt::AlignCenter);
        // Rows are 285 apart, so the eighth starts at 540 + 7 * 285 = 2535 and ends at 2790, just
        // inside the box height of 2895. A ninth row would need a taller box, and the report box
        // below moved down.
        top += 285;
    }

    // Over the counts, only after a scan that could not read the whole disc.
    lblScanIncomplete_ = MakeLabel(area, QStringLiteral("lblScanIncomplete"), QString(), PxRect(2760, 540, 3855, 255));
    lblScanIncomplete_->setAlignment(Qt::AlignCenter);
    lblScanIncomplete_->setStyleSheet(QStringLiteral("color: #ff0000;"));
    lblScanIncomplete_->hide();

    // Under the report choices, across the window: only after a scan whose matching found such programs.
    lblProgramFindings_
        = MakeLabel(area, QStringLiteral("lblProgramFindings"), QString(), PxRect(240, 4755, 8955, 255));
    lblProgramFindings_->setAlignment(Qt::AlignCenter);
    lblProgramFindings_->hide();

    auto* report = new QGroupBox(QStringLiteral("Report"), area);
    report->setObjectName(QStringLiteral("frmDetailedReport"));
    report->setGeometry(PxRect(2760, 3840, 3855, 855));
    optHTML_ = new QRadioButton(QStringLiteral("HTML"), report);
    optHTML_->setObjectName(QStringLiteral("optHTML"));
    optHTML_->setGeometry(PxRect(240, 270, 1800, 255));
    // HTML stays chosen when the settings give no default. The four radio buttons share one
    // parent, so Qt unchecks the others whenever one is checked; moving one to another parent
    // would break that.
    optHTML_->setChecked(true);
    optText_ = new QRadioButton(QStringLiteral("Plain Text"), report);
    optText_->setObjectName(QStringLiteral("optText"));
    optText_->setGeometry(PxRect(240, 540, 1800, 255));
    // The inventory for the plant's systems, beside the two reports for people.
    optJSON_ = new QRadioButton(QStringLiteral("JSON"), report);
    optJSON_->setObjectName(QStringLiteral("optJSON"));
    optJSON_->setGeometry(PxRect(1560, 270, 900, 255));
    optCSV_ = new QRadioButton(QStringLiteral("CSV"), report);
    optCSV_->setObjectName(QStringLiteral("optCSV"));
    optCSV_->setGeometry(PxRect(1560, 540, 900, 255));

    // A child of the screen area, not of the report box, so its position is counted from the area.
    // It is made after the box and therefore lies on top of it.
    cmdPrintReport_ = MakeButton(area, QStringLiteral("cmdPrintReport"), QStringLiteral("&Full Report"), 5280, 4120);
    MakeSeparator(area, 5040);
    cmdPrevious_ = MakeButton(area, QStringLiteral("cmdPrevious"), QStringLiteral("< &Back"), 120, 5280);
    cmdFinish_ = MakeButton(area, QStringLiteral("cmdFinish"), QStringLiteral("&Finish"), 8160, 5280);

    connect(cmdPrintReport_, &QPushButton::clicked, this, &frmScanSummary::PrintReport);
    connect(cmdPrevious_, &QPushButton::clicked, this, &frmScanSummary::Back);
    connect(cmdFinish_, &QPushButton::clicked, this, &frmScanSummary::Finish);
}

// Text and visibility both follow the session's present warning count, so a call after a scan
// without warnings also clears an earlier message.
void frmScanSummary::ShowScanCompleteness()
{
    const std::size_t warnings = Session().ScanWarnings.size();
    lblScanIncomplete_->setText(warnings > 0 ? ScanIncompleteText(warnings) : QString());
    lblScanIncomplete_->setVisible(warnings > 0);
}

// The label's own text is the only state: an empty text hides the line, so code that writes the
// text must call this or wait for the next show.
void frmScanSummary::ShowProgramFindings()
{
    lblProgramFindings_->setVisible(!lblProgramFindings_->text().isEmpty());
}

// Both lines are brought up to date at every show, because the session's warnings or the findings
// text may have changed while the screen was hidden.
void frmScanSummary::showEvent(QShowEvent* event)
{
    ShowScanCompleteness();
    ShowProgramFindings();
    QMainWindow::showEvent(event);
}

void frmScanSummary::ReadDefaultReportType()
{
    const std::optional<ReportChoice> type = DefaultReportType();
    // Without a usable setting the operator is told, and the HTML choice made in BuildControls
    // stands.
    if (!type) {
        ShowMessage(QStringLiteral("Could not get default report type from ") + ProductName()
                        + QStringLiteral(" INI file."),
                    MessageIcon::Error);
        return;
    }
    SelectReportType(*type);
}

void frmScanSummary::ResetCheckedValues()
{
    for (const CountRow& row : kRows) {
        if (!row.Application)
            SetCount(row.CheckedName, QStringLiteral("0"));
    }
}

// A name that matches no label is ignored without a message.
void frmScanSummary::SetCount(const QString& labelName, const QString& text)
{
    if (auto* label = findChild<QLabel*>(labelName))
        label->setText(text);
}

SummaryCounts frmScanSummary::Counts() const
{
    SummaryCounts counts;
    for (const SummaryLabel& label : SummaryLabels()) {
        // Some labels stand for no count and have no member to fill. For the others, Count is a
        // pointer to the member of SummaryCounts that receives the label's text. A label not found
        // leaves its member as constructed.
        if (label.Count == nullptr)
            continue;
        if (const auto* shown = findChild<QLabel*>(label.Name))
            counts.*label.Count = shown->text();
    }
    return counts;
}

// Knows only the two reports for people: with JSON or CSV checked it gives Html, so PrintReport
// tests those two first.
ReportType frmScanSummary::ChosenReportType() const
{
    return optText_->isChecked() ? ReportType::PlainText : ReportType::Html;
}

void frmScanSummary::SelectReportType(ReportChoice choice)
{
    switch (choice) {
    case ReportChoice::PlainText:
        optText_->setChecked(true);
        break;
    case ReportChoice::Json:
        optJSON_->setChecked(true);
        break;
    case ReportChoice::Csv:
        optCSV_->setChecked(true);
        break;
    case ReportChoice::Html:
        optHTML_->setChecked(true);
        break;
    }
}

// Tries the wizard's held result, then the applications screen, then a matching of its own.
// Failure is a null result with a number and a text. On success the pointer refers to a result
// owned by the wizard's side or by ownAudit_, so the caller does not own it.
AuditForReport frmScanSummary::AuditForThisReport()
{
    ScanWizard& wizard = Wizard();
    // Asked afresh at each call, since creating the applications screen below can supply a result
    // that was not there before. An unset AuditResult function counts as no result.
    auto heldResult
        = [&wizard]() -> const LicenceAuditResult* { return wizard.AuditResult ? wizard.AuditResult() : nullptr; };
    if (const LicenceAuditResult* result = heldResult())
        return {result, {}};
    if (wizard.HasFactory(WizardStep::Applications)) {
        // Executables were not part of this scan: the applications screen, created hidden,
        // runs the matching and writes the three application counts here.
        wizard.Ensure(WizardStep::Applications);
        if (const LicenceAuditResult* result = heldResult())
            return {result, {}};
        return {nullptr, {kMatchingFailed, QStringLiteral("the executables could not be matched")}};
    }
    // Kept after the first success, so a second report reuses it. After a failure ownAudit_ stays
    // empty and the next report tries the matching again.
    if (!ownAudit_) {
        LicenceAuditOutcome outcome = MatchExecutables(Session(), Session().CurrentClientCode);
        if (!outcome.Succeeded())
            return {nullptr, {kMatchingFailed, outcome.Error}};
        ownAudit_ = std::move(outcome.Result);
        // What the applications screen's matching would have written here.
        SummaryCounts counts = Counts();
        // The counts start from what the labels show, and only the three application totals are
        // copied back, so the file rows and the Checked column keep their texts.
        WriteSummaryCounts(*ownAudit_, counts);
        SetCount(QStringLiteral("lblUnlicensedTotal"), counts.lblUnlicensedTotal);
        SetCount(QStringLiteral("lblLicensedTotal"), counts.lblLicensedTotal);
        SetCount(QStringLiteral("lblUnknownTotal"), counts.lblUnknownTotal);
        lblProgramFindings_->setText(ProgramFindingsSummaryText(CountProgramFindings(*ownAudit_)));
        ShowProgramFindings();
    }
    return {&*ownAudit_, {}};
}

void frmScanSummary::PrintReport()
{
    // AuditForThisReport is passed as a function, not called here, so a matching that may be
    // needed runs only when the saving code asks for it.
    if (optJSON_->isChecked() || optCSV_->isChecked())
        SaveInventory(Session(), optJSON_->isChecked() ? InventoryFormat::Json : InventoryFormat::Csv,
                      [this] { return AuditForThisReport(); });
    else
        SaveReport(Session(), ChosenReportType(), Counts(), [this] { return AuditForThisReport(); });
    // Made, refused or failed: Finish no longer asks.
    reportMade_ = true;
}

void frmScanSummary::Finish()
{
    if (!reportMade_) {
        const MessageAnswer answer
            = ShowMessage(QStringLiteral("A scan report has not been created.  Are you sure you want to continue?"),
                          MessageIcon::Warning, MessageButtons::YesNo);
        // Any answer other than Yes keeps the screen open.
        if (answer != MessageAnswer::Yes)
            return;
    }
    ReturnToMainMenu();
}

void frmScanSummary::ReturnToMainMenu()
{
    // The main menu is loaded, given the client and shown at this window's position before
    // DiscardThis, which comes last because the screen must not be used after it.
    ResetCheckedValues();
    frmMainMenu* menu = Screens().LoadMainMenu();
    menu->SelectClientByCode(Session().CurrentClientCode);
    Screens().ShowMainMenu(pos());
    // The set-up screen stays loaded, hidden: the next scan starts from its choices.
    DiscardThis();
}

void frmScanSummary::DiscardThis()
{
    // When the wizard holds this screen as its summary, the wizard has to let go of it. Otherwise
    // the screen closes itself, and deleteLater puts off the deletion until the running button
    // click has returned.
    if (Wizard().Screen(WizardStep::Summary) == this) {
        Wizard().Discard(WizardStep::Summary);
        return;
    }
    CloseForSwitch(this);
    deleteLater();
}

void frmScanSummary::Back()
{
    // Any other screen, or none, leaves this summary loaded with its counts, so the operator can
    // come forward to it again.
    QWidget* shown = Wizard().Back(WizardStep::Summary, this);
    // Back at the set-up screen the wizard starts again; this summary is not needed.
    if (shown != nullptr && shown != this && shown == Wizard().ScanDisc())
        DiscardThis();
}

void frmScanSummary::closeEvent(QCloseEvent* event)
{
    event->accept();
    // CloseForSwitch also ends up here, so the test tells a change of screens from the operator
    // closing the window. Without it, leaving for the main menu would end the program.
    if (!ClosingForSwitch(this))
        ExitApplication();
}

} // namespace telva
