#pragma once
// Numbers and strings as text, independent of the locale: fixed decimals with a point for tables,
// the shortest form that reads back to the same double for JSON, and JSON string quoting. Every
// number that the windows, the report and the command line show goes through FormatFixed, so that
// they agree to the last digit.

#include <QString>

#include <string>
#include <string_view>

namespace korva::io {

// Fixed-point text with exactly `decimals` decimals and a point, e.g. 2.53 or -0.41. A value that
// rounds to zero prints without a minus sign.
std::string FormatFixed(double value, int decimals);
// The same as a QString, for the windows and the report.
QString FixedText(double value, int decimals);

// The shortest text that reads back to exactly `value` ("0.1", "2", "1e-05"). Only finite values.
std::string FormatShortest(double value);

// `text` (UTF-8) as a JSON string literal with its quotes.
std::string JsonString(std::string_view text);

} // namespace korva::io
