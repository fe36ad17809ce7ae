#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QVideoWidget>
#include <QWidget>

#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace telva {

// The embedded media player of the video and audio review screens: plays one file at a time
// through Qt Multimedia, with a picture surface for video and a name panel for sound.
//
// Play states as the screens use them: 0 stopped, 1 paused, 2 playing.
//
// Error codes are 0 when the last file opened or played, otherwise the player's failure
// (the numbers of QMediaPlayer::Error: 1 resource, 2 format, 3 network, 4 access denied),
// with the player's own description. On a computer without a playback backend no player is
// made (Qt ends the process when one is made without a backend): every file is refused
// with error code 1 and a description saying so.
class MediaPlayerPane final : public QWidget {
    Q_OBJECT

public:
    enum class Surface { Picture, Sound };
    enum PlayState { Stopped = 0, Paused = 1, Playing = 2 };

    explicit MediaPlayerPane(Surface surface, QWidget* parent = nullptr);
    ~MediaPlayerPane() override;

    [[nodiscard]] bool CanPlay() const { return player_ != nullptr; }

    // Opens the file (a real path on disk) and starts playing it. Returns once the player has
    // opened it or failed - events other than the operator's input run meanwhile - and gives
    // false when the file was refused; a failure the player reports is in ErrorCode.
    bool SetFileName(const QString& diskPath);
    // Opens the file without playing it (the movie control opens first, plays later).
    bool OpenFile(const QString& diskPath);
    [[nodiscard]] QString FileName() const { return fileName_; }
    // Stops and lets go of the file, so that it can be deleted.
    void ClearFileName();

    // Starts (or resumes) playing; false when there is nothing the player can play.
    bool Play();
    void Pause();
    void Stop();
    [[nodiscard]] qint64 CurrentPosition() const; // milliseconds
    void SetCurrentPosition(qint64 milliseconds);
    // 0 repeats endlessly, 1 plays once; kept for the files opened afterwards.
    void SetPlayCount(int count);
    [[nodiscard]] int PlayCount() const { return playCount_; }
    [[nodiscard]] int CurrentPlayState() const { return playState_; }

    [[nodiscard]] int ErrorCode() const { return errorCode_; }
    [[nodiscard]] QString ErrorDescription() const { return errorDescription_; }

    // The picture size of the open file, in pixels; empty when not known.
    [[nodiscard]] QSize NaturalSize() const;

    // For the exit path: stops, lets go of the file and gives 0, or the failure's number
    // when the player still holds it.
    int Release();

Q_SIGNALS:
    void PlayStateChange(int newState);

private:
    bool Open(const QString& diskPath, bool play);
    void WaitUntilOpened();
    void OnPlaybackStateChanged();
    void OnError(int code, const QString& description);

    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> audio_;
    QPointer<QVideoWidget> picture_;
    QPointer<QLabel> soundPanel_;
    QString fileName_;
    int playCount_ = 1;
    int playState_ = Stopped;
    int errorCode_ = 0;
    QString errorDescription_;
};

} // namespace telva
