/*
 * Keeps one slot per wizard step, fills it from that step's factory on demand, and moves the
 * operator from screen to screen. Next, Back and ShowFirst pick a target from the kinds ticked at
 * that moment and hand it to ShowStep, which skips steps without a factory. The set-up screen is
 * held apart from the slots, so discarding results leaves it alone. Factories must be set before a
 * step is asked for, or it counts as absent.
 */
#include "scan/ScanWizard.h"

#include "scan/frmScanDisc.h"
#include "shell/Screens.h"

#include <QLabel>
#include <QWidget>

namespace telva {
namespace {

std::size_t Index(WizardStep step) { return static_cast<std::size_t>(step); }

} // namespace

ScanWizard& Wizard()
{
    static ScanWizard wizard;
    return wizard;
}

void ScanWizard::SetScanDisc(frmScanDisc* scanDisc)
{
    scanDisc_ = scanDisc;
}

frmScanDisc* ScanWizard::ScanDisc() const
{
    return scanDisc_;
}

void ScanWizard::SetFactory(WizardStep step, Factory factory)
{
    factories_.at(Index(step)) = std::move(factory);
}

bool ScanWizard::HasFactory(WizardStep step) const
{
    if (step == WizardStep::ScanSetup)
        return !scanDisc_.isNull();
    return static_cast<bool>(factories_.at(Index(step)));
}

ChosenKinds ScanWizard::Kinds() const
{
    return scanDisc_.isNull() ? ChosenKinds {} : scanDisc_->Kinds();
}

QWidget* ScanWizard::Screen(WizardStep step) const
{
    if (step == WizardStep::ScanSetup)
        return scanDisc_;
    // The slot is a QPointer, so a screen deleted elsewhere reads as null here and Ensure builds a
    // new one.
    return screens_.at(Index(step));
}

QWidget* ScanWizard::Ensure(WizardStep step)
{
    if (QWidget* existing = Screen(step))
        return existing;
    const Factory& factory = factories_.at(Index(step));
    if (!factory)
        return nullptr;
    QWidget* screen = factory();
    // A null result is stored as well, so the next call runs the factory again.
    screens_.at(Index(step)) = screen;
    return screen;
}

void ScanWizard::Discard(WizardStep step)
{
    if (step == WizardStep::ScanSetup)
        return;
    QPointer<QWidget>& screen = screens_.at(Index(step));
    if (!screen.isNull()) {
        // The slot is emptied before closing, so code run by the close already finds no screen for
        // this step. Deletion waits for the event loop because the call may come from the screen's
        // own handler.
        QWidget* closing = screen;
        screen = nullptr;
        CloseForSwitch(closing);
        closing->deleteLater();
    }
}

void ScanWizard::DiscardResultScreens()
{
    for (WizardStep step : {WizardStep::Applications, WizardStep::Video, WizardStep::Audio, WizardStep::Images,
                            WizardStep::Text, WizardStep::External, WizardStep::Summary})
        Discard(step);
}

QWidget* ScanWizard::ShowStep(WizardStep step, const QPoint& at, QWidget* from, bool forward)
{
    const ChosenKinds kinds = Kinds();
    // Kinds are read once, so the whole walk follows one selection. Going back, the set-up step
    // ends the walk even when its screen is gone.
    while (!HasFactory(step) && step != WizardStep::ScanSetup) {
        if (step == WizardStep::Summary && forward) {
            // Nothing left to show: stay where we are.
            return from;
        }
        step = forward ? NextStep(step, kinds) : PreviousStep(step, kinds);
    }
    QWidget* screen = Ensure(step);
    // When the walk ends on the screen already showing, returning here keeps it from being hidden
    // below.
    if (screen == nullptr || screen == from)
        return from;
    screen->move(at);
    screen->show();
    screen->raise();
    screen->activateWindow();
    if (from != nullptr)
        from->hide();
    return screen;
}

QWidget* ScanWizard::Next(WizardStep from, QWidget* fromScreen)
{
    const QPoint at = fromScreen != nullptr ? fromScreen->pos() : QPoint();
    return ShowStep(NextStep(from, Kinds()), at, fromScreen, true);
}

QWidget* ScanWizard::Back(WizardStep from, QWidget* fromScreen)
{
    const QPoint at = fromScreen != nullptr ? fromScreen->pos() : QPoint();
    return ShowStep(PreviousStep(from, Kinds()), at, fromScreen, false);
}

QWidget* ScanWizard::ShowFirst(const QPoint& at, QWidget* from)
{
    return ShowStep(FirstStep(Kinds()), at, from, true);
}

void ScanWizard::SetSummaryLabel(const QString& labelName, const QString& text)
{
    // Ensure may build the summary just to hold a count; a name with no matching label is ignored.
    QWidget* summary = Ensure(WizardStep::Summary);
    if (summary == nullptr)
        return;
    if (auto* label = summary->findChild<QLabel*>(labelName))
        label->setText(text);
}

QString ScanWizard::SummaryLabel(const QString& labelName) const
{
    // Reading uses Screen, not Ensure, so asking for a count never creates the summary; a missing
    // screen or label reads as "0".
    const QWidget* summary = Screen(WizardStep::Summary);
    if (summary == nullptr)
        return QStringLiteral("0");
    const auto* label = summary->findChild<QLabel*>(labelName);
    return label != nullptr ? label->text() : QStringLiteral("0");
}

} // namespace telva
