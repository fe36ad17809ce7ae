#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <utility>

namespace telva::test {

enum class AuditEngine { SQLite, PostgreSQL };
inline void PrintTo(AuditEngine engine, std::ostream* out)
{
    *out << (engine == AuditEngine::SQLite ? "SQLite" : "PostgreSQL");
}

// A temporary TELVA data source with the tables the audit reads and writes, one per
// engine for the whole suite; TELVA_DSN points the program at it.
class AuditDatabase final {
public:
    // Null when the engine is not available here (PostgreSQL without TELVA_TEST_PG_PORT).
    static AuditDatabase* For(AuditEngine engine);

    // A second connection of its own, as another workstation would hold.
    QSqlDatabase OpenOther(const QString& connectionName) const;
    QString DataSourceName() const { return dsn_; }
    AuditEngine Engine() const { return engine_; }
    // Empties the tables between cases; the schema stays.
    void Clear() const;

    AuditDatabase(AuditEngine engine, QString dsn)
        : engine_(engine)
        , dsn_(std::move(dsn))
    {
    }

private:
    AuditEngine engine_;
    QString dsn_;
};

} // namespace telva::test
