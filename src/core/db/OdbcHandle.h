#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sql.h>

namespace telva::db {

// QODBC hands out its ODBC handles as QVariants holding an SQLHANDLE; null for anything else.
inline SQLHANDLE OdbcHandleOf(const QVariant& handle)
{
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return nullptr;
    return *static_cast<const SQLHANDLE*>(handle.constData());
}

// The open connection's own ODBC connection handle; null when it is closed or not QODBC's.
inline SQLHANDLE ConnectionHandleOf(const QSqlDatabase& connection)
{
    if (!connection.isOpen() || connection.driver() == nullptr)
        return nullptr;
    return OdbcHandleOf(connection.driver()->handle());
}

} // namespace telva::db
