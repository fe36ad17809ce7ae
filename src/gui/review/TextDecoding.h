#pragma once

#include <QByteArray>
#include <QString>

namespace telva {

// Text of a file for the text preview: UTF-8 when the bytes are valid UTF-8 (a byte-order
// mark is dropped), otherwise Windows-1252, the code page of the discs made on Windows, so
// that their accented letters show. Line ends (CR LF, CR) become line breaks.
QString DecodePreviewText(const QByteArray& bytes);

} // namespace telva
