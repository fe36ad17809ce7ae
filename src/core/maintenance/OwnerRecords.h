#pragma once

#include "maintenance/NameRecords.h"

#include <memory>
#include <optional>

namespace telva::maintenance {

// The statements on TELVA_OWNERS: the owners screen and the owner list of the application entry.

// OWNER_ID and OWNER_NAME of every owner, ordered by name.
LoadResult<NameRecord> LoadOwners();
// On the open connection: new and renamed owners alike lose their apostrophes.
std::unique_ptr<NameWriter> OwnerWriter();
// Deletes one owner at once; the applications naming it stay.
std::optional<DbFailure> DeleteOwner(const QString& id);

} // namespace telva::maintenance
