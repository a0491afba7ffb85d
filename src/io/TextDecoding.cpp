#include "io/TextDecoding.h"

#include <QStringDecoder>

#include <algorithm>

namespace korva::io {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned codes keep their C1 value.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString FromWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b <= 0x9F ? QChar(Cp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

// Plain text in UTF-16 has a zero byte beside nearly every Latin letter, digit and separator: at odd
// places (little endian) or at even ones (big endian). Text in any 8-bit encoding has none.
bool LooksLikeUtf16(const QByteArray& bytes) {
    qsizetype zeros[2] = {0, 0};
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        zeros[k % 2] += bytes[k] == '\0' ? 1 : 0;
    }
    const qsizetype units = bytes.size() / 2;
    return units >= 2 && std::max(zeros[0], zeros[1]) * 2 >= units && std::min(zeros[0], zeros[1]) * 4 <= units;
}

// The line (from 1) of the byte at `offset`; a line ends in LF, CRLF or CR.
int LineOf(const QByteArray& bytes, qsizetype offset) {
    int line = 1;
    for (qsizetype k = 0; k < offset; ++k) {
        if (bytes[k] == '\n' || (bytes[k] == '\r' && (k + 1 >= bytes.size() || bytes[k + 1] != '\n'))) {
            ++line;
        }
    }
    return line;
}

} // namespace

int Utf8SequenceAt(QByteArrayView bytes, qsizetype at) {
    const auto byte = [&bytes](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80; // the range of the second byte, which rules out overlong forms and surrogates
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > bytes.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (int k = 2; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

bool IsValidUtf8(QByteArrayView bytes) {
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = Utf8SequenceAt(bytes, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

bool HasUtf16Bom(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

bool HasUtf8Bom(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF");
}

DecodedText DecodeText(const QByteArray& bytes) {
    if (HasUtf16Bom(bytes) && bytes.size() % 2 == 0) {
        QStringDecoder utf16(QStringDecoder::Utf16, QStringDecoder::Flag::Stateless);
        QString text = utf16(bytes); // the byte-order mark picks the byte order and is dropped
        // The decoder lets a lone surrogate through; such a file is damaged, not UTF-16.
        if (!utf16.hasError() && text.isValidUtf16()) {
            return {std::move(text), TextEncoding::Utf16};
        }
    }
    if (!HasUtf16Bom(bytes) && LooksLikeUtf16(bytes)) {
        return {QString(), TextEncoding::Utf16WithoutBom};
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes); // drops a UTF-8 byte-order mark
    if (!utf8.hasError()) {
        return {std::move(text), TextEncoding::Utf8};
    }
    qsizetype firstInvalid = -1;
    bool multiByte = false;
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = Utf8SequenceAt(bytes, at);
        multiByte = multiByte || length > 1;
        if (length == 0 && firstInvalid < 0) {
            firstInvalid = at;
        }
        at += std::max(length, 1);
    }
    if (multiByte) {
        return {QString(), TextEncoding::DamagedUtf8, LineOf(bytes, firstInvalid)};
    }
    return {FromWindows1252(bytes), TextEncoding::Windows1252};
}

QString RefusedEncodingText(const DecodedText& decoded) {
    switch (decoded.encoding) {
    case TextEncoding::DamagedUtf8:
        return QStringLiteral("Hier steht ein Zeichen, das kein gültiges UTF-8 ist, obwohl die übrige Datei "
                              "UTF-8 ist: Die Datei ist an dieser Stelle beschädigt.");
    case TextEncoding::Utf16WithoutBom:
        return QStringLiteral("Die Datei ist offenbar UTF-16 ohne Byte-Order-Mark. Speichern Sie sie als UTF-8 "
                              "oder als UTF-16 mit Byte-Order-Mark („Unicode-Text“).");
    default:
        return QString();
    }
}

} // namespace korva::io
