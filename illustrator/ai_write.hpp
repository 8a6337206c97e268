// Writing level-1 paths to the new .ai file, with the style lines that have
// changed since they were last written.
#pragma once

// Writes and frees every level-1 path of the store, lowest slot first.
void DWrite_L1_Paths();
// Writes the current fill line when it differs from the last one written
// (a custom CMYK fill is written every time).
void DWrite_Fill_or_Pattern();
