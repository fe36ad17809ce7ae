#include "licence/EarlyAudit.h"

#include <QSqlDatabase>

#include <atomic>
#include <utility>

namespace telva {
namespace {

// Qt keys connections by name across threads: each early audit has a name of its own.
QString NewConnectionName()
{
    static std::atomic<int> runs {0};
    return QStringLiteral("TELVA early audit %1").arg(++runs);
}

} // namespace

EarlyAudit::EarlyAudit(QString clientCode) : clientCode_(std::move(clientCode)), connectionName_(NewConnectionName())
{
    thread_ = std::thread(&EarlyAudit::Run, this, db::CurrentConnectionSettings());
}

EarlyAudit::~EarlyAudit()
{
    {
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
    }
    handedOver_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

std::optional<LicenceAuditOutcome> EarlyAudit::Finish(const ScanSession& found, VersionReadings readAhead)
{
    {
        const std::lock_guard lock(mutex_);
        readAhead_ = std::move(readAhead);
        found_ = &found;
    }
    handedOver_.notify_one();
    thread_.join();
    return std::move(outcome_);
}

const ScanSession* EarlyAudit::AwaitSession()
{
    std::unique_lock lock(mutex_);
    handedOver_.wait(lock, [this] { return found_ != nullptr || abandoned_; });
    return abandoned_ ? nullptr : found_;
}

void EarlyAudit::Run(const db::ConnectionSettings& settings)
{
    if (!db::OpenConnection(connectionName_, settings).isEmpty())
        return;
    std::optional<LicenceAuditOutcome> outcome;
    {
        const QSqlDatabase connection = QSqlDatabase::database(connectionName_, false);
        AuditReferences references;
        const bool referencesRead = ReadAuditReferences(connection, clientCode_, references).isEmpty();
        if (const ScanSession* found = referencesRead ? AwaitSession() : nullptr) {
            outcome.emplace();
            outcome->Error = AuditFoundFiles(connection, *found, references, outcome->Result, readAhead_);
        }
    }
    if (!db::CloseConnection(connectionName_))
        return;
    if (outcome && !outcome->Succeeded())
        outcome->Result = LicenceAuditResult();
    // Finish reads the outcome only after joining this thread.
    outcome_ = std::move(outcome);
}

} // namespace telva
