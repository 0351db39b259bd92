#pragma once

// Morvane's side of the integration library: it loads the shared object from the program folder and
// makes its service. Without a usable library the program still starts: the service it gets then
// loads no mapping, and standalone mapping is unavailable for the run.

#include <string>

#include "Model/TQIntegration/TQIntegrationInterface.h"

// The service of the library in the program folder's "Frameworks" (never a file named from
// outside). A library that is missing, unsafe to load (not a regular file of this user or root, or
// writable by others), of another interface version, or that fails to make its service is
// reported once in the log; the result is then 0 with the unavailable service. -200 and -201 are
// the library's own answers, passed on.
int CreateTQIntegrationService(const std::shared_ptr<Trace>& trace,
                               const std::shared_ptr<StringService>& strings,
                               const std::shared_ptr<System>& system,
                               const std::shared_ptr<Breakpad>& breakpad, ITQIntegrationService** service,
                               bool* noGraphics, bool* graphicsTooOld, bool* otherFailure);

// The same with the library file given by the caller (tests).
int CreateTQIntegrationServiceFrom(const std::string& libraryFile, const std::shared_ptr<Trace>& trace,
                                   const std::shared_ptr<StringService>& strings,
                                   const std::shared_ptr<System>& system,
                                   const std::shared_ptr<Breakpad>& breakpad, ITQIntegrationService** service,
                                   bool* noGraphics, bool* graphicsTooOld, bool* otherFailure);

// Where CreateTQIntegrationService looks: the program folder's "Frameworks" (the folder above the
// executable's, as the program folder is laid out).
std::string TQIntegrationLibraryPath();
