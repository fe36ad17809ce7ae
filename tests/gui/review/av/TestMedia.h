#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace telva::test {

// One kind of media file the review screens list, made with ffmpeg: about a second long,
// a tiny picture, a tone for sound.
struct MediaKind {
    const char* name;      // as a test name: "AVI", "VideoCd"
    const char* fileName;  // the file made, its extension as the disc would carry it
    bool picture;          // has a picture track
    QStringList ffmpegArgs; // the encoding and container options
};

const std::vector<MediaKind>& VideoKinds(); // AVI MPG MPE MPEG ASF WMV MOV and a Video CD track
const std::vector<MediaKind>& AudioKinds(); // WAV AIF MP3

// Makes the file of `kind` in `folder` (a Video CD track goes into an MPEGAV folder there)
// and gives its path; empty when ffmpeg failed, with its output in `failure`.
QString MakeMedia(const MediaKind& kind, const QString& folder, QString* failure = nullptr);
// A movie of the given picture size, for the movie control's scaling.
QString MakeMovie(const QString& path, int width, int height);
// Random bytes under a media name: no player can make sense of them.
QString MakeCorrupt(const QString& path);

} // namespace telva::test
