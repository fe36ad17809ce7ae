#include "Commands.h"

#include <QTextStream>

namespace telva::cli {

int RunDbCommand(const QStringList&)
{
    QTextStream(stderr) << "telva-cli db: not available yet\n";
    return 70;
}

} // namespace telva::cli
