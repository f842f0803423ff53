// CommandLine: the options, read with getopt_long, and the refusal, usage and version texts.
#include "platform/command_line.hpp"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/file_identity.hpp"
#include "terminal/message_text.hpp"

namespace digipat {

namespace {

// One option: its names, the value it takes, its lines in the usage text and
// what it does to the command line.
struct Option {
  const char* name;             // the long name, without "--"
  char short_name;              // '\0': none
  std::string_view value_name;  // "": takes no value
  std::string_view help;        // its lines in the usage text, without their indent
  void (*take)(CommandLine& line, std::string_view value);
  // The file the program writes to, for an option that names one; no two of
  // them may name the same file.
  std::string CommandLine::*output_file = nullptr;
};

void Refuse(CommandLine& line, std::string message) {
  line.action = CommandLine::Action::kRefuse;
  line.refusal = std::move(message);
}

// `text` in single quotes, its control characters written as \xHH: an
// argument shown on a terminal must not act on it.
std::string Quoted(std::string_view text) { return "'" + EscapeControls(text) + "'"; }

// A whole-number option: the word its refusal names it by and the range it
// takes. Its value is decimal digits with an optional '-', nothing around them.
struct WholeNumberOption {
  std::string_view name;
  int min;
  int max;
};

constexpr WholeNumberOption kRateOption{"rate", kMinRate, kMaxRate};
constexpr WholeNumberOption kSeedOption{"seed", kMinSeed, kMaxSeed};
static_assert(kMinSeed >= std::numeric_limits<std::int16_t>::min() &&
              kMaxSeed <= std::numeric_limits<std::int16_t>::max());

// The value of a whole-number option; nothing, with the line refused as in
// "invalid rate '0' (1 to 100000)", when it is not a number in its range.
std::optional<int> TakeWholeNumber(CommandLine& line, std::string_view value,
                                   const WholeNumberOption& option) {
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error == std::errc() && end == value.data() + value.size() && number >= option.min &&
      number <= option.max) {
    return number;
  }
  Refuse(line, "invalid " + std::string(option.name) + " " + Quoted(value) + " (" +
                   std::to_string(option.min) + " to " + std::to_string(option.max) + ")");
  return std::nullopt;
}

void TakeSeed(CommandLine& line, std::string_view value) {
  if (const std::optional<int> seed = TakeWholeNumber(line, value, kSeedOption)) {
    line.seed = static_cast<std::int16_t>(*seed);
  }
}

void TakeTrace(CommandLine& line, std::string_view value) {
  if (value.empty()) return Refuse(line, "invalid trace file ''");
  line.trace_file = std::string(value);
}

void TakeWeights(CommandLine& line, std::string_view value) {
  if (value.empty()) return Refuse(line, "invalid weights file ''");
  line.weights_file = std::string(value);
}

void TakeView(CommandLine& line, std::string_view /*value*/) { line.view = true; }

void TakeHelp(CommandLine& line, std::string_view /*value*/) {
  line.action = CommandLine::Action::kHelp;
}

void TakeVersion(CommandLine& line, std::string_view /*value*/) {
  line.action = CommandLine::Action::kVersion;
}

void TakeRate(CommandLine& line, std::string_view value) {
  if (const std::optional<int> rate = TakeWholeNumber(line, value, kRateOption)) line.rate = *rate;
}

void TakePrinter(CommandLine& line, std::string_view value) {
  if (value.empty()) return Refuse(line, "invalid printer file ''");
  line.printer_file = std::string(value);
}

// Every option the program takes, in the order of the usage text.
constexpr std::array kOptions = {
    Option{"rate", '\0', "N",
           "at most N presentations a second (1 to 100000); without\n"
           "it the run goes as fast as it can",
           TakeRate},
    Option{"printer", '\0', "FILE",
           "Ctrl+P switches printer echo on and off: what is written\n"
           "to the screen is then appended to FILE",
           TakePrinter, &CommandLine::printer_file},
    Option{"seed", '\0', "N",
           "start with the random seed N (-32768 to 32767) instead\n"
           "of asking for one",
           TakeSeed},
    Option{"trace", '\0', "FILE",
           "write a CSV line per presentation to FILE: the seed,\n"
           "the pass, the character and its digit, the outputs as\n"
           "shown and exactly, the target, the squared error and\n"
           "whether the target won",
           TakeTrace, &CommandLine::trace_file},
    Option{"view", '\0', "",
           "on a terminal, draw the glyph, the output bars and the\n"
           "learning curve beside the display; after the run, edit a\n"
           "glyph and see the trained network's outputs for it",
           TakeView},
    Option{"weights", '\0', "FILE",
           "write the network's 651 weights to FILE as CSV rows:\n"
           "the pass (0 for the start), the layer, from, to and\n"
           "the weight exactly, at the start and after the last\n"
           "pass the run completes",
           TakeWeights, &CommandLine::weights_file},
    Option{"help", 'h', "", "show this text", TakeHelp},
    Option{"version", 'V', "", "show the version", TakeVersion},
};

// getopt_long's answers besides a short option's own letter.
constexpr int kOperandCode = 1;      // a non-option argument, in its place among the options
constexpr int kFirstLongCode = 256;  // the long option kOptions[i] is kFirstLongCode + i
constexpr int kBadOptionCode = '?';
constexpr int kMissingValueCode = ':';

// "-": operands come back in order (code 1), whatever POSIXLY_CORRECT says,
// and nothing is permuted. ":": a missing value is told apart from a bad option.
std::string ShortOptions() {
  std::string letters = "-:";
  for (const Option& option : kOptions) {
    if (option.short_name == '\0') continue;
    letters += option.short_name;
    if (!option.value_name.empty()) letters += ':';
  }
  return letters;
}

std::vector<option> LongOptions() {
  std::vector<option> options;
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    const int has_arg = kOptions[i].value_name.empty() ? no_argument : required_argument;
    options.push_back({kOptions[i].name, has_arg, nullptr, kFirstLongCode + static_cast<int>(i)});
  }
  options.push_back({nullptr, 0, nullptr, 0});
  return options;
}

