#pragma once
// The encodings of text files written elsewhere: UTF-8 (with or without byte-order mark), UTF-16 with
// its byte-order mark (what Windows programs call "Unicode"), and Windows-1252, the encoding of German
// text files written on Windows, for anything that is not valid UTF-8.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace korva::io {

enum class TextEncoding {
    Utf8,
    Utf16,
    Windows1252,
    DamagedUtf8,     // UTF-8 (it holds valid multi-byte sequences) with bytes that are not: refused
    Utf16WithoutBom, // every other byte zero, as UTF-16 without its byte-order mark: refused
};

struct DecodedText {
    QString text; // empty for the refused encodings
    TextEncoding encoding = TextEncoding::Utf8;
    int line = 0; // DamagedUtf8: the line (from 1) of the first byte that is not UTF-8
};

// The length of the valid UTF-8 sequence at `at` (1 to 4; 1 for an ASCII byte), or 0 where the bytes
// there are no valid sequence (a stray continuation byte, an overlong form, a surrogate, a cut end).
int Utf8SequenceAt(QByteArrayView bytes, qsizetype at);
bool IsValidUtf8(QByteArrayView bytes);

bool HasUtf16Bom(const QByteArray& bytes);
bool HasUtf8Bom(const QByteArray& bytes);

// UTF-16 when the bytes open with its byte-order mark and are valid UTF-16 (whole code units, no lone
// surrogate); else UTF-8 when valid (a byte-order mark dropped); else Windows-1252, which takes every
// byte, but only for bytes without a single valid multi-byte UTF-8 sequence: one damaged byte in a UTF-8
// file is damage, not a reason to turn every umlaut into two other characters. Text that looks like
// UTF-16 without a byte-order mark is named as such rather than read as anything.
DecodedText DecodeText(const QByteArray& bytes);

// Why text in one of the refused encodings cannot be read, a German sentence; empty for the others.
QString RefusedEncodingText(const DecodedText& decoded);

} // namespace korva::io
