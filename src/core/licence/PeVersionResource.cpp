#include "PeVersionResource.h"

#include <QFile>

namespace telva {

namespace {

// A name with a NUL in it names no file; cut at the NUL it would name another.
QByteArray NativePath(const QString& path)
{
    return path.contains(QChar(0)) ? QByteArray() : QFile::encodeName(path);
}

} // namespace

PeMemorySource::PeMemorySource(QByteArrayView bytes)
    : m_bytes(bytes)
{
}

qint64 PeMemorySource::Size() const
{
    return m_bytes.size();
}

std::optional<PeBytes> PeMemorySource::Read(qint64 offset, qint64 length) const
{
    if (offset < 0 || length < 0 || offset > m_bytes.size() || length > m_bytes.size() - offset)
        return std::nullopt;
    const auto* start = m_bytes.data() + offset;
    return PeBytes(start, start + length);
}

PeFileSource::PeFileSource(const QString& path)
    : m_file(NativePath(path).constData())
{
}

bool PeFileSource::IsOpen() const
{
    return m_file.IsOpen();
}

qint64 PeFileSource::Size() const
{
    return m_file.Size();
}

std::optional<PeBytes> PeFileSource::Read(qint64 offset, qint64 length) const
{
    return m_file.Read(offset, length);
}

} // namespace telva
