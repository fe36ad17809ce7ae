/*
 * Fills a drop-down with the mounted optical and removable volumes, followed by the paths that
 * were added. Refresh rebuilds the items from the machine's volumes and one process-wide list,
 * which AddDrive extends. DriveText brings paths to one spelling before they are stored or looked
 * up, and the duplicate checks depend on that. SetDrive and Refresh call each other: choosing an
 * unlisted path adds it and refreshes, and a refresh ends by choosing the former drive again.
 */
#include "shell/DriveList.h"

#include "scan/ContentProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace telva {
namespace {

// Shared by all drive lists until ClearAddedDrives or the end of the process. An existing list
// shows a new entry only after its own Refresh.
QStringList& Added()
{
    static QStringList folders;
    return folders;
}

Qt::CaseSensitivity DriveCase()
{
#ifdef Q_OS_WIN
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

bool IsOptical(const QStorageInfo& volume)
{
    // Either sign is enough: the device name also catches a disc in /dev/sr0 that carries some
    // other file system. The type is lower-cased because platforms spell it differently, such as
    // CDFS on Windows.
    const QString type = QString::fromLatin1(volume.fileSystemType()).toLower();
    const QString device = QString::fromLocal8Bit(volume.device());
    return type == QLatin1String("iso9660") || type == QLatin1String("udf") || type == QLatin1String("cdfs") ||
           device.startsWith(QLatin1String("/dev/sr")) || device.startsWith(QLatin1String("/dev/cdrom"));
}

bool IsRemovable(const QStorageInfo& volume)
{
#ifdef Q_OS_LINUX
    const QString root = volume.rootPath();
    if (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/")))
        return true;
    // The kernel marks removable disks; a partition's flag sits on its disk.
    const QString device = QString::fromLocal8Bit(volume.device());
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    // The entry under /sys/class/block is a link into the device tree, so /dev/sdb1 resolves to a
    // folder ending in sdb/sdb1. A partition has no removable file of its own, so the second path,
    // one level up, reads that of sdb. The first file that opens decides.
    const QString block =
        QFileInfo(QStringLiteral("/sys/class/block/") + QFileInfo(device).fileName()).canonicalFilePath();
    if (block.isEmpty())
        return false;
    for (const QString& flag : QStringList{block + QStringLiteral("/removable"), block + QStringLiteral("/../removable")}) {
        QFile file(flag);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "1";
    }
    return false;
#else
    Q_UNUSED(volume);
    return false;
#endif
}

// File systems of the kernel and of packaging that hold no disc: they are never offered.
bool IsPseudo(const QStorageInfo& volume)
{
    static const QStringList kPseudo {
        QStringLiteral("proc"),       QStringLiteral("sysfs"),         QStringLiteral("tmpfs"),
        QStringLiteral("devtmpfs"),   QStringLiteral("devpts"),        QStringLiteral("overlay"),
        QStringLiteral("squashfs"),   QStringLiteral("cgroup"),        QStringLiteral("cgroup2"),
        QStringLiteral("mqueue"),     QStringLiteral("debugfs"),       QStringLiteral("tracefs"),
        QStringLiteral("securityfs"), QStringLiteral("pstore"),        QStringLiteral("bpf"),
        QStringLiteral("autofs"),     QStringLiteral("fusectl"),       QStringLiteral("configfs"),
        QStringLiteral("hugetlbfs"),  QStringLiteral("binfmt_misc"),   QStringLiteral("efivarfs"),
        QStringLiteral("nsfs"),       QStringLiteral("ramfs"),         QStringLiteral("rpc_pipefs"),
        QStringLiteral("selinuxfs"),  QStringLiteral("fuse.snapfuse"), QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.portal")};
    return kPseudo.contains(QString::fromLatin1(volume.fileSystemType()).toLower());
}

} // namespace

bool DriveList::IsSystemRoot(const QString& driveText)
{
#ifdef Q_OS_WIN
    Q_UNUSED(driveText);
    return false;
#else
    // A walk of the root or of the system's own folders would scan and expand the whole machine.
    static const QStringList kSystem {QStringLiteral("/proc"), QStringLiteral("/sys"),  QStringLiteral("/dev"),
                                      QStringLiteral("/boot"), QStringLiteral("/snap"), QStringLiteral("/run")};
    const QString path = QDir::cleanPath(driveText);
    if (path == QLatin1String("/"))
        return true;
    // Desktop mounts can live below /run, so they are let through before the loop would refuse
    // them; /run/media itself is still refused.
    if (path.startsWith(QLatin1String("/run/media/")))
        return false;
    for (const QString& system : kSystem) {
        // The added slash keeps /dev from matching a folder such as /development.
        if (path == system || path.startsWith(system + QLatin1Char('/')))
            return true;
    }
    return false;
#endif
}

DriveList::DriveList(QWidget* parent) : QComboBox(parent)
{
    Refresh();
}

void DriveList::AddDrive(const QString& folder)
{
    // A relative folder is resolved against the working folder now, so a later change of that
    // folder does not alter the entry.
    const QString text = DriveText(QFileInfo(folder).absoluteFilePath());
    if (!text.isEmpty() && !IsSystemRoot(text) && !Added().contains(text, DriveCase()))
        Added().append(text);
}

void DriveList::ClearAddedDrives() { Added().clear(); }

QStringList DriveList::AddedDrives() { return Added(); }

QString DriveList::DriveText(const QString& path)
{
    if (path.isEmpty())
        return {};
#ifdef Q_OS_WIN
    if (path.size() <= 3 && path.at(0).isLetter() && path.size() >= 2 && path.at(1) == QLatin1Char(':'))
        return path.left(1).toLower() + QStringLiteral(":");
#endif
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::fromNativeSeparators(path)));
}

QString DriveList::RootPath(const QString& drive)
{
    // A drive letter's root ("N:\\") is already a root, whatever the platform's separator.
    if (drive.isEmpty() || drive.endsWith(QDir::separator()) || drive.endsWith(QLatin1Char('\\')))
        return drive;
    // On Windows a bare d: means the current folder of that drive, so the separator is needed to
    // name its root.
    return drive + QDir::separator();
}

bool DriveList::IsDiscImage(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    const ContentKind kind = ProbeContentOfPath(QFile::encodeName(path)).Kind;
    return kind == ContentKind::Iso9660 || kind == ContentKind::UdfImage;
}

bool DriveList::IsReady(const QString& drive)
{
    // Images are tested first because an image is a file: with RootPath's separator appended it
    // would fail the folder test below.
    if (IsDiscImage(DriveText(drive)))
        return true;
    const QString root = RootPath(DriveText(drive));
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return false;
    const QStorageInfo volume(root);
    return volume.isValid() && volume.isReady();
}

QString DriveList::Drive() const { return currentText(); }

bool DriveList::SetDrive(const QString& drive)
{
    // A folder chosen on an earlier run (the default device) is offered again while it exists.
    const QString text = DriveText(drive);
    // MatchFixedString alone ignores case, so the extra flag keeps /media/Disc and /media/disc
    // apart where paths are case-sensitive. An unlisted path is added only if it is absolute,
    // exists and lies outside the system folders.
    if (findText(text,
                 Qt::MatchFixedString | (DriveCase() == Qt::CaseSensitive ? Qt::MatchCaseSensitive : Qt::MatchFlags()))
            < 0
        && QDir::isAbsolutePath(text) && (QFileInfo(text).isDir() || IsDiscImage(text)) && !IsSystemRoot(text)) {
        AddDrive(text);
        Refresh();
    }
    const int index = findText(DriveText(drive),
                               Qt::MatchFixedString
                                   | (DriveCase() == Qt::CaseSensitive ? Qt::MatchCaseSensitive : Qt::MatchFlags()));
    // A path added above stays in the list even when it proves not ready and the call gives false.
    if (index < 0 || !IsReady(itemText(index)))
        return false;
    setCurrentIndex(index);
    return true;
}

void DriveList::Refresh()
{
    const QString current = Drive();
    QStringList media;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || IsPseudo(volume) || !QFileInfo(volume.rootPath()).isDir())
            continue;
        const QString text = DriveText(volume.rootPath());
        if (IsSystemRoot(text) || media.contains(text, DriveCase()) || !(IsOptical(volume) || IsRemovable(volume)))
            continue;
        media.append(text);
    }
    media.sort(DriveCase());
    QStringList texts = media;
    for (const QString& folder : Added()) {
        if (!texts.contains(folder, DriveCase()))
            texts.append(folder);
    }

    // The blocker lasts to the end of the method, so the SetDrive below is silent too. A caller
    // that shows the current drive must read it again after a refresh.
    const QSignalBlocker blocker(this);
    clear();
    addItems(texts);
    firstFolder_ = int(media.size());
    if (!current.isEmpty())
        SetDrive(current);
}

bool DriveList::SelectFirstMedium()
{
    const QSignalBlocker blocker(this);
    // Media fill the indexes below firstFolder_, so index 0 is a medium only when that count is
    // above 0. Otherwise -1 leaves nothing current, even if added folders are listed.
    setCurrentIndex(firstFolder_ > 0 ? 0 : -1);
    return firstFolder_ > 0;
}

} // namespace telva
