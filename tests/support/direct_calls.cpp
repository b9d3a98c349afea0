#include "support/direct_calls.h"

#include "fltsim.h"

namespace fltsim::testing {

unsigned char AddTitle(const std::string& path, const std::string& title) {
  auto v = [&](const char* field) { return title + " " + field; };
  return ::AddFltSimEntry(path.c_str(), title.c_str(), v("sim").c_str(), v("model").c_str(), "", "",
                          v("texture").c_str(), "", "", "", "N123", "Airline", "123", "", "Maker",
                          "Type", v("variation").c_str(), "", "tests", "RAMP",
                          v("description").c_str(), "", "", "", "1");
}

}  // namespace fltsim::testing
