// Feeds arbitrary bytes to the version reader as if they were an executable on the disc.
// Seed corpus: the PE fixtures in tests/data/pe (see fuzz/versioninfo/README).
#include "licence/VersionInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const telva::VersionInfoReading reading = telva::ReadVersionInfoFromBytes(bytes);
    if (reading.HasVersionInfo && reading.Fields.ProductVersion.trimmed().isEmpty())
        __builtin_trap();
    for (const telva::VersionInfoField& field : telva::VersionInfoFieldTable()) {
        if ((reading.Fields.*field.Member).size() > telva::MaxVersionValueLength)
            __builtin_trap();
    }
    return 0;
}
