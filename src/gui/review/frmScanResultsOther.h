#pragma once

#include "review/ReviewScreen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace telva {

// "TELVA - External Files": every file of no recognised kind, with size and extension, the
// whole width of the window; a file opened with its default program is ticked. The line
// above the grid compares their total size with the scanned drive's.
class frmScanResultsOther final : public ReviewScreen {
    Q_OBJECT
public:
    explicit frmScanResultsOther(QWidget* parent = nullptr);

    // Empties and refills the grid from ExternalFiles; a non-empty filter lists only the
    // paths ending with it (letter case aside), while the size total still counts them all.
    void BuildExternalGrid(const QString& extensionFilter);
    // Opens the current row's file with its default program and ticks it.
    void OpenSelectedFile();

    // "12 KB": bytes / 1024, the nearest whole number.
    [[nodiscard]] static QString ExternalSizeText(qint64 bytes);

protected:
    void SelectRow(int row) override;
    void DoubleClickRow(int row) override;
    void SortByHeader(int col) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();

    QPointer<QLabel> lblFileDetails_;
    QPointer<QLabel> lblExtensionLimiter_;
    QPointer<QLineEdit> txtExtensionLimiter_;
    QPointer<QPushButton> cmdGo_;
};

} // namespace telva
