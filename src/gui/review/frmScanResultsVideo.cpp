#include "review/frmScanResultsVideo.h"

#include "shell/Exit.h"
#include "shell/ScanSession.h"
#include "shell/Services.h"
#include "shell/Twips.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>

namespace telva {
namespace {

// Placement of the players, in twips.
constexpr int kMediaPlayerLeft = 5500;
constexpr int kMediaPlayerWidth = 3700;
constexpr int kMovieLeft = 5520;
constexpr int kPlayerTop = 1200;

// The screen whose players the exit path releases; a screen of an earlier scan that goes
// later must not clear the slot of the one that replaced it.
QPointer<frmScanResultsVideo>& Holder()
{
    static QPointer<frmScanResultsVideo> holder;
    return holder;
}

} // namespace

frmScanResultsVideo::frmScanResultsVideo(QWidget* parent) : ReviewScreen(kVideoReview, parent)
{
    BuildControls();
    BuildVideoGrid();
}

frmScanResultsVideo::~frmScanResultsVideo()
{
    if (Holder() == this)
        ReviewMediaPlayers().Video = nullptr;
}

void frmScanResultsVideo::BuildControls()
{
    QWidget* body = Body();
    const int bottom = ContentBottom();
    const int gridWidth = 4980; // the four columns and a scroll bar
    ResultsGrid()->setGeometry(Px(GridLeft), Px(GridTop), Px(gridWidth), bottom - Px(GridTop));

    const int left = Px(kMediaPlayerLeft);
    const int width = Px(kMediaPlayerWidth);
    // The players start level with the result line, so that a movie drawn 250 pixels wide
    // (188 high at 4:3) clears the strip; the loop box sits on the strip's right.
    const int top = Px(kPlayerTop);
    const int barHeight = Px(480);
    const int barTop = bottom - barHeight;

    MediaPlayer1_ = new MediaPlayerPane(MediaPlayerPane::Surface::Picture, body);
    MediaPlayer1_->setObjectName(QStringLiteral("MediaPlayer1"));
    MediaPlayer1_->setGeometry(left, top, width, barTop - top);

    SkyLight1_ = new MovieControlPane(body);
    SkyLight1_->setObjectName(QStringLiteral("SkyLight1"));
    SkyLight1_->move(Px(kMovieLeft), Px(kPlayerTop));
    SkyLight1_->hide();

    picButtonBar_ = new PlayerButtonBar(QStringLiteral("Video"), body);
    picButtonBar_->setGeometry(left, barTop, width, barHeight);

    chkLoopVideo_ = new QCheckBox(QStringLiteral("Loop Video"), body);
    chkLoopVideo_->setObjectName(QStringLiteral("chkLoopVideo"));
    chkLoopVideo_->setGeometry(left + width - Px(1560), barTop, Px(1500), barHeight);
    chkLoopVideo_->setStyleSheet(QStringLiteral(
        "QCheckBox { color: #c9d6e3; background: transparent; }"
        "QCheckBox::indicator { width: 11px; height: 11px; border: 1px solid #c9d6e3; background: #0b1626; }"
        "QCheckBox::indicator:checked { background: #3fc1e0; }"));

    // The faces follow the media player only while it is the one showing.
    connect(MediaPlayer1_, &MediaPlayerPane::PlayStateChange, picButtonBar_, [this](int state) {
        if (MediaPlayer1_->isVisible())
            picButtonBar_->ShowPlayState(state);
    });
    connect(picButtonBar_->PlayButton(), &QPushButton::clicked, this, &frmScanResultsVideo::PlayClicked);
    connect(picButtonBar_->PauseButton(), &QPushButton::clicked, this, &frmScanResultsVideo::PauseClicked);
    connect(picButtonBar_->StopButton(), &QPushButton::clicked, this, &frmScanResultsVideo::StopClicked);
    connect(chkLoopVideo_, &QCheckBox::clicked, this, &frmScanResultsVideo::DeterminePlayMode);

    AddContextItem(QStringLiteral("mnuContextOpenWithDefaultViewer"), QStringLiteral("&Open With Default Player"),
                   [this] { StopAndOpenWithDefaultPlayer(); });
    AddContextSeparator(QStringLiteral("mnuContextDash"));
    AddContextItem(QStringLiteral("mnuContextCopyPathToClipboard"), QStringLiteral("Copy &Path to Clipboard"),
                   [this] { CopyPathToClipboard(); });

    Holder() = this;
    ReviewMediaPlayers().Video = [screen = QPointer<frmScanResultsVideo>(this)](const QString&) {
        if (screen == nullptr)
            return 0;
        // The movie control holds its movie open as well; both let go.
        const int player = screen->MediaPlayer1_->Release();
        const int movie = screen->SkyLight1_->Release();
        return player != 0 ? player : movie;
    };
}

void frmScanResultsVideo::BuildVideoGrid()
{
    FillGrid();
}

void frmScanResultsVideo::SelectRow(int row)
{
    PlaySelectedVideo(row);
}

void frmScanResultsVideo::DeterminePlayMode()
{
    const bool loop = chkLoopVideo_->isChecked();
    MediaPlayer1_->SetPlayCount(loop ? 0 : 1);
    SkyLight1_->SetLoop(loop);
}

void frmScanResultsVideo::PlaySelectedVideo(int row)
{
    const QString path = RowPath(row);
    if (path.isEmpty())
        return;
    ShowRowPath(row);
    const bool movie = path.right(4).toUpper() == QLatin1String(".MOV");
    if (movie) {
        if (!PlayMovie(path))
            return;
    } else {
        if (!PlayInMediaPlayer(path)) {
            ShowFailure(MediaPlayer1_->ErrorCode());
            return;
        }
    }
    TickRow(row);
    ResultsGrid()->SetCol(0);
    ResultsGrid()->setFocus();
}

void frmScanResultsVideo::FitMovie()
{
    const int naturalWidth = SkyLight1_->NaturalWidth();
    const int naturalHeight = SkyLight1_->NaturalHeight();
    double scale = naturalWidth != 0 ? static_cast<double>(MovieWidth) / naturalWidth : 1.0;
    SkyLight1_->SetScale(scale);
    // The media player's area ends above the button strip. A movie 250 pixels wide that
    // would reach into the strip or out of the window (a portrait one) is made smaller and
    // centred in that area instead, so that it never covers the buttons or the loop box.
    const QRect area = MediaPlayer1_->geometry();
    const QRect drawn = SkyLight1_->geometry();
    if (drawn.bottom() <= area.bottom() && drawn.right() < Body()->width())
        return;
    if (naturalWidth != 0 && naturalHeight != 0)
        scale = std::min(static_cast<double>(area.width()) / naturalWidth,
                         static_cast<double>(area.height()) / naturalHeight);
    SkyLight1_->SetScale(scale);
    SkyLight1_->resize(SkyLight1_->size().boundedTo(area.size()));
    SkyLight1_->move(area.x() + (area.width() - SkyLight1_->width()) / 2,
                     area.y() + (area.height() - SkyLight1_->height()) / 2);
}

bool frmScanResultsVideo::PlayMovie(const QString& listedPath)
{
    MediaPlayer1_->Stop();
    MediaPlayer1_->ClearFileName();
    MediaPlayer1_->hide();
    picButtonBar_->SetFaces(true, picButtonBar_->PauseFaceOn());
    if (SkyLight1_->isVisible()) {
        SkyLight1_->Stop();
        SkyLight1_->hide();
    }
    QCoreApplication::processEvents();

    SkyLight1_->move(Px(kMovieLeft), Px(kPlayerTop));
    // A movie the control cannot open is a failure of setting up playback.
    if (!SkyLight1_->SetMovieFile(ReachForPlaying(listedPath)) || SkyLight1_->Player()->ErrorCode() != 0) {
        ShowFailure(SkyLight1_->Player()->ErrorCode());
        return false;
    }
    FitMovie();
    SkyLight1_->show();
    DeterminePlayMode();
    SkyLight1_->Play();
    return true;
}

bool frmScanResultsVideo::PlayInMediaPlayer(const QString& listedPath)
{
    SkyLight1_->Stop();
    SkyLight1_->hide();
    QCoreApplication::processEvents();

    MediaPlayer1_->show();
    picButtonBar_->show();
    DeterminePlayMode();

    ResultsGrid()->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool accepted = MediaPlayer1_->SetFileName(ReachForPlaying(listedPath));
    QCoreApplication::processEvents();
    // Grid and pointer come back whatever the player made of the file.
    ResultsGrid()->setEnabled(true);
    ResultsGrid()->setFocus();
    QGuiApplication::restoreOverrideCursor();
    // A failure the player reports for the file is shown, and the file still counts as looked at.
    if (accepted && MediaPlayer1_->ErrorCode() != 0)
        ShowMessage(MediaPlayer1_->ErrorDescription(), MessageIcon::Warning);
    return accepted;
}

void frmScanResultsVideo::ShowFailure(int number)
{
    ShowMessage(QString::number(number) + QStringLiteral(" Could not play video file."), MessageIcon::Error);
}

void frmScanResultsVideo::PlayClicked()
{
    if (MediaPlayer1_->isVisible()) {
        if (!MediaPlayer1_->Play() && MediaPlayer1_->ErrorCode() != 0)
            ShowMessage(MediaPlayer1_->ErrorDescription(), MessageIcon::Warning);
        QCoreApplication::processEvents();
    } else if (SkyLight1_->isVisible()) {
        if (SkyLight1_->Play())
            picButtonBar_->SetFaces(true, false);
    }
}

void frmScanResultsVideo::PauseClicked()
{
    // The movie control cannot pause; stopping keeps its position.
    if (MediaPlayer1_->isVisible())
        MediaPlayer1_->Pause();
    else if (SkyLight1_->isVisible())
        SkyLight1_->Stop();
    picButtonBar_->SetFaces(false, true);
}

void frmScanResultsVideo::StopClicked()
{
    if (MediaPlayer1_->isVisible()) {
        MediaPlayer1_->SetCurrentPosition(0);
        MediaPlayer1_->Stop();
    } else if (SkyLight1_->isVisible()) {
        SkyLight1_->Stop();
        SkyLight1_->SetCurrentPosition(0);
        picButtonBar_->SetFaces(false, false);
    }
}

void frmScanResultsVideo::DoubleClickRow(int)
{
    StopAndOpenWithDefaultPlayer();
}

void frmScanResultsVideo::StopBothPlayers()
{
    MediaPlayer1_->Stop();
    SkyLight1_->Stop();
}

void frmScanResultsVideo::StopAndOpenWithDefaultPlayer()
{
    if (CurrentPath().isEmpty())
        return;
    StopBothPlayers();
    OpenWithDefaultViewer();
}

void frmScanResultsVideo::BeforeSwitch(bool /*forward*/)
{
    StopBothPlayers();
}

} // namespace telva
