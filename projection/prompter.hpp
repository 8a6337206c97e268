// The map set-up dialogue.  DPrompter asks, at the console, everything that
// fixes the look of one map (paper, background, margins, reserved strips,
// colour, the model and new .ai files, the kind of data, scale, rotation,
// projection and its parameters), offering the answers of the previous run
// kept in Chart_Kit.ini as defaults.  It then opens the page, sets the zoom
// and the projection, and rewrites Chart_Kit.ini with the accepted answers.
#pragma once

#include <cstdint>
#include <string>

#include "projection/xy_units.hpp"


// xy_ok, lonlat_ok: the caller accepts flat-Earth (x,y) and round-Earth
// (lon,lat) input files (not both false).  path: folder put before the new
// .ai file name, ending with the folder separator (blank: the current
// folder); replaced by the user's answer when it proves illegal.  any_xy:
// set true when the accepted settings describe flat-Earth data.
// Must be called while no page is open; returns with the page open, the zoom
// and (unless projection 0 was chosen) the projection set, and Chart_Kit.ini
// rewritten.  File names are typed at text prompters, so each is at most
// ck_text_answer_width (80) characters.
// Stops: both flags false, or a new .ai file that cannot be created for
// another reason than an existing file or an illegal folder (a message and
// Traceback); a Chart_Kit.ini that is unreadable, not a regular file or
// cannot be rewritten in the current folder (a message, Press_Enter and an
// empty stop line), before anything is created; the stops of the page and
// projection set-ups.
void DPrompter(bool xy_ok, bool lonlat_ok);
void DPrompter(bool xy_ok, bool lonlat_ok, std::string& path);
void DPrompter(bool xy_ok, bool lonlat_ok, bool& any_xy);
void DPrompter(bool xy_ok, bool lonlat_ok, std::string& path, bool& any_xy);

// The display name of projection 0 to 10; another number leaves name alone.
void DProjection_Name(std::int32_t number, std::string& name);
