#include "Commands.h"

#include <QTextStream>

namespace telva::cli {

int RunVersionInfoCommand(const QStringList&)
{
    QTextStream(stderr) << "telva-cli version-info: not available yet\n";
    return 70;
}

} // namespace telva::cli
