#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>

namespace telva {

// The SHA-256 of one file's bytes, or the system's error number when it could not be read.
struct FileDigest {
    QByteArray Hex; // 64 lower-case hexadecimal digits; empty when Error is set
    qint64 Bytes = 0;
    int Error = 0;

    [[nodiscard]] bool Succeeded() const { return Error == 0; }
};

// Reads the file at the exact path bytes (links are followed, as sha256sum follows them) in
// large blocks through libcrypto, which uses the processor's SHA instructions where it has them.
// A set stop ends the reading at the next block with ECANCELED.
FileDigest HashFile(const QByteArray& path, const std::atomic<bool>* stop = nullptr);

// The SHA-256 of bytes already read, as HashFile gives it for a file holding them.
FileDigest DigestOf(QByteArrayView bytes);

// The system's description of an error number, in English whatever the locale.
QString SystemErrorText(int error);

} // namespace telva
