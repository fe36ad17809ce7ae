#pragma once

#include "shell/Wizard.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class QWidget;

namespace telva {

struct LicenceAuditResult;
class frmScanDisc;

// The screens of one scan and the ways between them.
//
// The set-up screen registers itself with SetScanDisc; its chosen kinds are read whenever
// Next or Back is pressed. Every result screen and the summary has a factory (SetFactory,
// filled by the program's composition root); the wizard creates a screen the first time it
// is needed and keeps it, hidden, until DiscardResultScreens (before each scan) or Discard
// (the screen's own rule, e.g. Back from the applications screen, Finish).
//
// The summary's counts are the texts of its labels (lblVideoTotal ...): SetSummaryLabel
// creates the summary, hidden, when it does not exist yet, as the first count written does.
class ScanWizard final {
public:
    using Factory = std::function<QWidget*()>;

    void SetScanDisc(frmScanDisc* scanDisc);
    [[nodiscard]] frmScanDisc* ScanDisc() const;
    void SetFactory(WizardStep step, Factory factory);
    [[nodiscard]] bool HasFactory(WizardStep step) const;

    // The kinds ticked on the set-up screen now; all six when it does not exist.
    [[nodiscard]] ChosenKinds Kinds() const;

    // The screen of a step when it exists, else nullptr; Ensure creates it, hidden.
    [[nodiscard]] QWidget* Screen(WizardStep step) const;
    QWidget* Ensure(WizardStep step);
    // Closes and forgets the screen of a step (not the set-up screen).
    void Discard(WizardStep step);
    // Closes every result screen and the summary, so that the next scan builds them afresh.
    void DiscardResultScreens();

    // Shows the screen of a step at `at` and hides `from` (kept, not closed). When the
    // step has no screen, the next step in the same direction that has one is shown.
    QWidget* ShowStep(WizardStep step, const QPoint& at, QWidget* from, bool forward = true);
    // Next and Back from a step's screen, by the kinds ticked now.
    QWidget* Next(WizardStep from, QWidget* fromScreen);
    QWidget* Back(WizardStep from, QWidget* fromScreen);
    // The first screen after a scan.
    QWidget* ShowFirst(const QPoint& at, QWidget* from);

    // Writes one count text into the summary's label of that name.
    void SetSummaryLabel(const QString& labelName, const QString& text);
    [[nodiscard]] QString SummaryLabel(const QString& labelName) const;

    // The applications screen hands out its audit result while it exists.
    std::function<const LicenceAuditResult*()> AuditResult;

private:
    QPointer<frmScanDisc> scanDisc_;
    std::array<Factory, 8> factories_ {};
    std::array<QPointer<QWidget>, 8> screens_ {};
};

ScanWizard& Wizard();

} // namespace telva
