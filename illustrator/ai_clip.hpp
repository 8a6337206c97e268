// Clipping of level-2 paths to the map window.
#pragma once

// Clips every level-2 path of the store to the map window and writes what
// remains as level-1 paths.
void DProcess_L2_Paths();
