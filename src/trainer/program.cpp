// RunProgram: the main routine and the run's ending.
#include "trainer/program.hpp"

#include <array>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <span>

#include "console/exit_sequence.hpp"
#include "console/line_editor.hpp"
#include "console/screen.hpp"
#include "console/text_output.hpp"
#include "random/random_generator.hpp"
#include "runtime/line_hook.hpp"
#include "runtime/message_table.hpp"
#include "runtime/run_error.hpp"
#include "trainer/glyph_editor.hpp"
#include "trainer/observed_display.hpp"
#include "trainer/presentation_observer.hpp"
#include "trainer/presentation_trace.hpp"
#include "trainer/program_lines.hpp"
#include "trainer/progress_display.hpp"
#include "trainer/seed_prompt.hpp"
#include "trainer/teaching_view.hpp"
#include "trainer/trainer.hpp"
#include "trainer/training_set.hpp"
#include "trainer/weight_rows.hpp"

namespace digipat {
namespace {

// The lines before the first statement, which run only their hooks.
constexpr auto kOpeningLines = std::to_array<ProgramLine>({100, 125, 150, 250, 300, 325});

// Everything one run holds, for the whole run.
struct ProgramRun {
  ProgramRun(ConsoleHost& host, KeyEvents& events, EventWaiter& waiter, PrinterDevice* printer,
             const RunOptions& options)
      : key_events(events),
        screen(host),
        output(screen, host, events, printer),
        editor(screen, host, events, waiter),
        hook(events, waiter),
        trainer(state, generator, hook),
        display(screen, output),
        seed(options.seed) {
    hook.SetTrace(options.line_trace);
    TakeObservers(host, options);
    // A paced run waits at the clear that begins each presentation's display,
    // while the screen shows the whole display before it.
    if (waiter.Paced()) hook.PaceAt(kPresentationClearLine.Number());
    if (view) events.SetHoldObserver(&*view);
  }
  ~ProgramRun() { key_events.SetHoldObserver(nullptr); }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  KeyEvents& key_events;
  Screen screen;
  TextOutput output;
  LineEditor editor;
  LineHook hook;
  RandomGenerator generator;
  TrainerState state;
  Trainer trainer;
  ProgressDisplay display;
  std::optional<std::int16_t> seed;
  std::unique_ptr<PresentationTrace> trace;  // its buffer only with a trace
  std::optional<TeachingView> view;
  std::unique_ptr<WeightRows> weights;  // its buffer only with a weights file
  std::array<PresentationObserver*, 4> observers{};
  std::optional<ObservedDisplay> observed;
  std::size_t observed_count = 0;
  // The progress display, with the observers when there are any.
  DisplayPoints* shown = &display;

  void TellSeed(std::int16_t given) const {
    for (std::size_t i = 0; i < observed_count; ++i) observers[i]->OnSeed(given);
  }
  // Each observer is given the trained network once the training has ended.
  void TellTrained() const {
    for (std::size_t i = 0; i < observed_count; ++i) observers[i]->OnTrained(state);
  }
  void TellEnded(ErrorCode reason) const {
    for (std::size_t i = 0; i < observed_count; ++i) observers[i]->OnEnded(reason);
  }

