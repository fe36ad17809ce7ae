#include "report/OutputStream.h"

#include <QFileDevice>
#include <QIODevice>

#include <algorithm>

namespace telva {
namespace {

// Large enough that a write costs little next to making its text, small enough to stay in cache.
constexpr qsizetype PieceSize = qsizetype(64) * 1024;

} // namespace

OutputStream::OutputStream(QIODevice& device) : device_(device)
{
    buffer_.reserve(PieceSize + PieceSize / 4);
}

OutputStream::~OutputStream() = default;

void OutputStream::Write(QByteArrayView bytes)
{
    buffer_.append(bytes);
    if (buffer_.size() >= PieceSize)
        Drain();
}

void OutputStream::Write(char byte)
{
    buffer_.append(byte);
    if (buffer_.size() >= PieceSize)
        Drain();
}

void OutputStream::WriteUtf8(QStringView text)
{
    // Nearly every line is ASCII: copied byte for byte without a converted copy.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        const qsizetype start = buffer_.size();
        buffer_.resize(start + text.size());
        std::transform(text.begin(), text.end(), buffer_.data() + start,
                       [](QChar c) { return static_cast<char>(c.unicode()); });
    } else {
        // QString's own conversion: a lone surrogate becomes '?', as it did when the whole
        // text was converted at once (QStringEncoder would write U+FFFD).
        buffer_.append(text.toUtf8());
    }
    if (buffer_.size() >= PieceSize)
        Drain();
}

void OutputStream::Drain()
{
    if (!failed_ && !buffer_.isEmpty() && device_.write(buffer_) != buffer_.size()) {
        failed_ = true;
        error_ = device_.errorString();
    }
    buffer_.resize(0); // keeps the capacity for the next piece
}

bool OutputStream::Finish()
{
    Drain();
    if (auto* file = qobject_cast<QFileDevice*>(&device_); file != nullptr && !failed_ && !file->flush()) {
        failed_ = true;
        error_ = file->errorString();
    }
    return !failed_;
}

} // namespace telva
