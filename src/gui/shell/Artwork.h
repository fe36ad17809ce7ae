#pragma once

#include <QPixmap>
#include <QString>

namespace telva {

// Registers the program's compiled-in resources; safe to call more than once. The GUI
// library is static, so its resources are linked in only through this call.
void LoadResources();

// One picture of resources/artwork by file name ("banner.png"); a null pixmap when missing.
QPixmap Artwork(const QString& fileName);

// The resource path of an artwork file, for copying it out (":/artwork/htmlicon.jpg").
QString ArtworkPath(const QString& fileName);

} // namespace telva
