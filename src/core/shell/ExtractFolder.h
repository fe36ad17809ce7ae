#pragma once

#include <QString>

#include <functional>

namespace telva {

// Deletes and re-creates the extract folder. Progress goes to the callback (value, text)
// so that the screen can show its progress box; the caller closes the box when this
// returns. On a failure that is not passed over it shows the extract-folder message and
// ends the process; gives false then. A missing folder is no failure.
bool ResetExtractFolder(const std::function<void(int, const QString&)>& progress = {});

} // namespace telva
