// UnitDetailJson: a unit's detail as a JSON text for the page, every number in the program's own
// texts.
#include "trainer/unit_detail_text.hpp"

#include <string_view>

#include "print/formatted_field.hpp"
#include "print/free_format.hpp"
#include "print/shortest_text.hpp"

namespace digipat {
namespace {

// The free format's text without the blank that stands for a positive sign.
std::string_view FreeText(const FreeFormatText& text) {
  // The result borrows the characters of the text passed in and must not outlive it.
  std::string_view view = text.View();
  if (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  return view;
}

// Appends one named value without a comma, which the caller places: name "out", text ".9157" and
// value 0.9157224 give "out":{"text":".9157","shortest":"0.9157224"}.
void AppendValue(std::string& out, std::string_view name, std::string_view text, Single value) {
  out += '"';
  out += name;
  out += R"(":{"text":")";
  out += text;
  out += R"(","shortest":")";
  out += ShortestText(value).View();
  out += R"("})";
}

void AppendFree(std::string& out, std::string_view name, Single value) {
  // The temporary free-format text lives until the end of this statement, so the view of it stays
  // valid throughout the call.
  AppendValue(out, name, FreeText(FormatFree(value, ValueKind::kSingle)), value);
}

void AppendStep(std::string& out, int from, const SumStep& step) {
  out += "{\"from\":";
  out += std::to_string(from);
  out += ',';
  AppendFree(out, "weight", step.weight);
  out += ',';
  AppendFree(out, "input", step.input);
  out += ',';
  AppendFree(out, "sum", step.sum);
  out += ',';
  AppendFree(out, "weightAfter", step.weight_after);
  out += '}';
}

}  // namespace

std::string UnitDetailJson(const UnitDetail& detail) {
  const bool hidden = detail.layer == UnitLayer::kHidden;
  std::string out = R"({"layer":")";
  out += hidden ? "hidden" : "output";
  out += R"(","unit":)" + std::to_string(detail.unit);
  out += ",\"pass\":" + std::to_string(detail.pass);
  out += ",\"character\":" + std::to_string(detail.character);
  out += ",\"steps\":[";
  for (std::size_t m = 0; m < detail.steps.size(); ++m) {
    // The comma goes before each step but the first, since JSON allows none after the last.
    if (m > 0) out += ',';
    // The array starts at 0 and the program's units at 1, so steps[0] is written as "from":1.
    AppendStep(out, static_cast<int>(m + 1), detail.steps[m]);
  }
  out += "],";
  // The output alone goes through the four-place field; the other values use AppendFree.
  AppendValue(out, "out", FormatField(detail.out, ValueKind::kSingle, kFourPlaceField).View(),
              detail.out);
  out += ',';
  AppendFree(out, "delta", detail.delta);
  out += ',';
  // The same field holds two different quantities, so the layer picks the key.
  AppendFree(out, hidden ? "backSum" : "target", detail.factor);
  out += '}';
  return out;
}

}  // namespace digipat
