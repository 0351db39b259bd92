#pragma once

// Diagnostic lines on standard error (the composition client gives them a log file of their own):
// "<time> Compohost[<pid>] <text>". Never on standard output, which carries only replies.
void CompohostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
