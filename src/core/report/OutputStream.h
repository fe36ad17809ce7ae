#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QIODevice;

namespace telva {

// Bytes on their way to a file or standard output, handed on in large pieces: a report or a
// JSON document of a million files is written as it is made, never held whole. The first
// failure is kept (a full disc fails part-way); later writes are dropped, so the writer
// asks once, at the end, whether everything arrived.
class OutputStream final {
public:
    explicit OutputStream(QIODevice& device);
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    void Write(QByteArrayView bytes);
    void Write(char byte);
    // As UTF-8, exactly as QString::toUtf8 converts it.
    void WriteUtf8(QStringView text);
    // Hands everything on to the device and flushes it; false when any write failed.
    bool Finish();

    [[nodiscard]] bool Failed() const { return failed_; }
    // The device's description of the first failure.
    [[nodiscard]] const QString& ErrorString() const { return error_; }

private:
    void Drain();

    QIODevice& device_;
    QByteArray buffer_;
    bool failed_ = false;
    QString error_;
};

} // namespace telva
