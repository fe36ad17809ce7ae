/*
 * Classes the executables a scan found by looking their file names up in the component catalogue,
 * and fills the audit result from the outcome. ComponentIndex is built first and only read
 * afterwards; MatchExecutable asks it for the rows of one name and folds them into one match.
 * Recognised matches come back later as result rows for AddApplicationGroups, while
 * SetUnknownPrograms takes the matches themselves and keeps those no row named. The look-up works
 * only while the equality and the hash of NameKey fold letters alike.
 */
#include "licence/ApplicationMatching.h"

#include "shell/FileHelpers.h"
#include "shell/GenericOrder.h"
#include "shell/ScanSession.h"

#include <algorithm>

namespace telva {
namespace {

// QString::toUpper, with a fast path for plain ASCII names, which nearly all are: the
// general case conversion dominated the time of building the index.
QString UpperCaseName(const QString& name)
{
    bool hasLower = false;
    for (const QChar c : name) {
        // One character beyond ASCII hands the whole name to toUpper, because such a conversion
        // can even change the length: "ß" becomes "SS".
        if (c.unicode() >= 0x80)
            return name.toUpper();
        hasLower = hasLower || (c >= u'a' && c <= u'z');
    }
    if (!hasLower)
        return name;
    QString upper = name;
    for (QChar& c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return upper;
}

// Characters other than a to z pass unchanged, so text beyond ASCII has to be upper case before it
// is compared through this.
char16_t AsciiUpper(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - u'a' + u'A') : u;
}

bool IsAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

// Sizes may be compared first because folding ASCII letters keeps the length. Keys equal here must
// also hash alike: "Setup.exe" and "SETUP.EXE" are one key.
bool operator==(const ComponentIndex::NameKey& a, const ComponentIndex::NameKey& b) noexcept
{
    if (a.Text.size() != b.Text.size())
        return false;
    for (qsizetype at = 0; at < a.Text.size(); ++at) {
        if (AsciiUpper(a.Text[at]) != AsciiUpper(b.Text[at]))
            return false;
    }
    return true;
}

size_t qHash(const ComponentIndex::NameKey& key, size_t seed) noexcept
{
    // FNV-1a over the upper-cased characters, mixed with the table's seed.
    size_t hash = 14695981039346656037ULL ^ seed;
    for (const QChar c : key.Text) {
        hash ^= AsciiUpper(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

ComponentIndex::ComponentIndex(const QList<CatalogueRow>& catalogue)
    : catalogue_(catalogue), nextRow_(static_cast<std::size_t>(catalogue.size()), -1)
{
    firstRowByName_.reserve(catalogue_.size());
    for (qsizetype row = 0; row < catalogue_.size(); ++row) {
        // ASCII names need no copy: the key compares their letters without regard to case.
        const QString& name = catalogue_.at(row).ExeName;
        Chain& chain = firstRowByName_[NameKey {IsAscii(name) ? name : name.toUpper()}];
        // For rows 0 "A.EXE", 1 "B.EXE" and 2 "a.exe", row 2 finds the chain of row 0: nextRow_[0]
        // becomes 2, First stays 0 and Last becomes 2. Appending at Last keeps catalogue order
        // without walking the chain.
        if (chain.Last < 0)
            chain.First = row;
        else
            nextRow_[static_cast<std::size_t>(chain.Last)] = row;
        chain.Last = row;
    }
}

QStringList ExecutablesIn(const SessionList& foundFiles)
{
    QStringList executables;
    if (foundFiles.IsEmpty())
        return executables;
    for (qsizetype i = 0; i < foundFiles.EntryCount(); ++i) {
        if (IsExecutableAt(foundFiles, i))
            executables.append(foundFiles.At(i));
    }
    return executables;
}

ExecutableMatch MatchExecutable(const QString& path, const ComponentIndex& index, const QSet<qint64>& licensedApps)
{
    ExecutableMatch match;
    match.Path = path;
    match.FileName = UpperCaseName(FileNameFromPath(path));
    // If the name has a row of a licensed application and then one of an unlicensed application,
    // AppName ends as the second one's while Licensed stays true, since nothing sets it back.
    index.ForEachRowNamed(match.FileName, [&](const CatalogueRow& row) {
        match.AppName = row.AppName;
        match.Known = true;
        if (!row.RequiresLicence || licensedApps.contains(row.AppId))
            match.Licensed = true;
    });
    return match;
}

QList<ExecutableMatch> MatchAgainstCatalogue(const QStringList& executables, const ComponentIndex& index,
                                             const QSet<qint64>& licensedApps)
{
    QList<ExecutableMatch> matches;
    matches.reserve(executables.size());
    for (const QString& path : executables)
        matches.append(MatchExecutable(path, index, licensedApps));
    return matches;
}

void AddApplicationGroups(const QList<ResultRow>& rows, const ScanSession& found, LicenceAuditResult& result)
{
    for (const ResultRow& row : rows) {
        QList<ApplicationGroup>& groups = row.Licensed ? result.LicensedGroups : result.UnlicensedGroups;
        // Only the last group of the chosen list is compared, so rows of one application must not
        // be separated by another's. Rows X licensed, X unlicensed, X licensed still give one
        // group in each list, the licensed one with two executables.
        if (groups.isEmpty() || groups.last().AppName != row.AppName) {
            groups.append({row.AppName, row.Licensed, {}});
            ++(row.Licensed ? result.LicensedCount : result.UnlicensedCount);
        }
        const ListedFileSize size = ListedFileSizeAndLength(found, row.ExePath);
        groups.last().Executables.append({row.ExeName, row.ExePath, size.Text, size.Length});
    }
    result.UnlicensedCaption = QStringLiteral("Unlicensed Applications - ") + QString::number(result.UnlicensedCount);
    result.LicensedCaption = QStringLiteral("Licensed Applications - ") + QString::number(result.LicensedCount);
    result.GroupCountsWritten = true;
}

void SetUnknownPrograms(const QList<ExecutableMatch>& matches, const ScanSession& found, LicenceAuditResult& result)
{
    for (const ExecutableMatch& match : matches) {
        if (!match.Known)
            result.UnknownPrograms.append(
                {match.Path, FileNameFromPath(match.Path), ListedFileSizeText(found, match.Path)});
    }
    std::stable_sort(
        result.UnknownPrograms.begin(), result.UnknownPrograms.end(),
        [](const UnknownProgram& a, const UnknownProgram& b) { return GenericCompare(a.FileName, b.FileName) < 0; });
    result.UnknownCount = static_cast<int>(result.UnknownPrograms.size());
    result.UnknownCaption = QStringLiteral("Unknown Programs - ") + QString::number(result.UnknownCount);
}

} // namespace telva
