/*
 * Builds a small disc tree of real files in a temporary folder: texts, images, media, programs,
 * archives and two entries that cannot be read normally. The constructor does all the work through
 * Build(), which goes from simple files to archives and stops at the first step that fails,
 * leaving the tree partly built. The helpers create parent folders where they write, return false
 * on failure and leave the reason in error_. ffmpeg, zip and unzipsfx must be installed, as they
 * make the media and the archives.
 */
#include "FixtureDisc.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

namespace telva::test {
namespace {

const QString kPeData = QStringLiteral(TELVA_TEST_DATA "/pe/");

} // namespace

FixtureDisc::FixtureDisc()
{
    // Without a folder root_ stays unset and nothing is built.
    if (!folder_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    // The disc is one level down, so that the work folder can lie beside it and its intermediate
    // files do not appear on the disc.
    root_ = QDir(folder_.path()).filePath(QStringLiteral("MasterDisc"));
    Build();
}

// Only joins text and does not look at the disc, so it also serves for files about to be made.
QString FixtureDisc::Real(const QString& relative) const
{
    return QDir::toNativeSeparators(QDir(root_).filePath(relative));
}

// Looking the program up first tells a missing tool from one that ran and failed. The arguments go
// over as a list with no shell between, so spaces in paths need no quoting.
bool FixtureDisc::Run(const QString& program, const QStringList& arguments, const QString& folder)
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty()) {
        error_ = program + QStringLiteral(" is not installed");
        return false;
    }
    QProcess process;
    process.setWorkingDirectory(folder);
    // Tools report errors on standard error; merging the channels brings that text into error_
    // below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(found, arguments);
    // The wait ends after 60000 ms, one minute. The exit code means something only after a normal
    // exit, so the status is tested before it.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error_ = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

bool FixtureDisc::Write(const QString& relative, const QByteArray& contents)
{
    const QString path = Real(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure too, so a full disk does not pass for a finished file.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
        error_ = QStringLiteral("cannot write ") + path;
        return false;
    }
    return true;
}

// The format is given apart from the name, so the bytes do not depend on how the ending is spelt.
bool FixtureDisc::Image(const QString& relative, const char* format, int width, int height)
{
    const QString path = Real(relative);
    QDir().mkpath(QFileInfo(path).path());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    if (!image.save(path, format)) {
        error_ = QStringLiteral("cannot save image ") + path;
        return false;
    }
    return true;
}

// QFile::copy does not overwrite, so the target must be new. The name on the disc is free of the
// source's: basic64.dll becomes Programs/viewer.exe.
bool FixtureDisc::Copy(const QString& from, const QString& relative)
{
    const QString path = Real(relative);
    QDir().mkpath(QFileInfo(path).path());
    if (!QFile::copy(from, path)) {
        error_ = QStringLiteral("cannot copy ") + from;
        return false;
    }
    return true;
}

// One second at 160 x 120, so that the players have something real and the disc stays small.
bool FixtureDisc::Media(const QString& relative, const QStringList& arguments)
{
    const QString path = Real(relative);
    QDir().mkpath(QFileInfo(path).path());
    // ffmpeg must not wait for input or ask before overwriting, as nobody answers; at this log
    // level its output is errors alone. The target comes last because ffmpeg applies the options
    // before it to that file.
    QStringList all {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-y")};
    all += arguments;
    all.append(path);
    return Run(QStringLiteral("ffmpeg"), all, root_);
}

void FixtureDisc::Build()
{
    // Both sources are generated by ffmpeg's lavfi input, so no sample media are needed; 25 frames
    // a second for one second makes 25 frames.
    const QString video = QStringLiteral("testsrc=size=160x120:rate=25:duration=1");
    const QString tone = QStringLiteral("sine=frequency=440:duration=1");
    const QString lavfi = QStringLiteral("lavfi");
    const QString in = QStringLiteral("-i");
    const QString f = QStringLiteral("-f");
    const QString work = QDir(folder_.path()).filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    QDir().mkpath(root_);

    // The && chain stops at the first failure, so error_ keeps that reason. In the Media lists an
    // f before in names the input format, while an f after the codecs names the container, which
    // an ending such as .DAT would not settle.
    const bool built = Write(QStringLiteral("READ.ME"), "Read me first.\r\n")
        && Write(QStringLiteral("README"), "No kind.\n") && Write(QStringLiteral(".hidden.nfo"), "Hidden notes.\r\n")
        && Write(QStringLiteral("autorun.inf"), "[autorun]\r\nopen=SETUP.EXE\r\n")
        && Write(QStringLiteral("Docs/notes.txt"), "Plain notes for the operator.\r\nSecond line.\r\n")
        && Write(QStringLiteral("data/table.bin"), QByteArray(3000, '\x07'))
        && Write(QStringLiteral("Docs/Tom & Jerry's <Música>.txt"), "Names a browser must not read as markup.\r\n")
        // A damaged image: the right ending, bytes of no picture format.
        && Write(QStringLiteral("Pics/broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0 truncated", 15))
        && Image(QStringLiteral("Pics/logo.jpg"), "JPG", 160, 120)
        && Image(QStringLiteral("Pics/photo.bmp"), "BMP", 64, 48)
        && Media(QStringLiteral("Pics/Banner.GIF"),
                 {f, lavfi, in, QStringLiteral("color=c=red:size=80x60:duration=0.1"), QStringLiteral("-frames:v"),
                  QStringLiteral("1")})
        && Media(QStringLiteral("Video/clip.avi"),
                 {f, lavfi, in, video, QStringLiteral("-c:v"), QStringLiteral("mpeg4")})
        && Media(QStringLiteral("Video/Trailer.MOV"),
                 {f, lavfi, in, video, QStringLiteral("-c:v"), QStringLiteral("mpeg4"), f, QStringLiteral("mov")})
        && Media(QStringLiteral("MPEGAV/AVSEQ01.DAT"),
                 {f, lavfi, in, video, f, lavfi, in, tone, QStringLiteral("-c:v"), QStringLiteral("mpeg1video"),
                  QStringLiteral("-c:a"), QStringLiteral("mp2"), f, QStringLiteral("mpeg")})
        && Media(QStringLiteral("VIDEO_TS/VTS_01_1.VOB"),
                 {f, lavfi, in, video, QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), f, QStringLiteral("vob")})
        && Media(QStringLiteral("Music/Song.mp3"),
                 {f, lavfi, in, tone, QStringLiteral("-c:a"), QStringLiteral("libmp3lame")})
        && Media(QStringLiteral("music/tone.wav"), {f, lavfi, in, tone})
        && Copy(kPeData + QStringLiteral("basic32.exe"), QStringLiteral("Programs/burn.exe"))
        && Copy(kPeData + QStringLiteral("langs_english.dll"), QStringLiteral("Programs/CRACK.EXE"))
        && Copy(kPeData + QStringLiteral("basic64.dll"), QStringLiteral("Programs/viewer.exe"))
        && Copy(kPeData + QStringLiteral("no_version.dll"), QStringLiteral("Programs/mystery.exe"));
    if (!built)
        return;

    // The archives: a ZIP with text and an image in subfolders and a ZIP inside it, and a
    // self-extracting program whose ZIP part holds an installer note.
    const QString bundle = QDir(work).filePath(QStringLiteral("bundle"));
    QDir().mkpath(bundle + QStringLiteral("/docs"));
    QDir().mkpath(bundle + QStringLiteral("/images"));
    QDir().mkpath(work + QStringLiteral("/inner"));
    // Run makes no parent folders, so Extras has to exist before zip writes into it.
    QDir().mkpath(Real(QStringLiteral("Extras")));
    QFile guide(bundle + QStringLiteral("/docs/guide.txt"));
    QFile deep(work + QStringLiteral("/inner/deep.txt"));
    QFile install(work + QStringLiteral("/Install.txt"));
    if (!guide.open(QIODevice::WriteOnly) || !deep.open(QIODevice::WriteOnly) || !install.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write the archive members");
        return;
    }
    guide.write("How to use the bundle.\r\n");
    deep.write("Deep inside.\r\n");
    install.write("Run SETUP.EXE.\r\n");
    // Closing flushes the buffered text. zip reads these files from another process, and would
    // find them empty or short if they were still open.
    guide.close();
    deep.close();
    install.close();
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    if (!picture.save(bundle + QStringLiteral("/images/Pic.jpg"), "JPG")) {
        error_ = QStringLiteral("cannot save the archived image");
        return;
    }
    const QString zip = QStringLiteral("zip");
    const QString sfx = QDir(work).filePath(QStringLiteral("SETUP.EXE"));
    // inner.zip comes first because the second call packs it. The working folder decides the
    // stored names: run in work, the first holds inner/deep.txt; run in bundle, the second holds
    // docs/guide.txt without a bundle/ in front.
    if (!Run(zip,
             {QStringLiteral("-q"), QStringLiteral("-r"), bundle + QStringLiteral("/inner.zip"),
              QStringLiteral("inner")},
             work)
        || !Run(zip,
                {QStringLiteral("-q"), QStringLiteral("-r"), Real(QStringLiteral("Extras/bundle.zip")),
                 QStringLiteral("docs"), QStringLiteral("images"), QStringLiteral("inner.zip")},
                bundle)
        || !Run(zip,
                {QStringLiteral("-q"), QDir(work).filePath(QStringLiteral("setup.zip")), QStringLiteral("Install.txt")},
                work))
        return;
    {
        // A self-extracting program is the unzipsfx stub with a ZIP straight after it. The block
        // closes the output at its end, so the bytes are on disk before zip opens the file.
        QFile stub(QStandardPaths::findExecutable(QStringLiteral("unzipsfx")));
        QFile archive(QDir(work).filePath(QStringLiteral("setup.zip")));
        QFile out(sfx);
        if (stub.fileName().isEmpty() || !stub.open(QIODevice::ReadOnly) || !archive.open(QIODevice::ReadOnly)
            || !out.open(QIODevice::WriteOnly)) {
            error_ = QStringLiteral("unzipsfx is not installed");
            return;
        }
        out.write(stub.readAll());
        out.write(archive.readAll());
    }
    // The stub pushes the archive back by its own length, so an entry recorded at offset 0 now
    // starts at the stub's size; zip -A corrects the recorded offsets. Only then is the program
    // moved to the disc root.
    if (!Run(zip, {QStringLiteral("-q"), QStringLiteral("-A"), sfx}, work)
        || !QFile::rename(sfx, Real(QStringLiteral("SETUP.EXE"))))
        return;
    // Every read of a link to nowhere fails, for root too (root reads any real file).
    if (!QFile::link(QDir(work).filePath(QStringLiteral("gone.txt")), Real(QStringLiteral("Docs/blocked.txt"))))
        error_ = QStringLiteral("cannot make the unreadable file");
    // A named pipe, as Rock Ridge can carry: opening it waits for a writer.
    else if (::mkfifo(QFile::encodeName(Real(QStringLiteral("Docs/pipe.txt"))).constData(), 0644) != 0)
        error_ = QStringLiteral("cannot make the named pipe");
}

} // namespace telva::test
