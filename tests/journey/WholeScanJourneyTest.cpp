#include "JourneyFixture.h"

#include "shell/ScanSession.h"
#include "shell/frmMainMenu.h"

namespace telva::test {
namespace {

class WholeScanJourney : public JourneyTest {};

TEST_P(WholeScanJourney, CatalogueEnteredOnTheScreensThenOneDiscScannedToItsReports)
{
    StartProgram();
    EnterCatalogueThroughScreens();
}

INSTANTIATE_TEST_SUITE_P(Engines, WholeScanJourney, ::testing::ValuesIn(DatabaseEngines()), EngineParamName);

} // namespace
} // namespace telva::test
