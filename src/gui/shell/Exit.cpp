/*
 * Shuts the application down in a fixed order: both players are moved off the media they hold, the
 * extract folder is reset, the progress window is closed, and the process is ended last.
 */
#include "shell/Exit.h"

#include "shell/AppPaths.h"
#include "shell/ExtractFolder.h"
#include "shell/Services.h"
#include "shell/SmallWindows.h"

#include <QCoreApplication>

namespace telva {
namespace {

void Release(const MediaPlayerRelease& player)
{
    if (!player)
        return;
    const int failure = player(JoinPath(ReportsFolder(), QStringLiteral("htmlicon.jpg")));
    if (failure != 0)
        ShowMessage(QStringLiteral("Error ") + QString::number(failure) +
                        QStringLiteral(" occured when trying to unlatch mediaplayer."),
                    MessageIcon::Warning);
}

} // namespace

MediaPlayers& ReviewMediaPlayers()
{
    static MediaPlayers players;
    return players;
}

void ReleaseMediaPlayers()
{
    Release(ReviewMediaPlayers().Video);
    // Lets events queued by the first release run before the second one starts.
    QCoreApplication::processEvents();
    Release(ReviewMediaPlayers().Audio);
    QCoreApplication::processEvents();
}

void ExitApplication()
{
    ReleaseMediaPlayers();
    const bool reset = ResetExtractFolder(ShowProgress);
    // Closed before the result is tested, so neither outcome leaves a progress window behind.
    CloseProgress();
    if (!reset)
        return; // the reset has shown its message and ended the process
    Desktop().EndProcess(0);
}

} // namespace telva
