// How long the image screen and the external files screen take to fill their grids from
// session lists of 100,000 real (empty) files: the goal is under a second each.
#include "review/frmScanResultsImages.h"
#include "review/frmScanResultsOther.h"
#include "shell/FileHelpers.h"
#include "shell/ScanSession.h"
#include "shell/Services.h"
#include "shell/SmallWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace telva;

namespace {

constexpr int kFiles = 100000;

// Messages would only mean the fill failed; they are counted, never shown.
class CountingMessages final : public MessageService {
public:
    // Answers at once, so a message cannot hold up an unattended run; FillScreen later treats a
    // count above zero as a failure.
    MessageAnswer Show(const Message&) override
    {
        ++shown;
        return MessageAnswer::Ok;
    }
    int shown = 0;
};

struct Disc {
    QTemporaryDir home;
    QTemporaryDir root;
    QStringList images;
    QStringList others;
};

// Made once: 100,000 images and 100,000 other files in folders of 1,000.
Disc& TheDisc()
{
    // The lambda runs on the first call only. It also points TELVA_HOME at a temporary folder,
    // before a screen is built.
    static std::unique_ptr<Disc> disc = [] {
        auto made = std::make_unique<Disc>();
        qputenv("TELVA_HOME", QFile::encodeName(made->home.path()));
        for (const char* kind : {"PICS", "DATA"}) {
            // The view compares characters; comparing the bare pointers would not reliably tell
            // the two kinds apart.
            const bool images = QByteArrayView(kind) == "PICS";
            for (int i = 0; i < kFiles; ++i) {
                const QString folder
                    = QStringLiteral("%1/%2/D%3").arg(made->root.path(), QLatin1String(kind)).arg(i / 1000);
                if (i % 1000 == 0)
                    QDir().mkpath(folder);
                // The number is padded to six digits, so image 2345 becomes PICS/D2/F002345.jpg.
                const QString real = QStringLiteral("%1/F%2.%3")
                                         .arg(folder)
                                         .arg(i, 6, 10, QLatin1Char('0'))
                                         .arg(images ? QStringLiteral("jpg") : QStringLiteral("dat"));
                QFile file(real);
                if (!file.open(QIODevice::WriteOnly))
                    std::fprintf(stderr, "cannot make %s\n", qPrintable(real));
                const QString& listed = real;
                (images ? made->images : made->others).append(listed);
            }
        }
        // These describe the finished scan the screens expect: the drive is the root holding both
        // kinds, hence 200,000 files scanned.
        Session().ScanDrive = made->root.path();
        Session().FilesScanned = 2 * kFiles;
        return made;
    }();
    return *disc;
}

void Fill(SessionList& list, const QStringList& paths)
{
    list.Clear();
    for (const QString& path : paths)
        list.Append(path);
}

template<class Screen> void FillScreen(benchmark::State& state, bool images)
{
    Disc& disc = TheDisc();
    CountingMessages messages;
    // The service is a local object, so it has to be uninstalled before this function returns, or
    // the global pointer would dangle.
    InstallMessageService(&messages);
    // One list is filled and the other emptied, so nothing from the previous benchmark stays in
    // the shared session.
    Fill(Session().FoundFiles, images ? disc.images : QStringList {});
    Fill(Session().ExternalFiles, images ? QStringList {} : disc.others);
    int listed = 0;
    for (auto _ : state) {
        // Constructing the screen fills the grid, and that is what is timed. Destroying it and
        // clearing the checked log happen with the clock stopped, so each run starts from the same
        // session.
        auto screen = std::make_unique<Screen>(nullptr);
        listed = screen->ListedCount();
        state.PauseTiming();
        screen.reset();
        Session().CheckedFilesLog.Clear();
        state.ResumeTiming();
    }
    InstallMessageService(nullptr);
    if (listed != kFiles || messages.shown != 0)
        state.SkipWithError("the grid did not list every file");
    state.counters["rows"] = listed;
    // The counter is multiplied by the runs and divided by the elapsed time: 100,000 rows at half
    // a second a fill shows as 200,000 rows per second.
    state.counters["rows_per_s"] = benchmark::Counter(listed, benchmark::Counter::kIsIterationInvariantRate);
}

void FillImageGrid(benchmark::State& state)
{
    FillScreen<frmScanResultsImages>(state, true);
}
void FillExternalGrid(benchmark::State& state)
{
    FillScreen<frmScanResultsOther>(state, false);
}

// The external screen's size line walks the whole drive; its share of the fill.
void WalkScannedDrive(benchmark::State& state)
{
    // The root contains both kinds, so one walk passes 200,000 files, the same tree the external
    // screen is given as its drive.
    Disc& disc = TheDisc();
    double bytes = 0;
    for (auto _ : state)
        bytes = FolderSize(disc.root.path());
    benchmark::DoNotOptimize(bytes);
}

BENCHMARK(FillImageGrid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FillExternalGrid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WalkScannedDrive)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must run while the QApplication still exists, since widgets may not outlive it.
    DeleteSmallWindows();
    return 0;
}
