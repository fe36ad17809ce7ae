#pragma once

#include <QString>
#include <QUrl>

namespace telva {

// The licence web page of one application, as TELVA_APPS records it.
struct LicencePageLookup {
    bool Found = false; // an application of that name exists
    QString Address;    // APP_WEB_LICENSE of the first row read; empty for Null
    QString Error;      // what failed, with the database's description; empty on success

    [[nodiscard]] bool Succeeded() const { return Error.isEmpty(); }
};

// Reads the distinct APP_WEB_LICENSE values of the applications named `appName` on a
// connection of its own (OpenDatabase / CloseDatabase show their own message when the
// database cannot be reached).
LicencePageLookup ReadLicenceWebAddress(const QString& appName);

// The address as a web page to open, or an invalid QUrl when it is not an http or https
// address: a licence address comes from the database and must never start a local program
// or open a local file.
QUrl LicenceWebPage(const QString& address);

// The text searched for: the company name, a blank and the file name, or the file name alone.
QString WebSearchQueryText(const QString& companyName, const QString& fileName);
// baseUrl (scheme and host) + "/search" with the query key q carrying the text as one
// percent-encoded value, so "&", "#", "+" and blanks in a name are searched for themselves.
QUrl WebSearchUrl(const QString& baseUrl, const QString& queryText);

// The search engine used when telva.ini names none (section Web, key WebSearchBaseUrl).
inline const QString DefaultWebSearchBaseUrl = QStringLiteral("https://www.google.com");

} // namespace telva
