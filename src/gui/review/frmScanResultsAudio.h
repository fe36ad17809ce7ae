#pragma once

#include "review/MediaPlayerPane.h"
#include "review/PlayerButtonBar.h"
#include "review/ReviewScreen.h"

#include <QCheckBox>
#include <QPointer>

namespace telva {

// "TELVA - Audio Player": the sound files of the scan; the selected one plays at once in the
// embedded player and is ticked as checked.
class frmScanResultsAudio final : public ReviewScreen {
    Q_OBJECT
public:
    explicit frmScanResultsAudio(QWidget* parent = nullptr);
    ~frmScanResultsAudio() override;

    void BuildAudioGrid();
    void PlaySelectedAudio(int row);

    [[nodiscard]] MediaPlayerPane* Player() const { return MediaPlayer1_; }
    [[nodiscard]] PlayerButtonBar* ButtonBar() const { return picButtonBar_; }

protected:
    void SelectRow(int row) override;
    void DoubleClickRow(int row) override;
    void BeforeSwitch(bool forward) override;
    void AfterSwitch(bool forward) override;

private:
    void BuildControls();
    void StopAndOpenWithDefaultPlayer();
    void ApplyLoop();

    QPointer<MediaPlayerPane> MediaPlayer1_;
    QPointer<PlayerButtonBar> picButtonBar_;
    QPointer<QCheckBox> chkLoopAudio_;
};

} // namespace telva
