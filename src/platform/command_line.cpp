#include "platform/command_line.hpp"

#include <charconv>
#include <optional>
#include <utility>

namespace digipat {

namespace {

constexpr std::string_view kHelpHint = "; try 'digipat --help'";

constexpr std::string_view kUsage =
    "Usage: digipat [--rate N] [--printer FILE]\n"
    "Trains a small neural network to recognise the ten digit glyphs, showing\n"
    "every presentation on an 80 x 25 text screen. It asks for a random seed;\n"
    "the same seed gives the same run.\n"
    "\n"
    "  --rate N        at most N presentations a second (1 to 100000); without\n"
    "                  it the run goes as fast as it can\n"
    "  --printer FILE  Ctrl+P switches printer echo on and off: what is written\n"
    "                  to the screen is then appended to FILE\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "\n"
    "Keys: Ctrl+C stops the run, Ctrl+S pauses it and any key resumes, Ctrl+Z\n"
    "suspends it. With TERM unset or dumb, the screen is written as plain text.\n"
    "See digipat(1).\n";

CommandLine Refuse(std::string text) {
  CommandLine line;
  line.action = CommandLine::Action::kRefuse;
  line.refusal = std::move(text) + std::string(kHelpHint);
  return line;
}

std::optional<int> ReadRate(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < kMinRate || value > kMaxRate) return std::nullopt;
  return value;
}

// An option with a value, as "--name VALUE" or "--name=VALUE". Returns false
// when `argument` is not that option.
bool TakeValueOption(std::string_view name, std::span<const char* const> arguments,
                     std::size_t& index, std::optional<std::string_view>& value) {
  const std::string_view argument = arguments[index];
  if (argument == name) {
    if (index + 1 < arguments.size()) value = arguments[++index];
    return true;
  }
  if (argument.starts_with(name) && argument.size() > name.size() && argument[name.size()] == '=') {
    value = argument.substr(name.size() + 1);
    return true;
  }
  return false;
}

}  // namespace

CommandLine ReadCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    std::optional<std::string_view> value;
    if (argument == "--help") {
      line.action = CommandLine::Action::kHelp;
    } else if (argument == "--version") {
      if (line.action != CommandLine::Action::kHelp) line.action = CommandLine::Action::kVersion;
    } else if (TakeValueOption("--rate", arguments, i, value)) {
      const std::optional<int> rate = value ? ReadRate(*value) : std::nullopt;
      if (!rate) return Refuse("--rate takes a number from 1 to 100000");
      line.rate = *rate;
    } else if (TakeValueOption("--printer", arguments, i, value)) {
      if (!value || value->empty()) return Refuse("--printer takes the name of a file");
      line.printer_file = std::string(*value);
    } else if (argument.starts_with('-') && argument.size() > 1) {
      return Refuse("unknown option '" + std::string(argument) + "'");
    } else {
      return Refuse("unexpected argument '" + std::string(argument) + "'");
    }
  }
  return line;
}

std::string_view UsageText() { return kUsage; }

std::string VersionText() { return std::string("digipat ") + DIGIPAT_VERSION + "\n"; }

}  // namespace digipat
