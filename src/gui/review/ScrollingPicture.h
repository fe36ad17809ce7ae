#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QSize>

namespace telva {

// The scrolling, zoomable picture of the image screen's preview and the full-screen viewer.
// The picture is kept as loaded; what is drawn is that picture at the current scale, with
// scroll bars when it is larger than the control.
class ScrollingPicture final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr double ZoomStep = 1.25;
    static constexpr double MinScale = 1.0 / 16;
    static constexpr double MaxScale = 16;

    explicit ScrollingPicture(QWidget* parent = nullptr);

    void SetPicture(const QPixmap& picture);
    [[nodiscard]] QPixmap Picture() const { return picture_; }
    [[nodiscard]] bool HasPicture() const { return !picture_.isNull(); }
    // Natural size in HIMETRIC (hundredths of a millimetre), at 96 pixels per inch.
    [[nodiscard]] QSize NaturalSizeHimetric() const;
    [[nodiscard]] double Scale() const { return scale_; }
    // Size of the picture as drawn, in pixels.
    [[nodiscard]] QSize DrawnSize() const;

    void ZoomIn();
    void ZoomOut();
    void Clear();
    // Draws the picture to the control's current size, its proportions kept.
    void Fit();

Q_SIGNALS:
    // A click or key press on the picture (the viewer closes on it).
    void Input();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Redraw();

    QPointer<QLabel> canvas_;
    QPixmap picture_;
    double scale_ = 1.0;
};

} // namespace telva
