/*
 * Works out where Next and Back lead by walking the fixed WizardStep order and asking
 * ChosenKinds::Takes about each step passed; nothing is kept between calls.
 */
#include "shell/Wizard.h"

namespace telva {

bool ChosenKinds::Takes(WizardStep step) const
{
    switch (step) {
    case WizardStep::ScanSetup:
    case WizardStep::Summary:
        return true;
    case WizardStep::Applications:
        return Executables;
    case WizardStep::Video:
        return Video;
    case WizardStep::Audio:
        return Audio;
    case WizardStep::Images:
        return Images;
    case WizardStep::Text:
        return Text;
    case WizardStep::External:
        return External;
    }
    return false;
}

WizardStep NextStep(WizardStep from, const ChosenKinds& kinds)
{
    int step = static_cast<int>(from);
    // With only Audio ticked, Next from ScanSetup passes over Applications and Video and returns
    // Audio. From Summary the loop does not run and Summary comes back.
    while (step < static_cast<int>(WizardStep::Summary)) {
        ++step;
        if (kinds.Takes(static_cast<WizardStep>(step)))
            return static_cast<WizardStep>(step);
    }
    return WizardStep::Summary;
}

WizardStep PreviousStep(WizardStep from, const ChosenKinds& kinds)
{
    int step = static_cast<int>(from);
    while (step > static_cast<int>(WizardStep::ScanSetup)) {
        --step;
        if (kinds.Takes(static_cast<WizardStep>(step)))
            return static_cast<WizardStep>(step);
    }
    return WizardStep::ScanSetup;
}

} // namespace telva
