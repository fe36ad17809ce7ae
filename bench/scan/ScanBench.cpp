// Walk and classify against find, expansion against bsdtar, and the peak memory of a
// million-file scan. Trees and archives are made once and kept in $TMPDIR/telva-bench-scan.
#include "scan/ArchiveExpansion.h"
#include "scan/ScanEngine.h"
#include "shell/ScanSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Nothing here is removed at the end, so later runs skip the slow making of trees and archives.
QString CacheFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/telva-bench-scan");
    QDir().mkpath(folder);
    return folder;
}

// folders × subfolders leaf folders holding filesPerFolder files each, with mixed endings.
QString MakeTree(const QString& name, int folders, int subfolders, int filesPerFolder)
{
    const QString root = CacheFolder() + u'/' + name;
    // The marker lies beside the tree and is written last. A tree without it was left half made,
    // so it is removed and built anew. The marker knows only the name: a call with other counts
    // but an old name gets the old tree, so new counts need a new name.
    const QString done = root + QStringLiteral(".done");
    if (QFile::exists(done))
        return root;
    QDir(root).removeRecursively();
    static constexpr std::array endings = {".txt", ".jpg", ".doc", ".exe", ".mpg", ".dat", ".bin", ".readme"};
    for (int f = 0; f < folders; ++f) {
        for (int s = 0; s < subfolders; ++s) {
            const QByteArray folder
                = QFile::encodeName(root) + "/top" + QByteArray::number(f) + "/sub" + QByteArray::number(s);
            QDir().mkpath(QFile::decodeName(folder));
            for (int i = 0; i < filesPerFolder; ++i) {
                // The endings repeat every eight files, so file9 gets .jpg (9 % 8 = 1). The plain
                // open and close leave an empty file.
                const QByteArray file = folder + "/file" + QByteArray::number(i) + endings[i % endings.size()];
                ::close(::open(file.constData(), O_CREAT | O_WRONLY, 0644));
            }
        }
    }
    QFile(done).open(QIODevice::WriteOnly);
    return root;
}

// The fixed seed makes the same 20,000 texts, of at most 10,240 bytes, each time the archive is
// built. It is written under a .part name and renamed afterwards, so an interrupted write never
// passes for the finished archive.
QString MakeZip()
{
    const QString zip = CacheFolder() + QStringLiteral("/small-files.zip");
    if (QFile::exists(zip))
        return zip;
    // One arg() call replaces only the lowest-numbered marker, %1. The %2 in 'd%2d' therefore
    // reaches Python untouched as a field width: entry 105 is named "d 5/file105.txt".
    const QString script
        = QStringLiteral(
              "import zipfile, random\n"
              "random.seed(1)\n"
              "words = [bytes(random.choice(b'abcdefghijklmnopqrstuvwxyz') for _ in range(random.randint(2, 9))) "
              "for _ in range(5000)]\n"
              "with zipfile.ZipFile('%1.part', 'w', zipfile.ZIP_DEFLATED) as z:\n"
              "    for i in range(20000):\n"
              "        text = b' '.join(random.choice(words) for _ in range(1700))[:10240]\n"
              "        z.writestr('d%2d/file%d.txt' % (i % 100, i), text)\n")
              .arg(zip);
    QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), script});
    QFile::rename(zip + QStringLiteral(".part"), zip);
    return zip;
}

// Sets TELVA_HOME once for the process. Benchmarks that scan call it before they make their
// engine.
QString Home()
{
    static const QString home = [] {
        const QString folder = CacheFolder() + QStringLiteral("/home");
        QDir().mkpath(folder + QStringLiteral("/extract"));
        qputenv("TELVA_HOME", QFile::encodeName(folder));
        return folder;
    }();
    return home;
}

// Output goes to the null device, so the cost of printing it to a terminal is not charged to the
// peer. The wait has no time limit, and the exit status is not looked at.
void RunQuiet(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.waitForFinished(-1);
}

void WalkAndClassify(benchmark::State& state)
{
    // 50 × 100 × 20 gives the 100,000 files. FindTypeF passes the same name and counts, so both
    // measure one tree.
    const QString tree = MakeTree(QStringLiteral("tree-100k"), 50, 100, 20);
    Home();
    telva::ScanEngine engine(telva::Session());
    engine.ScanFiles(tree); // warm the cache
    for (auto _ : state)
        engine.ScanFiles(tree);
    state.counters["files"] = telva::Session().FilesScanned;
}
BENCHMARK(WalkAndClassify)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void FindTypeF(benchmark::State& state)
{
    const QString tree = MakeTree(QStringLiteral("tree-100k"), 50, 100, 20);
    // One untimed pass, as in WalkAndClassify, so that neither side pays for a cold file cache.
    RunQuiet(QStringLiteral("find"), {tree, QStringLiteral("-type"), QStringLiteral("f")});
    for (auto _ : state)
        RunQuiet(QStringLiteral("find"), {tree, QStringLiteral("-type"), QStringLiteral("f")});
}
BENCHMARK(FindTypeF)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Times only the expand call; both sides of the comparison go through here and so start from the
// same state. Between runs the target is emptied and sync pushes out pending writes, which would
// otherwise slow the next timed run.
template<typename Expand> void ExpandIntoFreshFolder(benchmark::State& state, Expand expand)
{
    const QString zip = MakeZip();
    const QString target = CacheFolder() + QStringLiteral("/expanded");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        ::sync();
        state.ResumeTiming();
        expand(zip, target);
    }
    QDir(target).removeRecursively();
}

