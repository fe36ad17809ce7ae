/*
 * Keeps one status line on standard error up to date while a scan runs. The scan's callbacks store
 * what they are told and end in Show, which skips the drawing when output is off or the last one
 * is too recent, and otherwise prints the text that Line builds from the stored state. A skipped
 * drawing loses nothing, as the next one shows the newest state. Finish ends the line with a
 * newline, so it belongs after the last callback.
 */
#include "ScanProgress.h"

#include "CommandLine.h"
#include "hash/ScanHashes.h"
#include "shell/ScanSession.h"

#include <QDir>

#include <cstdio>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telva::cli {
namespace {

// A terminal line redrawn more often than this only flickers.
constexpr qint64 RedrawMilliseconds = 100;

int TerminalWidth()
{
    winsize size {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20)
        return size.ws_col;
    return 80;
}

QString Elapsed(qint64 milliseconds)
{
    // Minutes are not carried into hours: 3725000 ms is 3725 s and reads 62:05.
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ScanProgress::ScanProgress(bool enabled) : enabled_(enabled)
{
    elapsed_.start();
}

void ScanProgress::FileListed(const QString& listedPath, std::int32_t filesScanned)
{
    files_ = filesScanned;
    // Kept as it is: the folder is cut from it only when the line is drawn.
    listed_ = listedPath;
    Show(false);
}

void ScanProgress::ArchiveStarted(const QString& listedPath)
{
    archive_ = listedPath;
    archivePercent_ = 0;
    // Asked once for each archive, not at each drawing; a negative length leaves the size out of
    // the line.
    archiveBytes_ = ListedFileLength(Session(), listedPath);
    Show(true);
}

void ScanProgress::ArchiveProgress(int percent)
{
    archivePercent_ = percent;
    Show(false);
}

void ScanProgress::ArchiveFinished()
{
    // The empty name is what makes Line show the folder again.
    archive_.clear();
    Show(false);
}

void ScanProgress::ProcessEvents()
{
    Show(false);
}

QString ScanProgress::Line() const
{
    QString line = QStringLiteral("%1 files listed, %2").arg(files_).arg(Elapsed(elapsed_.elapsed()));
    if (hashes_ != nullptr)
        line += QStringLiteral(", ") + HashingProgressText(*hashes_);
    if (!archive_.isEmpty()) {
        line += QStringLiteral(", expanding ") + EscapeControlCharacters(archive_);
        if (archiveBytes_ >= 0)
            line += QStringLiteral(" (%1 bytes)").arg(archiveBytes_);
        line += QStringLiteral(" %1%").arg(archivePercent_);
    } else if (const qsizetype slash = listed_.lastIndexOf(QDir::separator()); slash > 0) {
        line += QStringLiteral(", in ") + EscapeControlCharacters(listed_.left(slash));
    }
    return line;
}

void ScanProgress::Show(bool now)
{
    if (!enabled_)
        return;
    // A shownAt_ of -1 means nothing is drawn yet, so the first call passes. After a drawing at
    // 250 ms, a call at 320 is dropped and one at 350 is drawn.
    const qint64 at = elapsed_.elapsed();
    if (!now && shownAt_ >= 0 && at - shownAt_ < RedrawMilliseconds)
        return;
    shownAt_ = at;
    QString line = Line();
    // The line must not wrap, or the carriage return would no longer rewrite it; the end of
    // a long path is the part worth seeing.
    const int width = TerminalWidth() - 1;
    // At 80 columns the width is 79: 20 characters, three dots and the last 56.
    if (line.size() > width)
        line = line.left(20) + QStringLiteral("...") + line.right(width - 23);
    const QByteArray text = "\r\x1b[K" + line.toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

void ScanProgress::Finish()
{
    if (!enabled_)
        return;
    archive_.clear();
    listed_.clear();
    const QByteArray text = "\r\x1b[K" + Line().toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

} // namespace telva::cli
