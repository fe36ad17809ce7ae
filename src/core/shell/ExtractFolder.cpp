#include "shell/ExtractFolder.h"

#include "shell/AppPaths.h"
#include "shell/Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace telva {
namespace {

namespace fs = std::filesystem;

// An entry that is already gone is what the delete wants, so "not found" is no failure.
bool IsFailure(const std::error_code& error)
{
    return error && error != std::errc::no_such_file_or_directory;
}

// Deletes the tree below path, read-only files and folders included; links are removed,
// never followed. Gives the first failure met, after deleting all it could.
std::error_code RemoveTree(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error)
        return error;
    std::error_code first;
    if (fs::is_directory(status)) {
        // A read-only folder would keep its entries; the folder is ours to clear.
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::directory_iterator entry(path, error);
        if (IsFailure(error))
            first = error;
        for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
            const std::error_code inner = RemoveTree(entry->path());
            if (IsFailure(inner) && !first)
                first = inner;
        }
        if (IsFailure(error) && !first)
            first = error;
    }
    fs::remove(path, error);
    if (error && !fs::is_symlink(status) && !fs::is_directory(status)) {
        // A read-only file, as on Windows, goes once it is writable.
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove(path, error);
    }
    if (IsFailure(error) && !first)
        first = error;
    return first;
}

void ProcessEvents()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents();
}

bool Fail(const std::error_code& error)
{
    ShowMessage(ExtractFolderMessage(error.value()), MessageIcon::Error);
    Desktop().EndProcess(1);
    return false;
}

} // namespace

QString ExtractFolderMessage(int errorNumber)
{
    return QStringLiteral("Error deleting and creating temp extract folder. Error #") + QString::number(errorNumber)
        + QStringLiteral(" Make sure all files in ") + ApplicationFolder() + QDir::separator()
        + QStringLiteral("extract are deleted before running TELVA again.  Can not continue.");
}

ExtractFolderFailure ClearExtractFolder()
{
    const QString path = ExtractFolder();
    const fs::path folder = QFileInfo(path).filesystemFilePath();
    if (const std::error_code error = RemoveTree(folder); IsFailure(error))
        return {error, path};
    std::error_code error;
    fs::create_directories(folder, error);
    if (IsFailure(error))
        return {error, path};
    return {};
}

bool ResetExtractFolder(const std::function<void(int, const QString&)>& progress)
{
    const QString text = QStringLiteral("Removing de-archived files...");
    const fs::path folder = QFileInfo(ExtractFolder()).filesystemFilePath();
    if (progress)
        progress(1, text);
    ProcessEvents();
    if (progress)
        progress(50, text);

    // Every failure the file system reports names its cause (errno on Linux, shown in the
    // message), so each stops the program; only a missing folder (a fresh installation,
    // or deleted by hand) is no failure, as it leaves nothing to delete.
    if (const std::error_code error = RemoveTree(folder); IsFailure(error))
        return Fail(error);

    if (progress)
        progress(99, text);
    std::error_code error;
    fs::create_directories(folder, error);
    if (IsFailure(error))
        return Fail(error);
    return true;
}

} // namespace telva
