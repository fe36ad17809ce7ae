#include "review/frmScanResultsAudio.h"

#include "shell/Exit.h"
#include "shell/ScanSession.h"
#include "shell/Services.h"
#include "shell/Twips.h"

#include <QAction>

namespace telva {
namespace {

constexpr int kPlayerTop = 1200; // twips, as on the video screen

// The screen whose player the exit path releases; a screen of an earlier scan that goes
// later must not clear the slot of the one that replaced it.
QPointer<frmScanResultsAudio>& Holder()
{
    static QPointer<frmScanResultsAudio> holder;
    return holder;
}

} // namespace

frmScanResultsAudio::frmScanResultsAudio(QWidget* parent) : ReviewScreen(kAudioReview, parent)
{
    BuildControls();
    BuildAudioGrid();
}

frmScanResultsAudio::~frmScanResultsAudio()
{
    if (Holder() == this)
        ReviewMediaPlayers().Audio = nullptr;
}

void frmScanResultsAudio::BuildControls()
{
    Menu().ScanDisc->setText(QStringLiteral("&Scan Disc"));

    QWidget* body = Body();
    const int bottom = ContentBottom();
    const int gridWidth = 4980; // the four columns and a scroll bar
    ResultsGrid()->setGeometry(Px(GridLeft), Px(GridTop), Px(gridWidth), bottom - Px(GridTop));

    const int left = Px(5500);
    const int width = Px(3700);
    // The players start just under the banner, so that a movie drawn 250 pixels wide
    // (188 high at 4:3) clears the strip; the loop box sits on the strip's right.
    const int top = Px(kPlayerTop);
    const int barHeight = Px(480);
    const int barTop = bottom - barHeight;

    MediaPlayer1_ = new MediaPlayerPane(MediaPlayerPane::Surface::Sound, body);
    MediaPlayer1_->setObjectName(QStringLiteral("MediaPlayer1"));
    MediaPlayer1_->setGeometry(left, top, width, barTop - top);

    picButtonBar_ = new PlayerButtonBar(QStringLiteral("Audio"), body);
    picButtonBar_->setGeometry(left, barTop, width, barHeight);

    chkLoopAudio_ = new QCheckBox(QStringLiteral("Loop Audio"), body);
    chkLoopAudio_->setObjectName(QStringLiteral("chkLoopAudio"));
    chkLoopAudio_->setGeometry(left + width - Px(1560), barTop, Px(1500), barHeight);
    chkLoopAudio_->setStyleSheet(QStringLiteral(
        "QCheckBox { color: #c9d6e3; background: transparent; }"
        "QCheckBox::indicator { width: 11px; height: 11px; border: 1px solid #c9d6e3; background: #0b1626; }"
        "QCheckBox::indicator:checked { background: #3fc1e0; }"));

    connect(MediaPlayer1_, &MediaPlayerPane::PlayStateChange, picButtonBar_, &PlayerButtonBar::ShowPlayState);
    // Failures of the buttons and the loop box change nothing and say nothing.
    connect(picButtonBar_->PlayButton(), &QPushButton::clicked, MediaPlayer1_, [this] { MediaPlayer1_->Play(); });
    connect(picButtonBar_->PauseButton(), &QPushButton::clicked, MediaPlayer1_, &MediaPlayerPane::Pause);
    connect(picButtonBar_->StopButton(), &QPushButton::clicked, MediaPlayer1_, [this] {
        MediaPlayer1_->SetCurrentPosition(0);
        MediaPlayer1_->Stop();
    });
    connect(chkLoopAudio_, &QCheckBox::clicked, this, &frmScanResultsAudio::ApplyLoop);

    AddContextItem(QStringLiteral("mnuContextOpenInDefaultPlayer"), QStringLiteral("&Open With Default Player"),
                   [this] { StopAndOpenWithDefaultPlayer(); });
    AddContextSeparator(QStringLiteral("mnuContextDash"));
    AddContextItem(QStringLiteral("mnuContextCopyPathToClipboard"), QStringLiteral("Copy &Path to Clipboard"),
                   [this] { CopyPathToClipboard(); });

    Holder() = this;
    ReviewMediaPlayers().Audio = [player = QPointer<MediaPlayerPane>(MediaPlayer1_)](const QString&) {
        return player != nullptr ? player->Release() : 0;
    };
}

void frmScanResultsAudio::BuildAudioGrid()
{
    FillGrid();
}

void frmScanResultsAudio::SelectRow(int row)
{
    PlaySelectedAudio(row);
}

void frmScanResultsAudio::PlaySelectedAudio(int row)
{
    const QString path = RowPath(row);
    if (path.isEmpty())
        return;
    CurrentPathLabel()->setText(EscapeControlCharacters(path));
    // A file the player refuses, or reports as unplayable once it has looked, is not ticked.
    if (!MediaPlayer1_->SetFileName(ReachForPlaying(path)) || MediaPlayer1_->ErrorCode() != 0) {
        ShowMessage(QStringLiteral("Could not play audio file."), MessageIcon::Error);
        return;
    }
    ResultsGrid()->SetToolTipText(ArchiveToolTip(path));
    TickRow(row);
    ResultsGrid()->SetCol(0);
}

void frmScanResultsAudio::DoubleClickRow(int)
{
    StopAndOpenWithDefaultPlayer();
}

void frmScanResultsAudio::StopAndOpenWithDefaultPlayer()
{
    if (CurrentPath().isEmpty())
        return;
    // The default player must not play the file while the embedded one still does.
    MediaPlayer1_->Stop();
    OpenWithDefaultViewer();
}

void frmScanResultsAudio::ApplyLoop()
{
    if (CurrentPath().isEmpty())
        return;
    MediaPlayer1_->SetPlayCount(chkLoopAudio_->isChecked() ? 0 : 1);
}

void frmScanResultsAudio::BeforeSwitch(bool forward)
{
    if (forward)
        MediaPlayer1_->Stop();
}

void frmScanResultsAudio::AfterSwitch(bool forward)
{
    if (!forward)
        MediaPlayer1_->Stop();
}

} // namespace telva
