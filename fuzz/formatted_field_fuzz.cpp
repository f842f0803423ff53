// Fuzz target of formatted print: patterns and items, and what each field promises.
//
// A pattern of up to 255 characters with any series of Text, Int16, Single
// and Double items through a formatted print statement. Only "Illegal
// function call" and "Type mismatch" may be raised; the statement writes what
// the pattern state writes; and each numeric field's text keeps what
// FormatField promises: the field's width exactly unless a "%" leads it, at
// most four positions more behind one "%", exponent form behind an overflow
// "%", the sign, fill and currency the field asks for, and the value rounded
// at the last place shown.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "error_of.hpp"
#include "fuzz_check.hpp"
#include "print/formatted_field.hpp"
#include "print/print_statement.hpp"
#include "print/print_value.hpp"
#include "runtime/error_code.hpp"

namespace digipat {
namespace {

constexpr int kMaxSurplus = 4;  // positions a fixed-form text may exceed its field by
constexpr int kMaxItems = 64;

// Records every character; the column runs on without wrapping.
class RecordingTarget : public PrintTarget {
 public:
  void PutChar(std::uint8_t code) override { text += static_cast<char>(code); }
  void PutString(std::string_view s) override { text += s; }
  void NewLine() override { text += '\n'; }
  int CursorColumn() const override { return 1 + static_cast<int>(text.size() % 80); }
  int ScreenWidth() const override { return 80; }
  std::string text;
};

class RecordingSink : public CharacterSink {
 public:
  void PutChar(std::uint8_t code) override { text += static_cast<char>(code); }
  std::string text;
};

// Reads the fuzz input from the front.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string_view Text(std::size_t count) {
    count = std::min(count, size_ - pos_);
    const std::string_view text(reinterpret_cast<const char*>(data_ + pos_), count);
    pos_ += count;
    return text;
  }
  template <typename T>
  T Value() {
    T value{};
    const std::string_view bytes = Text(sizeof value);
    std::memcpy(&value, bytes.data(), bytes.size());
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

int DecimalPlaces(const NumericField& field) { return field.after > 0 ? field.after - 1 : 0; }

// The width of the field's text when the number fits: its positions, the
// trailing sign and the exponent.
int FieldWidth(const NumericField& field, bool exponent) {
  const int exponent_width = exponent ? (field.wideExponent ? 5 : 4) : 0;
  return field.before + field.after + (field.trailingSign ? 1 : 0) + exponent_width;
}

// The % marks that lead `text`, checked against the form of the field; returns
// how many there are.
std::size_t CheckMarks(std::string_view text, bool exponent, const NumericField& field) {
  std::size_t marks = 0;
  while (marks < text.size() && text[marks] == '%') ++marks;
  FuzzCheck(!field.exponent || exponent, "an exponent field is written in exponent form");
  const std::size_t overflow_marks = exponent && !field.exponent ? 1 : 0;
  FuzzCheck(marks >= overflow_marks, "a number moved to exponent form carries a % mark");
  const std::size_t fit_marks = marks - overflow_marks;
  FuzzCheck(fit_marks <= 1, "at most one % for the fit of the text");
  const int width = FieldWidth(field, exponent);
  const int rest = static_cast<int>(text.size() - marks);
  if (fit_marks == 0) {
    FuzzCheck(rest == width, "a text without % has the field's width");
  } else {
    FuzzCheck(rest > width && rest <= width + kMaxSurplus, "a % text is at most 4 too wide");
  }
  return marks;
}

// `signs` holds the body, and the last character of the text when a trailing
// sign follows an exponent.
void CheckSigns(std::string_view body, std::string_view signs, double value,
                const NumericField& field) {
  constexpr auto kNone = std::string_view::npos;
  FuzzCheck((body.find('$') != kNone) == field.currency, "a $ exactly in a currency field");
  FuzzCheck(field.commas || body.find(',') == kNone, "commas only in a comma field");
  FuzzCheck(field.asteriskFill || body.find('*') == kNone, "* only in an asterisk field");
  if (value < 0) FuzzCheck(signs.find('-') != kNone, "a negative number shows its sign");
  if (value > 0) FuzzCheck(signs.find('-') == kNone, "a positive number shows no minus");
  if (value > 0 && field.plusSign) {
    FuzzCheck(signs.find('+') != kNone, "a plus field shows the plus sign");
  }
}

// The power of ten of the exponent `tail` (the text after its E or D); false
// when it cannot be read.
bool ReadPower(std::string_view tail, int& power) {
  FuzzCheck(!tail.empty() && (tail[0] == '+' || tail[0] == '-'), "the exponent has a sign");
  if (tail.find('%') != std::string_view::npos) return false;  // three digits, four carets
  power = 0;
  for (char c : tail.substr(1)) {
    if (c < '0' || c > '9') break;
    power = power * 10 + (c - '0');
  }
  if (tail[0] == '-') power = -power;
  return true;
}

void CheckRounding(const std::string& digits, int power, double value, const NumericField& field) {
  // The caller has checked that the text shows a digit. Reading the texts
  // back with strtod rounds each once, so a few units of a double's last
  // place, and the smallest subnormal step, are allowed on top of half a unit.
  // A text rounded up past the largest double ("-2D+308" for -1.5e308) reads
  // back as infinity: then the text and the value are both compared at a
  // hundredth of their size (the value's scaling costs it a unit of 1e-16).
  const auto read_back = [&](int shift) {
    return std::strtod((digits + "e" + std::to_string(power - shift)).c_str(), nullptr);
  };
  const int shift = std::isinf(read_back(0)) ? 2 : 0;
  const double shown = read_back(shift);
  const double magnitude = shift == 0 ? std::fabs(value) : std::fabs(value) / 100;
  const double unit =
      std::strtod(("1e" + std::to_string(power - shift - DecimalPlaces(field))).c_str(), nullptr);
  const double error = std::fabs(shown - magnitude);
  FuzzCheck(error <= unit / 2 * (1 + 1e-9) + magnitude * 1e-14 +
                         std::numeric_limits<double>::denorm_min() * 4,
            "the text shows the value rounded at its last place");
}

void CheckFieldText(std::string_view text, double value, const NumericField& field) {
  const std::size_t exponent_at = text.find_first_of("ED");
  const bool exponent = exponent_at != std::string_view::npos;
  const std::size_t marks = CheckMarks(text, exponent, field);

  const std::string_view body =
      text.substr(marks, exponent ? exponent_at - marks : std::string_view::npos);
  // The signs of the number: in the body, or last with a trailing sign.
  std::string signs(body);
  if (field.trailingSign && exponent) signs += text.back();
  CheckSigns(body, signs, value, field);

  std::string digits;
  for (char c : body) {
    if ((c >= '0' && c <= '9') || c == '.') digits += c;
  }
  FuzzCheck(!digits.empty(), "a number shows a digit");
  int power = 0;
  if (exponent && !ReadPower(text.substr(exponent_at + 1), power)) return;
  CheckRounding(digits, power, value, field);
}

bool IsNumber(ValueKind kind) { return kind != ValueKind::kText; }

double ValueOf(const PrintValue& item) {
  switch (item.Kind()) {
    case ValueKind::kSingle:
      return item.AsSingle();
    case ValueKind::kDouble:
      return item.AsDouble();
    default:
      return item.AsInteger();
  }
}

PrintValue NextItem(Reader& in, std::string& storage) {
  switch (in.Byte() % 4) {
    case 0: {
      storage = in.Text(in.Byte() % 40);
      return PrintValue::Text(storage);
    }
    case 1: {
      const auto value = in.Value<float>();
      return PrintValue::Single(std::isfinite(value) ? value : 0.5F);
    }
    case 2: {
      const auto value = in.Value<double>();
      return PrintValue::Double(std::isfinite(value) ? value : 0.5);
    }
    default:
      return PrintValue::Int16(in.Value<std::int16_t>());
  }
}

}  // namespace
}  // namespace digipat

