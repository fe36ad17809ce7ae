#pragma once

#include "report/ReportWriter.h"

#include <QString>

#include <optional>

namespace telva {

// The report types the summary offers: the two reports for people and the inventory for the
// plant's systems.
enum class ReportChoice { Html, PlainText, Json, Csv };

// DefaultReportType in telva.ini as the summary and the Options dialog read it: "TEXT" for
// plain text, "JSON" and "CSV" for the inventory (their first four and three characters,
// upper-cased), anything else HTML.
ReportChoice ReportChoiceOfSetting(const QString& value);
// What the Options dialog writes: "HTML", "TEXT", "JSON", "CSV".
QString SettingOfReportChoice(ReportChoice choice);

// The report type the scan summary starts with, from DefaultReportType in telva.ini.
// Empty when telva.ini is there but cannot be read, so that the summary can say so.
std::optional<ReportChoice> DefaultReportType();

} // namespace telva
