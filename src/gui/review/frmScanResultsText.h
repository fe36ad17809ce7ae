#pragma once

#include "review/ReviewScreen.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>

namespace telva {

// "TELVA - Text Viewer": the text files of the scan, the selected one in a read-only preview
// or, with "Open With Default Viewer" ticked, in the desktop's viewer; ticked once shown.
class frmScanResultsText final : public ReviewScreen {
    Q_OBJECT
public:
    // Above this many bytes a file is not put into the preview: the operator is asked whether
    // the default viewer should open it instead. The file is never read to find out.
    static constexpr qint64 PreviewLimit = qint64 { 16 } * 1024 * 1024;

    explicit frmScanResultsText(QWidget* parent = nullptr);

    void BuildTextGrid();
    void ShowTextFile(int row);
    // The file's text into the preview, or the file to the default viewer when chkSendToIE is
    // ticked; true when it was shown either way.
    bool LoadTextFile(const QString& listedPath);

protected:
    void SelectRow(int row) override;
    void DoubleClickRow(int row) override;

private:
    void BuildControls();
    void SwitchPreview();

    QPointer<QPlainTextEdit> txtSelectedText_;
    QPointer<QCheckBox> chkSendToIE_;
};

} // namespace telva
