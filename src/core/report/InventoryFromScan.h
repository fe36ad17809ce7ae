#pragma once

#include "licence/LicenceAudit.h"
#include "report/InventoryReport.h"
#include "report/ReportWriter.h"
#include "shell/ScanSession.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace telva {

class ScanHashes;

// What the inventory needs beyond the session: when the scan ran, whether it ran to its end,
// the audit when there was one, and the hashes when the files were hashed.
struct InventoryScan {
    QDateTime Started;
    QDateTime Finished;
    bool RanToEnd = false; // not cancelled and the drive was there
    const LicenceAuditResult* Audit = nullptr;
    const ScanHashes* Hashes = nullptr;
};

// One row per file of FoundFiles and ExternalFiles, in that order. The scan is complete when
// it ran to its end without a warning.
InventoryInput InventoryFromScan(const ScanSession& session, const InventoryScan& scan);

enum class InventoryFormat { Json, Csv };
// ReportsFolder, the catalogue number made safe, ".json" or ".csv".
QString InventoryFilePath(const QString& catalogueNumber, InventoryFormat format);
// Writes the whole file or nothing; the failure's description otherwise.
std::optional<QString> WriteInventoryFile(const QString& path, const InventoryInput& input, InventoryFormat format);

// The summary's Full Report for an inventory, as SaveReport does it for a report: ask before
// overwriting, write it from the session's scan and the manifest beside it, open it.
SaveOutcome SaveInventory(const ScanSession& session, InventoryFormat format, const AuditSource& audit);

} // namespace telva
