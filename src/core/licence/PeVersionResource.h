#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>

#include <optional>
#include <vector>

namespace telva {

using PeBytes = std::vector<char>;

// Random access to the bytes of a Portable Executable. Every read is checked against the
// size, so a damaged or hostile file can only make a read fail, never reach past its end.
class PeByteSource {
public:
    virtual ~PeByteSource() = default;
    virtual qint64 Size() const = 0;
    // Exactly `length` bytes at `offset`, or nothing when the range is not inside the source.
    virtual std::optional<PeBytes> Read(qint64 offset, qint64 length) const = 0;
};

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
    mutable QFile m_file;
    PeBytes m_head;
    qint64 m_size = 0;
    bool m_open = false;
};

// The version block (VS_VERSIONINFO) of the version resource with id 1 as the Windows loader
// finds it: the language-neutral one, else US English, else the first. Nothing when the file
// is not a PE image, has no such resource or any structure on the way is damaged.
std::optional<PeBytes> FindVersionResource(const PeByteSource& source);

} // namespace telva
