// PagePanel: the page's panel beside the terminal, fed by every presentation.
#include "platform/web/page_panel.hpp"

namespace digipat {

void PagePanel::BeginRun() {}

void PagePanel::OnPresentation(const PresentationRecord& /*record*/) {}

void PagePanel::OnTrained(const TrainerState& /*trained*/) {}

}  // namespace digipat
