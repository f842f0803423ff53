// PagePanel: the page's panel beside the terminal, fed by every presentation.
#include "platform/web/page_panel.hpp"

#include <emscripten.h>

#include "print/formatted_field.hpp"
#include "runtime/message_table.hpp"
#include "runtime/run_error.hpp"
#include "trainer/glyph_editor.hpp"
#include "trainer/recognition.hpp"
#include "trainer/unit_detail_text.hpp"

// panel.js takes the data through window.digipatPanelFeed, when the page has
// one. The outputs come as the Singles themselves (for the bars, drawing only)
// and as the display's texts, one a line, for every number the panel prints.
// What a frame shows is handed over through the page's digipatWithFrame, which
// keeps it until the terminal has taken the frame's bytes.

// A run begins; the feed is given the exports that it calls back. Of a
// presentation that a frame has shown lately (its pass and character as the
// frame's data give them): `weights` its 651 weights as a Float32Array
// (InputWeights(i, j) at (i - 1) * 21 + j - 1, then OutputWeights(i, j) at
// 441 + (i - 1) * 10 + j - 1), before its changes or after them; `unitDetail`
// a unit's detail ("hidden" 1 to 20 or "output" 1 to 10) as an object. Each
// answers null for a presentation no longer kept.
EM_JS(void, PanelBeginRun, (), {
  var feed = globalThis.digipatPanelFeed;
  if (!feed) return;
  feed.beginRun({
    tryGlyph : Module["_digipat_panel_try_glyph"],
    trainingGlyph : Module["_digipat_panel_training_glyph"],
    weights : function(pass, character, after) {
      var at = Module["_digipat_panel_weights"](pass, character, after ? 1 : 0);
      return at ? HEAPF32.slice(at >> 2, (at >> 2) + 651) : null;
    },
    unitDetail : function(pass, character, layer, unit) {
  var index = [ "hidden", "output" ].indexOf(layer);
  var at = index < 0 ? 0 : Module["_digipat_panel_unit_detail"](pass, character, index, unit);
  return at ? JSON.parse(UTF8ToString(at)) : null;
    }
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
  static const Single* Weights(int pass, int character, bool after) {
    return current != nullptr ? current->ShownWeights(pass, character, after) : nullptr;
  }
  static const char* UnitDetail(int pass, int character, UnitLayer layer, int unit) {
    return current != nullptr ? current->ShownUnitDetail(pass, character, layer, unit) : nullptr;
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
  for (PresentationSnapshot& kept : kept_) kept.pass = 0;
  next_ = 0;
  replay_pass_ = 0;
  PanelExports::current = this;
  PanelBeginRun();
}

void PagePanel::OnPresentation(const PresentationRecord& record) {
  latest_ = record;
  latest_.state = nullptr;  // it changes from now on
  latest_sent_ = false;
  if (record.state != nullptr) TakeSnapshot(*record.state, kept_[next_]);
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
  if (kept_[next_].pass != 0) next_ = (next_ + 1) % kept_.size();  // kept with its frame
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

const PresentationSnapshot* PagePanel::Shown(int pass, int character) const {
  if (pass == 0) return nullptr;
  for (std::size_t slot = 0; slot < kept_.size(); ++slot) {
    if (slot == next_ && !latest_sent_) continue;  // not shown yet
    const PresentationSnapshot& kept = kept_[slot];
    if (kept.pass == pass && kept.character == character) return &kept;
  }
  return nullptr;
}

const PresentationReplay& PagePanel::ReplayOf(const PresentationSnapshot& snapshot) {
  if (replay_pass_ != snapshot.pass || replay_character_ != snapshot.character) {
    replay_pass_ = 0;  // until the replay has ended without an error
    replay_ = ReplayPresentation(snapshot);
    replay_pass_ = snapshot.pass;
    replay_character_ = snapshot.character;
  }
  return replay_;
}

const Single* PagePanel::ShownWeights(int pass, int character, bool after) {
  const PresentationSnapshot* shown = Shown(pass, character);
  if (shown == nullptr) return nullptr;
  if (!after) {
    weights_before_ = WeightsOf(*shown);
    return weights_before_.values.data();
  }
  return ReplayOf(*shown).weights_after.values.data();
}

const char* PagePanel::ShownUnitDetail(int pass, int character, UnitLayer layer, int unit) {
  const PresentationSnapshot* shown = Shown(pass, character);
  if (shown == nullptr || !HasDetail(layer, unit)) return nullptr;
  try {
    detail_text_ = UnitDetailJson(*DetailOf(*shown, ReplayOf(*shown), layer, unit));
  } catch (const RunError& error) {
    detail_text_ = R"({"error":")";
    detail_text_ += MessageText(error.Code());
    detail_text_ += R"("})";
  }
  return detail_text_.c_str();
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

// The weights of a presentation shown lately (after: 0 before its changes,
// 1 after them), 651 Singles; null for another one, or where a change
// overflows (caught here, as in digipat_panel_try_glyph).
EMSCRIPTEN_KEEPALIVE const float* digipat_panel_weights(int pass, int character, int after) {
  try {
    return digipat::PanelExports::Weights(pass, character, after != 0);
  } catch (const digipat::RunError&) {
    return nullptr;
  }
}

// A unit's detail of a presentation shown lately (layer 0: hidden unit 1 to
// 20, 1: output unit 1 to 10), as a JSON text; null for another presentation
// or unit.
EMSCRIPTEN_KEEPALIVE const char* digipat_panel_unit_detail(int pass, int character, int layer,
                                                           int unit) {
  if (layer != 0 && layer != 1) return nullptr;
  const auto kind = layer == 0 ? digipat::UnitLayer::kHidden : digipat::UnitLayer::kOutput;
  return digipat::PanelExports::UnitDetail(pass, character, kind, unit);
}
}
