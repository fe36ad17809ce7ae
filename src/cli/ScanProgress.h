#pragma once

#include "scan/ScanObserver.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>

namespace telva {
class ScanHashes;
} // namespace telva

namespace telva::cli {

// One line of progress on standard error, rewritten in place while the scan runs: the files
// listed, the folder being walked or the archive being expanded with its size, and the time
// taken, and the files hashed of those listed when the scan hashes. Only for a terminal: nothing
// is written when it is switched off.
class ScanProgress final : public ScanObserver {
public:
    explicit ScanProgress(bool enabled);

    void FileListed(const QString& listedPath, std::int32_t filesScanned) override;
    void ArchiveStarted(const QString& listedPath) override;
    void ArchiveProgress(int percent) override;
    void ArchiveFinished() override;
    void ProcessEvents() override;

    // The hashes the scan makes, for the hashing part of the line.
    void ShowHashing(const ScanHashes* hashes) { hashes_ = hashes; }

    // The last line, kept on the terminal.
    void Finish();
    [[nodiscard]] bool Enabled() const { return enabled_; }

private:
    void Show(bool now);
    [[nodiscard]] QString Line() const;

    bool enabled_;
    QElapsedTimer elapsed_;
    qint64 shownAt_ = -1;
    std::int32_t files_ = 0;
    QString listed_; // the last file listed: its folder is shown
    QString archive_;
    qint64 archiveBytes_ = -1;
    int archivePercent_ = 0;
    const ScanHashes* hashes_ = nullptr;
};

} // namespace telva::cli
