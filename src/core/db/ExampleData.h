#pragma once

#include <QSqlDatabase>
#include <QString>

namespace telva::db {

enum class ExampleOutcome { Added, AlreadyHoldsData, Failed };

struct ExampleResult {
    ExampleOutcome Outcome = ExampleOutcome::Failed;
    QString Error; // what failed, for Failed
};

// Fills an empty database with a small set every name of which starts with "Example":
// two clients, two owners, and three applications with their executables: one needing a
// licence that Example Client A holds, one needing a licence nobody holds, one needing
// none. A database that already holds reference data is left untouched. One transaction.
ExampleResult AddExampleData(QSqlDatabase connection);

} // namespace telva::db
