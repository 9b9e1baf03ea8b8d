// What went wrong at start, for the window: a person started from a desktop sees no stderr.
#pragma once

#include <string>
#include <vector>

namespace varnok {

class Localisation;
class Preferences;

// The data folder's problem (taken: it is handed out once), unreadable stored preferences and
// faults of the language tables, each led by its sentence in the current language.
std::vector<std::string> TakeStartProblems(const Preferences& preferences, const Localisation& texts);

}  // namespace varnok
