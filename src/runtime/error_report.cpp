// The text of an error report.
#include "runtime/error_report.hpp"

#include "runtime/line_table.hpp"
#include "runtime/message_table.hpp"

namespace digipat {

// Joins message-table fragments and the location's values in a fixed order between two line ends.
// The group test overrides the caller, so a start-up failure omits the location even when one is
// passed.
std::string ErrorReportText(ErrorCode code, const std::optional<ReportLocation>& location) {
  std::string text = "\r\n";
  text += MessageText(code);
  if (location && ErrorGroup(code) != kStartupFailureGroup) {
    text += MessageText(kInText);
    text += MessageText(kLineText);
    text += std::to_string(location->line);
    text += MessageText(kOfText);
    text += MessageText(kModuleText);
    text += location->module_name_field;
    text += MessageText(kAtAddressText);
    text += CodeAddress(location->segment, location->position);
  }
  text += "\r\n";
  return text;
}

}  // namespace digipat
