// Hashing the files of a 2 GB master against sha256sum over the same files, and a whole scan
// that hashes every file against cat of all its bytes, all from a warm cache (each is run once
// before it is timed). The files are made once and kept in $TMPDIR/telva-bench-hash.
#include "hash/ManifestVerify.h"
#include "hash/ScanHashes.h"
#include "scan/ScanEngine.h"
#include "shell/ScanSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <benchmark/benchmark.h>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int FileCount = 200;
constexpr qsizetype FileBytes = qsizetype(10) * 1000 * 1000; // 200 files of 10 MB: 2 GB

QString Master()
{
    const QString root = QDir::tempPath() + QStringLiteral("/telva-bench-hash/master");
    const QString done = root + QStringLiteral(".done");
    if (QFile::exists(done))
        return root;
    QDir(root).removeRecursively();
    QByteArray block(FileBytes, Qt::Uninitialized);
    quint64 state = 88172645463325252ULL;
    for (int f = 0; f < FileCount; ++f) {
        for (qsizetype i = 0; i + 8 <= block.size(); i += 8) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::memcpy(block.data() + i, &state, 8);
        }
        const QString folder = root + QStringLiteral("/disc%1").arg(f % 10);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/file%1.bin").arg(f));
        if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size())
            return {};
    }
    QFile(done).open(QIODevice::WriteOnly);
    return root;
}

QStringList MasterFiles(const QString& root)
{
    QStringList files;
    for (const QByteArray& relative : telva::ListDriveFiles(QFile::encodeName(root)).Files)
        files.append(root + u'/' + QFile::decodeName(relative));
    return files;
}

void HashMaster(benchmark::State& state)
{
    const QByteArray root = QFile::encodeName(Master());
    const int workers = static_cast<int>(state.range(0));
    telva::HashFolder(root, workers); // warm the cache
    qint64 bytes = 0;
    for (auto _ : state) {
        const telva::FolderManifest manifest = telva::HashFolder(root, workers);
        benchmark::DoNotOptimize(manifest.Entries.data());
        bytes += qint64(manifest.Entries.size()) * FileBytes;
    }
    state.SetBytesProcessed(bytes);
    state.counters["files"] = FileCount;
}
BENCHMARK(HashMaster)
    ->Arg(4)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("workers")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void Sha256sumMaster(benchmark::State& state)
{
    const QStringList files = MasterFiles(Master());
    const auto run = [&files] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("sha256sum"), files);
        process.waitForFinished(-1);
    };
    run(); // warm the cache
    for (auto _ : state)
        run();
    state.SetBytesProcessed(qint64(state.iterations()) * FileCount * FileBytes);
}
BENCHMARK(Sha256sumMaster)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

QString Home()
{
    const QString home = QDir::tempPath() + QStringLiteral("/telva-bench-hash/home");
    QDir().mkpath(home + QStringLiteral("/extract"));
    qputenv("TELVA_HOME", QFile::encodeName(home));
    return home;
}

// The scan as the command line runs it for a report: walk, classification and the hash of every
// file, overlapped. The master holds no archives, so nothing is expanded.
void ScanWithHashes(benchmark::State& state)
{
    const QString master = Master();
    Home();
    const auto scan = [&master] {
        telva::ScanHashes hashes;
        telva::ScanEngine engine(telva::Session());
        engine.HashFilesInto(&hashes);
        engine.ScanFiles(master);
        hashes.Finish();
        return hashes.Manifest(QFile::encodeName(master)).size();
    };
    scan(); // warm the cache
    for (auto _ : state)
        benchmark::DoNotOptimize(scan());
    state.SetBytesProcessed(qint64(state.iterations()) * FileCount * FileBytes);
}
BENCHMARK(ScanWithHashes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void CatMaster(benchmark::State& state)
{
    const QStringList files = MasterFiles(Master());
    const auto run = [&files] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("cat"), files);
        process.waitForFinished(-1);
    };
    run(); // warm the cache
    for (auto _ : state)
        run();
    state.SetBytesProcessed(qint64(state.iterations()) * FileCount * FileBytes);
}
BENCHMARK(CatMaster)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
