/*
 * Looks up the licence address stored for an application, accepts such text as a link only when it
 * is a full http or https URL, and builds web search URLs. The lookup opens and closes the
 * database within one call and reports failures in its result; the other functions work on text
 * alone.
 */
#include "licence/LicenceLinks.h"

#include "db/Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace telva {

LicencePageLookup ReadLicenceWebAddress(const QString& appName)
{
    LicencePageLookup lookup;
    if (!db::OpenDatabase()) {
        lookup.Error = QStringLiteral("Could not connect to the TELVA database");
        return lookup;
    }
    {
        // The inner block destroys the query before CloseDatabase runs, so that it no longer uses
        // the connection being closed.
        QSqlQuery query(db::DbConnection());
        query.setForwardOnly(true);
        if (!query.prepare(QStringLiteral("SELECT DISTINCT APP_WEB_LICENSE FROM TELVA_APPS WHERE APP_NAME = ?"))) {
            lookup.Error = QStringLiteral("Could not read the licence web-site: ") + query.lastError().text();
        } else {
            query.addBindValue(appName);
            if (!query.exec()) {
                lookup.Error = QStringLiteral("Could not read the licence web-site: ") + query.lastError().text();
            } else if (query.next()) {
                // Found with an empty Address means the application exists but has no address
                // stored.
                lookup.Found = true;
                lookup.Address = query.value(0).isNull() ? QString() : query.value(0).toString();
            }
        }
    }
    if (!db::CloseDatabase() && lookup.Error.isEmpty())
        lookup.Error = QStringLiteral("Could not disconnect from the TELVA database");
    return lookup;
}

QUrl LicenceWebPage(const QString& address)
{
    QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An address without a scheme is refused and gives an empty URL.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return {};
    return url;
}

QString WebSearchQueryText(const QString& companyName, const QString& fileName)
{
    return companyName.isEmpty() ? fileName : companyName + QLatin1Char(' ') + fileName;
}

QUrl WebSearchUrl(const QString& baseUrl, const QString& queryText)
{
    QString base = baseUrl.trimmed();
    // Without a scheme QUrl would read a bare host name as a path and leave the host empty.
    if (!base.contains(QStringLiteral("://")))
        base.prepend(QStringLiteral("https://"));
    QUrl url(base);
    url.setPath(QStringLiteral("/search"));
    // Encoded by hand: QUrl would leave "+" as it is, which search engines read as a blank.
    url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(queryText)),
                 QUrl::StrictMode);
    return url;
}

} // namespace telva
