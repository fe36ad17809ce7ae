#include "licence/EarlyAudit.h"

#include "db/Clients.h"
#include "db/Engine.h"
#include "scan/FileClass.h"

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>

#include <atomic>
#include <chrono>
#include <deque>
#include <iterator>
#include <optional>
#include <thread>
#include <utility>

namespace telva {
namespace {

// Rows go in during the walk only while their transaction has been open this long: on SQLite
// it holds the database's write lock, which other workstations wait for. A longer walk has its
// rows inserted after it, as when nothing was begun.
constexpr std::chrono::milliseconds kLongestEarlyRun {1000};

// Qt keys connections by name across threads: each early audit has a name of its own.
QString NewConnectionName()
{
    static std::atomic<int> runs {0};
    return QStringLiteral("TELVA early audit %1").arg(++runs);
}

template<typename Item> void Append(std::vector<Item>& to, std::vector<Item>& items)
{
    if (to.empty())
        to = std::move(items);
    else
        std::move(items.begin(), items.end(), std::back_inserter(to));
}

// The programs handed over, each given out in its turn once the probe has answered for it.
class ProgramsInTurn final {
public:
    void Take(std::vector<FoundProgram>& arrived, std::vector<ProgramVersionNamesRead>& answers)
    {
        for (FoundProgram& program : arrived) {
            if (IsExecutablePath(program.Path))
                awaited_.push_back(std::move(program));
        }
        for (ProgramVersionNamesRead& answer : answers)
            answered_.emplace(answer.Path, std::move(answer.Names));
    }
    // The programs now in their turn, with their names (null: none read); at the walk's end, all.
    // The names live as long as this.
    void Ready(bool walkEnded, std::vector<FoundProgram>& programs, std::vector<const ProgramVersionNames*>& names)
    {
        for (; !awaited_.empty(); awaited_.pop_front()) {
            FoundProgram& next = awaited_.front();
            const auto answer = answered_.constFind(next.DiskPath);
            if (next.NamesComing && answer == answered_.cend() && !walkEnded)
                return;
            names.push_back(answer != answered_.cend() && *answer ? &**answer : nullptr);
            programs.push_back(std::move(next));
        }
    }

private:
    std::deque<FoundProgram> awaited_;
    QHash<QByteArray, std::optional<ProgramVersionNames>> answered_;
};

// The catalogue's applications of odd APP_ID, read on a second connection that logs in beside the
// audit's own: on PostgreSQL the driver's work on each value, not the server, takes most of the
// read's time, and two connections share it. On other engines, where the statement's own work is
// the cost, it reads nothing and the audit's connection reads the whole catalogue.
class OddHalfReader final {
public:
    OddHalfReader(const db::ConnectionSettings& settings, QString connectionName)
        : thread_([this, settings, name = std::move(connectionName)] { Read(settings, name); })
    {
    }
    ~OddHalfReader() { End(); }
    OddHalfReader(const OddHalfReader&) = delete;
    OddHalfReader& operator=(const OddHalfReader&) = delete;

    // Waits until the read has ended and its connection is closed.
    void End()
    {
        if (thread_.joinable())
            thread_.join();
    }
    // The same, then its rows, or nothing when they were not read. Once.
    std::optional<QList<CatalogueRow>> Take()
    {
        End();
        return std::move(rows_);
    }

private:
    void Read(const db::ConnectionSettings& settings, const QString& name)
    {
        if (!db::OpenConnection(name, settings).isEmpty())
            return;
        {
            const QSqlDatabase connection = QSqlDatabase::database(name, false);
            QList<CatalogueRow> rows;
            if (db::EngineOf(connection) == db::Engine::PostgreSQL
                && ReadComponentCatalogue(connection, CatalogueHalf::OddApplicationIds, rows).isEmpty())
                rows_ = std::move(rows);
        }
        db::CloseConnection(name);
    }

