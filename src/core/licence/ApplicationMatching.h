#pragma once

#include "licence/LicenceAudit.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace telva {

class SessionList;
struct ScanSession;

// One row of the component catalogue: a component joined to its application.
struct CatalogueRow {
    qint64 AppId = 0;
    QString ExeName;
    QString AppName;
    bool RequiresLicence = false; // a null in the database reads as false
};

// The catalogue by upper-case EXE_NAME, each name with its rows in catalogue order.
// Built once per run, so each executable costs one look-up instead of a catalogue walk.
class ComponentIndex final {
public:
    explicit ComponentIndex(const QList<CatalogueRow>& catalogue);

    // Calls visit(const CatalogueRow&) for every row whose EXE_NAME equals the upper-case
    // name without regard to case, in catalogue order.
    template<typename Visit> void ForEachRowNamed(const QString& upperName, Visit visit) const
    {
        const auto found = firstRowByName_.constFind(NameKey {upperName});
        if (found == firstRowByName_.cend())
            return;
        for (qsizetype row = found->First; row >= 0; row = nextRow_[static_cast<std::size_t>(row)])
            visit(catalogue_.at(row));
    }
    [[nodiscard]] bool IsEmpty() const { return catalogue_.isEmpty(); }

    // A name as the index compares it: without regard to the case of ASCII letters, the
    // rest as QString::toUpper gives it. Plain ASCII names are kept as they are, shared
    // with the catalogue, so building the index copies no text.
    struct NameKey {
        QString Text; // plain ASCII, or already upper case
        friend bool operator==(const NameKey& a, const NameKey& b) noexcept;
    };

private:
    struct Chain {
        qsizetype First = -1;
        qsizetype Last = -1;
    };
    QList<CatalogueRow> catalogue_;
    // The rows of one name are chained through nextRow_ (-1 ends a chain): one hash entry
    // per distinct name and no list per name to allocate.
    QHash<NameKey, Chain> firstRowByName_;
    std::vector<qsizetype> nextRow_;
};

size_t qHash(const ComponentIndex::NameKey& key, size_t seed = 0) noexcept;

// How one found executable was classed.
struct ExecutableMatch {
    QString Path; // as listed in FoundFiles
    QString FileName; // file name part of the path, upper case
    bool Known = false;
    bool Licensed = false;
    QString AppName; // of the last matching row; empty when unknown
};

// The FoundFiles entries that take part: those whose last four characters, upper-cased, are ".EXE".
QStringList ExecutablesIn(const SessionList& foundFiles);

// Classes each executable, in the order given. The last matching catalogue row names the
// application; the executable is licensed as soon as one matching application needs no
// licence or is one of the client's licensed applications.
ExecutableMatch MatchExecutable(const QString& path, const ComponentIndex& index, const QSet<qint64>& licensedApps);
QList<ExecutableMatch> MatchAgainstCatalogue(const QStringList& executables, const ComponentIndex& index,
                                             const QSet<qint64>& licensedApps);

// A row of the scratch table as read back.
struct ResultRow {
    QString AppName;
    QString ExeName;
    QString ExePath;
    bool Licensed = false;
};

// Groups rows already ordered by application name into the two group lists, counts the
// groups and sets the two group captions; the group counts are then to be written.
// Sizes are of the files of found, the session whose files were matched.
void AddApplicationGroups(const QList<ResultRow>& rows, const ScanSession& found, LicenceAuditResult& result);

// Every executable no catalogue row names becomes an unknown program, ordered by file
// name in generic order (equal names keep their listed order); sets the count and caption.
void SetUnknownPrograms(const QList<ExecutableMatch>& matches, const ScanSession& found, LicenceAuditResult& result);

} // namespace telva
