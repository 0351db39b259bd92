/*
 * Builds the service from a two-string format and this file's name.
 */
#include "SystemAdapters/OSX/DMX/OSXEnttecProService.h"

OSXEnttecProService::OSXEnttecProService() : SerialDMXService(L"%ls (%ls)", __FILE_NAME__) {}
