/*
 * Holds a table of calls that change a file, and the text of the file they change. Each entry
 * turns its export's own return value into 1 or 0, so that a test can loop over the table without
 * knowing the exports. Table and text belong together: "Cub Yellow", "fltsim.1", "Yellow" and
 * "Cub" are looked up in the text below, so a change to one side may need a change to the other.
 */
#include "support/direct_calls.h"

#include "fltsim.h"

namespace fltsim::testing {

unsigned char AddTitle(const std::string& path, const std::string& title) {
  // Each call gives a temporary string, which lives until the end of the return statement and so
  // outlasts the export's use of its c_str().
  auto v = [&](const char* field) { return title + " " + field; };
  return ::AddFltSimEntry(path.c_str(), title.c_str(), v("sim").c_str(), v("model").c_str(), "", "",
                          v("texture").c_str(), "", "", "", "N123", "Airline", "123", "", "Maker",
                          "Type", v("variation").c_str(), "", "tests", "RAMP",
                          v("description").c_str(), "", "", "", "1");
}

const std::array<WritingCall, 6> kWritingCalls = {{
    {"AddFltSimEntry", [](const std::string& path,
                          const std::string&) { return AddTitle(path, "Injected") ? 1 : 0; }},
    {"DeleteFltSimEntry",
     [](const std::string& path, const std::string&) {
       return ::DeleteFltSimEntry(path.c_str(), "Cub Yellow") ? 1 : 0;
     }},
    {"DeleteAllFltSimEntries",
     [](const std::string& path, const std::string&) {
       return ::DeleteAllFltSimEntries(path.c_str()) ? 1 : 0;
     }},
    {"SaveAllFltSimEntries",
     [](const std::string& path, const std::string& other) {
       // Entries of another file, written into this one.
       if (::LoadAllFltSimEntries(other.c_str()) == 0) return 2;
       // A failed save gives 0, while the 2 above marks a failed preparation.
       return ::SaveAllFltSimEntries(path.c_str()) > 0 ? 1 : 0;
     }},
    {"ReplaceIniItem",
     [](const std::string& path, const std::string&) {
       return ::ReplaceIniItem(path.c_str(), "fltsim.1", "texture", "Yellow", "Blue") != 0 ? 1 : 0;
     }},
    {"ReplaceIniItemInAllSections",
     [](const std::string& path, const std::string&) {
       return ::ReplaceIniItemInAllSections(path.c_str(), "fltsim", "sim", "Cub", "Piper") ? 1 : 0;
     }},
}};

const std::string kWritingCallsFile = [] {
  std::string text =
      "; kept as it is\r\n"
      "[general]\r\natc_type=CUB\r\n\r\n"
      "[fltsim.0]\r\ntitle=Cub Red\r\nsim=Cub\r\nmodel=\r\ntexture=Red\r\nui_variation=Red\r\n\r\n"
      "[fltsim.1]\r\ntitle=Cub "
      "Yellow\r\nsim=Cub\r\nmodel=floats\r\ntexture=Yellow\r\nui_variation=Yellow\r\n\r\n"
      "[flight_tuning]\r\ncruise_lift_scalar=1.0\r\n\r\n[notes]\r\n";
  // Each line has 33 bytes besides its number, so 7000 lines add 257,890 bytes. They all fall in
  // [notes], the last section, and leave the variations small.
  for (int line = 0; line < 7000; ++line)
    text += "note." + std::to_string(line) + "=the quick brown fox jumps\r\n";
  return text;
}();

}  // namespace fltsim::testing
