#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QPushButton>

namespace telva {

// The strip under the players of the video and audio review screens (picButtonBar) with
// the play, pause and stop buttons. The play and pause buttons each show an on or an off
// face (picPlayOn, picPlayOff, picPauseOn, picPauseOff); each button's "faceOn" property
// says which one it shows.
class PlayerButtonBar final : public QWidget {
    Q_OBJECT

public:
    // `noun` completes the tool tips: "Play Video", "Pause Audio", ...
    explicit PlayerButtonBar(const QString& noun, QWidget* parent = nullptr);

    [[nodiscard]] QPushButton* PlayButton() const { return cmdPlay_; }
    [[nodiscard]] QPushButton* PauseButton() const { return cmdPause_; }
    [[nodiscard]] QPushButton* StopButton() const { return cmdStop_; }

    void SetFaces(bool playOn, bool pauseOn);
    // The faces for a player's new play state: 2 playing, 1 paused, 0 stopped; any other
    // state leaves them as they are.
    void ShowPlayState(int state);

    [[nodiscard]] bool PlayFaceOn() const;
    [[nodiscard]] bool PauseFaceOn() const;

    static QPixmap PlayFace(bool on);
    static QPixmap PauseFace(bool on);
    static QPixmap StopFace();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QPushButton> cmdPlay_;
    QPointer<QPushButton> cmdPause_;
    QPointer<QPushButton> cmdStop_;
    QPointer<QLabel> picPlayOn_;
    QPointer<QLabel> picPlayOff_;
    QPointer<QLabel> picPauseOn_;
    QPointer<QLabel> picPauseOff_;
};

} // namespace telva
