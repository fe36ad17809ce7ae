#include "shell/Artwork.h"

// Q_INIT_RESOURCE declares its function in the enclosing scope, so it must run outside
// the telva namespace.
static void RegisterTelvaResources() { Q_INIT_RESOURCE(telva); }

namespace telva {

void LoadResources()
{
    static const bool loaded = [] {
        RegisterTelvaResources();
        return true;
    }();
    (void)loaded;
}

QString ArtworkPath(const QString& fileName) { return QStringLiteral(":/artwork/") + fileName; }

QPixmap Artwork(const QString& fileName)
{
    LoadResources();
    return QPixmap(ArtworkPath(fileName));
}

} // namespace telva
