#include "review/frmScanResultsAudio.h"

#include "shell/Exit.h"
#include "shell/ScanSession.h"
#include "shell/Services.h"
#include "shell/Twips.h"

#include <QAction>

namespace telva {
namespace {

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
    const int gridWidth = 5280;
    ResultsGrid()->setGeometry(Px(GridLeft), Px(GridTop), Px(gridWidth), bottom - Px(GridTop));

    const int left = Px(5500);
    const int width = Px(3700);
    const int loopHeight = Px(300);
    const int barHeight = Px(540);
    const int barTop = bottom - loopHeight - Px(60) - barHeight;

    MediaPlayer1_ = new MediaPlayerPane(MediaPlayerPane::Surface::Sound, body);
    MediaPlayer1_->setObjectName(QStringLiteral("MediaPlayer1"));
    MediaPlayer1_->setGeometry(left, Px(GridTop), width, barTop - Px(GridTop));

    picButtonBar_ = new PlayerButtonBar(QStringLiteral("Audio"), body);
    picButtonBar_->setGeometry(left, barTop, width, barHeight);

    chkLoopAudio_ = new QCheckBox(QStringLiteral("Loop Audio"), body);
    chkLoopAudio_->setObjectName(QStringLiteral("chkLoopAudio"));
    chkLoopAudio_->setGeometry(left, bottom - loopHeight, width, loopHeight);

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

void frmScanResultsAudio::BuildAudioGrid() { FillGrid(); }

void frmScanResultsAudio::SelectRow(int row) { PlaySelectedAudio(row); }

void frmScanResultsAudio::PlaySelectedAudio(int row)
{
    const QString path = RowPath(row);
    if (path.isEmpty())
        return;
    CurrentPathLabel()->setText(path);
    // A file the player refuses, or reports as unplayable once it has looked, is not ticked.
    if (!MediaPlayer1_->SetFileName(Session().DiskPath(path)) || MediaPlayer1_->ErrorCode() != 0) {
        ShowMessage(QStringLiteral("Could not play audio file."), MessageIcon::Error);
        return;
    }
    ResultsGrid()->SetToolTipText(ArchiveToolTip(path));
    TickRow(row);
    ResultsGrid()->SetCol(0);
}

void frmScanResultsAudio::DoubleClickRow(int) { StopAndOpenWithDefaultPlayer(); }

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
