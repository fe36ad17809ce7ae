#pragma once

#include "scan/ScanObserver.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>

namespace telva::cli {

// One line of progress on standard error, rewritten in place while the scan runs: the files
// listed, the folder being walked or the archive being expanded with its size, and the time
// taken. Only for a terminal: nothing is written when it is switched off.
class ScanProgress final : public ScanObserver {
public:
    explicit ScanProgress(bool enabled);

    void FileListed(const QString& listedPath, std::int32_t filesScanned) override;
    void ArchiveStarted(const QString& listedPath) override;
    void ArchiveProgress(int percent) override;
    void ArchiveFinished() override;
    void ProcessEvents() override;

    // The last line, kept on the terminal.
    void Finish();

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
};

} // namespace telva::cli
