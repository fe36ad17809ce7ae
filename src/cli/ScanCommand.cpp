#include "Commands.h"

#include <QTextStream>

namespace telva::cli {

int RunScanCommand(const QStringList&)
{
    QTextStream(stderr) << "telva-cli scan: not available yet\n";
    return 70;
}

} // namespace telva::cli
