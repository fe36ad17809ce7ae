#pragma once

#include <QString>

namespace telva::maintenance {

// The hidden per-row marker of the editable grids, kept as the marker cell's text.
inline QString MarkerOriginal() { return QStringLiteral("Original"); }
inline QString MarkerUpdate() { return QStringLiteral("Update"); }
inline QString MarkerInsert() { return QStringLiteral("Insert"); }

} // namespace telva::maintenance
