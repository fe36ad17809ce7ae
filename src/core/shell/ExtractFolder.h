#pragma once

#include <QString>

#include <functional>
#include <system_error>

namespace telva {

// Deletes and re-creates the extract folder. Progress goes to the callback (value, text)
// so that the screen can show its progress box; the caller closes the box when this
// returns. On a failure that is not passed over it shows the extract-folder message and
// ends the process; gives false then. A missing folder is no failure.
bool ResetExtractFolder(const std::function<void(int, const QString&)>& progress = {});

// The delete and re-create alone, for a caller that reports a failure itself: the first
// error the file system gave (a missing folder is none), and the path it concerns.
struct ExtractFolderFailure {
    std::error_code Error;
    QString Path;
};
ExtractFolderFailure ClearExtractFolder();

// The text the extract-folder failure is shown with, for the error number given.
QString ExtractFolderMessage(int errorNumber);

} // namespace telva
