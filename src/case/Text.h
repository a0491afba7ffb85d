#pragma once
// The case record keeps its texts in UTF-8; the windows work with QString.

#include <QString>

#include <string>

namespace korva::cases {

inline QString ToQ(const std::string& s) {
    return QString::fromStdString(s);
}
inline std::string ToStd(const QString& s) {
    return s.toStdString();
}

} // namespace korva::cases
