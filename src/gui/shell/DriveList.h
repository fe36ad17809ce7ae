#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace telva {

// The drop-down of the machine's drives. A drive is a mounted volume: on Windows its
// lower-case letter and colon ("d:"), elsewhere its mount point ("/media/cdrom0").
// Folders added with AddDrive (the program's --drive option, tests) come first, then
// ready removable and optical media, then the other volumes.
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

    // The current drive's text; empty when the list is empty.
    [[nodiscard]] QString Drive() const;
    // Makes the drive current; false, and the current drive unchanged, when there is no
    // such drive or it is not ready.
    bool SetDrive(const QString& drive);
    // Reads the machine's volumes again, keeping the current drive when it is still there.
    void Refresh();
};

} // namespace telva
