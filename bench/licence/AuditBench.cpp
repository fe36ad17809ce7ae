// A whole audit against a real database: the two reference reads, the matching, the
// inserts of every recognised executable, the read-back, the delete and the commit.
#include "TestDatabase.h"
#include "licence/MatchExecutables.h"
#include "shell/ScanSession.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>

namespace telva {
namespace {

using db::Engine;

// Times complete licence audits on PostgreSQL and SQLite. For each engine BM_WholeAudit opens a
// test database, SeedCatalogue fills its tables, FillSession puts matching file names in the
// global session, and MatchExecutables is then run repeatedly on that session. The average time
// goes into secondsPerRun, which main reads after the benchmarks to print a summary. The seeded
// names, the client code and the found files must agree, or executables go unrecognised.
constexpr int kApplications = 5000; // two components each
constexpr int kExecutables = 10000; // every one recognised

// An engine gets an entry only when its benchmark reaches the end, so a missing key means that it
// was skipped or failed.
std::map<Engine, double> secondsPerRun;

// Returns an empty string on success, otherwise the first failure, and stops there.
QString SeedCatalogue(test::TestDatabase& database)
{
    // 20 statements of 250 rows, with 500 bound values each. The inner loop writes full batches,
    // so kApplications must stay a multiple of this number.
    constexpr int kRowsPerStatement = 250;
    for (int first = 1; first <= kApplications; first += kRowsPerStatement) {
        QString sql = QStringLiteral("INSERT INTO TELVA_APPS (APP_NAME, APP_REQUIRES_LICENSE) VALUES ");
        QVariantList values;
        for (int app = first; app < first + kRowsPerStatement; ++app) {
            sql += app == first ? QStringLiteral("(?, ?)") : QStringLiteral(", (?, ?)");
            // Applications with an even number require a licence, which makes 2,500 of the 5,000.
            values << QStringLiteral("Application %1").arg(app, 5, 10, QLatin1Char('0')) << (app % 2 == 0);
        }
        if (const QString failure = database.Exec(sql, values); !failure.isEmpty())
            return failure;
    }
    // The database builds the names from its own ids: application 17 gets PROG17_A.EXE and
    // PROG17_B.EXE. FillSession counts on the ids running from 1 to kApplications.
    for (const char* suffix : {"_A.EXE", "_B.EXE"}) {
        const QString failure = database.Exec(
            QStringLiteral("INSERT INTO TELVA_APP_COMPONENTS (EXE_APP, EXE_NAME) SELECT APP_ID, 'PROG' || "
                           "CAST(APP_ID AS TEXT) || ? FROM TELVA_APPS"),
            {QLatin1String(suffix)});
        if (!failure.isEmpty())
            return failure;
    }
    // Licenses every fifth id to client 7, the code that FillSession sets. With ids 1 to 5,000
    // that is 1,000 licences, of which 500 fall on applications that require one.
    return database.Exec(QStringLiteral("INSERT INTO TELVA_LICENSES (LICENSE_CLIENT, LICENSE_APP) SELECT ?, APP_ID "
                                        "FROM TELVA_APPS WHERE APP_ID % 5 = 0"),
                         {QStringLiteral("7")});
}

void FillSession()
{
    Session() = ScanSession();
    Session().CurrentClientCode = QStringLiteral("7");
    for (int file = 0; file < kExecutables; ++file) {
        // The files go through the applications twice, first with the A component and then with B:
        // file 0 is PROG1_A.EXE, file 5000 is PROG1_B.EXE.
        const int app = 1 + file % kApplications;
        Session().FoundFiles.Append(QDir::toNativeSeparators(QStringLiteral("D:/DISC/FOLDER%1/PROG%2_%3.EXE")
                                                                 .arg(file % 50)
                                                                 .arg(app)
                                                                 .arg(QChar(file < kApplications ? u'A' : u'B'))));
    }
}

void BM_WholeAudit(benchmark::State& state, Engine engine)
{
    const QString unavailable = test::EngineUnavailableReason(engine);
    if (!unavailable.isEmpty()) {
        state.SkipWithError(unavailable.toStdString().c_str());
        return;
    }
    // Declared before the database, so the folder is removed only after the database object has
    // been destroyed. TELVA_HOME is set before that object is created.
    QTemporaryDir home;
    qputenv("TELVA_HOME", home.path().toUtf8());
    test::TestDatabase database(engine);
    if (!database.IsReady()) {
        state.SkipWithError(database.Error().toStdString().c_str());
        return;
    }
    if (const QString failure = SeedCatalogue(database); !failure.isEmpty()) {
        state.SkipWithError(failure.toStdString().c_str());
        return;
    }
    FillSession();
    qsizetype recognised = 0;
    // A clock of its own, because main needs the average after the library has finished. Seeding
    // and filling the session are already done and don't count.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const LicenceAuditOutcome outcome = MatchExecutables(Session(), Session().CurrentClientCode);
        if (!outcome.Succeeded()) {
            state.SkipWithError(outcome.Error.toStdString().c_str());
            return;
        }
        // Reset on each pass, so the counter shows one audit's executables and not the sum of
        // five.
        recognised = 0;
        for (const auto* groups : {&outcome.Result.LicensedGroups, &outcome.Result.UnlicensedGroups}) {
            for (const ApplicationGroup& group : *groups)
                recognised += group.Executables.size();
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    secondsPerRun[engine] = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["recognised"] = static_cast<double>(recognised);
    // Read after the last audit, so it shows how many result rows the audits left behind.
    state.counters["left_in_table"] = static_cast<double>(database.Count(QStringLiteral("TELVA_APP_RESULTS")));
    // The session is global and shared by both engines' runs, so the found files are dropped here.
    Session() = ScanSession();
}
BENCHMARK_CAPTURE(BM_WholeAudit, PostgreSQL, Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_WholeAudit, SQLite, Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace telva

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs in the order of the Engine values. Only PostgreSQL has a goal, 3 seconds for one audit;
    // SQLite's time is printed alone.
    for (const auto& [engine, seconds] : telva::secondsPerRun) {
        std::printf("whole audit of 10,000 recognised executables on %s: %.0f ms%s\n",
                    telva::db::EngineName(engine).toStdString().c_str(), seconds * 1000,
                    engine == telva::db::Engine::PostgreSQL
                        ? (seconds < 3.0 ? " (goal under 3 s: met)" : " (goal under 3 s: NOT met)")
                        : "");
    }
    if (!telva::secondsPerRun.contains(telva::db::Engine::PostgreSQL))
        std::printf("whole audit on PostgreSQL skipped: TELVA_TEST_PG_PORT is unset\n");
    return 0;
}
