// The clients screen's two bulk writes against real databases: saving 1,000 changed grid
// rows (one UPDATE each, autocommit, then the reload) and importing a 10,000-line file.
#include "RecordingServices.h"
#include "TestDatabase.h"

#include "maintenance/ClientRecords.h"
#include "maintenance/frmClientControl.h"
#include "shell/Grid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace telva {
namespace {

using db::Engine;

constexpr int kChangedRows = 1000;
constexpr int kImportLines = 10000;

// Returns true once the state already carries the reason as its error, so a caller must return at
// once, before it opens a database. An empty reason means the engine can be used.
bool Skipped(benchmark::State& state, Engine engine)
{
    const QString reason = test::EngineUnavailableReason(engine);
    if (reason.isEmpty())
        return false;
    state.SkipWithError(reason.toStdString().c_str());
    return true;
}

void SaveChangedClientRows(benchmark::State& state, Engine engine)
{
    if (Skipped(state, engine))
        return;
    test::TestDatabase database(engine);
    if (!database.IsReady()) {
        state.SkipWithError(database.Error().toStdString().c_str());
        return;
    }
    QTemporaryDir home;
    qputenv("TELVA_HOME", home.path().toLocal8Bit());
    // Both queries yield N from 1 to 1,000, giving the names "Client 1" to "Client 1000"; only the
    // way of counting differs between the engines. Exec hands back an error text, and an empty one
    // means the rows are in.
    const QString seeded = database.Exec(
        QStringLiteral("INSERT INTO TELVA_CLIENTS (CLIENT_NAME) SELECT 'Client ' || CAST(N AS TEXT) FROM (") +
        (engine == Engine::PostgreSQL
             ? QStringLiteral("SELECT generate_series(1, %1) AS N) S").arg(kChangedRows)
             : QStringLiteral("WITH RECURSIVE C(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM C WHERE N < %1) "
                              "SELECT N FROM C) S")
                   .arg(kChangedRows)));
    if (!seeded.isEmpty()) {
        state.SkipWithError(seeded.toStdString().c_str());
        return;
    }
    test::RecordingMessages messages;
    test::RecordingDesktop desktop;
    frmClientControl screen;
    // The lookup goes by object name and gives null when no Grid child bears it, so this text must
    // follow any renaming in the screen.
    auto* grid = screen.findChild<Grid*>(QStringLiteral("gridClients"));
    for (auto _ : state) {
        state.PauseTiming();
        // Every run has to make all rows differ again, or the next save would have nothing new to
        // write. The name in column 1 gains one letter each time ("Client 7", "Client 7x", "Client
        // 7xx") and column 2 is set to mark the row as changed. The clock is stopped meanwhile, so
        // only SaveRecords is measured.
        for (int row = 0; row < grid->Rows(); ++row) {
            grid->SetTextMatrix(row, 1, grid->TextMatrix(row, 1) + QLatin1Char('x'));
            grid->SetTextMatrix(row, 2, QStringLiteral("Update"));
        }
        state.ResumeTiming();
        screen.SaveRecords();
    }
    // Read after the loop, so it speaks for the last save only; any other final text is reported
    // as the error.
    if (messages.LastText() != QLatin1String("Clients updated in TELVA database"))
        state.SkipWithError(messages.LastText().toStdString().c_str());
    state.counters["rows"] = kChangedRows;
}

void ImportClientFile(benchmark::State& state, Engine engine)
{
    if (Skipped(state, engine))
        return;
    test::TestDatabase database(engine);
    if (!database.IsReady()) {
        state.SkipWithError(database.Error().toStdString().c_str());
        return;
    }
    QTemporaryDir files;
    const QString path = QDir(files.path()).filePath(QStringLiteral("clients.txt"));
    {
        // The inner block closes the file, which flushes its buffered lines before the import
        // opens the same path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        for (int line = 0; line < kImportLines; ++line)
            file.write(QStringLiteral("Imported client %1\r\n").arg(line).toUtf8());
    }
    test::RecordingMessages messages;
    test::RecordingDesktop desktop;
    for (auto _ : state) {
        const maintenance::ImportOutcome outcome = maintenance::ImportClients(path, maintenance::ImportMode::Replace);
        // An import that reports no failure but stores fewer than 10,000 lines also counts as
        // failed.
        if (outcome.Failure || outcome.LinesStored != kImportLines)
            state.SkipWithError("the import failed");
    }
    state.counters["lines"] = kImportLines;
}

BENCHMARK_CAPTURE(SaveChangedClientRows, SQLite, Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(SaveChangedClientRows, PostgreSQL, Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ImportClientFile, SQLite, Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ImportClientFile, PostgreSQL, Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace telva

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is being constructed, so this must be set
    // first; the screen then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
