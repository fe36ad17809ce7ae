#pragma once

#include "review/MediaPlayerPane.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace telva {

// The movie control of the video review screen, which plays QuickTime movies (.MOV): a movie
// is opened first and played on request, and is drawn at its natural size times a scale.
class MovieControlPane final : public QWidget {
    Q_OBJECT

public:
    explicit MovieControlPane(QWidget* parent = nullptr);

    // Opens the movie (a real path on disk) without playing it; false when it is refused.
    bool SetMovieFile(const QString& diskPath);
    [[nodiscard]] QString MovieFile() const;

    // The opened movie's picture size in pixels; 0 when not known.
    [[nodiscard]] int NaturalWidth() const;
    [[nodiscard]] int NaturalHeight() const;
    // The factor applied to the natural size when drawing; the control takes that size.
    void SetScale(double scale);
    [[nodiscard]] double Scale() const { return scale_; }

    void SetLoop(bool loop);
    [[nodiscard]] bool Loop() const { return loop_; }

    bool Play();
    // Halts where the movie is, as the movie control's stop does; Play goes on from there and
    // SetCurrentPosition(0) rewinds.
    void Stop();
    [[nodiscard]] qint64 CurrentPosition() const;
    void SetCurrentPosition(qint64 milliseconds);
    [[nodiscard]] int CurrentPlayState() const; // 0 stopped, 1 paused, 2 playing

    // For the exit path: lets go of the movie; 0, or the failure's number.
    int Release();

    [[nodiscard]] MediaPlayerPane* Player() const { return player_; }

private:
    QPointer<MediaPlayerPane> player_;
    double scale_ = 1.0;
    bool loop_ = false;
};

} // namespace telva
