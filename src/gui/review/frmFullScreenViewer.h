#pragma once

#include "review/ScrollingPicture.h"

#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace telva {

// "Full Screen Viewer": one picture on a black, borderless window over the whole screen,
// closed by its Close button or by any click or key on the picture or the background.
// Made afresh for every opening and deleted when it closes.
class frmFullScreenViewer final : public QWidget {
    Q_OBJECT
public:
    explicit frmFullScreenViewer(QWidget* parent = nullptr);

    // Loads the picture from a file; false when it is missing, damaged or of another format.
    bool LoadPicture(const QString& diskPath);
    // Places the window over `screen` and the picture at its natural size in the middle.
    void PlaceOnScreen(const QRect& screen);
    // Scales a picture larger than the screen to the screen, its proportions kept.
    void FitImageToScreen();

    [[nodiscard]] ScrollingPicture* Picture() const { return picImage_; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<ScrollingPicture> picImage_;
    QPointer<QPushButton> cmdClose_;
    QSize natural_; // HIMETRIC
    QSize screenTwips_;
};

} // namespace telva
