#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace telva::test {

// Compares a report the program wrote with an expected file of tests/data/journey/.
//
// Both are brought to one form first: the disc and application folders become @DISC@ and
// @HOME@, the program's version @VERSION@, the date line @DATE@; and runs of consecutive
// lines naming files are sorted, since the walk lists a folder in the file system's order.
// On a difference the normalised report is left beside the build (the path is in the
// message) so that it can be read and, once found right, taken as the expected file.
struct ReportPlaceholders {
    QString disc; // the disc root as the report prints it (upper case)
    QString home; // the application folder as the report prints it (upper case)
    QList<QPair<QString, QString>> texts; // other texts that differ by machine, and their placeholders
};

QStringList NormalisedReport(const QString& path, const ReportPlaceholders& placeholders);
// Empty when the report matches; otherwise the first difference and where the report went.
QString CompareWithExpected(const QString& reportPath, const QString& expectedName,
                            const ReportPlaceholders& placeholders);

} // namespace telva::test