    std::optional<QList<CatalogueRow>> rows_;
    std::thread thread_; // last: it starts once the rest is made
};

} // namespace

EarlyAudit::EarlyAudit(QString clientCode, std::function<void()> clientMissing)
    : clientCode_(std::move(clientCode)), clientMissing_(std::move(clientMissing)), connectionName_(NewConnectionName())
{
    thread_ = std::thread(&EarlyAudit::Run, this, db::CurrentConnectionSettings());
}

EarlyAudit::~EarlyAudit()
{
    {
        const std::lock_guard lock(mutex_);
        abandoned_ = found_ == nullptr;
    }
    handedOver_.notify_one();
    thread_.join();
}

void EarlyAudit::ProgramsFound(std::vector<FoundProgram> programs, std::vector<ProgramVersionNamesRead> answers)
{
    {
        const std::lock_guard lock(mutex_);
        if (!taking_)
            return;
        Append(arrived_, programs);
        Append(answersArrived_, answers);
    }
    handedOver_.notify_one();
}

void EarlyAudit::HandOver(const ScanSession& found)
{
    {
        const std::lock_guard lock(mutex_);
        found_ = &found;
    }
    handedOver_.notify_one();
}

std::optional<LicenceAuditResult> EarlyAudit::Grouped()
{
    std::unique_lock lock(mutex_);
    grouped_.wait(lock, [this] { return groupedResult_.has_value() || done_; });
    return std::exchange(groupedResult_, std::nullopt);
}

std::optional<LicenceAuditOutcome> EarlyAudit::Outcome()
{
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return done_; });
    return std::move(outcome_);
}

std::optional<LicenceAuditOutcome> EarlyAudit::Finish(const ScanSession& found)
{
    HandOver(found);
    return Outcome();
}

ClientLookup EarlyAudit::Client()
{
    std::unique_lock lock(mutex_);
    clientKnown_.wait(lock, [this] { return client_.has_value(); });
    return *client_;
}

void EarlyAudit::SetClient(ClientLookup client)
{
    {
        const std::lock_guard lock(mutex_);
        if (client_)
            return;
        client_ = std::move(client);
    }
    clientKnown_.notify_all();
}

bool EarlyAudit::LookUpClient(const QSqlDatabase& connection)
{
    const db::ClientsReading clients = db::ReadClientsByName(connection);
    ClientLookup client;
    if (clients.Succeeded()) {
        const db::ClientRow* found = db::ClientWithId(clients.Rows, clientCode_);
        client.Result = found != nullptr ? ClientLookup::Outcome::Found : ClientLookup::Outcome::Unknown;
        if (found != nullptr)
            client.Name = found->Name;
    } else {
        client.Error = clients.Error;
    }
    const bool found = client.Result == ClientLookup::Outcome::Found;
    SetClient(std::move(client));
    return found;
}

void EarlyAudit::StopTaking()
{
    std::vector<FoundProgram> dropped;
    std::vector<ProgramVersionNamesRead> answers;
    const std::lock_guard lock(mutex_);
    taking_ = false;
    dropped.swap(arrived_);
    answers.swap(answersArrived_);
}