const Option* OptionOfCode(int code) {
  if (code >= kFirstLongCode) return &kOptions.at(static_cast<std::size_t>(code - kFirstLongCode));
  for (const Option& option : kOptions) {
    if (option.short_name != '\0' && option.short_name == code) return &option;
  }
  return nullptr;
}

// A long option that getopt found no single option for: `argument` as typed,
// "--v" or "--foo=3".
std::string UnknownLongOption(std::string_view argument) {
  const std::string_view name = argument.substr(2, argument.find('=') - 2);
  std::string possibilities;
  int matches = 0;
  for (const Option& option : kOptions) {
    if (!std::string_view(option.name).starts_with(name)) continue;
    ++matches;
    possibilities += " '--" + std::string(option.name) + "'";
  }
  if (matches < 2) return "unrecognized option " + Quoted(argument);
  return "option " + Quoted(argument) + " is ambiguous; possibilities:" + possibilities;
}

// The message for getopt's '?' or ':'; `bad` is getopt's optopt, `argument`
// the argument it was reading.
std::string Complaint(int code, int bad, std::string_view argument) {
  const bool missing_value = code == kMissingValueCode;
  if (bad == 0) return UnknownLongOption(argument);
  if (bad >= kFirstLongCode) {
    const std::string name = "'--" + std::string(OptionOfCode(bad)->name) + "'";
    return "option " + name +
           (missing_value ? " requires an argument" : " doesn't allow an argument");
  }
  const std::string letter = Quoted(std::string(1, static_cast<char>(bad)));
  return (missing_value ? "option requires an argument -- " : "invalid option -- ") + letter;
}

