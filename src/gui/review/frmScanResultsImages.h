#pragma once

#include "review/ReviewScreen.h"
#include "review/ScrollingPicture.h"
#include "review/frmFullScreenViewer.h"

#include <QPointer>
#include <QPushButton>

namespace telva {

// "TELVA - Image Viewer": the image files of the scan, the selected one in a zoomable preview
// (ticked once it is shown) and, on request, on the full-screen viewer.
class frmScanResultsImages final : public ReviewScreen {
    Q_OBJECT
public:
    explicit frmScanResultsImages(QWidget* parent = nullptr);

    void BuildImageGrid();
    void ShowSelectedImage(int row);
    void ZoomIn();
    void ZoomOut();
    void ShowFullScreenImage();

    [[nodiscard]] ScrollingPicture* Preview() const { return picSelectedImage_; }
    // The viewer while it is open, else nullptr.
    [[nodiscard]] frmFullScreenViewer* FullScreenViewer() const { return viewer_; }

protected:
    void SelectRow(int row) override;
    void DoubleClickRow(int row) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FaceButton {
        QPointer<QPushButton> Button;
        QPixmap Normal;
        QPixmap Hover;
    };

    void BuildControls();
    void ShowNormalFaces();
    void CopyImageToClipboard();

    QPointer<ScrollingPicture> picSelectedImage_;
    FaceButton cmdMagnifyMinus_;
    FaceButton cmdMagnifyPlus_;
    FaceButton cmdFullScreen_;
    QPointer<frmFullScreenViewer> viewer_;
};

} // namespace telva
