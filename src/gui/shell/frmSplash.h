#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace telva {

// True when Qt Multimedia's backend loads here. Without one a QMediaPlayer cannot be made
// (Qt 6.4 ends the process), so screens with players ask this first.
bool MediaPlaybackAvailable();

// The borderless start-up picture with its progress bar and status line.
class frmSplash final : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    // The progress run and the media playback check; start-up goes on whatever they find.
    void RunStartUpSteps();

private:
    QPointer<QLabel> picSplash_;
    QPointer<QProgressBar> ProgressBar1_;
    QPointer<QLabel> lblStatus_;
};

} // namespace telva
