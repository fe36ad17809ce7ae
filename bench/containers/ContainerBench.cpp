// The content probe's cost on a 100,000-file walk against find (probing on the scan's worker pool), and expansion of
// 7-Zip and Cabinet archives of 20,000 files against bsdtar. Trees and archives are made once and kept in
// $TMPDIR/telva-bench-containers.
#include "scan/ContainerFormats.h"
#include "scan/ContentProbe.h"
#include "scan/ContentProbePool.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Times two jobs against command-line tools: walking a tree of 100,000 files with and without the
// content probe, and unpacking archives of small files. MakeTree and MakeArchive build their data
// under one cache folder and return the existing copy on later calls, so the benchmarks ask for it
// before their timed loops. Walk counts files and hands plain ones to a probe pool, and WalkTree
// then collects the pool's results. RatioReporter stores times by benchmark name during the run,
// and main turns them into ratios afterwards.
QString CacheFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/telva-bench-containers");
    QDir().mkpath(folder);
    return folder;
}

void RunQuiet(const QString& program, const QStringList& arguments, const QString& folder = QString())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // -1 lifts QProcess's default limit of 30 seconds. With the limit, a long packing job would
    // still be running when the QProcess is destroyed, which kills it.
    process.waitForFinished(-1);
}

// 50 × 100 folders of 20 files of 600 bytes each, with the heads a disc holds: programs, archives
// and plain data, so that the probe reads as it would on a real master.
QString MakeTree()
{
    const QString root = CacheFolder() + QStringLiteral("/tree-100k");
    // The marker lies beside the tree, not in it, so it doesn't add to the file count. It is
    // created last, so a tree without one was left half built and is removed and made again.
    const QString done = root + QStringLiteral(".done");
    if (QFile::exists(done))
        return root;
    QDir(root).removeRecursively();
    QByteArray program(600, '\0');
    program.replace(0, 2, "MZ");
    // The four bytes at 0x3C of a DOS header give the offset of the PE header, low byte first. The
    // other three are already zero, so this one byte makes the offset 0x80, where the next line
    // puts the signature.
    program[0x3C] = char(0x80);
    // The length is given because the signature holds zero bytes, at which a plain literal would
    // be cut to "PE".
    program.replace(0x80, 4, QByteArray("PE\0\0", 4));
    const std::array<QByteArray, 4> heads = {program, QByteArray("PK\x03\x04") + QByteArray(596, 'z'),
                                             QByteArray(600, 't'), QByteArray("MSCF") + QByteArray(596, '\0')};
    for (int f = 0; f < 50; ++f) {
        for (int s = 0; s < 100; ++s) {
            const QByteArray folder
                = QFile::encodeName(root) + "/top" + QByteArray::number(f) + "/sub" + QByteArray::number(s);
            QDir().mkpath(QFile::decodeName(folder));
            for (int i = 0; i < 20; ++i) {
                const QByteArray file = folder + "/file" + QByteArray::number(i) + ".dat";
                const int fd = ::open(file.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
                // The four heads take turns, so a folder of 20 files gets five of each and the
                // whole tree 25,000 of each.
                const QByteArray& head = heads[std::size_t(i) % heads.size()];
                (void)!::write(fd, head.constData(), std::size_t(head.size()));
                ::close(fd);
            }
        }
    }
    QFile(done).open(QIODevice::WriteOnly);
    return root;
}

// Lists every file below `path` through open folder handles; with a pool, every plain file is
// queued for probing as the scan does it, and the walk ends when the last probe is done.
long long Walk(int parent, const char* name, const QByteArray& path, telva::ContentProbePool* pool)
{
    // Opening relative to the parent's handle means the system resolves one name per level, not
    // the whole path again. O_NOFOLLOW makes a symbolic link fail here, and a folder that can't be
    // opened counts as 0 files.
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    DIR* folder = ::fdopendir(fd);
    // On success the DIR owns fd and closedir closes it; on failure fd is still ours and must be
    // closed by hand.
    if (folder == nullptr) {
        ::close(fd);
        return 0;
    }
    long long files = 0;
    // Names are copied because an entry is valid only until the next readdir on the same folder.
    // Subfolders wait until the reading loop is over.
    std::vector<std::string> subfolders;
    while (const dirent* entry = ::readdir(folder)) {
        // Skips exactly "." and "..", which would make the walk loop; other names that start with
        // a dot are counted.
        if (entry->d_name[0] == '.' && (entry->d_name[1] == 0 || (entry->d_name[1] == '.' && entry->d_name[2] == 0)))
            continue;
        if (entry->d_type == DT_DIR) {
            subfolders.emplace_back(entry->d_name);
            continue;
        }
        // Whatever isn't a folder counts as a file, links included, but only regular files go to
        // the pool.
        ++files;
        if (pool != nullptr && entry->d_type == DT_REG)
            pool->Submit(path + '/' + entry->d_name, QString());
    }
    // The folder stays open while its subfolders are walked, since dirfd is their parent handle.
    // One handle is held per level: three in this tree (root, top, sub).
    for (const std::string& sub : subfolders)
        files += Walk(::dirfd(folder), sub.c_str(), path + '/' + sub.c_str(), pool);
    ::closedir(folder);
    return files;
}

long long WalkTree(const QByteArray& tree, telva::ContentProbePool* pool, long long& programs)
{
    const long long files = Walk(AT_FDCWD, tree.constData(), tree, pool);
    // Finish comes after the whole walk, when nothing more will be submitted. Without a pool the
    // count is 0.
    programs = pool != nullptr ? static_cast<long long>(pool->Finish().size()) : 0;
    return files;
}

void WalkOnly(benchmark::State& state)
{
    const QByteArray tree = QFile::encodeName(MakeTree());
    long long programs = 0;
    // An untimed first walk brings the folder entries into the system's cache, so the timed walks
    // don't pay for the disk.
    long long files = WalkTree(tree, nullptr, programs);
    for (auto _ : state)
        files = WalkTree(tree, nullptr, programs);
    state.counters["files"] = double(files);
}
// MinTime becomes part of the benchmark's name, as in "WalkAndProbe/min_time:2.000". Changing it
// on one of the compared benchmarks means changing the name in main too.
BENCHMARK(WalkOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void WalkAndProbe(benchmark::State& state)
{
    const QByteArray tree = QFile::encodeName(MakeTree());
    // One pool serves the warm-up and the timed walks, so creating it isn't timed, while the wait
    // in Finish is.
    telva::ContentProbePool pool;
    long long programs = 0;
    long long files = WalkTree(tree, &pool, programs);
    for (auto _ : state)
        files = WalkTree(tree, &pool, programs);
    state.counters["files"] = double(files);
    state.counters["programs"] = double(programs);
}
BENCHMARK(WalkAndProbe)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void FindOnProbedTree(benchmark::State& state)
{
    const QString tree = MakeTree();
    // Warms the cache as the walks do. The timed figure includes starting the find process.
    RunQuiet(QStringLiteral("find"), {tree, QStringLiteral("-type"), QStringLiteral("f")});
    for (auto _ : state)
        RunQuiet(QStringLiteral("find"), {tree, QStringLiteral("-type"), QStringLiteral("f")});
}
BENCHMARK(FindOnProbedTree)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 20,000 files of 2 KiB of text in 100 folders, packed as 7-Zip or as a Cabinet.
QString MakeArchive(const QString& kind)
{
    const QString archive = CacheFolder() + QStringLiteral("/small-files.") + kind;
    if (QFile::exists(archive))
        return archive;
    const QString source = CacheFolder() + QStringLiteral("/small-files");
    // The source files serve both archive kinds and have their own marker, so the second kind
    // packs what the first one left.
    if (!QFile::exists(source + QStringLiteral(".done"))) {
        QDir(source).removeRecursively();
        for (int i = 0; i < 20000; ++i) {
            // File 1234 goes to d34/file1234.txt, which gives 200 files in each of the 100
            // folders.
            const QString folder = source + QStringLiteral("/d%1").arg(i % 100, 2, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/file%1.txt").arg(i));
            file.open(QIODevice::WriteOnly);
            QByteArray text;
            // The words follow from i and w alone, so the text is the same whenever it is made.
            // File 1 starts "7919 12648 ", the second word being (7919 + 104729) % 100000.
            for (int w = 0; text.size() < 2048; ++w)
                text += QByteArray::number((i * 7919 + w * 104729) % 100000) + ' ';
            file.write(text.left(2048));
        }
        QFile(source + QStringLiteral(".done")).open(QIODevice::WriteOnly);
    }
    // Relative names, since the packers run inside the source folder; the archive then holds d00
    // to d99 at its top.
    QStringList folders;
    for (int d = 0; d < 100; ++d)
        folders.append(QStringLiteral("d%1").arg(d, 2, 10, QLatin1Char('0')));
    if (kind == u"7z") {
        RunQuiet(QStringLiteral("7z"),
                 QStringList {QStringLiteral("a"), QStringLiteral("-bd"), archive + QStringLiteral(".part.7z")}
                     + folders,
                 source);
        // The final name appears only by this rename, so packing that is broken off leaves nothing
        // that the check at the top would take for a finished archive.
        QFile::rename(archive + QStringLiteral(".part.7z"), archive);
    } else {
        QStringList files;
        for (int i = 0; i < 20000; ++i)
            files.append(QStringLiteral("d%1/file%2.txt").arg(i % 100, 2, 10, QLatin1Char('0')).arg(i));
        RunQuiet(QStringLiteral("gcab"),
                 QStringList {QStringLiteral("-c"), QStringLiteral("-z"), archive + QStringLiteral(".part")} + files,
                 source);
        QFile::rename(archive + QStringLiteral(".part"), archive);
    }
    return archive;
}

template<typename Expand> void ExpandIntoFreshFolder(benchmark::State& state, const QString& kind, Expand expand)
{
    const QString archive = MakeArchive(kind);
    const QString target = CacheFolder() + QStringLiteral("/expanded");
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass unpacks into an empty folder. Clearing it and the sync are kept out of the
        // timing; the sync writes out the previous pass's data so that it doesn't slow this one.
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        ::sync();
        state.ResumeTiming();
        expand(archive, target);
    }
    QDir(target).removeRecursively();
}

void ExtractWithTelva(benchmark::State& state, const QString& kind)
{
    ExpandIntoFreshFolder(state, kind, [&state](const QString& archive, const QString& target) {
        telva::ContainerExtractionRequest request;
        request.ContainerPath = QFile::encodeName(archive);
        request.TargetFolder = QFile::encodeName(target);
        const telva::ContainerExtraction result = telva::ExtractContainer(request);
        // Overwritten on each pass, so the report shows the count of the last one.
        state.counters["files"] = double(result.FilesWritten);
    });
}

void ExtractWithBsdtar(benchmark::State& state, const QString& kind)
{
    ExpandIntoFreshFolder(state, kind, [](const QString& archive, const QString& target) {
        RunQuiet(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), archive, QStringLiteral("-C"), target});
    });
}

