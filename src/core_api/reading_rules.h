// How the core reads the lines of a configuration file, for the command
// line's own reading of text the core never holds (a pasted block, a
// readme, a layout file): the same rules, so that what the command line
// finds is what the core will find. And the detection of UTF-16 text, which
// the core refuses to edit.
#ifndef FLTSIM_CORE_API_READING_RULES_H
#define FLTSIM_CORE_API_READING_RULES_H

#include "ini/line_rules.h"
#include "ini/text_encoding.h"

#endif  // FLTSIM_CORE_API_READING_RULES_H
