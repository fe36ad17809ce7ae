/*
 * Plays one local file at a time through a QMediaPlayer and turns the player's signals into a play
 * state, an error code and a description. Both ways of opening a file go through Open, which
 * empties the player, clears the last error, sets the new source and waits in a nested event loop
 * until the file is opened or has failed. OnError and OnPlaybackStateChanged record what the
 * player reports, and the recorded error decides whether Play may start. Without a playback
 * backend player_ stays null, and the public methods that use it test for that.
 */
#include "review/MediaPlayerPane.h"

#include "shell/frmSplash.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoSink>
#include <QVideoWidget>

namespace telva {
namespace {

// A file on a slow drive may take a while to open; after this the screen goes on and any
// failure arrives through the error code later.
constexpr int kOpenWaitMs = 8000;

// Seconds are cut, not rounded, and minutes never fold into hours: 65900 gives "1:05" and 3600000
// gives "60:00".
QString TimeText(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    return QString::number(seconds / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString NoPlaybackText() { return QStringLiteral("Media playback is not available on this computer."); }

} // namespace

MediaPlayerPane::MediaPlayerPane(Surface surface, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, QColor(0xc9, 0xd6, 0xe3));
    setPalette(dark);

    // Without a backend even a picture surface cannot be made: Qt ends the process then too.
    const bool playable = MediaPlaybackAvailable();
    // A picture pane without a backend takes the other branch too, because the label made there
    // has to carry the message set below.
    if (surface == Surface::Picture && playable) {
        picture_ = new QVideoWidget(this);
        picture_->setObjectName(QStringLiteral("picVideo"));
        layout->addWidget(picture_);
    } else {
        soundPanel_ = new QLabel(this);
        soundPanel_->setObjectName(QStringLiteral("lblSound"));
        soundPanel_->setAlignment(Qt::AlignCenter);
        soundPanel_->setWordWrap(true);
        layout->addWidget(soundPanel_);
    }

    if (!playable) {
        soundPanel_->setText(NoPlaybackText());
        return;
    }
    player_ = std::make_unique<QMediaPlayer>();
    audio_ = std::make_unique<QAudioOutput>();
    player_->setAudioOutput(audio_.get());
    if (picture_ != nullptr)
        player_->setVideoOutput(picture_.data());
    connect(player_.get(), &QMediaPlayer::playbackStateChanged, this, &MediaPlayerPane::OnPlaybackStateChanged);
    connect(player_.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& description) { OnError(static_cast<int>(error), description); });
    // With a player present the label exists only for the Sound surface. At 65000 of 200000
    // milliseconds it shows the file name and, under it, "1:05 / 3:20".
    if (soundPanel_ != nullptr) {
        connect(player_.get(), &QMediaPlayer::positionChanged, this, [this](qint64 position) {
            soundPanel_->setText(QFileInfo(fileName_).fileName() + QLatin1Char('\n') + TimeText(position) +
                                 QStringLiteral(" / ") + TimeText(player_->duration()));
        });
    }
}

MediaPlayerPane::~MediaPlayerPane()
{
    if (player_ != nullptr) {
        // The player goes before the picture surface it draws on.
        disconnect(player_.get(), nullptr, this, nullptr);
        // The signals are cut first, so this stop cannot send PlayStateChange from a pane that is
        // being destroyed.
        player_->stop();
        player_.reset();
    }
}

bool MediaPlayerPane::SetFileName(const QString& diskPath) { return Open(diskPath, true); }

bool MediaPlayerPane::OpenFile(const QString& diskPath) { return Open(diskPath, false); }

// False means only that there is no player. A file the player fails on still gives true, as does
// one still loading when the wait runs out, so callers have to look at ErrorCode as well.
bool MediaPlayerPane::Open(const QString& diskPath, bool play)
{
    if (player_ != nullptr && !player_->source().isEmpty()) {
        // A file that failed may still have notices on their way; they must not land on the
        // next file, so the old one is let go and its notices delivered first.
        player_->stop();
        player_->setSource(QUrl());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Cleared only after the old file's notices have run: OnError keeps the first code it gets, so
    // a late one would hide the new file's own failure.
    errorCode_ = 0;
    errorDescription_.clear();
    if (player_ == nullptr) {
        errorCode_ = static_cast<int>(QMediaPlayer::ResourceError);
        errorDescription_ = NoPlaybackText();
        return false;
    }
    // Set before the source, since the position display reads the name from here.
    fileName_ = diskPath;
    if (soundPanel_ != nullptr)
        soundPanel_->setText(QFileInfo(diskPath).fileName());
    player_->setSource(QUrl::fromLocalFile(diskPath));
    if (play)
        player_->play();
    WaitUntilOpened();
    return true;
}

void MediaPlayerPane::WaitUntilOpened()
{
    // Any status other than loading or no media ends the wait, so an invalid file counts as
    // settled just as a loaded one does.
    const auto opened = [this] {
        const QMediaPlayer::MediaStatus status = player_->mediaStatus();
        return errorCode_ != 0 || (status != QMediaPlayer::LoadingMedia && status != QMediaPlayer::NoMedia);
    };
    // The player may have settled while the source was being set; with no further signal to come,
    // the loop would then sit until the time limit.
    if (opened())
        return;
    // The operator's input waits, so that a click cannot start a second file meanwhile.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto check = [&] {
        if (opened())
            loop.quit();
    };
    // The loop is the context object of both connections, so they end with it; the lambda refers
    // to locals that are gone after the return.
    connect(player_.get(), &QMediaPlayer::mediaStatusChanged, &loop, check);
    connect(player_.get(), &QMediaPlayer::errorOccurred, &loop, check); // after OnError, connected first
    limit.start(kOpenWaitMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// The empty name makes Play, Pause, SetCurrentPosition and NaturalSize do nothing or give an empty
// result until the next Open. The error code is not reset here.
void MediaPlayerPane::ClearFileName()
{
    fileName_.clear();
    if (player_ == nullptr)
        return;
    player_->stop();
    player_->setSource(QUrl());
    if (soundPanel_ != nullptr)
        soundPanel_->clear();
}

bool MediaPlayerPane::Play()
{
    if (player_ == nullptr) {
        errorCode_ = static_cast<int>(QMediaPlayer::ResourceError);
        errorDescription_ = NoPlaybackText();
        return false;
    }
    // A file that failed is not tried again: only another Open clears the code.
    if (fileName_.isEmpty() || errorCode_ != 0)
        return false;
    player_->play();
    return true;
}

void MediaPlayerPane::Pause()
{
    if (player_ != nullptr && !fileName_.isEmpty())
        player_->pause();
}

void MediaPlayerPane::Stop()
{
    if (player_ != nullptr)
        player_->stop();
}

qint64 MediaPlayerPane::CurrentPosition() const { return player_ != nullptr ? player_->position() : 0; }

void MediaPlayerPane::SetCurrentPosition(qint64 milliseconds)
{
    if (player_ != nullptr && !fileName_.isEmpty())
        player_->setPosition(milliseconds);
}

// playCount_ keeps the caller's 0, while the player is given its own constant for endless
// repetition.
void MediaPlayerPane::SetPlayCount(int count)
{
    playCount_ = count;
    if (player_ != nullptr)
        player_->setLoops(count == 0 ? static_cast<int>(QMediaPlayer::Infinite) : count);
}

// The size in the file's metadata comes first; failing that, the size of the frames reaching the
// video surface, which may not be known until one has arrived. Callers should test the result with
// isEmpty.
QSize MediaPlayerPane::NaturalSize() const
{
    if (player_ == nullptr || fileName_.isEmpty())
        return {};
    const QSize fromFile = player_->metaData().value(QMediaMetaData::Resolution).toSize();
    if (fromFile.isValid() && !fromFile.isEmpty())
        return fromFile;
    if (picture_ != nullptr && picture_->videoSink() != nullptr) {
        const QSize drawn = picture_->videoSink()->videoSize();
        if (drawn.isValid() && !drawn.isEmpty())
            return drawn;
    }
    return {};
}

int MediaPlayerPane::Release()
{
    ClearFileName();
    // The source has just been emptied, so one that is still set means the player kept the file.
    // Without a player there is nothing to hold and the result is 0.
    return player_ != nullptr && !player_->source().isEmpty() ? static_cast<int>(QMediaPlayer::ResourceError) : 0;
}

// The states are mapped by name because Qt numbers playing 1 and paused 2, the reverse of
// PlayState; a plain cast would swap them. playState_ is set before the signal, so a receiver
// asking CurrentPlayState sees the new value.
void MediaPlayerPane::OnPlaybackStateChanged()
{
    switch (player_->playbackState()) {
    case QMediaPlayer::PlayingState:
        playState_ = Playing;
        break;
    case QMediaPlayer::PausedState:
        playState_ = Paused;
        break;
    case QMediaPlayer::StoppedState:
        playState_ = Stopped;
        break;
    }
    Q_EMIT PlayStateChange(playState_);
}

void MediaPlayerPane::OnError(int code, const QString& description)
{
    // GStreamer follows its first, telling failure with a generic one; the first is kept.
    if (errorCode_ == 0) {
        errorCode_ = code;
        errorDescription_ = description;
    }
    // A file that cannot be played is not left "playing".
    player_->stop();
}

} // namespace telva
