#pragma once
// The message of a failed write, empty when the file was written, so that an expectation shows it:
// EXPECT_EQ(WriteFailure(io::WriteCaseFile(path, record)), "").

#include "io/WriteError.h"

#include <optional>
#include <string>

namespace korva::test {

inline std::string WriteFailure(const std::optional<io::WriteError>& failed) {
    return failed ? failed->message.toStdString() : std::string();
}

} // namespace korva::test