const ScanSession* EarlyAudit::ClassUntilHandedOver(const QSqlDatabase& connection, const AuditReferences& references,
                                                    AuditBegun& begun)
{
    using Clock = std::chrono::steady_clock;
    // An empty catalogue knows no name: its audit classes nothing by version information.
    const bool classing = !references.Index.IsEmpty();
    bool inserting = classing;
    Clock::time_point runBegun;
    ProgramsInTurn handedOver;
    for (;;) {
        std::vector<FoundProgram> arrived;
        std::vector<ProgramVersionNamesRead> answers;
        const ScanSession* found = nullptr;
        {
            std::unique_lock lock(mutex_);
            const auto ready
                = [this] { return !arrived_.empty() || !answersArrived_.empty() || found_ != nullptr || abandoned_; };
            if (begun.Run)
                handedOver_.wait_until(lock, runBegun + kLongestEarlyRun, ready);
            else
                handedOver_.wait(lock, ready);
            if (abandoned_)
                return nullptr;
            arrived.swap(arrived_);
            answers.swap(answersArrived_);
            // The walk hands everything over before it ends: with the session, all is in.
            found = found_;
        }
        handedOver.Take(arrived, answers);
        std::vector<FoundProgram> programs;
        std::vector<const ProgramVersionNames*> names;
        handedOver.Ready(found != nullptr, programs, names);
        const std::size_t first = begun.Findings.size();
        if (classing) {
            for (std::size_t at = 0; at < programs.size(); ++at)
                begun.Findings.push_back(ClassifyProgram(programs[at].Path, programs[at].DiskPath, references.Index,
                                                         references.LicensedApps, names[at]));
        }
        if (inserting && first < begun.Findings.size() && !begun.Run) {
            if (QSqlDatabase(connection).transaction()) {
                begun.Run = std::make_unique<AppResultsTable>(connection, NewAuditRunToken());
                runBegun = Clock::now();
            } else {
                inserting = false;
            }
        }
        for (std::size_t at = first; inserting && at < begun.Findings.size(); ++at) {
            if (!begun.Run->Add(begun.Findings[at].Match).isEmpty())
                inserting = false;
        }
        // A refused row, or a walk too long to keep the run open: the rows go in after the walk.
        if (begun.Run && (!inserting || (found == nullptr && Clock::now() - runBegun >= kLongestEarlyRun))) {
            begun.Run.reset();
            QSqlDatabase(connection).rollback();
            inserting = false;
        }
        if (found != nullptr)
            return found;
    }
}

void EarlyAudit::Publish(std::optional<LicenceAuditOutcome> outcome)
{
    {
        const std::lock_guard lock(mutex_);
        outcome_ = std::move(outcome);
        done_ = true;
    }
    finished_.notify_one();
    grouped_.notify_all();
}

void EarlyAudit::Run(const db::ConnectionSettings& settings)
{
    OddHalfReader oddHalf(settings, connectionName_ + QStringLiteral(", odd half"));
    // Any failed statement rolls the run back whole (and MatchExecutables runs again).
    db::ConnectionSettings own = settings;
    own.RollsBackWholeTransactions = true;
    if (!db::OpenConnection(connectionName_, own).isEmpty()) {
        if (clientMissing_) {
            SetClient({});
            clientMissing_();
        }
        StopTaking();
        oddHalf.End();
        Publish(std::nullopt);
        return;
    }
    // Freed after the outcome is handed over: the catalogue's many texts take a while.
    AuditReferences references;
    AuditBegun begun;
    std::optional<LicenceAuditOutcome> outcome;
    {
        const QSqlDatabase connection = QSqlDatabase::database(connectionName_, false);
        const bool clientFound = !clientMissing_ || LookUpClient(connection);
        if (!clientFound)
            clientMissing_();
        OddCatalogueHalf readElsewhere;
        if (db::EngineOf(connection) == db::Engine::PostgreSQL)
            readElsewhere = [&oddHalf] { return oddHalf.Take(); };
        const bool referencesRead
            = clientFound && ReadAuditReferences(connection, clientCode_, references, readElsewhere).isEmpty();
        if (!referencesRead)
            StopTaking();
        if (const ScanSession* found = referencesRead ? ClassUntilHandedOver(connection, references, begun) : nullptr) {
            outcome.emplace();
            outcome->Error
                = AuditFoundFiles(connection, *found, references, outcome->Result, &begun,
                                  [this](const LicenceAuditResult& grouped) {
                                      {
                                          const std::lock_guard lock(mutex_);
                                          groupedResult_ = grouped;
                                      }
                                      grouped_.notify_all();
                                  });
        }
        StopTaking();
        // An abandoned walk's run is rolled back as the connection closes.
        begun.Run.reset();
    }
    // A failed run was rolled back: MatchExecutables runs it again on a connection of the moment,
    // which also covers a connection the server dropped during a long walk.
    if (!db::CloseConnection(connectionName_) || (outcome && !outcome->Succeeded()))
        outcome.reset();
    // As the audit's own, the second connection is closed before the outcome is told.
    oddHalf.End();
    SetClient({});
    Publish(std::move(outcome));
}

} // namespace telva
