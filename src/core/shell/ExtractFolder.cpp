#include "shell/ExtractFolder.h"

#include "shell/AppPaths.h"

#include <QDir>

namespace telva {

// Placeholder until the real reset with its failure rules lands.
bool ResetExtractFolder(const std::function<void(int, const QString&)>& progress)
{
    const QString text = QStringLiteral("Removing de-archived files...");
    if (progress)
        progress(1, text);
    QDir(ExtractFolder()).removeRecursively();
    QDir().mkpath(ExtractFolder());
    if (progress)
        progress(99, text);
    return true;
}

} // namespace telva
