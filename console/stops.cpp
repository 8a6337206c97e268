/*
 * Ends the run after a notice, with the console carrying the text and the pause and a stop that
 * unwinds to main as the exit. The TAB check reads an already open file through to its end, and
 * either hands it back rewound or does not return.
 */
#include "console/stops.hpp"

#include <string>

#include "console/format.hpp"
#include "console/runtime.hpp"

[[noreturn]] void Traceback() {
  rt::write_record(" " + std::string(53, '-'));
  rt::write_record(" Traceback was called to execute an intentional error:");
  rt::write_record("");
  rt::write_record(" After you read this notice, press [Enter]");
  rt::write_prompt(" to stop the program (no other option): ");
  rt::read_console_line();   // the answer is not used
  rt::stop_silently();
}

[[noreturn]] void Traceback_With(std::string_view record) {
  rt::write_record(record);
  Traceback();
}

void Press_Enter() {
  rt::write_prompt(" Press [Enter]...");
  rt::read_console_line();   // the answer is not used
}

void Check_for_TABs(rt::TextFile& unit) {
  for (;;) {
    std::string_view line;
    rt::TextFile::Status status = unit.next(line);
    if (status == rt::TextFile::Status::End) {
      unit.rewind();
      return;
    }
    if (status == rt::TextFile::Status::Error) {
      rt::runtime_error("Read error in file " + unit.path() + " at line " +
                        std::to_string(unit.line_number() + 1) + ".");
    }
    // The index is zero-based: a TAB as the first character gives p = 0 and is reported as byte 1.
    std::size_t p = line.substr(0, 512).find('\t');
    if (p == std::string_view::npos) continue;
    rt::write_record(" ERROR: The TAB character (ht; ASCII decimal 009 = hexadecimal 0x09)");
    rt::write_record(ff::format("(' was found in this input file at line #',I7,', byte #',I4)",
                                {unit.line_number(), static_cast<long>(p + 1)}));
    rt::write_record(" TABs cause fatal errors in FORMATted READ operations, and must be");
    rt::write_record(" replaced by spaces.  The program will now STOP.");
    Press_Enter();
    rt::stop_terminated();
  }
}
