#pragma once

#include "db/Database.h"
#include "licence/MatchExecutables.h"

#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace telva {

struct ScanSession;

// The licence audit of a scan begun while the disc is walked: on a thread of its own, with a
// connection of its own, it reads the component catalogue and the client's licences during the
// walk, then waits for the walked session and does the rest of MatchExecutables there (the same
// statements, in the same order, in the same transaction). Nothing on that thread shows a message:
// when its connection cannot be opened or closed, Finish gives nothing and the caller runs
// MatchExecutables, whose messages are the ones the operator knows.
class EarlyAudit final {
public:
    // Starts the thread; the connection settings are read here, on the calling thread.
    explicit EarlyAudit(QString clientCode);
    // A walk that ended without a session to audit: the thread closes its connection unused.
    ~EarlyAudit();
    EarlyAudit(const EarlyAudit&) = delete;
    EarlyAudit& operator=(const EarlyAudit&) = delete;

    // Hands the walked session (and the version information read during the walk) to the thread
    // and waits for the audit's outcome; found must not change until it returns. Nothing when the early path could not
    // reach the database, or when a statement of the reads failed during the walk: those are asked again by
    // MatchExecutables when the walk is done, as they always were. Called once.
    [[nodiscard]] std::optional<LicenceAuditOutcome> Finish(const ScanSession& found, VersionReadings readAhead = {});

private:
    void Run(const db::ConnectionSettings& settings);
    // Waits for the session or for the walk to be abandoned; nullptr for the latter.
    const ScanSession* AwaitSession();

    QString clientCode_;
    QString connectionName_;
    std::mutex mutex_;
    std::condition_variable handedOver_;
    const ScanSession* found_ = nullptr;
    VersionReadings readAhead_;
    bool abandoned_ = false;
    std::optional<LicenceAuditOutcome> outcome_;
    std::thread thread_;
};

} // namespace telva
