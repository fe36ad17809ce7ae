#pragma once

#include "review/MediaPlayerPane.h"
#include "review/MovieControlPane.h"
#include "review/PlayerButtonBar.h"
#include "review/ReviewScreen.h"

#include <QCheckBox>
#include <QPointer>

namespace telva {

// "TELVA - Video Player": the video files of the scan. QuickTime movies (.MOV) play in the
// movie control, every other video in the embedded media player; at most one of the two is
// visible, and the buttons and the loop box act on that one. A file set up for playing is
// ticked as checked.
class frmScanResultsVideo final : public ReviewScreen {
    Q_OBJECT
public:
    // Width the movie control draws every movie at, in pixels.
    static constexpr int MovieWidth = 250;

    explicit frmScanResultsVideo(QWidget* parent = nullptr);
    ~frmScanResultsVideo() override;

    void BuildVideoGrid();
    void PlaySelectedVideo(int row);
    // The loop box onto both players.
    void DeterminePlayMode();

    void PlayClicked();
    void PauseClicked();
    void StopClicked();

    [[nodiscard]] MediaPlayerPane* MediaPlayer() const { return MediaPlayer1_; }
    [[nodiscard]] MovieControlPane* MovieControl() const { return SkyLight1_; }
    [[nodiscard]] PlayerButtonBar* ButtonBar() const { return picButtonBar_; }

protected:
    void SelectRow(int row) override;
    void DoubleClickRow(int row) override;
    void BeforeSwitch(bool forward) override;

private:
    void BuildControls();
    void StopBothPlayers();
    void StopAndOpenWithDefaultPlayer();
    bool PlayMovie(const QString& listedPath);
    // Scales and places the opened movie inside the player area.
    void FitMovie();
    bool PlayInMediaPlayer(const QString& listedPath);
    void ShowFailure(int number);

    QPointer<MediaPlayerPane> MediaPlayer1_;
    QPointer<MovieControlPane> SkyLight1_;
    QPointer<PlayerButtonBar> picButtonBar_;
    QPointer<QCheckBox> chkLoopVideo_;
};

} // namespace telva
