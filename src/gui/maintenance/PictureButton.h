#pragma once

#include <QPixmap>
#include <QPushButton>

namespace telva {

// An image button of the reference-data screens: its face picture with the caption beside it,
// drawn on the dark strip it stands on. With a hover face it shows that face while the mouse is
// over it and the normal one again when the mouse leaves or the button loses the focus.
class PictureButton final : public QPushButton {
    Q_OBJECT

public:
    enum class Hover { Face, None };

    // `face` names the artwork pair "<face>-normal.png" and "<face>-hover.png".
    PictureButton(const QString& caption, const QString& face, Hover hover, QWidget* parent);

    [[nodiscard]] bool ShowsHoverFace() const { return showsHover_; }
    // The normal pictures, as the window does when the mouse moves over its background.
    void ShowNormalFace();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    [[nodiscard]] QFont CaptionFont(int width) const;

    QPixmap normal_;
    QPixmap hover_;
    bool showsHover_ = false;
};

} // namespace telva
