/*
 * Reads, writes and deletes owners through the shared statement helpers. OwnerWriter supplies the
 * table's insert and update to the grid save, which must have the connection open before a row is
 * written, while LoadOwners and DeleteOwner open and close their own.
 */
#include "maintenance/OwnerRecords.h"

#include "maintenance/Statements.h"
#include "shell/FileHelpers.h"

namespace telva::maintenance {
namespace {

class OwnerStatements final : public NameWriter {
public:
    std::optional<RowFailure> Insert(const QString& name) override
    {
        return AsRowFailure(insert_.Run({StripQuotes(name)}));
    }

    std::optional<RowFailure> Update(const QString& id, const QString& name) override
    {
        // The values follow the order of the placeholders, name before id. An id that matches no
        // row changes nothing and still counts as success.
        return AsRowFailure(update_.Run({StripQuotes(name), IdParameter(id)}));
    }

private:
    // Construction keeps just the text; each statement is prepared when a row first needs it.
    RepeatedStatement insert_{QStringLiteral("INSERT INTO TELVA_OWNERS (OWNER_NAME) VALUES (?)")};
    RepeatedStatement update_{QStringLiteral("UPDATE TELVA_OWNERS SET OWNER_NAME = ? WHERE OWNER_ID = ?")};
};

} // namespace

LoadResult<NameRecord> LoadOwners()
{
    return SelectRows<NameRecord>(
        QStringLiteral("SELECT OWNER_ID, OWNER_NAME FROM TELVA_OWNERS ORDER BY OWNER_NAME"), {},
        [](const QSqlQuery& query) { return NameRecord{query.value(0).toString(), NullToEmpty(query.value(1))}; });
}

std::unique_ptr<NameWriter> OwnerWriter() { return std::make_unique<OwnerStatements>(); }

std::optional<DbFailure> DeleteOwner(const QString& id)
{
    return WithDatabase([&] {
        return RunStatement(QStringLiteral("DELETE FROM TELVA_OWNERS WHERE OWNER_ID = ?"), {IdParameter(id)});
    });
}

} // namespace telva::maintenance
