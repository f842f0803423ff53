// PagePanel: the page's panel beside the terminal, fed by every presentation.
#include "platform/web/page_panel.hpp"

#include <emscripten.h>

#include "print/formatted_field.hpp"
#include "runtime/message_table.hpp"
#include "runtime/run_error.hpp"
#include "trainer/glyph_editor.hpp"
#include "trainer/recognition.hpp"

// panel.js takes the data through window.digipatPanelFeed, when the page has
// one. The outputs come as the Singles themselves (for the bars, drawing only)
// and as the display's texts, one a line, for every number the panel prints.
// What a frame shows is handed over through the page's digipatWithFrame, which
// keeps it until the terminal has taken the frame's bytes.

// A run begins; the feed is given the exports that it calls back.
EM_JS(void, PanelBeginRun, (), {
  var feed = globalThis.digipatPanelFeed;
  if (!feed) return;
  feed.beginRun({
    tryGlyph : Module["_digipat_panel_try_glyph"],
    trainingGlyph : Module["_digipat_panel_training_glyph"]
  });
});

EM_JS(void, PanelPassEnded, (int pass, double error, int recognised), {
  var feed = globalThis.digipatPanelFeed;
  if (!feed) return;
  var show = function() { feed.passEnded(pass, error, recognised); };
  if (Module["digipatWithFrame"])
    Module["digipatWithFrame"](show);
  else
    show();
});

// One set of ten outputs: `highest` has bit j - 1 set for each neuron j with
// the highest output, `glyph` bit m - 1 for each pixel m that is on.
EM_JS(void, PanelOutputs,
      (int kind, int pass, int character, int glyph, int target, int highest, const float* outputs,
       const char* texts, int texts_length),
      {
        var feed = globalThis.digipatPanelFeed;
        if (!feed) return;
        var values = Array.from(HEAPF32.subarray(outputs >> 2, (outputs >> 2) + 10));
        var shown = UTF8ToString(texts, texts_length).split("\n");
        var data = {
          pass : pass,
          character : character,
          glyph : glyph,
          target : target,
          highest : highest,
          values : values,
          texts : shown
        };
        if (kind != 0) {
          feed.tried(data);
          return;
        }
        var show = function() { feed.latest(data); };
        if (Module["digipatWithFrame"])
          Module["digipatWithFrame"](show);
        else
          show();
      });

EM_JS(void, PanelTrained, (int glyph), {
  var feed = globalThis.digipatPanelFeed;
  if (feed) feed.trained(glyph);
});

EM_JS(void, PanelTryFailed, (const char* message, int length), {
  var feed = globalThis.digipatPanelFeed;
  if (feed) feed.tryFailed(UTF8ToString(message, length));
});

namespace digipat {
namespace {

constexpr int kLatestKind = 0;
constexpr int kTriedKind = 1;

using OutputTexts = FixedText<kOutputCount*(kMaxFieldTextLength + 1)>;

OutputTexts TextsOf(const NetworkOutputs& outputs) {
  OutputTexts texts;
  for (std::size_t j = 0; j < outputs.size(); ++j) {
    if (j > 0) texts.Append('\n');
    texts.Append(FormatField(outputs[j], ValueKind::kSingle, kFourPlaceField).View());
  }
  return texts;
}

int HighestMask(const NetworkOutputs& outputs) {
  int mask = 0;
  for (int j = 1; j <= kOutputCount; ++j) mask |= IsHighest(outputs, j) ? 1 << (j - 1) : 0;
  return mask;
}

int GlyphBits(const GlyphPixels& pixels) {
  int bits = 0;
  for (std::size_t m = 0; m < pixels.size(); ++m) bits |= pixels[m] ? 1 << m : 0;
  return bits;
}

GlyphPixels PixelsOf(unsigned bits) {
  GlyphPixels pixels{};
  for (std::size_t m = 0; m < pixels.size(); ++m) pixels[m] = ((bits >> m) & 1U) != 0;
  return pixels;
}

struct ShownOutputs {
  int kind = kLatestKind;
  int pass = 0;
  int character = 0;
  GlyphPixels pixels{};
  int target = 0;
  NetworkOutputs outputs{};
};

void SendOutputs(const ShownOutputs& shown) {
  const OutputTexts texts = TextsOf(shown.outputs);
  PanelOutputs(shown.kind, shown.pass, shown.character, GlyphBits(shown.pixels), shown.target,
               HighestMask(shown.outputs), shown.outputs.data(), texts.View().data(),
               static_cast<int>(texts.Size()));
}

}  // namespace

// The panel of the run, for the exported functions.
struct PanelExports {
  static void TryGlyph(unsigned bits) {
    if (current != nullptr) current->TryGlyph(bits);
  }
  static int TrainingGlyph(int digit) {
    return current != nullptr ? current->TrainingGlyph(digit) : -1;
  }

