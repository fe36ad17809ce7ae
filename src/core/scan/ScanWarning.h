#pragma once

#include <QString>

#include <cstddef>

namespace telva {

// One thing a scan could not do, kept for the summary, the report and the command line.
// Any warning means part of the disc may not have been read, so the scan is not complete.
struct ScanWarning {
    QString Path; // the file, folder or archive it concerns, as listed (real path)
    QString Reason; // the cause in a few words ("disk full", "permission denied", ...)
    QString Text; // the whole text as the operator sees it
};

// "Scan incomplete - N warnings": the one line the summary screen and the report show when a scan
// had warnings.
inline QString ScanIncompleteText(std::size_t count)
{
    return QStringLiteral("Scan incomplete - %1 %2")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("warning") : QStringLiteral("warnings"));
}

// One warning on a line: its text, and its reason when the text does not already give it.
inline QString ScanWarningLine(const ScanWarning& warning)
{
    if (warning.Reason.isEmpty() || warning.Text.contains(warning.Reason))
        return warning.Text;
    return warning.Text + QStringLiteral(" (") + warning.Reason + QLatin1Char(')');
}

} // namespace telva
