// The text of an error report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/error_code.hpp"

namespace digipat {

// Where a failure lies: the reported line, the module's name field and the
// code address parts.
struct ReportLocation {
  std::uint16_t line;
  std::string_view module_name_field;  // exactly eight characters
  std::uint16_t segment;
  std::uint16_t position;
};

// The error report as plain console text: CR LF, the message, then (unless
// the code is a start-up failure or no location is known) " in line N of
// module NAME at address SSSS:PPPP", then CR LF.
std::string ErrorReportText(ErrorCode code, const std::optional<ReportLocation>& location);

}  // namespace digipat
