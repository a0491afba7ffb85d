#pragma once
// The layout of the JSON that the command line prints: lists on one line, matrices one row per line
// indented under their key, numbers in the shortest form that reads back to the same double.

#include <functional>
#include <string>

namespace korva::io {

// The shortest form of `value`; null for a value that is not finite, so that the JSON stays valid.
std::string JsonNumber(double value);

// The same appended to `out`, for long outputs that should not build a string per number.
void AppendJsonNumber(std::string& out, double value);

// "[a, b, c]" with item(1) .. item(count).
std::string JsonList(int count, const std::function<std::string(int)>& item);

// Appends `"name": value` as a line of a top-level object, with a comma unless it is the last.
void JsonKey(std::string& out, const char* name, const std::string& value, bool last = false);

// One row(1) .. row(rows) per line, indented under a key of the top-level object.
std::string JsonRows(int rows, const std::function<std::string(int)>& row);

} // namespace korva::io
