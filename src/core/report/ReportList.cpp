#include "report/ReportList.h"

#include "shell/AppPaths.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace telva {
namespace {

bool IsWhollyNumber(const QString& text, double& value)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!number.match(text).hasMatch())
        return false;
    value = text.trimmed().toDouble();
    return true;
}

// Generic order, kept here until a shared one exists for the grids: a text that is
// wholly a number compares as a number, before any other text; other texts compare
// without regard to case, then with it so that the order is total.
int CompareGeneric(const QString& left, const QString& right)
{
    double leftNumber = 0;
    double rightNumber = 0;
    const bool leftIsNumber = IsWhollyNumber(left, leftNumber);
    const bool rightIsNumber = IsWhollyNumber(right, rightNumber);
    if (leftIsNumber && rightIsNumber) {
        if (leftNumber != rightNumber)
            return leftNumber < rightNumber ? -1 : 1;
    } else if (leftIsNumber != rightIsNumber) {
        return leftIsNumber ? -1 : 1;
    }
    if (const int folded = left.compare(right, Qt::CaseInsensitive); folded != 0)
        return folded < 0 ? -1 : 1;
    const int exact = left.compare(right, Qt::CaseSensitive);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

} // namespace

QList<ReportFile> ListReports()
{
    const QString folder = ReportsFolder();
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    QList<ReportFile> reports;
    for (const QString& name : names) {
        if (name.endsWith(QLatin1String(".html"), Qt::CaseSensitive)
            || name.endsWith(QLatin1String(".txt"), Qt::CaseSensitive))
            reports.append({JoinPath(folder, name), name});
    }
    std::stable_sort(reports.begin(), reports.end(),
                     [](const ReportFile& a, const ReportFile& b) { return CompareGeneric(a.Name, b.Name) < 0; });
    return reports;
}

} // namespace telva
