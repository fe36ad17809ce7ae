/*
 * Wraps a MediaPlayerPane with a picture surface and passes calls on to it, keeping only the scale
 * and the loop flag itself. Opening a movie does not resize the control: SetScale has to be called
 * afterwards for it to take the movie's size.
 */
#include "review/MovieControlPane.h"

#include "review/MediaPlayerPane.h"

#include <QVBoxLayout>

#include <cmath>

namespace telva {
namespace {

// Drawn size of a movie whose picture size is not known.
constexpr QSize kUnknownMovieSize(250, 188);

} // namespace

MovieControlPane::MovieControlPane(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    player_ = new MediaPlayerPane(MediaPlayerPane::Surface::Picture, this);
    player_->setObjectName(QStringLiteral("MoviePlayer"));
    layout->addWidget(player_);
    resize(kUnknownMovieSize);
}

bool MovieControlPane::SetMovieFile(const QString& diskPath) { return player_->OpenFile(diskPath); }

QString MovieControlPane::MovieFile() const { return player_->FileName(); }

int MovieControlPane::NaturalWidth() const { return player_->NaturalSize().width(); }

int MovieControlPane::NaturalHeight() const { return player_->NaturalSize().height(); }

// A 320 by 240 movie at 1.5 makes the control 480 by 360. While the size is unknown the fixed size
// is used whatever the scale, and it stays until SetScale is called again.
void MovieControlPane::SetScale(double scale)
{
    scale_ = scale;
    const QSize natural = player_->NaturalSize();
    if (natural.isEmpty()) {
        resize(kUnknownMovieSize);
        return;
    }
    resize(static_cast<int>(std::lround(natural.width() * scale)), static_cast<int>(std::lround(natural.height() * scale)));
}

void MovieControlPane::SetLoop(bool loop)
{
    loop_ = loop;
    player_->SetPlayCount(loop ? 0 : 1);
}

bool MovieControlPane::Play() { return player_->Play(); }

// Pausing keeps the position, which the player's own stop would reset. A movie that is not playing
// is left alone, so a stopped one does not turn into a paused one.
void MovieControlPane::Stop()
{
    if (player_->CurrentPlayState() == MediaPlayerPane::Playing)
        player_->Pause();
}

qint64 MovieControlPane::CurrentPosition() const { return player_->CurrentPosition(); }

void MovieControlPane::SetCurrentPosition(qint64 milliseconds) { player_->SetCurrentPosition(milliseconds); }

int MovieControlPane::CurrentPlayState() const { return player_->CurrentPlayState(); }

int MovieControlPane::Release() { return player_->Release(); }

} // namespace telva
