/*
 * Builds the service from a two-string format and this file's name.
 */
#include "SystemAdapters/OSX/DMX/OSXRobeUSBService.h"

OSXRobeUSBService::OSXRobeUSBService() : SerialDMXService(L"%ls %ls", __FILE_NAME__) {}
