// The digitised basemap (a .dig file) and the outline of a finite-element
// grid of spherical triangles, drawn and also written as a .dig file.
#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "analysis/map_layers.hpp"
#include "console/format.hpp"
#include "console/free_format.hpp"
#include "console/prompters.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "console/text_file.hpp"
#include "illustrator/ai_style.hpp"
#include "overlays/dig_plot.hpp"
#include "projection/sphere_paths.hpp"
#include "projection/uvec.hpp"

namespace triage {

namespace {

// Handed on to Dig_Type, which ignores it and opens the file by name, and to DPlot_Dig.
constexpr std::int32_t basemap_unit = 21;

void rule(int hyphens) { rt::write_record(" " + std::string(static_cast<std::size_t>(hyphens), '-')); }

// Up to three title suggestions from the first lines of the basemap that are
// not point lines.
void basemap_title_scan(const std::string& name, Class_Map& map) {
  // The counter k runs over lines read, not over suggestions made: a title followed by two point
  // lines gives one suggestion. A shorter file simply ends the loop.
  rt::TextFile file;
  if (!file.open(name)) Missing_Input_File(name);
  std::string_view line;
  for (int k = 0; k < 3 && file.next(line) == rt::TextFile::Status::Ok; ++k) {
    double x = 0.0, y = 0.0;
    if (rt::read_free(line, {x, y}) != rt::FreeStatus::Ok) Add_Title_Suggestion(map, rt::pad_cut(line, 132));
  }
}

std::string outline_point(const Uvec& u) {
  double lon = 0.0, lat = 0.0;
  DUvec_to_LonLat(u, lon, lat);
  return Outline_Point_Line(lon, lat);
}

// Takes the line number from the open file, so it has to be called before anything more is read
// from it.
[[noreturn]] void bad_grid(const std::string& name, const rt::TextFile& file) {
  rt::runtime_error("bad or missing data in " + name + " at line " + std::to_string(file.line_number()));
}

struct Grid {
  std::vector<Uvec> grid_node_uvec;
  // Element e, counted from 0, has its nodes at 3e, 3e+1 and 3e+2, and node number n is
  // grid_node_uvec[n - 1].
  std::vector<std::int32_t> grid_element_nodes;   // 3 per element, 1-based node numbers
};

// Reads the grid (title, nodes, elements, fault-element count).
Grid read_grid(rt::TextFile& file, const std::string& name, Class_Map& map) {
  std::string title;
  if (file.next(title, 132) != rt::TextFile::Status::Ok) bad_grid(name, file);
  Add_Title_Suggestion(map, title);
  Grid g;
  // The arrays grow as the records are read: a count the file does not
  // fulfil ends at the read error, never in an allocation sized to it.
  std::int32_t numnod = 0;
  if (rt::read_free(file, {numnod}) != rt::FreeStatus::Ok || numnod < 0) bad_grid(name, file);
  for (std::int32_t i = 0; i < numnod; ++i) {
    // The record's own number is parsed to get past it but not used; a node is known by its
    // position in the list.
    std::int32_t number = 0;
    double lon = 0.0, lat = 0.0;
    if (rt::read_free(file, {number, lon, lat}) != rt::FreeStatus::Ok) bad_grid(name, file);
    Uvec u;
    DLonLat_to_Uvec(lon, lat, u);
    g.grid_node_uvec.push_back(u);
  }
  std::int32_t numel = 0;
  if (rt::read_free(file, {numel}) != rt::FreeStatus::Ok || numel < 0) bad_grid(name, file);
  for (std::int32_t e = 0; e < numel; ++e) {
    std::int32_t number = 0;
    std::int32_t n[3] = {0, 0, 0};
    if (rt::read_free(file, {number, n[0], n[1], n[2]}) != rt::FreeStatus::Ok) bad_grid(name, file);
    for (int k = 0; k < 3; ++k) {
      // boundary_sides subtracts 1 and indexes the nodes without a check of its own, so the range
      // has to be enforced here. With 4 nodes, both 0 and 5 are refused.
      if (n[k] < 1 || n[k] > numnod)
        rt::runtime_error("element " + std::to_string(e + 1) + " of " + name + " names node " +
                          std::to_string(n[k]) + ", which the grid does not have");
      g.grid_element_nodes.push_back(n[k]);
    }
  }
  // Fault elements are not read: a positive count after the last triangle is enough to refuse the
  // grid.
  std::int32_t n_fault = 0;
  if (rt::read_free(file, {n_fault}) != rt::FreeStatus::Ok) bad_grid(name, file);
  if (n_fault > 0) Refuse_Fault_Elements();
  return g;
}

struct Side {
  // The direction matters: start and end follow the node order of the element, and the outline is
  // later walked from end to start.
  Uvec start, end;
};

// The sides that belong to one element only, in element and side order.
std::vector<Side> boundary_sides(const Grid& g) {
  // Packs a directed side into one integer with a in the high half, so 2 to 5 gives 8589934597
  // while 5 to 2 gives 21474836482. The casts to unsigned come first so that no sign bits can
  // spread into the high half.
  auto key = [](std::int32_t a, std::int32_t b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
  };
  std::unordered_set<std::uint64_t> sides;
  const std::size_t numel = g.grid_element_nodes.size() / 3;
  sides.reserve(3 * numel);
  // The first pass stores the directed sides of all elements before any is judged, since the
  // neighbour of a side may come later in the list. The index (k + 1) % 3 wraps, so the third side
  // runs back to the first node.
  for (std::size_t e = 0; e < numel; ++e)
    for (std::size_t k = 0; k < 3; ++k)
      sides.insert(key(g.grid_element_nodes[3 * e + k], g.grid_element_nodes[3 * e + (k + 1) % 3]));
  const std::size_t limit = g.grid_node_uvec.size();
  std::vector<Side> boundary;
  for (std::size_t e = 0; e < numel; ++e)
    for (std::size_t k = 0; k < 3; ++k) {
      const std::int32_t a = g.grid_element_nodes[3 * e + k];
      const std::int32_t b = g.grid_element_nodes[3 * e + (k + 1) % 3];
      // Two neighbours listed with the same sense of rotation run along their common side in
      // opposite directions, so a stored reverse marks an inner side. Elements (1,2,3) and (3,2,4)
      // share 2-3 and 3-2, which leaves 1-2, 3-1, 2-4 and 4-3. The test depends on that common
      // sense of rotation.
      if (sides.count(key(b, a)) != 0) continue;
      const Side side{g.grid_node_uvec[static_cast<std::size_t>(a - 1)], g.grid_node_uvec[static_cast<std::size_t>(b - 1)]};
      // The list holds at most as many sides as there are nodes; once it is full, a further side
      // replaces the last one. The call to back() can't meet an empty list, because a grid without
      // nodes has no elements either.
      if (boundary.size() < limit)
        boundary.push_back(side);
      else
        boundary.back() = side;
    }
  return boundary;
}

}  // namespace

std::string Outline_File_Name(std::string_view path, const std::string& grid_name) {
  // A grid name with a directory keeps it and path is ignored: "grids/a.feg" gives
  // "grids/outline_of_a.feg.dig". A bare "a.feg" is put straight behind path with no separator
  // added, so path has to end with its own slash.
  const std::size_t slash = grid_name.rfind('/');
  if (slash == std::string::npos) return std::string(rt::trim_right(path)) + "outline_of_" + grid_name + ".dig";
  return grid_name.substr(0, slash + 1) + "outline_of_" + grid_name.substr(slash + 1) + ".dig";
}

// The leading blank and the forced sign are part of the file format, because Dig_Type knows a
// point line by " +" or " -" at its start. For 10 and -5 the line is " +1.00000E+01,-5.00000E+00".
std::string Outline_Point_Line(double lon, double lat) {
  return ff::format("(1X,SP,ES12.5,',',ES12.5)", {lon, lat});
}

// Sorts each line by its first characters into point, "***" marker or title, and collects the
// range of the second coordinate on the way. The guess about (lon,lat) comes from that range
// alone.
void Dig_Type(const std::string& file_name, const std::int32_t& unit, bool& dig_lonlat, bool& dig_has_titles) {
  (void)unit;
  rt::TextFile file;
  if (!file.open(std::string(rt::trim_right(file_name)))) Missing_Input_File(file_name);
  dig_has_titles = false;
  rt::write_record(" ");
  rt::write_record(" Scanning through .dig file...");
  double ymin = 0.0, ymax = 0.0;
  bool first = true;
  std::string_view line;
  while (file.next(line) == rt::TextFile::Status::Ok) {
    const std::string_view head = line.substr(0, 2);
    if (head == " +" || head == " -") {
      double x = 0.0, y = 0.0;
      // A line that looks like a point but does not parse is passed over, and does not count as a
      // title either.
      if (rt::read_free(line, {x, y}) != rt::FreeStatus::Ok) continue;
      // The first point seeds both limits; otherwise the initial zeros would stay in the range of
      // a file whose values are all positive or all negative.
      if (first) {
        ymin = ymax = y;
        first = false;
      }
      ymax = std::max(ymax, y);
      ymin = std::min(ymin, y);
    } else if (line.substr(0, 3) != "***") {
      dig_has_titles = true;
    }
  }
  file.close();
  rt::write_record("+Scanning through .dig file...DONE");
  // The limits leave a degree of slack beyond the poles. A range of -3 to 88 passes, one reaching
  // 4200000 does not, and a file without points passes because both limits are still 0. Small
  // (x,y) values pass as well, which is why the caller asks the user to confirm.
  dig_lonlat = -91.0 < ymin && ymax < 91.0;
}

// Repeats the questions until DPlot_Dig reports success, then draws the titles in a second call
// and adds the title suggestions. The answers are kept in settings, so they outlast the call.
void Basemap_Overlay(Graphics_Settings& settings, Class_Map& map) {
  bool dig_lonlat = true, dig_has_titles = false;
  std::int32_t level = 7;
  for (;;) {
    Prompt_Character("Which file should be plotted?", settings.basemap_file, settings.basemap_file);
    // Tested before Dig_Type, which would turn to Missing_Input_File instead of letting the user
    // give another name.
    if (rt::TextFile probe; !probe.open(std::string(rt::trim_right(settings.basemap_file)))) {
      rt::write_record(" ERROR: File not found.");
      Press_Enter();
      Flashby_Off();
      continue;
    }
    DSet_Line_Style(2.0, false);
    DSet_Stroke_Color("foreground");
    Dig_Type(settings.basemap_file, basemap_unit, dig_lonlat, dig_has_titles);
    Prompt_Logical("Is this basemap written in (lon,lat) coordinates?", dig_lonlat, dig_lonlat);
    // Planar data can't be placed without the (x,y) coordinates of the map, and another file name
    // would not supply them, so the run stops here rather than asking again.
    if (!map.any_xy && !dig_lonlat) {
      rt::write_record(" ERROR: Start Resid_Triage over again and define the (x,y) coordinates.");
      Press_Enter();
      rt::stop_silently();
    }
    if (dig_has_titles) {
      rt::write_record(" ");
      rt::write_record(" Title lines were detected in this .dig file;");
      Prompt_Logical("do you want to include these titles in the plot?", settings.include_dig_titles,
                     settings.include_dig_titles);
      if (settings.include_dig_titles) {
        rule(49);
        rt::write_record("     Choose Alignment Method for Titles:");
        rt::write_record("     1: upright, at geometric center of polyline");
        rt::write_record("     2: parallel to first segment of polyline");
        rule(49);
        // Lets only 1 or 2 through, so the title pass below gets a valid method.
        for (;;) {
          Prompt_Integer("Which alignment method?", settings.dig_title_alignment, settings.dig_title_alignment);
          if (settings.dig_title_alignment == 1 || settings.dig_title_alignment == 2) break;
          rt::write_record(" ERROR: Illegal choice of method.");
          Flashby_Off();
        }
      }
    }
    Working_On("basemap");
    // Follows the user's answer, not the guess of Dig_Type. The variable lives outside the loop
    // because the title pass has to use the same level.
    level = dig_lonlat ? 7 : 3;
    bool done = false;
    DPlot_Dig(level, rt::trim_right(settings.basemap_file), false, basemap_unit, done);
    if (done) break;
    Flashby_Off();
  }
  // Both flags are needed: include_dig_titles may still be true from an earlier basemap although
  // this file has no titles, and the question is then not asked.
  if (dig_has_titles && settings.include_dig_titles) {
    DSet_Fill_or_Pattern(false, "foreground");
    bool done = false;
    DPlot_Dig(level, rt::trim_right(settings.basemap_file), false, basemap_unit, done, settings.dig_title_alignment);
  }
  Working_Done("basemap");
  Add_Title_Suggestion(map, settings.basemap_file);
  basemap_title_scan(std::string(rt::trim_right(settings.basemap_file)), map);
  Layer_Beep();
}

// Finds the sides on the edge of the grid and walks them end to start, sending each point both to
// the drawing and to the .dig file so that the two agree.
void Grid_Outline_Overlay(const Triage_Run& run, Graphics_Settings& settings, Class_Map& map) {
  Add_Title_Suggestion(map, "Outline of Finite Element Grid");
  rt::TextFile file;
  for (;;) {
    // The grid of the run is tried first, without a question.
    if (map.use_run_files)
      settings.grid_file = std::string(rt::trim_right(run.run_grid_file));
    else
      Prompt_Character("Which .FEG file should be outlined?", settings.grid_file, settings.grid_file);
    if (file.open(std::string(rt::trim_right(settings.grid_file)))) break;
    rt::write_record(" ERROR: File not found.");
    Press_Enter();
    Flashby_Off();
    // Without this reset the loop would try the same missing run file for ever; from here on the
    // user is asked for a name.
    map.use_run_files = false;
  }
  const std::string grid_name(rt::trim_right(settings.grid_file));
  // Done before the group is begun, so bad data ends the run with no group left open.
  Grid grid = read_grid(file, grid_name, map);
  file.close();

  Working_On("outline of grid");
  DBegin_Group();
  const std::vector<Side> sides = boundary_sides(grid);
  DSet_Line_Style(4.0, false);
  DSet_Stroke_Color("gray______");
  // Empty when the grid has no elements or closes on itself, as a full sphere does; no .dig file
  // is created then.
  if (!sides.empty()) {
    const std::string out_name = Outline_File_Name(settings.path, grid_name);
    // Binary mode keeps the line ends as a bare newline on every platform, and trunc replaces an
    // earlier outline of the same name.
    std::ofstream out(out_name, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out) rt::runtime_error("cannot create " + out_name);
    const Uvec& A = sides[0].start;
    DNew_L45_Path(5, A);
    out << "outline of " << grid_name << '\n' << outline_point(A) << '\n';
    // The first side (after side 1, which is never looked for) starting at
    // each point; points compare by value, as the walk needs.
    std::map<std::array<double, 3>, std::size_t> side_from;
    // emplace leaves an existing entry alone, which is what makes the first side win where two
    // start at one point.
    for (std::size_t s = 1; s < sides.size(); ++s)
      side_from.emplace(std::array<double, 3>{sides[s].start.x, sides[s].start.y, sides[s].start.z}, s);
    std::size_t current = 0;
    // With sides 1-2, 3-1, 2-4 and 4-3 the walk goes from 2 to 4, 3 and back to 1, so four sides
    // write five points and the last equals the first. Counting steps by the number of sides makes
    // the loop end whatever the layout.
    for (std::size_t step = 0; step < sides.size(); ++step) {
      const Uvec B = sides[current].end;
      DGreat_To_L45(B);
      out << outline_point(B) << '\n';
      // Exact comparison of doubles works because the end of one side and the start of the next
      // are copies of the same node vector. After the closing point nothing is found, since side 0
      // is not in the map.
      const auto next = side_from.find({B.x, B.y, B.z});
      if (next != side_from.end()) current = next->second;
    }
    DEnd_L45_Path(true, true, false);
    // Dig_Type recognises the three leading asterisks and does not take this line for a title.
    out << "*** end of line segment ***\n";
    // Closing flushes what is still buffered, so the check that follows also catches a failure of
    // the last write.
    out.close();
    if (!out) rt::runtime_error("write error on " + out_name);
  }
  DEnd_Group();
  Working_Done("outline of grid");
  Layer_Beep();
}

// Shows the three screens one at a time, each held until Enter is pressed, and then ends the run;
// read_grid relies on this to keep such a grid from being used.
void Refuse_Fault_Elements() {
  // Rows have a fixed length of 11, so shorter screens are filled with nullptr, which the loop
  // below skips.
  static constexpr const char* screens[3][11] = {
      {" This .feg (finite element grid) file contains fault elements!",
       " Fault elements are not allowed in Tessadyn grids, because:",
       " I. Tessadyn does not require fault elements.",
       "    1. Tessadyn has logic to add the compliance of any number of",
       "          faults to the continuum (triangle) elements that contain them.",
       "    2. Tessadyn has logic to infer the heave-rate and slip-rate of",
       "          such implied fault(s) from the computed strain-rate of the",
       "          triangular continuum element(s).",
       "    3. Graphics program Tessamap has logic to plot the heave-rates",
       "          of these faults, and also velocity fields with fault ",
       "          disontinuities, without the use of fault elements."},
      {" II. Fault elements cause bad grid topology.",
       "    1. Fault elements are not read or stored by Tessamap.",
       "    2. With fault elements deleted, the grids on the two sides of",
       "          each fault are not connected in any way.",
       "    3. The solution process may fail due to a singular stiffness",
       "          matrix during solution of the linear system.",
       "    4. Even if the solution does not fail, its physical interpretation",
       "          will be problematical.",
       nullptr, nullptr, nullptr},
      {" III. Fault elements should be eliminated from the .feg file.",
       "    1. Re-load this .feg file into Gridsmith, select command Faults,",
       "          and use the right mouse button to heal the fault cuts.",
       "    2. Use command Adjust to move all nodes off of fault traces.",
       "    3. Save the edited grid and re-number it with Gridcount.",
       "    4. Alternatively, use command Tile in Gridsmith to create a",
       "          new .feg grid with no fault elements.",
       nullptr, nullptr, nullptr, nullptr},
  };
  for (const auto& screen : screens) {
    rt::write_record(" ");
    for (const char* line : screen)
      if (line != nullptr) rt::write_record(line);
    rt::write_prompt(" Press [Enter]...");
    (void)rt::read_console_line();
  }
  rt::stop_terminated();
}

}  // namespace triage