  static PagePanel* current;
};
PagePanel* PanelExports::current = nullptr;

void PagePanel::BeginRun() {
  latest_ = PresentationRecord{};
  latest_sent_ = true;
  tally_ = PassTally{};
  pass_count_ = 0;
  passes_sent_ = 0;
  trained_.reset();
  PanelExports::current = this;
  PanelBeginRun();
}

void PagePanel::OnPresentation(const PresentationRecord& record) {
  latest_ = record;
  latest_sent_ = false;
  const std::optional<PassScore> score = tally_.Add(record);
  if (score && pass_count_ < passes_.size()) passes_[pass_count_++] = *score;
}

void PagePanel::OnTrained(const TrainerState& trained) {
  trained_ = std::make_unique<const TrainerState>(trained);
  PanelTrained(GlyphBits(latest_.pixels));
}

void PagePanel::FrameDrawn() {
  for (; passes_sent_ < pass_count_; ++passes_sent_) {
    const PassScore& score = passes_[passes_sent_];
    PanelPassEnded(score.pass, static_cast<double>(score.error), score.recognised);
  }
  if (latest_sent_) return;
  latest_sent_ = true;
  SendOutputs({.kind = kLatestKind,
               .pass = latest_.pass,
               .character = latest_.character,
               .pixels = latest_.pixels,
               .target = latest_.target,
               .outputs = latest_.outputs});
}

void PagePanel::TryGlyph(unsigned bits) const {
  if (!trained_) return;
  const GlyphEditor editor(*trained_, PixelsOf(bits));
  SendOutputs({.kind = kTriedKind,
               .pixels = editor.Pixels(),
               .target = editor.MatchingTarget(),
               .outputs = editor.Outputs()});
}

int PagePanel::TrainingGlyph(int digit) const {
  if (!trained_ || digit < 0 || digit > 9) return -1;
  GlyphEditor editor(*trained_, GlyphPixels{});
  const Key key = Key::Character(static_cast<std::uint8_t>('0' + digit));
  if (editor.Apply(key) != GlyphEditor::Outcome::kChanged) return -1;
  return GlyphBits(editor.Pixels());
}

}  // namespace digipat

// The functions that panel.js calls, between the steps of a run or after it;
// none of them waits.
extern "C" {

// The top level of a glyph tried from panel.js, as RunProgram is the top
// level of a run: no exception may be thrown through into JavaScript, so the
// run error of the forward pass ends here, its message shown in the panel in
// place of the outputs.
EMSCRIPTEN_KEEPALIVE void digipat_panel_try_glyph(unsigned bits) {
  try {
    digipat::PanelExports::TryGlyph(bits);
  } catch (const digipat::RunError& error) {
    const std::string_view message = digipat::MessageText(error.Code());
    PanelTryFailed(message.data(), static_cast<int>(message.size()));
  }
}

EMSCRIPTEN_KEEPALIVE int digipat_panel_training_glyph(int digit) {
  return digipat::PanelExports::TrainingGlyph(digit);
}
}
