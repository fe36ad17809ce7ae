#pragma once

#include "PeVersionReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <type_traits>

namespace telva {

static_assert(std::is_same_v<qint64, long long>, "PeByteSource's offsets are qint64");

class PeMemorySource final : public PeByteSource {
public:
    explicit PeMemorySource(QByteArrayView bytes);
    qint64 Size() const override;
    std::optional<PeBytes> Read(qint64 offset, qint64 length) const override;

private:
    QByteArrayView m_bytes;
};

// Reads only the ranges asked for; the first few kilobytes, where the headers are, are kept.
class PeFileSource final : public PeByteSource {
public:
    explicit PeFileSource(const QString& path);
    bool IsOpen() const;
    qint64 Size() const override;
    std::optional<PeBytes> Read(qint64 offset, qint64 length) const override;

private:
    PeFile m_file;
};

} // namespace telva
