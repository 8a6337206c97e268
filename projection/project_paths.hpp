// Reduction of sphere paths to the page: level 4 (unit vectors inside the
// rind) to level 3 (map-plane metres) through the projection, and level 3 to
// level 2 (page points) through the zoom.
#pragma once

// Every pending level-4 path becomes a level-3 path of cubic Bezier steps,
// each at most 10 degrees of arc; then DProcess_L3_Paths.
void DProcess_L4_Paths();
// Every pending level-3 path becomes a level-2 path (Bezier steps within half
// a point of their chord become straight steps); then the window clipper.
void DProcess_L3_Paths();
