#pragma once

#include "report/ReportSettings.h"
#include "report/ReportWriter.h"
#include "report/SummaryCounts.h"
#include "shell/MenuBar.h"

#include <QMainWindow>
#include <QPointer>

#include <optional>

class QLabel;
class QPushButton;
class QRadioButton;

namespace telva {

// The last screen of a scan: the counts the matching and the review screens deposited in its
// labels (lblUnlicensedTotal ... lblExternalChecked), the choice of report type, the full
// report, Back into the wizard and Finish back to the main menu. It counts nothing itself.
class frmScanSummary final : public QMainWindow {
    Q_OBJECT

public:
    explicit frmScanSummary(QWidget* parent = nullptr);
    ~frmScanSummary() override;

    // The five Checked counts back to "0"; the Found counts stay.
    void ResetCheckedValues();
    // The end of the wizard: the main menu at this position with the scan's client chosen.
    void ReturnToMainMenu();

    // The counts as the labels show them, as the report reads them.
    [[nodiscard]] SummaryCounts Counts() const;
    [[nodiscard]] ReportType ChosenReportType() const;
    // The Options dialog's choice, confirmed there.
    void SelectReportType(ReportChoice choice);
    [[nodiscard]] bool ReportMade() const { return reportMade_; }

    // The commands of the three buttons.
    void PrintReport();
    void Finish();
    void Back();

    // "Scan incomplete - N warnings" over the counts when the session's scan had warnings.
    void ShowScanCompleteness();
    // The line of programs found by content and identified by version information, shown only
    // when the matching wrote one.
    void ShowProgramFindings();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void ReadDefaultReportType();
    void SetCount(const QString& labelName, const QString& text);
    void DiscardThis();
    // The application results for the report; runs the matching when this scan has none yet.
    AuditForReport AuditForThisReport();

    MenuBarActions menu_;
    QPointer<QRadioButton> optHTML_;
    QPointer<QRadioButton> optText_;
    QPointer<QLabel> lblScanIncomplete_;
    QPointer<QLabel> lblProgramFindings_;
    QPointer<QRadioButton> optJSON_;
    QPointer<QRadioButton> optCSV_;
    QPointer<QPushButton> cmdPrintReport_;
    QPointer<QPushButton> cmdPrevious_;
    QPointer<QPushButton> cmdFinish_;
    bool reportMade_ = false;
    // The result of a matching run here, when no applications screen exists to hold one.
    std::optional<LicenceAuditResult> ownAudit_;
};

} // namespace telva
