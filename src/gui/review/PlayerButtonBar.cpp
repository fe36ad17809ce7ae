/*
 * Draws the play, pause and stop buttons in code and switches the first two between an on and an
 * off face to follow a player's state. The faces are drawn in the constructor and kept in hidden
 * labels; ShowPlayState picks a pair, and SetFaces copies it onto the buttons. The bar connects no
 * signals itself, so its owner has to wire the buttons and report each new state.
 */
#include "review/PlayerButtonBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <functional>

namespace telva {
namespace {

constexpr int kFaceSize = 24;
// An icon does not tell which face it came from, so this property records it for PlayFaceOn and
// PauseFaceOn.
const char* const kFaceProperty = "faceOn";

QColor FaceColour(bool on) { return on ? QColor(0x3f, 0xc1, 0xe0) : QColor(0x5d, 0x69, 0x78); }

// The brush is set before the callback runs, so a drawing can replace the colour, as StopFace
// does.
QPixmap Face(bool on, const std::function<void(QPainter&)>& draw)
{
    QPixmap face(kFaceSize, kFaceSize);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(FaceColour(on));
    draw(painter);
    return face;
}

QPushButton* MakeButton(const QString& name, const QString& toolTip, const QPixmap& face, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setIcon(face);
    button->setIconSize(face.size());
    // A face of 24 by 24 gives a button of 38 by 32.
    button->setFixedSize(face.width() + 14, face.height() + 8);
    // A click on a button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    return button;
}

void ShowFace(QPushButton* button, const QPixmap& face, bool on)
{
    button->setIcon(face);
    button->setProperty(kFaceProperty, on);
}

} // namespace

QPixmap PlayerButtonBar::PlayFace(bool on)
{
    return Face(on, [](QPainter& painter) {
        QPainterPath triangle;
        triangle.moveTo(6, 3);
        triangle.lineTo(21, 12);
        triangle.lineTo(6, 21);
        triangle.closeSubpath();
        painter.drawPath(triangle);
    });
}

QPixmap PlayerButtonBar::PauseFace(bool on)
{
    return Face(on, [](QPainter& painter) {
        // The bars cover 5 to 10 and 14 to 19 of the 24 pixels, leaving equal margins of 5 and a
        // gap of 4.
        painter.drawRect(QRectF(5, 4, 5, 16));
        painter.drawRect(QRectF(14, 4, 5, 16));
    });
}

// The stop button has a single face, whose own brush overrides the off colour asked for here.
QPixmap PlayerButtonBar::StopFace()
{
    return Face(false, [](QPainter& painter) {
        painter.setBrush(QColor(0xc9, 0xd6, 0xe3));
        painter.drawRect(QRectF(5, 5, 14, 14));
    });
}

PlayerButtonBar::PlayerButtonBar(const QString& noun, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picButtonBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(4);
    cmdPlay_ = MakeButton(QStringLiteral("cmdPlay"), QStringLiteral("Play ") + noun, PlayFace(false), this);
    cmdPause_ = MakeButton(QStringLiteral("cmdPause"), QStringLiteral("Pause ") + noun, PauseFace(false), this);
    cmdStop_ = MakeButton(QStringLiteral("cmdStop"), QStringLiteral("Stop ") + noun, StopFace(), this);
    layout->addWidget(cmdPlay_);
    layout->addWidget(cmdPause_);
    layout->addWidget(cmdStop_);
    layout->addStretch();
    // The four faces as hidden pictures of their own, the buttons show copies of them.
    const auto facePicture = [this](const char* name, const QPixmap& face) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QLatin1String(name));
        picture->setPixmap(face);
        picture->hide();
        return picture;
    };
    picPlayOn_ = facePicture("picPlayOn", PlayFace(true));
    picPlayOff_ = facePicture("picPlayOff", PlayFace(false));
    picPauseOn_ = facePicture("picPauseOn", PauseFace(true));
    picPauseOff_ = facePicture("picPauseOff", PauseFace(false));
    // Has to follow the four pictures, which SetFaces reads. The icons already show the off faces,
    // but this also gives both buttons their "faceOn" property.
    SetFaces(false, false);
}

void PlayerButtonBar::SetFaces(bool playOn, bool pauseOn)
{
    ShowFace(cmdPlay_, (playOn ? picPlayOn_ : picPlayOff_)->pixmap(), playOn);
    ShowFace(cmdPause_, (pauseOn ? picPauseOn_ : picPauseOff_)->pixmap(), pauseOn);
}

// The numbers match MediaPlayerPane::PlayState, so the value of PlayStateChange can be passed
// straight in: 1 turns play off and pause on.
void PlayerButtonBar::ShowPlayState(int state)
{
    switch (state) {
    case 2:
        SetFaces(true, false);
        break;
    case 1:
        SetFaces(false, true);
        break;
    case 0:
        SetFaces(false, false);
        break;
    default:
        break;
    }
}

bool PlayerButtonBar::PlayFaceOn() const { return cmdPlay_->property(kFaceProperty).toBool(); }

bool PlayerButtonBar::PauseFaceOn() const { return cmdPause_->property(kFaceProperty).toBool(); }

// The gradient spans the current height, so it runs from the lighter top to the darker bottom at
// any size.
void PlayerButtonBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QLinearGradient strip(0, 0, 0, height());
    strip.setColorAt(0, QColor(0x1c, 0x2e, 0x48));
    strip.setColorAt(1, QColor(0x0b, 0x16, 0x26));
    painter.fillRect(rect(), strip);
}

} // namespace telva
