// The matching of found executables against the component catalogue and the client's
// licences, in memory (detail for bench/run's whole-process audit rows). The plain walk over
// the whole catalogue per executable is kept only to check that the index gives the same results.
#include "licence/ApplicationMatching.h"

#include "shell/FileHelpers.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>

namespace telva {
namespace {

// Compares two ways of deciding which found executables are known and licensed: a lookup through
// ComponentIndex and a plain walk over the whole catalogue. TheData makes one fixed set of input
// that both share. The benchmarks leave their seconds per iteration in indexedSeconds and
// plainSeconds, which main reads once they are done. SameResults then runs both ways again and
// checks that they agree, so a change to the matching rules has to be made in PlainWalk as well.
constexpr int kApplications = 10000;
constexpr int kComponentsPerApp = 5; // 50,000 components
constexpr int kLicences = 5000;
constexpr int kExecutables = 20000;

// The client's licences are held twice with the same ids: as a list for the plain walk and as a
// set for the indexed match.
struct Data {
    QList<CatalogueRow> catalogue;
    QList<qint64> licences; // as read, for the plain walk
    QSet<qint64> licensedApps;
    QStringList executables;
};

// Built on the first call and then shared read-only. The fixed seed keeps the random choices the
// same from run to run.
const Data& TheData()
{
    static const Data data = [] {
        Data d;
        std::mt19937 random(20240229);
        for (int app = 1; app <= kApplications; ++app) {
            for (int part = 0; part < kComponentsPerApp; ++part) {
                // Mixed case as typed by the operators; the found names are upper case.
                d.catalogue.append({app, QStringLiteral("Comp%1_%2.exe").arg(app).arg(part),
                                    QStringLiteral("Application %1").arg(app), app % 2 == 0});
            }
        }
        // A few names shared by two applications, as when a runtime ships with both.
        for (int app = 1; app <= 200; ++app)
            d.catalogue.append({kApplications + app, QStringLiteral("Comp%1_0.exe").arg(app),
                                QStringLiteral("Shared %1").arg(app), true});
        std::uniform_int_distribution<int> anyApp(1, kApplications);
        // Draws until there are 5,000 different ids; the check keeps repeats out of the list too.
        // Ids above kApplications are never drawn, so the 200 shared applications, which require a
        // licence, never have one.
        while (d.licensedApps.size() < kLicences) {
            const qint64 app = anyApp(random);
            if (!d.licensedApps.contains(app)) {
                d.licensedApps.insert(app);
                d.licences.append(app);
            }
        }
        std::uniform_int_distribution<int> anyPart(0, kComponentsPerApp - 1);
        std::uniform_int_distribution<int> percent(0, 99);
        for (int file = 0; file < kExecutables; ++file) {
            // About 80 in 100 names, some 16,000 files, come from the catalogue. The rest are
            // numbered UNKNOWN names that match nothing.
            const QString name = percent(random) < 80
                ? QStringLiteral("COMP%1_%2.EXE").arg(anyApp(random)).arg(anyPart(random))
                : QStringLiteral("UNKNOWN%1.EXE").arg(file);
            d.executables.append(
                QDir::toNativeSeparators(QStringLiteral("D:/DISC/FOLDER%1/").arg(file % 97)) + name);
        }
        return d;
    }();
    return data;
}

// The walk the index replaces: every catalogue row for every executable, and every
// licence of the client for every matching row that needs one.
QList<ExecutableMatch> PlainWalk(const Data& d)
{
    QList<ExecutableMatch> matches;
    matches.reserve(d.executables.size());
    for (const QString& path : d.executables) {
        ExecutableMatch match;
        match.Path = path;
        match.FileName = FileNameFromPath(path).toUpper();
        // The loop doesn't stop at a match, so with a shared name the last row gives AppName and
        // any one row can set Licensed. COMP5_0.EXE matches application 5, which needs no licence,
        // and then 10005, which does: the result is "Shared 5", licensed.
        for (const CatalogueRow& row : d.catalogue) {
            // Ignores case, since the catalogue has "Comp5_0.exe" and FileName is upper case.
            if (row.ExeName.compare(match.FileName, Qt::CaseInsensitive) != 0)
                continue;
            match.AppName = row.AppName;
            match.Known = true;
            // No licence needed counts as licensed. The continue skips the licence list but not
            // the remaining catalogue rows.
            if (!row.RequiresLicence) {
                match.Licensed = true;
                continue;
            }
            for (const qint64 licence : d.licences) {
                if (licence == row.AppId)
                    match.Licensed = true;
            }
        }
        // Added for unknown files as well, so the result has one entry per executable, in the
        // order of the input.
        matches.append(match);
    }
    return matches;
}

QList<ExecutableMatch> IndexedMatch(const Data& d)
{
    const ComponentIndex index(d.catalogue);
    return MatchAgainstCatalogue(d.executables, index, d.licensedApps);
}

double indexedSeconds = 0;

// Call it after the loop, when the iteration count is final. The time covers everything since
// start, so start has to be taken just before the loop.
double SecondsPerIteration(benchmark::State& state, const std::chrono::steady_clock::time_point& start)
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / static_cast<double>(state.iterations());
}

// Includes building the index, as each run does.
void BM_IndexedMatch(benchmark::State& state)
{
    // Fetched before the clock starts, so that making the data isn't part of the measured time.
    const Data& d = TheData();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(IndexedMatch(d));
    // The library may call this function several times while it looks for a good iteration count;
    // the last call's figure remains.
    indexedSeconds = SecondsPerIteration(state, start);
    state.counters["executables"] = kExecutables;
    state.counters["components"] = static_cast<double>(d.catalogue.size());
}
BENCHMARK(BM_IndexedMatch)->Unit(benchmark::kMillisecond);

// The two halves of the indexed match.
void BM_BuildIndex(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ComponentIndex(TheData().catalogue));
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

void BM_MatchThroughIndex(benchmark::State& state)
{
    // Built once outside the loop, so that only the lookups are timed.
    const ComponentIndex index(TheData().catalogue);
    for (auto _ : state)
        benchmark::DoNotOptimize(MatchAgainstCatalogue(TheData().executables, index, TheData().licensedApps));
}
BENCHMARK(BM_MatchThroughIndex)->Unit(benchmark::kMillisecond);

// Compares entry by entry, so the order must agree as well as the contents.
bool SameResults()
{
    const QList<ExecutableMatch> plain = PlainWalk(TheData());
    const QList<ExecutableMatch> indexed = IndexedMatch(TheData());
    if (plain.size() != indexed.size())
        return false;
    for (qsizetype at = 0; at < plain.size(); ++at) {
        const ExecutableMatch& a = plain.at(at);
        const ExecutableMatch& b = indexed.at(at);
        if (a.Path != b.Path || a.FileName != b.FileName || a.Known != b.Known || a.Licensed != b.Licensed
            || a.AppName != b.AppName)
            return false;
    }
    return true;
}

} // namespace
} // namespace telva

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using telva::indexedSeconds;
    if (indexedSeconds > 0) {
        std::printf("indexed match: %.1f ms for 20,000 executables against 50,200 components and 5,000 licences\n",
                    indexedSeconds * 1000);
    }
    std::printf("same results: %s\n", telva::SameResults() ? "yes" : "NO");
    return 0;
}
