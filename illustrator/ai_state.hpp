// The page writer's whole run state in one record: the page, the path store,
// the paint style, the grouping, the model .ai file and the sink of the new
// .ai file.  The accessors ai_page(), ai_paths(), ai_style(), ai_grouping()
// and ai_sink() hand out its parts.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_sink.hpp"
#include "illustrator/ai_style.hpp"

// The model file, read whole at every DBegin_Page; `trailer` is the index of
// its "%%PageTrailer" line once the prolog has been copied.
struct ai_Model {
  std::vector<std::string> lines;
  std::size_t trailer = 0;
};

struct ai_Writer_State {
  ai_Page page;
  ai_Paths paths;
  ai_Style style;
  ai_Grouping grouping;
  ai_Model model;
  AiSink sink;
};

ai_Writer_State& ai_writer_state();

// Back to the state before any call: an open new .ai file is closed (what
// it holds is written, nothing is reported), every page, path and group
// left open is dropped.
void Reset_Illustrator_State();