void ExpandSevenZip(benchmark::State& state)
{
    ExtractWithTelva(state, QStringLiteral("7z"));
}
void BsdtarSevenZip(benchmark::State& state)
{
    ExtractWithBsdtar(state, QStringLiteral("7z"));
}
void ExpandCabinet(benchmark::State& state)
{
    ExtractWithTelva(state, QStringLiteral("cab"));
}
void BsdtarCabinet(benchmark::State& state)
{
    ExtractWithBsdtar(state, QStringLiteral("cab"));
}
BENCHMARK(ExpandSevenZip)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BsdtarSevenZip)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ExpandCabinet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BsdtarCabinet)->Unit(benchmark::kMillisecond)->Iterations(5);

class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Real time is used because the peers work in child processes, whose CPU time isn't
        // counted in this one. A later run of the same name replaces the earlier figure.
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void PrintRatio(const RatioReporter& reporter, const char* ours, const char* peer, double goal)
{
    const auto a = reporter.times.find(ours);
    const auto b = reporter.times.find(peer);
    // A benchmark left out by a filter has no entry, and then no ratio is printed. The last test
    // avoids dividing by zero.
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
        return;
    // Both times are per iteration and in milliseconds, so the units cancel: 30 ms against 20 ms
    // gives 1.50, which still meets a goal of 1.5.
    const double ratio = a->second / b->second;
    std::printf("%s / %s = %.2f (goal <= %.2f) %s\n", ours, peer, ratio, goal, ratio <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names need their full suffix from MinTime or Iterations; with any other spelling the
    // lookup finds nothing and the line is silently left out.
    PrintRatio(reporter, "WalkAndProbe/min_time:2.000", "FindOnProbedTree/min_time:2.000", 1.5);
    PrintRatio(reporter, "ExpandSevenZip/iterations:5", "BsdtarSevenZip/iterations:5", 1.1);
    PrintRatio(reporter, "ExpandCabinet/iterations:5", "BsdtarCabinet/iterations:5", 1.1);
    benchmark::Shutdown();
    return 0;
}
