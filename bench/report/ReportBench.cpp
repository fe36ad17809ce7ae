// A full report of a large disc: 100,000 files (80,000 of the four kinds, 20,000
// external) in all-files mode, with 10,000 checked entries. Every listed file is a
// real (sparse) file, since each one's size text is read while the report is written.
#include "licence/LicenceAudit.h"
#include "report/ReportWriter.h"
#include "report/SummaryCounts.h"
#include "shell/AppPaths.h"
#include "shell/FileHelpers.h"
#include "shell/ScanSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kFiles = 100000;
constexpr int kChecked = 10000;

// Owns the files on disc together with the session, counts and audit that describe them. The
// folder lives as long as the lists do, so the listed paths stay valid for every benchmark.
struct LargeDisc {
    QTemporaryDir root;
    telva::ScanSession session;
    telva::SummaryCounts counts;
    telva::LicenceAuditResult audit;

    LargeDisc()
    {
        const QString home = root.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        // The home is set before ReportsFolder() is asked for, so that the reports land under the
        // temporary root.
        qputenv("TELVA_HOME", QDir::toNativeSeparators(home).toLocal8Bit());
        QDir().mkpath(telva::ReportsFolder());

        const QString endings[] = {QStringLiteral(".avi"), QStringLiteral(".mp3"), QStringLiteral(".jpg"),
                                   QStringLiteral(".txt"), QStringLiteral(".bin")};
        const QString kinds[] = {QStringLiteral("Video"), QStringLiteral("Audio"), QStringLiteral("Image"),
                                 QStringLiteral("Text"), QStringLiteral("External")};
        int found[5] = {};
        int checked[5] = {};
        for (int i = 0; i < kFiles; ++i) {
            // A folder holds 1,000 files and is made when its first one comes up: file 2345 goes
            // to folder2, which was created at 2000.
            const QString folder = root.filePath(QStringLiteral("disc/folder%1").arg(i / 1000));
            if (i % 1000 == 0)
                QDir().mkpath(folder);
            // The kinds take turns, so each of the five gets 20,000 files. Kind 4 is the external
            // one and goes to its own list below.
            const int kind = i % 5;
            const QString real = QDir::toNativeSeparators(folder + QStringLiteral("/file%1").arg(i) + endings[kind]);
            // Resizing sets a length of 0 to 6,999 bytes without writing data, so the size texts
            // vary: file 7003 is 3 bytes long.
            QFile file(real);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(i % 7000)) {
                std::fprintf(stderr, "cannot create %s\n", qPrintable(real));
                std::exit(1);
            }
            const QString& listed = real;
            (kind == 4 ? session.ExternalFiles : session.FoundFiles).Append(listed);
            ++found[kind];
            // 100,000 / 10,000 makes this every tenth file. Multiples of ten are also multiples of
            // five, so each checked entry is of kind 0, Video, and the other four checked counts
            // stay 0.
            if (i % (kFiles / kChecked) == 0) {
                session.CheckedFilesLog.Append(
                    {listed + QStringLiteral(" (") + telva::FileSizeText(real) + QStringLiteral(")"), kinds[kind]});
                ++checked[kind];
            }
        }
        session.CatalogueNumber = QStringLiteral("BENCH-1");
        session.CurrentClientName = QStringLiteral("Bench Client");
        // Both label arrays follow the order of kinds[], because the loop below uses one index for
        // the labels and the tallies.
        QString* foundLabels[] = {&counts.lblVideoTotal, &counts.lblAudioTotal, &counts.lblImagesTotal,
                                  &counts.lblTextTotal, &counts.lblExternalTotal};
        QString* checkedLabels[] = {&counts.lblVideoChecked, &counts.lblAudioChecked, &counts.lblImagesChecked,
                                    &counts.lblTextChecked, &counts.lblExternalChecked};
        for (int kind = 0; kind < 5; ++kind) {
            *foundLabels[kind] = QString::number(found[kind]);
            *checkedLabels[kind] = QString::number(checked[kind]);
        }
        audit.UnknownCaption = QStringLiteral("Unknown Programs - 0");
    }
};

// The first caller pays for making the 100,000 files, and later calls get the same object. Callers
// fetch it before their timed loop, so the making is never measured.
LargeDisc& Disc()
{
    static LargeDisc disc;
    return disc;
}

void WriteFullReport(benchmark::State& state, telva::ReportType type)
{
    LargeDisc& disc = Disc();
    // Each run writes to this same path, so the size read after the loop is that of one report,
    // not a sum. It is 0 if no file was written.
    const QString path = telva::ReportFilePath(disc.session.CatalogueNumber, type);
    for (auto _ : state) {
        const auto failure = telva::WriteReportFile(path, disc.session, type, true, disc.counts, disc.audit);
        if (failure) {
            state.SkipWithError(qPrintable(failure->What));
            break;
        }
    }
    state.counters["bytes"] = double(QFile(path).size());
}

// The size texts of the same files alone: the share of the report that is FileSizeText.
void BM_SizeTextsAlone(benchmark::State& state)
{
    LargeDisc& disc = Disc();
    for (auto _ : state) {
        qsizetype length = 0;
        for (const telva::SessionList* list : {&disc.session.FoundFiles, &disc.session.ExternalFiles}) {
            for (const QString& path : list->Entries())
                length += telva::ListedFileSizeText(disc.session, path).size();
        }
        // Without a use of the sum the compiler could drop the work that produces it.
        benchmark::DoNotOptimize(length);
    }
}

void BM_HtmlReportAllFiles(benchmark::State& state)
{
    WriteFullReport(state, telva::ReportType::Html);
}
void BM_TextReportAllFiles(benchmark::State& state)
{
    WriteFullReport(state, telva::ReportType::PlainText);
}

// Goal: under 0.5 s per report.
BENCHMARK(BM_HtmlReportAllFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TextReportAllFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// The library chooses the number of runs needed to fill two seconds. Set beside the two report
// times, this figure shows how much of them goes on size texts.
BENCHMARK(BM_SizeTextsAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
