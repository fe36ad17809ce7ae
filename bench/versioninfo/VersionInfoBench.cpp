// Reads the version information of 1,000 executables (copies of the PE fixtures) and, in the
// same run, has exiftool read the same files, then prints both rates and their ratio.
#include "licence/VersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int FileCount = 1000;

// Owns the copies for the whole process; the folder is deleted with this object at exit, after the
// results are printed.
std::unique_ptr<QTemporaryDir> g_folder;
QStringList g_files;
// Zero means that the benchmark did not run, and main then leaves its line out.
double g_oursSecondsPerRun = 0;
double g_exiftoolSecondsPerRun = 0;

bool CreateFiles()
{
    const QDir fixtures(QStringLiteral(TELVA_TEST_DATA "/pe"));
    const QStringList sources = fixtures.entryList({QStringLiteral("*.dll"), QStringLiteral("*.exe")}, QDir::Files);
    g_folder = std::make_unique<QTemporaryDir>();
    if (sources.isEmpty() || !g_folder->isValid())
        return false;
    for (int i = 0; i < FileCount; ++i) {
        const QString& source = sources[i % sources.size()];
        // The sources are reused in turn, so the number in front keeps the names apart, while the
        // ending stays the source's own. With three sources, file 7 is a copy of sources[1] and
        // its name starts with "0007-".
        const QString target = g_folder->filePath(QStringLiteral("%1-%2").arg(i, 4, 10, QLatin1Char('0')).arg(source));
        if (!QFile::copy(fixtures.filePath(source), target))
            return false;
        g_files << target;
    }
    return true;
}

// Returns the mean seconds per run, which main needs after the library has finished. The library
// may call a benchmark several times while it looks for a run count; each call overwrites the
// stored mean, so the last one remains.
template <typename Work>
double TimedLoop(benchmark::State& state, Work work)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
    return total / double(state.iterations());
}

void BM_ReadVersionInfo(benchmark::State& state)
{
    g_oursSecondsPerRun = TimedLoop(state, [] {
        int found = 0;
        for (const QString& file : g_files) {
            telva::VersionInfoFields fields;
            found += telva::ReadVersionInfo(file, fields) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    });
}

void BM_Exiftool(benchmark::State& state)
{
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (exiftool.isEmpty()) {
        state.SkipWithError("exiftool is not installed");
        return;
    }
    g_exiftoolSecondsPerRun = TimedLoop(state, [&] {
        // A single process reads the whole folder, so its start-up is spread over the 1,000 files.
        QProcess peer;
        peer.setStandardOutputFile(QProcess::nullDevice());
        peer.start(exiftool, {QStringLiteral("-j"), QStringLiteral("-q"), g_folder->path()});
        peer.waitForFinished(-1);
    });
}

BENCHMARK(BM_ReadVersionInfo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
// Real time is needed because exiftool works in a child process, whose processor time would not
// show in this one's.
BENCHMARK(BM_Exiftool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!CreateFiles()) {
        std::fprintf(stderr, "cannot prepare the %d files\n", FileCount);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (g_oursSecondsPerRun > 0)
        std::printf("ReadVersionInfo: %.0f files/s\n", FileCount / g_oursSecondsPerRun);
    if (g_exiftoolSecondsPerRun > 0)
        std::printf("exiftool -j:     %.0f files/s\n", FileCount / g_exiftoolSecondsPerRun);
    // With 0.05 s against 2 s per run, the lines show 20,000 and 500 files/s and a ratio of 40.0x.
    if (g_oursSecondsPerRun > 0 && g_exiftoolSecondsPerRun > 0)
        std::printf("ratio:           %.1fx faster (goal: at least 20x)\n",
                    g_exiftoolSecondsPerRun / g_oursSecondsPerRun);
    return 0;
}
