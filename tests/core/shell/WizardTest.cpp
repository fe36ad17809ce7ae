/*
 * Follows the wizard's step functions along whole routes and compares them with routes written out
 * by hand. A string of letters becomes a ChosenKinds, FirstStep and NextStep are followed up to
 * the summary, then PreviousStep is followed from the summary to the scan setup. Both directions
 * are checked against the same Road, so a screen that is skipped one way but not the other fails.
 */
#include "shell/Wizard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telva {
namespace {

using S = WizardStep;

// Letters may come in any order. A letter left out leaves its kind unchosen, so an empty string
// chooses nothing.
ChosenKinds Kinds(const std::string& letters)
{
    // e=executables v=video a=audio i=images t=text x=external
    ChosenKinds kinds;
    kinds.Executables = letters.find('e') != std::string::npos;
    kinds.Video = letters.find('v') != std::string::npos;
    kinds.Audio = letters.find('a') != std::string::npos;
    kinds.Images = letters.find('i') != std::string::npos;
    kinds.Text = letters.find('t') != std::string::npos;
    kinds.External = letters.find('x') != std::string::npos;
    return kinds;
}

struct Road {
    std::string kinds;
    std::vector<S> forward; // from the first screen after the scan to the summary
};

class WizardRoads : public testing::TestWithParam<Road> {};

TEST_P(WizardRoads, NextWalksTheChosenScreensAndBackWalksThemReturning)
{
    const ChosenKinds kinds = Kinds(GetParam().kinds);
    const std::vector<S>& road = GetParam().forward;

    std::vector<S> walked{FirstStep(kinds)};
    while (walked.back() != S::Summary)
        walked.push_back(NextStep(walked.back(), kinds));
    EXPECT_EQ(walked, road);

    std::vector<S> back{S::Summary};
    while (back.back() != S::ScanSetup)
        back.push_back(PreviousStep(back.back(), kinds));
    // For "vx" this gives Summary, External, Video; ScanSetup is added because the forward road
    // starts after it.
    std::vector<S> expectedBack(road.rbegin(), road.rend());
    expectedBack.push_back(S::ScanSetup);
    EXPECT_EQ(back, expectedBack);
}

INSTANTIATE_TEST_SUITE_P(
    ChosenKinds, WizardRoads,
    testing::Values(Road{"evaitx", {S::Applications, S::Video, S::Audio, S::Images, S::Text, S::External, S::Summary}},
                    Road{"vx", {S::Video, S::External, S::Summary}}, Road{"ei", {S::Applications, S::Images, S::Summary}},
                    Road{"t", {S::Text, S::Summary}}, Road{"x", {S::External, S::Summary}},
                    Road{"e", {S::Applications, S::Summary}}, Road{"", {S::Summary}}));

} // namespace
} // namespace telva