// The pattern length byte and the pattern, then the items: a kind byte and
// the value's bytes (a length byte and the characters for a Text item).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace digipat;
  Reader in(data, size);
  const std::string pattern(in.Text(in.Byte()));

  RecordingTarget target;
  PrintStatement statement(target);
  FieldPattern state;
  RecordingSink sink;
  statement.BeginFormattedPrint(pattern);
  state.Begin(pattern);
  FuzzCheck(state.Text() == pattern, "the pattern state holds its own copy of the pattern");

  for (int count = 0; count < kMaxItems && !in.Empty(); ++count) {
    std::string storage;
    const PrintValue item = NextItem(in, storage);
    const PendingField pending = state.Pending();
    const std::size_t written = sink.text.size();
    const ErrorCode state_error = testing::ErrorOf([&] { state.WriteItem(item, sink); });
    const ErrorCode statement_error =
        testing::ErrorOf([&] { statement.PrintItem(item, PrintSeparator::kSemicolon); });
    FuzzCheck(state_error == statement_error, "the statement raises what the pattern raises");
    FuzzCheck(target.text == sink.text, "the statement writes what the pattern writes");
    if (state_error != 0) {
      FuzzCheck(state_error == kIllegalFunctionCall || state_error == kTypeMismatch,
                "only Illegal function call or Type mismatch");
      return 0;
    }
    FuzzCheck(state.Remaining() <= pattern.size(), "the scan stays within the pattern");
    const PendingField& next = state.Pending();
    if (next.kind == PendingField::Kind::kNumeric) {
      FuzzCheck(next.numeric.before + next.numeric.after <= kMaxFieldPositions,
                "a numeric field has at most 24 positions");
    }
    if (pending.kind == PendingField::Kind::kNumeric) {
      FuzzCheck(IsNumber(item.Kind()), "a numeric field takes only numbers");
      const FieldText field_text = FormatField(ValueOf(item), item.Kind(), pending.numeric);
      const NumericField& f = pending.numeric;
      char context[160];
      std::snprintf(context, sizeof context,
                    "value %.17g kind %d before %d after %d flags %d%d%d%d%d%d%d text \"%.*s\"",
                    ValueOf(item), static_cast<int>(item.Kind()), f.before, f.after,
                    static_cast<int>(f.commas), static_cast<int>(f.asteriskFill),
                    static_cast<int>(f.currency), static_cast<int>(f.plusSign),
                    static_cast<int>(f.trailingSign), static_cast<int>(f.exponent),
                    static_cast<int>(f.wideExponent), static_cast<int>(field_text.Size()),
                    field_text.View().data());
      FuzzContext() = context;
      const std::string_view out = std::string_view(sink.text).substr(written);
      FuzzCheck(out.substr(0, field_text.Size()) == field_text.View(),
                "a numeric field writes the text of FormatField");
      FuzzCheck(field_text.Size() < FieldText::Capacity(), "the field text fits its storage");
      CheckFieldText(field_text.View(), ValueOf(item), pending.numeric);
    }
  }
  statement.EndPrintStatement();
  return 0;
}
