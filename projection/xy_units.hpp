// Metres per unit of flat-Earth (x, y) data, chosen in the set-up dialogue
// (1, 0.01, 1000, 1609.344, 1852 or 0.3048; initially 1) and read by the
// routines that draw or read (x, y) files.  Lives for the whole run.
#pragma once

double& ck_xy_meters_per_unit();
