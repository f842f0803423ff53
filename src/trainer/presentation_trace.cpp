// PresentationTrace: one CSV line per presentation, buffered, for a trace file.
#include "trainer/presentation_trace.hpp"

#include <array>
#include <charconv>

#include "print/formatted_field.hpp"
#include "print/shortest_text.hpp"

namespace digipat {
namespace {

// Turns each presentation into one line of comma-separated values. The constructor adds the header
// to the line buffer, and OnPresentation then formats each record with the current seed, which is
// 0 until SetSeed is called. FormatTraceLine writes its fields in the order the header names them,
// so the two must change together.
constexpr std::string_view kHeader =
    "seed,pass,character,digit,"
    "shown_1,shown_2,shown_3,shown_4,shown_5,shown_6,shown_7,shown_8,shown_9,shown_10,"
    "output_1,output_2,output_3,output_4,output_5,output_6,output_7,output_8,output_9,output_10,"
    "target,squared_error,recognised\n";

void AppendWhole(TraceLine& line, int value) {
  // Twelve characters are enough for a 32-bit int: -2147483648 takes 11.
  std::array<char, 12> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc())
    line.Append(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

}  // namespace

std::string_view TraceHeader() { return kHeader; }

// The remainder leaves 1 to 9 as they are and turns 10 into 0.
int GlyphDigit(int character) { return character % 10; }

TraceLine FormatTraceLine(std::int16_t seed, const PresentationRecord& record) {
  TraceLine line;
  AppendWhole(line, seed);
  line.Append(',');
  AppendWhole(line, record.pass);
  line.Append(',');
  AppendWhole(line, record.character);
  line.Append(',');
  AppendWhole(line, GlyphDigit(record.character));
  for (const Single out : record.outputs) {
    line.Append(',');
    line.Append(FormatField(out, ValueKind::kSingle, kFourPlaceField).View());
  }
  // A second loop is needed because all the shown columns come before the exact ones.
  for (const Single out : record.outputs) {
    line.Append(',');
    line.Append(ShortestText(out).View());
  }
  line.Append(',');
  AppendWhole(line, record.target);
  line.Append(',');
  line.Append(ShortestText(record.squared_error).View());
  line.Append(record.recognised ? ",1\n" : ",0\n");
  return line;
}

PresentationTrace::PresentationTrace(TraceDevice& device) : lines_(device) { lines_.Add(kHeader); }

void PresentationTrace::OnPresentation(const PresentationRecord& record) {
  lines_.Add(FormatTraceLine(seed_, record).View());
}

}  // namespace digipat
