#pragma once

#include "db/Database.h"
#include "licence/MatchExecutables.h"
#include "scan/FoundPrograms.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace telva {

struct ScanSession;

// What the early audit found of its client: its name, no such client, or nothing (the database
// could not say; Error is its description, empty when the connection failed).
struct ClientLookup {
    enum class Outcome { Found, Unknown, NotRead };
    Outcome Result = Outcome::NotRead;
    QString Name;
    QString Error;
};

// The licence audit of a scan begun while the disc is walked: on a thread of its own, with a
// connection of its own (on PostgreSQL a second one reads half of the catalogue), it reads the
// component catalogue and the client's licences during the walk, classes the programs the walk
// hands over and inserts their rows as they come, then waits for the walked session and does the
// rest of MatchExecutables there (the same statements, in the same order, in the same
// transaction). Nothing on that thread shows a message: when anything fails (the connection, a
// statement, the disconnection) it gives nothing, having rolled back what it wrote, and the caller
// runs MatchExecutables after the walk, whose messages and failures are the ones the operator
// knows.
class EarlyAudit final : public FoundProgramsSink {
public:
    // Starts the thread; the connection settings are read here, on the calling thread. With
    // clientMissing, the thread first looks the client up by its id (as the set-up screen's list
    // holds it), and calls clientMissing on its own thread when the client is not found or cannot
    // be read; the audit then gives nothing.
    explicit EarlyAudit(QString clientCode, std::function<void()> clientMissing = {});
    // Without Finish (a walk that ended with nothing to audit) the connection is closed unused.
    ~EarlyAudit() override;
    EarlyAudit(const EarlyAudit&) = delete;
    EarlyAudit& operator=(const EarlyAudit&) = delete;

    // The walk's programs, classed on the audit's thread as soon as the catalogue is in.
    void ProgramsFound(std::vector<FoundProgram> programs, std::vector<ProgramVersionNamesRead> answers) override;

    // The look-up's outcome, once it is known; only with clientMissing.
    [[nodiscard]] ClientLookup Client();

    // Hands the walked session to the thread, which audits it while the caller goes on; found
    // must not change until Outcome returns. Called once.
    void HandOver(const ScanSession& found);
    // Waits, after HandOver, for the audit's result as it stands before its rows are deleted and
    // its transaction committed: the result Outcome gives if those succeed. Nothing when the audit
    // failed before, or gave its outcome without passing that point (an empty catalogue). At most
    // once, before Outcome.
    [[nodiscard]] std::optional<LicenceAuditResult> Grouped();
    // Waits for the audit's outcome, a successful one; nothing when the early path failed.
    // Called once, after HandOver.
    [[nodiscard]] std::optional<LicenceAuditOutcome> Outcome();
    // Both: the session handed over, the outcome waited for.
    [[nodiscard]] std::optional<LicenceAuditOutcome> Finish(const ScanSession& found);

private:
    void Run(const db::ConnectionSettings& settings);
    // Classes the programs handed over, their rows going in while the run has not been open too
    // long, until the session is handed over (nullptr: the walk was abandoned).
    const ScanSession* ClassUntilHandedOver(const QSqlDatabase& connection, const AuditReferences& references,
                                            AuditBegun& begun);
    // Programs handed over from now on are let go: nothing will class them.
    void StopTaking();
    // Looks the client up on the connection; false when it was not found or could not be read.
    bool LookUpClient(const QSqlDatabase& connection);
    void SetClient(ClientLookup client);
    // Hands the outcome to Finish; the thread then frees what it read, while the caller goes on.
    void Publish(std::optional<LicenceAuditOutcome> outcome);

    QString clientCode_;
    std::function<void()> clientMissing_;
    QString connectionName_;
    std::mutex mutex_;
    std::condition_variable handedOver_;
    std::condition_variable finished_;
    std::condition_variable clientKnown_;
    std::condition_variable grouped_;
    std::optional<LicenceAuditResult> groupedResult_;
    std::optional<ClientLookup> client_;
    std::vector<FoundProgram> arrived_;
    std::vector<ProgramVersionNamesRead> answersArrived_;
    bool taking_ = true;
    const ScanSession* found_ = nullptr;
    bool abandoned_ = false;
    bool done_ = false;
    std::optional<LicenceAuditOutcome> outcome_;
    std::thread thread_;
};

} // namespace telva
