/*
 * Makes the media files the review tests play, by running the ffmpeg found on the path. Argument
 * lists are put together from a generated picture, a generated tone and the encoding options, with
 * the output path last. The kinds are fixed tables shared by the tests, and making a file from one
 * gives its path, or an empty string on failure. Corrupt files are written directly and need no
 * ffmpeg.
 */
#include "TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

namespace telva::test {
namespace {

QStringList Picture(const char* size = "160x120")
{
    // One input of 25 frames, one second at 25 a second; a size of "320x240" ends up as
    // testsrc=size=320x240.
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=%1:rate=25:duration=1").arg(QLatin1String(size))};
}

QStringList Tone()
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=1:sample_rate=44100")};
}

QStringList Args(std::initializer_list<const char*> args)
{
    QStringList list;
    for (const char* arg : args)
        list.append(QLatin1String(arg));
    return list;
}

bool RunFfmpeg(const QStringList& args, QString* failure)
{
    QProcess ffmpeg;
    // ffmpeg reports errors on its error stream; merging the streams lets readAll() below pick
    // them up.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // With -y an existing output file is overwritten, so ffmpeg does not stop to ask.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error")} + args);
    // The wait also gives false when ffmpeg could not be started, or is still running after 60
    // seconds.
    const bool ok = ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
                    ffmpeg.exitCode() == 0;
    if (!ok && failure != nullptr)
        *failure = QString::fromLocal8Bit(ffmpeg.readAll()) + ffmpeg.errorString();
    return ok;
}

} // namespace

const std::vector<MediaKind>& VideoKinds()
{
    static const std::vector<MediaKind> kinds = {
        {"AVI", "CLIP.AVI", true, Picture() + Tone() + Args({"-c:v", "mpeg4", "-c:a", "pcm_s16le", "-f", "avi"})},
        {"MPG", "CLIP.MPG", true, Picture() + Tone() + Args({"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg"})},
        {"MPE", "CLIP.MPE", true, Picture() + Tone() + Args({"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg"})},
        {"MPEG", "CLIP.MPEG", true, Picture() + Tone() + Args({"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"})},
        {"ASF", "CLIP.ASF", true, Picture() + Tone() + Args({"-c:v", "msmpeg4", "-c:a", "wmav2", "-f", "asf"})},
        {"WMV", "CLIP.WMV", true, Picture() + Tone() + Args({"-c:v", "wmv2", "-c:a", "wmav2", "-f", "asf"})},
        {"MOV", "CLIP.MOV", true, Picture() + Tone() + Args({"-c:v", "mpeg4", "-c:a", "aac", "-f", "mov"})},
        // A Video CD's track: an MPEG-1 program stream in the VCD's own packing.
        {"VideoCd", "MPEGAV/AVSEQ01.DAT", true,
         Picture("176x120") + Tone() + Args({"-c:v", "mpeg1video", "-c:a", "mp2", "-ar", "44100", "-f", "vcd"})},
    };
    return kinds;
}

const std::vector<MediaKind>& AudioKinds()
{
    // Order matters to the tests: they take front() for the WAV kind and back() for the MP3 kind.
    static const std::vector<MediaKind> kinds = {
        {"WAV", "TONE.WAV", false, Tone() + Args({"-f", "wav"})},
        {"AIF", "TONE.AIF", false, Tone() + Args({"-f", "aiff"})},
        {"MP3", "TONE.MP3", false, Tone() + Args({"-c:a", "libmp3lame", "-f", "mp3"})},
    };
    return kinds;
}

QString MakeMedia(const MediaKind& kind, const QString& folder, QString* failure)
{
    const QString path = QDir(folder).filePath(QLatin1String(kind.fileName));
    // The file name can hold a folder itself, as MPEGAV/AVSEQ01.DAT does, and ffmpeg does not
    // create folders.
    QDir().mkpath(QFileInfo(path).path());
    return RunFfmpeg(kind.ffmpegArgs + QStringList{path}, failure) ? path : QString();
}

QString MakeMovie(const QString& path, int width, int height)
{
    QDir().mkpath(QFileInfo(path).path());
    const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
    // -an leaves the movie without sound.
    const QStringList args = Picture(size.toLatin1().constData()) +
                             Args({"-c:v", "mpeg4", "-an", "-f", "mov"}) + QStringList{path};
    return RunFfmpeg(args, nullptr) ? path : QString();
}

QString MakeCorrupt(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray noise(32 * 1024, '\0');
    // The fixed seed gives the same 32768 bytes on every run, so a failure can be repeated.
    QRandomGenerator generator(20240605);
    for (char& byte : noise)
        byte = static_cast<char>(generator.bounded(256));
    file.write(noise);
    return path;
}

} // namespace telva::test
