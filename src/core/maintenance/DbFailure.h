#pragma once

#include "shell/Services.h"

#include <QList>
#include <QString>

#include <optional>

class QSqlQuery;

namespace telva::maintenance {

// What the database said about a statement that failed, sorted the way the screens
// report it.
enum class FailureKind {
    NotConnected,     // OpenDatabase failed; its message is shown already and the process is ending
    Constraint,       // SQLSTATE class 23: the database refused the row (empty or missing name)
    InvalidStatement, // class 42: the statement itself was refused (a table or column missing)
    Busy,             // another workstation held the database past the busy timeout
    Other,            // anything else, a lost connection included
};

struct DbFailure {
    FailureKind Kind = FailureKind::Other;
    int Number = 0; // the driver's native error number
    QString SqlState;
    QString Description; // the database's own text
};

// Reads why query failed. Call it right after the failing prepare or exec: the driver's
// diagnostics belong to the statement's last call.
DbFailure FailureOf(const QSqlQuery& query);
DbFailure NotConnectedFailure();

// The messages the operator sees. Every function gives no message for NotConnected: the
// connect failure has been reported already.
//
// A save that stopped: constraintText is the screen's own "must be completed" text.
// Busy adds the database's reason on a line of its own, so that the operator learns that
// another workstation holds the database; the same holds for a load below.
std::optional<Message> SaveFailureMessage(const DbFailure& failure, const QString& constraintText);
// A load, delete or other operation whose screen has no message of its own:
// "Error N occurred." and the database's description.
std::optional<Message> OperationFailureMessage(const DbFailure& failure);
// An import that stopped at a line: as above, naming the 1-based line.
std::optional<Message> ImportFailureMessage(const DbFailure& failure, int line);
// The load of an editable grid: "Error number N occurred in Module <module>.".
std::optional<Message> LoadFailureMessage(const DbFailure& failure, const QString& module);

// Rows of a query, or why it failed.
template <typename Row>
struct LoadResult {
    QList<Row> Rows;
    std::optional<DbFailure> Failure;
};

} // namespace telva::maintenance
