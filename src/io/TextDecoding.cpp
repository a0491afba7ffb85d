#include "io/TextDecoding.h"

#include <QStringDecoder>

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

} // namespace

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
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes); // drops a UTF-8 byte-order mark
    if (!utf8.hasError()) {
        return {std::move(text), TextEncoding::Utf8};
    }
    return {FromWindows1252(bytes), TextEncoding::Windows1252};
}

} // namespace korva::io
