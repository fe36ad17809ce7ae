/*
 * Holds one ODBC statement handle for its owner's lifetime and supplies the conversions and the
 * error text that direct ODBC calls need. A caller passes Handle() to those calls and, when one
 * fails, to StatementFailureText before using the statement again, since the next call replaces
 * its diagnostics.
 */
#include "db/OdbcStatement.h"

#include <QStringView>

#include <array>
#include <sqlext.h>
#include <vector>

namespace telva::db {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "wide ODBC texts are UTF-16");

OdbcStatement::OdbcStatement(SQLHANDLE connection)
{
    // A failed allocation throws nothing; Handle() then gives null, and the destructor has nothing
    // to free.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_)))
        handle_ = nullptr;
}

OdbcStatement::~OdbcStatement()
{
    if (handle_ != nullptr)
        SQLFreeHandle(SQL_HANDLE_STMT, handle_);
}

SQLPOINTER IntegerAttribute(SQLULEN value)
{
    return reinterpret_cast<SQLPOINTER>(value); // NOLINT(performance-no-int-to-ptr)
}

// The pointer leads into the text's own buffer, so the text must outlive the call and stay
// unchanged.
SQLWCHAR* WideData(const QString& text)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): the calls only read it
    return const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(text.utf16()));
}

QString StatementFailureText(SQLHANDLE statement, const QString& what)
{
    QString text;
    std::array<SQLWCHAR, SQL_SQLSTATE_SIZE + 1> state {};
    std::vector<SQLWCHAR> message(SQL_MAX_MESSAGE_LENGTH);
    for (SQLSMALLINT record = 1;; ++record) {
        SQLINTEGER nativeCode = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN result = SQLGetDiagRecW(SQL_HANDLE_STMT, statement, record, state.data(), &nativeCode,
                                                message.data(), SQLSMALLINT(message.size()), &length);
        if (!SQL_SUCCEEDED(result))
            break;
        // The length leaves out the terminator, so a length equal to the buffer size is already
        // cut off. The buffer grows and the same record is read again: 600 characters need 601
        // places, and the decrement cancels the loop's increment.
        if (length >= SQLSMALLINT(message.size())) {
            message.resize(std::size_t(length) + 1);
            --record;
            continue;
        }
        const QString part
            = QStringView(reinterpret_cast<const char16_t*>(message.data()), static_cast<qsizetype>(length)).toString();
        // Compared with everything joined so far, so only a repeat of a lone first message is
        // dropped.
        if (part != text) {
            if (!text.isEmpty())
                text += QLatin1Char(' ');
            text += part;
        }
    }
    return text.isEmpty() ? what : text + QLatin1Char(' ') + what;
}

} // namespace telva::db
