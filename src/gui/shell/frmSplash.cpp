/*
 * Draws the start-up window and checks whether media playback can work on this machine. The
 * constructor only lays out and centres the window; RunStartUpSteps, called afterwards, moves the
 * bar to half, runs the check, reports a failure in a message and then fills the bar. The check is
 * a free function that needs the application object but no window.
 */
#include "shell/frmSplash.h"

#include "shell/Artwork.h"
#include "shell/Services.h"
#include "shell/SmallWindows.h"
#include "shell/Twips.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QProgressBar>
#include <QScreen>

namespace telva {

bool MediaPlaybackAvailable()
{
    // Qt 6.4 ends the process when a QMediaPlayer is made without a backend, so the check
    // loads the backend plugin Qt would use instead of making a player.
    const QString wanted = qEnvironmentVariable("QT_MEDIA_BACKEND");
    // Qt looks for plugins below these paths, each kind in a subfolder of its own. A path without
    // a multimedia folder yields an empty file list and is passed over.
    const QStringList bases = QCoreApplication::libraryPaths();
    for (const QString& base : bases) {
        const QDir folder(base + QStringLiteral("/multimedia"));
        const QStringList files = folder.entryList(QDir::Files);
        for (const QString& file : files) {
            QPluginLoader loader(folder.filePath(file));
            // The metadata is read from the file without running the plugin's code, so unsuitable
            // files are rejected before anything is loaded.
            const QJsonArray keys = loader.metaData().value(QStringLiteral("MetaData")).toObject().value(
                QStringLiteral("Keys")).toArray();
            // A file that is no Qt plugin has no keys and is skipped. When the environment names a
            // backend, another one does not count: with "ffmpeg" wanted, a plugin whose keys hold
            // just "gstreamer" is passed over.
            if (keys.isEmpty() || (!wanted.isEmpty() && !keys.contains(wanted)))
                continue;
            // A plugin can be present and still fail to load, for instance when a library it
            // depends on is missing, so the search goes on to the next file. The loader's
            // destructor does not unload a plugin that did load.
            if (loader.load())
                return true;
        }
    }
    return false;
}

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(PxSize(7560, 4560));
    setAutoFillBackground(true);
    // The palette is changed on a copy and set again; the black shows because the background is
    // filled automatically.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    picSplash_ = new QLabel(this);
    picSplash_->setObjectName(QStringLiteral("picSplash"));
    picSplash_->setGeometry(rect());
    picSplash_->setPixmap(Artwork(QStringLiteral("splash.png")));

    ProgressBar1_ = new QProgressBar(this);
    ProgressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1_->setRange(0, 100);
    ProgressBar1_->setTextVisible(false);
    ProgressBar1_->setGeometry(PxRect(3510, 4170, 3855, 135));
    ProgressBar1_->setStyleSheet(QStringLiteral("QProgressBar { background: #0b2545; border: 1px solid #3fc1e0; }"
                                                "QProgressBar::chunk { background: #3fc1e0; }"));

    lblStatus_ = new QLabel(QStringLiteral("Starting Up TELVA"), this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setGeometry(PxRect(195, 4095, 3240, 285));
    lblStatus_->setAttribute(Qt::WA_TranslucentBackground);
    lblStatus_->setStyleSheet(QStringLiteral("color: #c9d6e3;"));
    QFont small = lblStatus_->font();
    small.setPixelSize(10);
    lblStatus_->setFont(small);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred on the whole primary screen, after the fixed size is set, because the sum uses
        // the window's own width and height.
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

void frmSplash::RunStartUpSteps()
{
    // The bar takes 51 steps, from 0 to 50, and leaves the upper half for the media check.
    for (int i = 0; i <= 50; ++i) {
        ProgressBar1_->setValue(i);
        Pause(1);
    }
    lblStatus_->setText(QStringLiteral("Initializing media playback..."));
    // The check below keeps this thread busy, so pending events are handled first to let the new
    // status text be painted.
    QCoreApplication::processEvents();
    // A missing backend costs only a message; the steps after it run in either case.
    if (!MediaPlaybackAvailable())
        ShowMessage(QStringLiteral("Unable to initialize media playback! Audio and video files will not be played.  "
                                   "Ensure that Qt Multimedia and the GStreamer plug-ins are installed."),
                    MessageIcon::None);
    ProgressBar1_->setValue(100);
    Pause(100);
    QCoreApplication::processEvents();
}

} // namespace telva
