// How the core reads a line, and its detection of UTF-16 text, for the text
// the command line reads itself (a pasted block, a readme, a layout file), so
// that it finds what the core will find.
#ifndef FLTSIM_CORE_API_READING_RULES_H
#define FLTSIM_CORE_API_READING_RULES_H

#include "ini/line_rules.h"
#include "ini/text_encoding.h"

#endif  // FLTSIM_CORE_API_READING_RULES_H
