#pragma once
// The one way the program builds a message or a path from a pattern: Format(u"Zeile %1: %2", line, text)
// fills every placeholder in a single pass. A text that a user or the file system supplied is taken as
// it stands, so a folder named "Gruppe%2CA" stays that name; chained QString::arg would read its "%2"
// as the next placeholder. scripts/check-format finds any other use of QString::arg in src/.

#include <QChar>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <concepts>
#include <type_traits>

namespace korva::io {

namespace format_detail {

inline const QString& Argument(const QString& text) {
    return text;
}
inline QStringView Argument(QStringView text) {
    return text;
}
inline QLatin1String Argument(QLatin1String text) {
    return text;
}
inline QString Argument(QChar ch) {
    return QString(ch);
}

// Whole numbers in decimal; a character type or a bool is no number and does not compile.
template <typename N>
requires std::integral<N> &&(!std::same_as<N, bool>)&&(!std::same_as<N, char>)&&(!std::same_as<N, char16_t>)&&(
    !std::same_as<N, char32_t>)&&(!std::same_as<N, wchar_t>)QString Argument(N number) {
    if constexpr (std::is_signed_v<N>) {
        return QString::number(static_cast<qlonglong>(number));
    } else {
        return QString::number(static_cast<qulonglong>(number));
    }
}

} // namespace format_detail

// `pattern` with %1, %2, … replaced by the arguments in order (texts as they are, whole numbers in
// decimal). Numbers with decimals are formatted by the caller (FixedText, QString::number).
template <typename... Args> [[nodiscard]] QString Format(QStringView pattern, const Args&... args) {
    static_assert(sizeof...(Args) > 0, "a pattern without arguments is a plain text");
    return pattern.arg(format_detail::Argument(args)...);
}

} // namespace korva::io
