#include "review/PictureFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <cstring>

namespace telva {
namespace {

bool gEndedEarly = false;
QtMessageHandler gPrevious = nullptr;

void WatchDecoder(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category != nullptr && std::strcmp(context.category, "qt.gui.imageio.jpeg") == 0
        && message.contains(QLatin1String("premature end"), Qt::CaseInsensitive)) {
        gEndedEarly = true;
        return;
    }
    if (gPrevious != nullptr)
        gPrevious(type, context, message);
}

// A bitmap's file header gives the length of the whole file.
bool BitmapCutShort(QFile& file)
{
    if (!file.seek(0))
        return false;
    const QByteArray header = file.read(14);
    if (header.size() < 14 || !header.startsWith("BM"))
        return false;
    const auto declared = qFromLittleEndian<quint32>(header.constData() + 2);
    return declared > 0 && static_cast<qint64>(declared) > file.size();
}

} // namespace

QImage ReadPictureFile(const QString& diskPath)
{
    QFile file(diskPath);
    // Only a plain file is opened: opening a named pipe from a disc would wait for a writer
    // that never comes.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&file);
    const QByteArray format = reader.format();
    gEndedEarly = false;
    gPrevious = qInstallMessageHandler(WatchDecoder);
    QImage image = reader.read();
    qInstallMessageHandler(gPrevious);
    gPrevious = nullptr;
    if (image.isNull() || gEndedEarly)
        return {};
    if (format == "bmp" && BitmapCutShort(file))
        return {};
    return image;
}

} // namespace telva