 private:
  void TakeObservers(ConsoleHost& host, const RunOptions& options) {
    std::size_t count = 0;
    if (options.trace != nullptr) {
      trace = std::make_unique<PresentationTrace>(*options.trace);
      observers[count++] = trace.get();
    }
    if (CellGrid* layer = options.view ? host.ViewLayer() : nullptr) {
      observers[count++] = &view.emplace(*layer, host, &key_events);
    }
    if (options.observer != nullptr) observers[count++] = options.observer;
    if (options.weights != nullptr) {
      weights = std::make_unique<WeightRows>(*options.weights);
      observers[count++] = weights.get();
    }
    observed_count = count;
    if (count == 0) return;
    shown = &observed.emplace(display, std::span(observers.data(), count));
  }
};

// The main routine: lines 100 to 5200 in order.
void ProgramSequence(ProgramRun& run) {
  for (ProgramLine line : kOpeningLines) RunLineHook(run.hook, line);
  RunLineHook(run.hook, 345);
  run.screen.ClearScreen();
  RunLineHook(run.hook, 350);
  if (run.seed) {
    run.generator.ReseedFromInteger(*run.seed);
  } else {
    run.seed = SeedPrompt(run.output, run.editor, run.generator);
  }
  if (run.trace) run.trace->SetSeed(*run.seed);
  run.TellSeed(*run.seed);
  RunLineHook(run.hook, 399);
  run.screen.ClearScreen();
  run.trainer.FillWeights();
  if (run.weights) run.weights->WriteStart(run.state);
  DataReader reader(TrainingData());
  run.trainer.LoadTrainingSet(reader);
  run.trainer.TrainNetwork(*run.shown);
  // Control passes through the data lines, which run only their hooks.
  for (const SourceLine& line : kSourceLines) {
    if (line.kind == LineKind::kData) run.hook(line.number);
  }
}

std::optional<ReportLocation> FailureLocation(const LineHook& hook) {
  if (hook.CurrentLine() == 0) return std::nullopt;
  const std::uint16_t position = FailurePositionInLine(hook.CurrentLine());
  const auto line = FindReportLine(ProgramLineTable(), position);
  if (!line) return std::nullopt;
  return ReportLocation{*line, kModuleNameField, kModuleSegment, position};
}

int ExitStatus(ErrorCode termination_reason) {
  if (termination_reason == 0) return kExitNormal;
  if (termination_reason == kInterruption) return kExitInterrupted;
  if (termination_reason == kOutputClosed) return kExitOutputClosed;
  if (termination_reason == kHangUp) return kExitHangUp;
  return kExitRunError;
}

// A run that ended normally has still failed when the last of its output
// does not reach standard output.
ErrorCode LastOutputEnding(ConsoleHost& host) {
  host.Flush();
  const StdoutState stdout_state = host.Stdout();
  if (!stdout_state.failed) return 0;
  return stdout_state.reader_gone ? kOutputClosed : kOutputFailure;
}

// After a normal end with the view, on the console: the trained network
// tried on a glyph of the user's own, starting from the last one presented.
// True when a break left the editor.
bool TryTrainedNetwork(ProgramRun& run, ConsoleHost& host, KeyEvents& events) {
  if (!run.view || !host.StdinIsConsole() || !host.StdoutIsConsole()) return false;
  GlyphPixels last{};
  for (int m = 1; m <= kPixelCount; ++m) {
    last[static_cast<std::size_t>(m - 1)] = run.state.Patterns.Get(kGlyphCount, m) != 0;
  }
  GlyphEditor editor(run.state, last);
  return RunGlyphEditor(host, events, editor, *run.view) == EditorEnd::kBreak;
}

// What the trace and the weights have buffered goes out at every ending; a
// failure now, or one before, ends a run that had not failed otherwise.
ErrorCode TraceEnding(ProgramRun& run, ErrorCode termination_reason) {
  const bool traced = !run.trace || run.trace->Flush();
  const bool weighed = !run.weights || run.weights->Finish();
  if ((traced && weighed) || termination_reason != 0) return termination_reason;
  return kTraceFailure;
}

}  // namespace

int RunProgram(ConsoleHost& host, KeyEvents& events, EventWaiter& waiter, PrinterDevice* printer,
               LineTraceSink* trace) {
  return RunProgram(host, events, waiter, printer,
                    RunOptions{.seed = std::nullopt,
                               .trace = nullptr,
                               .view = false,
                               .line_trace = trace,
                               .observer = nullptr});
}

int RunProgram(ConsoleHost& host, KeyEvents& events, EventWaiter& waiter, PrinterDevice* printer,
               const RunOptions& options) {
  std::unique_ptr<ProgramRun> run;
  ErrorCode termination_reason = 0;
  bool editor_broken = false;
  try {
    run = std::make_unique<ProgramRun>(host, events, waiter, printer, options);
  } catch (const std::bad_alloc&) {
    host.WriteStderr(MessageText(kOutOfMemory));
    host.WriteStderr("\n");
    return kExitRunError;
  }
  try {
    ProgramSequence(*run);
    // The trace is complete when the training is, before the editor waits.
    if (run->trace && !run->trace->Flush()) RaiseRunError(kTraceFailure);
    if (run->weights && !run->weights->Finish()) RaiseRunError(kTraceFailure);
    run->TellTrained();
    editor_broken = TryTrainedNetwork(*run, host, events);
  } catch (const RunError& error) {
    termination_reason = error.Code();
  } catch (const std::bad_alloc&) {
    termination_reason = kOutOfMemory;
  }
  termination_reason = TraceEnding(*run, termination_reason);
  run->output.HandOnPartialLine();
  if (termination_reason == 0) termination_reason = LastOutputEnding(host);
  const auto location =
      termination_reason == kInterruption ? std::nullopt : FailureLocation(run->hook);
  run->TellEnded(termination_reason);
  ExitSequence(termination_reason, location, run->screen, host, events);
  // The terminal went away while the run ended (in the key wait).
  if (events.StopReason() == kHangUp) termination_reason = kHangUp;
  // The run had ended normally; the editor that a break left (its screen
  // kept as Enter leaves it) ends the program as a break does.
  if (termination_reason == 0 && editor_broken) return kExitInterrupted;
  return ExitStatus(termination_reason);
}

int RunProgramAtTopLevel(ConsoleHost& host, KeyEvents& events, EventWaiter& waiter,
                         PrinterDevice* printer, const RunOptions& options, std::string& escaped) {
  try {
    return RunProgram(host, events, waiter, printer, options);
  } catch (const std::exception& error) {
    escaped = std::string("unexpected failure: ") + error.what();
  } catch (...) {
    escaped = "unexpected failure of an unknown kind";
  }
  return kExitRunError;
}

}  // namespace digipat
