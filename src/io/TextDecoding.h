#pragma once
// The encodings of text files written elsewhere: UTF-8 (with or without byte-order mark), UTF-16 with
// its byte-order mark (what Windows programs call "Unicode"), and Windows-1252, the encoding of German
// text files written on Windows, for anything that is not valid UTF-8.

#include <QByteArray>
#include <QString>

namespace korva::io {

enum class TextEncoding { Utf8, Utf16, Windows1252 };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

bool HasUtf16Bom(const QByteArray& bytes);
bool HasUtf8Bom(const QByteArray& bytes);

// UTF-16 when the bytes open with its byte-order mark and are valid UTF-16 (whole code units, no lone
// surrogate); else UTF-8 when valid (a byte-order mark dropped); else Windows-1252, which takes every
// byte. Never fails.
DecodedText DecodeText(const QByteArray& bytes);

} // namespace korva::io
