/*
 * Builds the file text from the variation number alone, with no clock or random source, so equal
 * arguments give equal bytes and runs can be compared. The head, the numbered variations and the
 * tail are appended in that order to one string. Every piece is written with CR LF, and the LF
 * form is derived from the finished text.
 */
#include "generated_config.h"

#include <array>
#include <string>
#include <string_view>

namespace fltsim::bench {
namespace {

constexpr std::string_view kEol = "\r\n";

// Sections that every aircraft.cfg carries besides its variations; the
// engine must pass them through untouched.
constexpr std::string_view kHead =
    "// Bench Traffic Suite: generated for performance measurements\r\n"
    "// Variations follow the general sections.\r\n"
    "\r\n"
    "[General]\r\n"
    "atc_type=AERLAN\r\n"
    "atc_model=A320\r\n"
    "editable=0\r\n"
    "performance=Only experienced AI pilots should attempt to fly this aircraft.\r\n"
    "Category=airplane\r\n"
    "\r\n"
    "[weight_and_balance]\r\n"
    "; ACM V2.5\r\n"
    "max_gross_weight = 150000\r\n"
    "empty_weight = 85170\r\n"
    "reference_datum_position = 0, 0, 0.1\r\n"
    "empty_weight_CG_position = 12, 0, 0\r\n"
    "max_number_of_stations = 3\r\n"
    "station_load.0 = \"170.0,  41.0, -1.5,\t0.0, Pilot\"\r\n"
    "station_load.1 = \"170.0,  41.0,  1.5,\t0.0, Co-Pilot\"\r\n"
    "station_load.2 = \"8160.0,  11.0,  0.0,\t0.0, Coach\"\r\n"
    "\r\n"
    "[lights]\r\n"
    "//Types: 1=beacon, 2=strobe, 3=navigation, 4=cockpit, 5=landing\r\n"
    "light.0 = 3, -8.16, -54.61, 5.58, fx_navred\r\n"
    "light.1 = 3, -8.16, 54.61, 5.58, fx_navgre\r\n"
    "light.2 = 1, 9.9, 0, -2.9, fx_beacon\r\n"
    "\r\n";

// Follows the last variation, so that even that one has another section after it instead of the
// end of the file.
constexpr std::string_view kTail =
    "[GeneralEngineData]\r\n"
    "//0=Piston, 1=Jet, 2=None, 3=Helo-Turbine, 4=Rocket, 5=Turboprop\r\n"
    "engine_type = 1\r\n"
    "fuel_flow_scalar = 1\r\n"
    "engine.0 = 5.50, -16.10, -2.71,\r\n"
    "engine.1 = 5.5, 16.1, -2.7,\r\n"
    "\r\n"
    "[Radios]\r\n"
    "Audio.1=1\r\n"
    "Com.1=1, 1\r\n"
    "Nav.1=1, 1, 1\r\n"
    "Transponder.1=1\r\n";

// Taken in turn by variation number modulo 8: variations 0 and 8 are both Aerovia, variation 9 is
// Nordlys Air.
constexpr std::array<std::string_view, 8> kAirlines = {
    "Aerovia", "Nordlys Air", "Coastal Link", "Sunrise Charter",
    "Ostrava Wings", "Pacifica", "Highland Express", "Meridian Cargo"};

// An empty value still writes the key and the equals sign, as in "model=", so the number of keys
// per section does not depend on the values.
void AddKey(std::string* text, std::string_view key, std::string_view value) {
  text->append(key);
  text->push_back('=');
  text->append(value);
  text->append(kEol);
}

void AddVariation(std::string* text, int n) {
  std::string number = std::to_string(n);
  std::string_view airline = kAirlines[static_cast<size_t>(n) % kAirlines.size()];
  // The modulo keeps the number at four digits: variation 0 gives BT1000, 8999 gives BT9999 and
  // 9000 starts again at BT1000. Codes therefore repeat in large files, while titles do not.
  std::string code = "BT" + std::to_string(1000 + n % 9000);
  text->append("[fltsim.").append(number).append("]").append(kEol);
  AddKey(text, "title", GeneratedTitle(n));
  AddKey(text, "sim", "BT_A320");
  AddKey(text, "model", "");
  AddKey(text, "panel", "");
  AddKey(text, "sound", "");
  AddKey(text, "texture", code);
  AddKey(text, "kb_checklists", "");
  AddKey(text, "kb_reference", "");
  AddKey(text, "atc_heavy", "0");
  AddKey(text, "atc_id", "N" + std::to_string(10000 + n));
  AddKey(text, "atc_airline", airline);
  // Stays within 100 to 999 and repeats every 900 variations.
  AddKey(text, "atc_flight_number", std::to_string(100 + n % 900));
  AddKey(text, "atc_parking_types", "GATE,RAMP");
  AddKey(text, "atc_parking_codes", code);
  // Some sections carry a comment among their keys, as hand-edited ones do.
  if (n % 5 == 0) text->append("; repainted livery, see readme").append(kEol);
  // The quotes are part of the value as written to the file; the values above are bare, so a
  // section holds both kinds.
  AddKey(text, "ui_manufacturer", "\"Bench Traffic Suite\"");
  AddKey(text, "ui_type", "\"Aerlan A320-200\"");
  AddKey(text, "ui_variation", std::string(airline) + " " + number);
  AddKey(text, "ui_typerole", "\"Commercial Airliner\"");
  AddKey(text, "ui_createdby", "\"Bench Traffic Suite\"");
  AddKey(text, "ui_thumbnailfile", "thumbnail_" + code + ".jpg");
  AddKey(text, "ui_certified", "FALSE");
  // For variation 9 this reads "Livery 9 of Nordlys Air". The value holds a comma and spaces
  // inside its quotes.
  AddKey(text, "description",
         "\"Repainted for the bench suite. Livery " + number + " of " + std::string(airline) +
             ", in service since 2004.\"");
  AddKey(text, "visual_damage", "0");
  AddKey(text, "prop_anim_ratio", "-1.2");
  AddKey(text, "isAirTraffic", "1");
  AddKey(text, "isUserSelectable", "0");
  text->append(kEol);
}

}  // namespace

// AddVariation takes its titles from here too, so a caller that looks up variation n asks for
// exactly what the file holds.
std::string GeneratedTitle(int n) { return "Bench Traffic " + std::to_string(n); }

std::string GenerateAircraftConfig(int variations, LineEnding line_ending) {
  std::string text(kHead);
  // The 900 bytes per variation only size the reservation, 900,000 for 1,000 variations; a longer
  // text would still be right, at the cost of a reallocation.
  text.reserve(kHead.size() + kTail.size() + static_cast<size_t>(variations) * 900);
  for (int n = 0; n < variations; ++n) AddVariation(&text, n);
  text.append(kTail);
  // Written with CR LF and stripped afterwards, so that the LF file has
  // exactly the same lines as the CR LF one.
  if (line_ending == LineEnding::kLf) std::erase(text, '\r');
  return text;
}

}  // namespace fltsim::bench
