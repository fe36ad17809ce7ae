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
        abandoned_ = found_ == nullptr;
    }
    handedOver_.notify_one();
    thread_.join();
}

std::optional<LicenceAuditOutcome> EarlyAudit::Finish(const ScanSession& found)
{
    std::unique_lock lock(mutex_);
    found_ = &found;
    handedOver_.notify_one();
    finished_.wait(lock, [this] { return done_; });
    return std::move(outcome_);
}

const ScanSession* EarlyAudit::AwaitSession()
{
    std::unique_lock lock(mutex_);
    handedOver_.wait(lock, [this] { return found_ != nullptr || abandoned_; });
    return abandoned_ ? nullptr : found_;
}

void EarlyAudit::Publish(std::optional<LicenceAuditOutcome> outcome)
{
    {
        const std::lock_guard lock(mutex_);
        outcome_ = std::move(outcome);
        done_ = true;
    }
    finished_.notify_one();
}

void EarlyAudit::Run(const db::ConnectionSettings& settings)
{
    if (!db::OpenConnection(connectionName_, settings).isEmpty()) {
        Publish(std::nullopt);
        return;
    }
    // Freed after the outcome is handed over: the catalogue's many texts take a while.
    AuditReferences references;
    std::optional<LicenceAuditOutcome> outcome;
    {
        const QSqlDatabase connection = QSqlDatabase::database(connectionName_, false);
        const bool referencesRead = ReadAuditReferences(connection, clientCode_, references).isEmpty();
        if (const ScanSession* found = referencesRead ? AwaitSession() : nullptr) {
            outcome.emplace();
            outcome->Error = AuditFoundFiles(connection, *found, references, outcome->Result);
        }
    }
    // A failed run was rolled back: MatchExecutables runs it again on a connection of the moment,
    // which also covers a connection the server dropped during a long walk.
    if (!db::CloseConnection(connectionName_) || (outcome && !outcome->Succeeded()))
        outcome.reset();
    Publish(std::move(outcome));
}

} // namespace telva
