#pragma once

#include <QImage>
#include <QString>

namespace telva {

// Reads a picture for the image screen and the full-screen viewer: a null image when the file
// is missing, of another format or damaged. The decoders show a picture cut off part-way
// (a copy that broke off) with its rest filled in and report it only as a warning, so a
// JPEG the decoder finds ending early, and a bitmap shorter than its header says, count as
// damaged too.
QImage ReadPictureFile(const QString& diskPath);

} // namespace telva
