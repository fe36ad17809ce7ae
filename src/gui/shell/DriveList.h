#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace telva {

// The drop-down of the drives to scan. A drive is a mounted volume: on Windows its
// lower-case letter and colon ("d:"), elsewhere its mount point ("/media/cdrom0"), or a
// folder. Ready optical and removable media come first, then the folders added with AddDrive
// (the program's --drive option, the set-up screen's Browse..., a default device that is a
// folder). The machine's fixed and pseudo volumes and the root are never offered.
class DriveList final : public QComboBox {
    Q_OBJECT

public:
    explicit DriveList(QWidget* parent = nullptr);

    // Offers a folder as a drive in every drive list made from now on.
    static void AddDrive(const QString& folder);
    static void ClearAddedDrives();
    [[nodiscard]] static QStringList AddedDrives();

    // The identifying text of a drive as the list shows it, from any spelling of it
    // ("D:\", "d:", "/media/cdrom0/").
    [[nodiscard]] static QString DriveText(const QString& path);
    // The drive's root folder with its trailing separator ("D:\", "/media/cdrom0/").
    [[nodiscard]] static QString RootPath(const QString& drive);
    [[nodiscard]] static bool IsReady(const QString& drive);
    // A plain file holding a disc image (ISO 9660, or UDF only, which the scan then names).
    [[nodiscard]] static bool IsDiscImage(const QString& path);
    // The root and the system's own folders (/proc, /boot, ...), which are never offered.
    [[nodiscard]] static bool IsSystemRoot(const QString& driveText);

    // The current drive's text; empty when the list is empty.
    [[nodiscard]] QString Drive() const;
    // Makes the drive current; false, and the current drive unchanged, when there is no
    // such drive or it is not ready. An existing folder not yet listed is added first.
    bool SetDrive(const QString& drive);
    // Makes the first optical or removable medium current, or nothing; false when there is none.
    bool SelectFirstMedium();
    // Reads the machine's volumes again, keeping the current drive when it is still there.
    void Refresh();

private:
    int firstFolder_ = 0; // index of the first added folder: the media come before it
};

} // namespace telva
