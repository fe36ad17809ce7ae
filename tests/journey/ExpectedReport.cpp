/*
 * Reduces a written report to lines that no longer depend on the machine and checks them against a
 * stored file. NormalisedReport first replaces the varying texts and then sorts, because the sort
 * recognises file lines by placeholders the first pass puts in. CompareWithExpected normalises the
 * written report only, so the stored file must already hold placeholders and sorted runs. Problems
 * come back as text instead of assertions.
 */
#include "ExpectedReport.h"

#include "shell/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace telva::test {
namespace {

// Works only on lines whose folders are already replaced. An archive line counts by its prefix, so
// it does not split a run of file lines.
bool NamesAFile(const QString& line)
{
    return line.contains(QLatin1String("@DISC@")) || line.contains(QLatin1String("@HOME@"))
        || line.startsWith(QLatin1String("Archive file: "));
}

} // namespace

QStringList NormalisedReport(const QString& path, const ReportPlaceholders& placeholders)
{
    QFile file(path);
    // The message takes the place of the report's lines, so the comparison shows it as an ordinary
    // difference.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read ") + path};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final newline makes split() add one empty string: "a\nb\n" gives "a", "b", "". Just that
    // one goes; further blank lines at the end are still compared.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    const ProgramVersion version = Version();
    const QString versionText = QStringLiteral("%1.%2%3").arg(version.Major).arg(version.Minor).arg(version.Revision);
    const QRegularExpression plusRow(QStringLiteral("^\\++$"));
    const QRegularExpression htmlDate(QStringLiteral("^<FONT size=1>.*</FONT><BR><BR>$"));
    bool dateSeen = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString& line = lines[i];
        // The application folder holds the extract folder, so it goes first.
        line.replace(placeholders.home, QStringLiteral("@HOME@"));
        line.replace(placeholders.disc, QStringLiteral("@DISC@"));
        for (const auto& [text, placeholder] : placeholders.texts)
            line.replace(text, placeholder);
        // Nothing separates minor from revision: 1, 0 and 5 give " v1.05 ".
        line.replace(QStringLiteral(" v") + versionText + QLatin1Char(' '), QStringLiteral(" v@VERSION@ "));
        if (plusRow.match(line).hasMatch())
            line = QStringLiteral("@PLUSROW@");
        if (!dateSeen && htmlDate.match(line).hasMatch()) {
            line = QStringLiteral("<FONT size=1>@DATE@</FONT><BR><BR>");
            dateSeen = true;
        }
        // The plain report: the first text line after the header's blank line.
        if (!dateSeen && i > 0 && lines.at(i - 1).isEmpty() && !line.startsWith(QLatin1String("Catalogue"))
            && i + 1 < lines.size() && lines.at(i + 1) == QLatin1String("APPLICATION RESULTS")) {
            // The date is found by its neighbours, not by its own text.
            line = QStringLiteral("@DATE@");
            dateSeen = true;
        }
    }
    for (qsizetype start = 0; start < lines.size();) {
        if (!NamesAFile(lines.at(start))) {
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < lines.size() && NamesAFile(lines.at(end)))
            ++end;
        std::sort(lines.begin() + start, lines.begin() + end);
        start = end;
    }
    return lines;
}

QString CompareWithExpected(const QString& reportPath, const QString& expectedName,
                            const ReportPlaceholders& placeholders)
{
    const QStringList actual = NormalisedReport(reportPath, placeholders);
    QStringList expected;
    QFile file(QStringLiteral(TELVA_TEST_DATA "/journey/") + expectedName);
    if (file.open(QIODevice::ReadOnly)) {
        expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (!expected.isEmpty() && expected.last().isEmpty())
            expected.removeLast();
    }
    if (actual == expected)
        return {};

    QString difference;
    const qsizetype common = std::min(actual.size(), expected.size());
    for (qsizetype i = 0; i < common && difference.isEmpty(); ++i) {
        // Both texts go into one arg() call, so a "%3" inside a report line is not filled in.
        if (actual.at(i) != expected.at(i))
            difference
                = QStringLiteral("line %1: got \"%2\", expected \"%3\"").arg(i + 1).arg(actual.at(i), expected.at(i));
    }
    if (difference.isEmpty())
        difference = QStringLiteral("%1 lines, expected %2").arg(actual.size()).arg(expected.size());
    const QString kept = QDir(QStringLiteral(TELVA_JOURNEY_OUTPUT)).filePath(expectedName);
    QDir().mkpath(QFileInfo(kept).path());
    QFile out(kept);
    if (out.open(QIODevice::WriteOnly))
        out.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return difference + QStringLiteral("; the report as compared is in ") + kept;
}

} // namespace telva::test
