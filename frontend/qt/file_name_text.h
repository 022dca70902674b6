#pragma once

#include <QByteArray>
#include <QString>

namespace kestrand {

// A file name is any bytes, and the fields show text. A name's bytes become text as UTF-8,
// each byte that is not part of valid UTF-8 kept as a lone surrogate (U+DC80 to U+DCFF, as
// Python's surrogateescape does), and the text becomes the same bytes again: so a name that
// is not UTF-8 reaches the conversion as it was given. Qt's own QFile::decodeName would turn
// such bytes into U+FFFD for good.
QString FileNameText(const QByteArray& name);
QByteArray FileNameBytes(const QString& text);

} // namespace kestrand