// Two output files that are one would write over each other's lines (a
// trace empties its file at start): the line is refused, whatever names or
// links lead to the file, and whether or not it exists yet. A device or a
// FIFO named twice keeps nothing to lose and is let be.
void RefuseSharedOutputFile(CommandLine& line) {
  struct Named {
    const Option* option;
    const std::string* path;
    FileIdentity identity;
  };
  std::vector<Named> named;
  for (const Option& option : kOptions) {
    if (option.output_file == nullptr) continue;
    const std::string& path = line.*option.output_file;
    if (path.empty()) continue;
    std::optional<FileIdentity> identity = IdentityOf(path);
    if (!identity) continue;  // opening it will say what is wrong
    if (!identity->keeps_data) continue;
    for (const Named& earlier : named) {
      if (earlier.identity != *identity) continue;
      return Refuse(line, "--" + std::string(earlier.option->name) + " " + Quoted(*earlier.path) +
                              " and --" + option.name + " " + Quoted(path) + " name the same file");
    }
    named.push_back({&option, &path, std::move(*identity)});
  }
}

}  // namespace

CommandLine ReadCommandLine(std::span<const char* const> arguments) {
  // getopt's argument vector: a program name first and a null last. getopt
  // reads the texts and, with "-" in the short options, never reorders them.
  std::vector<char*> argv{const_cast<char*>("digipat")};
  for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
  argv.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size() + 1);
  const std::string short_options = ShortOptions();
  const std::vector<option> long_options = LongOptions();

  CommandLine line;
  std::optional<std::string_view> operand;
  opterr = 0;
  optind = 0;  // 0, not 1: glibc then forgets all of an earlier parse
  while (line.action == CommandLine::Action::kRun) {
    const int code =
        getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    if (code == kOperandCode) {
      if (!operand) operand = optarg;
    } else if (code == kBadOptionCode || code == kMissingValueCode) {
      Refuse(line, Complaint(code, optopt, argv[static_cast<std::size_t>(optind - 1)]));
    } else {
      OptionOfCode(code)->take(line, optarg != nullptr ? optarg : "");
    }
  }
  if (line.action != CommandLine::Action::kRun) return line;
  // What follows "--" is all operands.
  if (!operand && optind < argc) operand = argv[static_cast<std::size_t>(optind)];
  if (operand) Refuse(line, "extra operand " + Quoted(*operand));
  if (line.action == CommandLine::Action::kRun) RefuseSharedOutputFile(line);
  return line;
}

std::string RefusalReport(std::string_view refusal) {
  return std::string(refusal) + "\nTry 'digipat --help' for more information.";
}

std::string UsageText() {
  constexpr std::size_t kLabelWidth = 16;  // "--printer FILE" and two spaces
  constexpr std::string_view kHelpIndent = "                      ";
  std::string text =
      "Usage: digipat [OPTION]...\n"
      "Trains a small neural network to recognise the ten digit glyphs, showing\n"
      "every presentation on an 80 x 25 text screen. It asks for a random seed\n"
      "(or takes it from --seed); the same seed gives the same run.\n"
      "\n";
  for (const Option& option : kOptions) {
    text += option.short_name != '\0' ? std::string("  -") + option.short_name + ", " : "      ";
    std::string label = "--" + std::string(option.name);
    if (!option.value_name.empty()) label += " " + std::string(option.value_name);
    label.resize(std::max(kLabelWidth, label.size() + 2), ' ');
    text += label;
    for (const char c : option.help) {
      text += c;
      if (c == '\n') text += kHelpIndent;
    }
    text += '\n';
  }
  text +=
      "\n"
      "A value follows its option as the next argument or after '=' (--rate=20).\n"
      "A long option may be cut to a unique prefix (--rat 20). '--' ends the\n"
      "options.\n"
      "\n"
      "Keys: Ctrl+C stops the run, Ctrl+S pauses it and any key resumes, Ctrl+Z\n"
      "suspends it. With TERM unset or dumb, the screen is written as plain text.\n"
      "In the glyph editor of --view: the arrow keys move, Space toggles a pixel,\n"
      "a digit key loads that digit's training glyph, Enter or Esc ends.\n"
      "See digipat(1).\n";
  return text;
}

std::string VersionText() {
  return std::string("digipat ") + DIGIPAT_VERSION +
         "\n"
         "Copyright (C) 2026 the digipat developers\n"
         "License MIT: <https://opensource.org/license/mit>\n";
}

}  // namespace digipat