void ExpandArchive(benchmark::State& state)
{
    ExpandIntoFreshFolder(state, [](const QString& zip, const QString& target) {
        // The test pass is part of the measured time, since its totals are needed to fill in the
        // request.
        const telva::ArchiveTest test = telva::TestArchive(QFile::encodeName(zip));
        telva::ExpansionRequest request;
        request.ArchivePath = QFile::encodeName(zip);
        request.TargetFolder = QFile::encodeName(target);
        request.DeclaredBytes = test.UnpackedBytes;
        request.DeclaredEntries = test.Entries;
        request.Progress = [](int) { return true; };
        telva::ExpandArchiveInto(request);
    });
}
BENCHMARK(ExpandArchive)->Unit(benchmark::kMillisecond)->Iterations(5);

void BsdtarExtract(benchmark::State& state)
{
    ExpandIntoFreshFolder(state, [](const QString& zip, const QString& target) {
        RunQuiet(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), zip, QStringLiteral("-C"), target});
    });
}
BENCHMARK(BsdtarExtract)->Unit(benchmark::kMillisecond)->Iterations(5);

// The scan runs in a child so that its peak resident size is its own.
void PeakMemoryOfAMillionFiles(benchmark::State& state)
{
    const QString tree = MakeTree(QStringLiteral("tree-1m"), 100, 100, 100);
    Home();
    for (auto _ : state) {
        // The pipe carries two numbers from the child to the parent, as memory changed after the
        // fork is not shared.
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            state.SkipWithError("pipe");
        const pid_t child = ::fork();
        if (child == 0) {
            telva::ScanEngine engine(telva::Session());
            engine.ScanFiles(tree);
            rusage usage {};
            ::getrusage(RUSAGE_SELF, &usage);
            // The child leaves through _exit, so it runs no exit handlers or static destructors
            // belonging to the parent.
            const long long values[2] = {usage.ru_maxrss, telva::Session().FilesScanned};
            (void)!::write(pipeFds[1], values, sizeof values);
            ::_exit(0);
        }
        // The parent closes its write end before reading, so a child that dies early gives end of
        // file instead of a read that never returns; both numbers then stay 0.
        long long values[2] = {0, 0};
        ::close(pipeFds[1]);
        (void)!::read(pipeFds[0], values, sizeof values);
        ::close(pipeFds[0]);
        ::waitpid(child, nullptr, 0);
        // Linux reports ru_maxrss in kilobytes, so 409,600 becomes 400 MB.
        state.counters["peak_rss_MB"] = double(values[0]) / 1024.0;
        state.counters["files"] = double(values[1]);
    }
}
BENCHMARK(PeakMemoryOfAMillionFiles)->Unit(benchmark::kSecond)->Iterations(1);

// Keeps each run's time so that the ratios against the peers can be printed at the end.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    // Stores the time per iteration under the full run name, and each counter under that name plus
    // "/" and its own. Passing the runs on to the base class keeps the usual console table.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
            for (const auto& [name, counter] : run.counters)
                counters[run.benchmark_name() + "/" + name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> counters;
};

// Prints nothing if either benchmark did not run, for instance when a filter left it out. Both
// times must be in the same unit, as they are divided directly: 120 ms against 100 ms gives 1.20.
void PrintRatio(const RatioReporter& reporter, const char* ours, const char* peer, double goal)
{
    const auto a = reporter.times.find(ours);
    const auto b = reporter.times.find(peer);
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
        return;
    const double ratio = a->second / b->second;
    // The unrounded ratio is compared, so 1.504 against a goal of 1.5 prints as 1.50 and still
    // MISSED.
    std::printf("%s / %s = %.2f (goal <= %.2f) %s\n", ours, peer, ratio, goal, ratio <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The library adds the settings to the name, so these strings must match the registrations
    // above. Changing a MinTime or Iterations value without changing them here makes the ratio
    // line vanish silently.
    PrintRatio(reporter, "WalkAndClassify/min_time:2.000", "FindTypeF/min_time:2.000", 1.5);
    PrintRatio(reporter, "ExpandArchive/iterations:5", "BsdtarExtract/iterations:5", 1.2);
    const auto peak = reporter.counters.find("PeakMemoryOfAMillionFiles/iterations:1/peak_rss_MB");
    if (peak != reporter.counters.end())
        std::printf("peak memory of a 1,000,000-file scan = %.0f MB (goal < 400 MB) %s\n", peak->second,
                    peak->second < 400 ? "met" : "MISSED");
    benchmark::Shutdown();
    return 0;
}
