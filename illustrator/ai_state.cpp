/*
 * Holds the one writer record, built on first use; each accessor returns a reference into it.
 */
#include "illustrator/ai_state.hpp"

#include <optional>

namespace {

std::optional<ai_Writer_State>& holder() {
  static std::optional<ai_Writer_State> state{std::in_place};
  return state;
}

}  // namespace

ai_Writer_State& ai_writer_state() { return *holder(); }

// The old record is destroyed first, and its sink's destructor closes an open file.
void Reset_Illustrator_State() { holder().emplace(); }

ai_Page& ai_page() { return ai_writer_state().page; }
ai_Paths& ai_paths() { return ai_writer_state().paths; }
ai_Style& ai_style() { return ai_writer_state().style; }
ai_Grouping& ai_grouping() { return ai_writer_state().grouping; }
AiSink& ai_sink() { return ai_writer_state().sink; }
