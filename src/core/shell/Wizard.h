#pragma once

#include <array>
#include <optional>

namespace telva {

// The screens of one scan in their fixed order. The set-up screen starts the sequence and
// the summary ends it; the six in between take part when their kind was ticked.
enum class WizardStep { ScanSetup, Applications, Video, Audio, Images, Text, External, Summary };

// Which kinds were ticked on the set-up screen when Next or Back was pressed.
struct ChosenKinds {
    bool Executables = true;
    bool Video = true;
    bool Audio = true;
    bool Images = true;
    bool Text = true;
    bool External = true;

    [[nodiscard]] bool Takes(WizardStep step) const;
    [[nodiscard]] bool Any() const { return Executables || Video || Audio || Images || Text || External; }
};

// The screen Next leads to from a step: the next one taking part, else the summary.
WizardStep NextStep(WizardStep from, const ChosenKinds& kinds);
// The screen Back leads to: the previous one taking part, else the set-up screen.
WizardStep PreviousStep(WizardStep from, const ChosenKinds& kinds);
// The first screen after the scan.
inline WizardStep FirstStep(const ChosenKinds& kinds) { return NextStep(WizardStep::ScanSetup, kinds); }

} // namespace telva
