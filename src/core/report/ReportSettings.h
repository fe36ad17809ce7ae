#pragma once

#include "report/ReportWriter.h"

#include <optional>

namespace telva {

// The report type the scan summary starts with, from DefaultReportType in telva.ini: the
// first four characters upper-cased, "TEXT" for plain text, anything else (or no key) HTML.
// Empty when telva.ini is there but cannot be read, so that the summary can say so.
std::optional<ReportType> DefaultReportType();

} // namespace telva
