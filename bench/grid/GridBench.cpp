// Filling and sorting a grid the size of a large disc's file list, the way the review screens
// do it: blocks of 500 tab-separated lines written with redrawing off, then a sort by name.
#include "shell/Grid.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Times loading 100,000 rows of text into a grid widget and sorting them, together and apart.
// Blocks makes the text once, Fill writes it block by block into a grid from ShownGrid, and SortBy
// orders the rows by one column. The grid works on its current cell and selection, so Fill and
// SortBy set these before the call that uses them. A fresh grid is made for each pass and
// destroyed with the clock stopped.
constexpr int kRows = 100000;
constexpr int kBlock = 500;
// Columns count from 0: status, path, name, size, extension.
constexpr int kNameColumn = 2;
constexpr int kSizeColumn = 3;

// The blocks of text, made once: status, path, name, size, extension; names in random order.
const std::vector<QString>& Blocks()
{
    // Built on the first call and kept. The benchmarks call Blocks before their loops so that this
    // work isn't timed.
    static const std::vector<QString> blocks = [] {
        std::vector<int> ids(kRows);
        std::iota(ids.begin(), ids.end(), 0);
        // The fixed seed gives the same shuffled order on each run, so timings can be compared.
        std::mt19937 random(20240611);
        std::shuffle(ids.begin(), ids.end(), random);
        std::vector<QString> result;
        // The heading opens the first block only, which therefore has 501 lines where the others
        // have 500.
        QString block = QStringLiteral("\tPath\tFile Name\tFile Size\tFile Ext.\r");
        for (int i = 0; i < kRows; ++i) {
            const QString name = QStringLiteral("FILE%1.DAT").arg(ids[static_cast<size_t>(i)], 6, 10, QLatin1Char('0'));
            const QString status = i % 7 == 0 ? QStringLiteral("Zip") : QString();
            block += status + QLatin1Char('\t') + QStringLiteral("D:\\DATA\\DIR%1\\").arg(i % 300) + name
                     + QLatin1Char('\t') + name + QLatin1Char('\t') + QString::number(ids[static_cast<size_t>(i)] % 5000)
                     + QStringLiteral(" KB\tDAT\r");
            // The second test closes a shorter last block if kRows is not a multiple of kBlock.
            // With the present numbers there are 200 full blocks.
            if ((i + 1) % kBlock == 0 || i + 1 == kRows) {
                result.push_back(block);
                block.clear();
            }
        }
        return result;
    }();
    return blocks;
}

std::unique_ptr<telva::Grid> ShownGrid()
{
    auto grid = std::make_unique<telva::Grid>();
    grid->resize(600, 250);
    grid->show();
    QCoreApplication::processEvents();
    return grid;
}

void Fill(telva::Grid& grid)
{
    grid.SetRedraw(false);
    grid.SetRows(0);
    grid.SetCols(5);
    // Width 0 hides the path column, but its text is still loaded.
    grid.SetColWidth(1, 0);
    int listed = 0;
    int firstEmpty = 0;
    for (const QString& block : Blocks()) {
        // Counts data rows without the heading: the first block has 501 line ends and adds 500,
        // later ones add 500 each.
        listed += static_cast<int>(block.count(QLatin1Char('\r'))) - (firstEmpty == 0 ? 1 : 0);
        // The rows must exist before they are selected. Row 0 is the heading, hence one more than
        // listed.
        grid.SetRows(listed + 1);
        // Selects the block's target, columns 0 to 4, for SetClip to fill. The first block goes to
        // rows 0 to 500, the second to rows 501 to 1000.
        grid.SetRow(firstEmpty);
        grid.SetCol(0);
        grid.SetRowSel(listed);
        grid.SetColSel(4);
        grid.SetClip(block);
        firstEmpty = listed + 1;
        QCoreApplication::processEvents();
    }
    // Row 0 becomes a fixed heading only after its text has been written as an ordinary row.
    grid.SetFixedRows(1);
    grid.SetRow(0);
    grid.SetCol(0);
    grid.SetRedraw(true);
}

void SortBy(telva::Grid& grid, int col, telva::GridSortOrder order)
{
    grid.SetRow(0);
    // Sort takes no column, so the current one has to be set first; afterwards the current column
    // goes back to 0.
    grid.SetCol(col);
    grid.Sort(order);
    grid.SetCol(0);
}

void BM_FillAndSortByName(benchmark::State& state)
{
    Blocks();
    for (auto _ : state) {
        auto grid = ShownGrid();
        Fill(*grid);
        SortBy(*grid, kNameColumn, telva::GridSortOrder::GenericAscending);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(grid->TextMatrix(1, kNameColumn));
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}

void BM_Fill(benchmark::State& state)
{
    Blocks();
    for (auto _ : state) {
        auto grid = ShownGrid();
        Fill(*grid);
        benchmark::DoNotOptimize(grid->Rows());
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
}

void BM_Sort(benchmark::State& state)
{
    Blocks();
    const auto order = static_cast<telva::GridSortOrder>(state.range(0));
    // Numeric orders sort the size column, others the name column.
    const int col = order == telva::GridSortOrder::NumericAscending || order == telva::GridSortOrder::NumericDescending
                        ? kSizeColumn
                        : kNameColumn;
    for (auto _ : state) {
        // Filling is repeated for each pass because a grid already sorted would give the next sort
        // different work; the clock runs for the sort alone.
        state.PauseTiming();
        auto grid = ShownGrid();
        Fill(*grid);
        state.ResumeTiming();
        SortBy(*grid, col, order);
        benchmark::DoNotOptimize(grid->TextMatrix(1, col));
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_FillAndSortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)
    ->Arg(static_cast<int>(telva::GridSortOrder::GenericAscending))
    ->Arg(static_cast<int>(telva::GridSortOrder::NumericDescending))
    ->ArgName("order")
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks the platform when it is constructed. A platform
    // set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
