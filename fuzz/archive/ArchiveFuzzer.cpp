// Arbitrary bytes as a ZIP archive, or as the container their content names (Cabinet, 7-Zip,
// RAR, TAR, ISO 9660, a self-extractor's archive): testing and expanding must neither crash nor
// hang, and nothing may be written outside the target folder.
#include "scan/ArchiveExpansion.h"
#include "scan/ContainerFormats.h"
#include "scan/ContentProbe.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

QStringList Contents(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next());
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The target lies three levels down in the sandbox, so that an entry climbing out of it with
    // ".." is still caught inside the sandbox; everything written must stay in target/.
    QTemporaryDir sandbox;
    const QString deep = sandbox.filePath(QStringLiteral("l1/l2/l3"));
    QDir().mkpath(deep);
    const QString archive = deep + QStringLiteral("/archive.zip");
    const QString target = deep + QStringLiteral("/target");
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    const telva::ArchiveTest test = telva::TestArchive(QFile::encodeName(archive));
    telva::ContainerChoice container {telva::ContentKind::Zip, 0, false};
    if (!test.Compressed) {
        // As the scan chooses one: by the content's signature, or inside a program.
        const int fd = ::open(QFile::encodeName(archive).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            std::abort();
        container = telva::ChooseContainer(fd, telva::ProbeContent(fd));
        ::close(fd);
    }
    if (test.Compressed || (container.Readable() && container.Kind != telva::ContentKind::Zip)) {
        telva::ExpansionRequest request;
        request.Kind = container.Kind;
        request.ContainerOffset = container.Offset;
        request.ArchivePath = QFile::encodeName(archive);
        request.TargetFolder = QFile::encodeName(target);
        request.ByteBudget = 64 * 1024 * 1024;
        request.BlockSize = 4096;
        request.ByteLimit = 32 * 1024 * 1024;
        request.FileLimit = 10000;
        request.DeclaredFiles = test.Files;
        request.DeclaredBytes = test.UnpackedBytes;
        request.DeclaredEntries = test.Entries;
        telva::ExpandArchiveInto(request);
    }
    for (const QString& entry : Contents(sandbox.path())) {
        if (deep.startsWith(entry + u'/') || entry == deep)
            continue;
        if (entry != archive && entry != target && !entry.startsWith(target + u'/'))
            std::abort();
        if (QFileInfo(entry).isSymLink())
            std::abort();
    }
    return 0;
}
