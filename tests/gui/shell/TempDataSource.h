#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace telva::test {

// A throw-away TELVA home and ODBC data source: a SQLite file behind the SQLite3 ODBC
// driver, named TELVA in an odbc.ini of its own. Sets TELVA_HOME, ODBCINI and HOME for
// the process (and for programs it starts) while it lives.
class TempDataSource final {
public:
    // Clients as (CLIENT_ID, CLIENT_NAME).
    explicit TempDataSource(const QList<QPair<int, QString>>& clients);
    ~TempDataSource();
    TempDataSource(const TempDataSource&) = delete;
    TempDataSource& operator=(const TempDataSource&) = delete;

    [[nodiscard]] bool IsValid() const { return valid_; }
    [[nodiscard]] QString Folder() const { return dir_.path(); }
    [[nodiscard]] QString Home() const;
    [[nodiscard]] QString OdbcIni() const;

private:
    QTemporaryDir dir_;
    bool valid_ = false;
    std::optional<QByteArray> oldHome_;
    std::optional<QByteArray> oldOdbcIni_;
    std::optional<QByteArray> oldTelvaHome_;
};

} // namespace telva::test
