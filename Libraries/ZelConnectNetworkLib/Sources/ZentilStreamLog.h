#pragma once

// Diagnostics of the streaming library: formatted lines on standard output (cut at 1023 bytes).
// A hook, when set, also receives every line (the receiver forwards them to the user log, tests
// read them); it is called on the thread that logs and must be set before any thread logs.
void ZentilStreamLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ZentilStreamStartLog();
void ZentilStreamStopLog();

using ZentilStreamLogHook = void (*)(const char* line);
void ZentilStreamSetLogHook(ZentilStreamLogHook hook);
