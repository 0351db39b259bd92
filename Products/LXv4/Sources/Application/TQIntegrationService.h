#pragma once

// The engine driver reaches the integration service and its engine through the model's own
// classes (Model/TQIntegration): the service the program installs, its standalone engine and the
// options handed to the library.
#include "Model/TQIntegration/TQIntegrationService.h"
