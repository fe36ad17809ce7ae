#pragma once

#include <QString>

#include <functional>

namespace telva {

// Points a media player at another source; gives 0, or the number of the failure.
using MediaPlayerRelease = std::function<int(const QString& source)>;

// The two players of the review screens, set by the video and audio review screens while
// they hold a player and cleared when they let it go. Empty slots are passed over.
struct MediaPlayers {
    MediaPlayerRelease Video;
    MediaPlayerRelease Audio;
};
MediaPlayers& ReviewMediaPlayers();

// Points both players at ReportsFolder's htmlicon.jpg so that no scanned media file stays
// open and the extract folder can be deleted. A failure shows its warning and the next
// step runs.
void ReleaseMediaPlayers();

// ReleaseMediaPlayers, ResetExtractFolder, then ends the process (exit code 0). With a
// recording desktop it returns, so callers return right after it.
void ExitApplication();

} // namespace telva
