#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace telva::test {

// A master disc as a client sends it, built for real in a temporary folder:
//   READ.ME, README, .hidden.nfo, autorun.inf, SETUP.EXE (self-extracting ZIP: Setup/Install.txt),
//   MPEGAV/AVSEQ01.DAT (MPEG-1 program stream), VIDEO_TS/VTS_01_1.VOB,
//   Video/clip.avi, Video/Trailer.MOV, Music/Song.mp3, music/tone.wav,
//   Pics/logo.jpg, Pics/Banner.GIF, Pics/broken.jpg (not an image), Pics/photo.bmp,
//   Docs/notes.txt, Docs/blocked.txt (a link to nowhere: every read fails, also for root),
//   Docs/pipe.txt (a named pipe), Docs/Tom & Jerry's <Música>.txt,
//   Programs/burn.exe, Programs/CRACK.EXE, Programs/viewer.exe, Programs/mystery.exe
//     (real PE files with version information),
//   Extras/bundle.zip (docs/guide.txt, images/Pic.jpg, inner.zip holding deep.txt),
//   data/table.bin.
// Every tool it needs (zip, unzipsfx, ffmpeg) is a real one; Error() says what failed.
class FixtureDisc final {
public:
    FixtureDisc();

    [[nodiscard]] bool IsReady() const { return error_.isEmpty(); }
    [[nodiscard]] const QString& Error() const { return error_; }
    // The disc's root folder, without a trailing separator.
    [[nodiscard]] QString Root() const { return root_; }
    // The real path of a file on the disc.
    [[nodiscard]] QString Real(const QString& relative) const;
    // The path as the scan lists it: the real path, as the file system spells it.
    [[nodiscard]] QString Listed(const QString& relative) const { return Real(relative); }
    // The real path below a folder of a file named without regard to case (the given spelling
    // where nothing is there): for files whose spelling an archive decides.
    static QString RealBelow(const QString& folder, const QString& relative)
    {
        QString path = folder;
        for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            QString spelled = part;
            for (const QString& entry :
                 QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    spelled = entry;
                    break;
                }
            }
            if (!path.endsWith(QDir::separator()))
                path += QDir::separator();
            path += spelled;
        }
        return path;
    }

private:
    bool Run(const QString& program, const QStringList& arguments, const QString& folder);
    bool Write(const QString& relative, const QByteArray& contents);
    bool Image(const QString& relative, const char* format, int width, int height);
    bool Copy(const QString& from, const QString& relative);
    bool Media(const QString& relative, const QStringList& arguments);
    void Build();

    QTemporaryDir folder_;
    QString root_;
    QString error_;
};

} // namespace telva::test
