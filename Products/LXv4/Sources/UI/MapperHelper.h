#pragma once

// Starts the mapping program, Tessaplanar, from the program folder that holds Morvane. GUI thread.
class MapperHelper
{
public:
    // Starts "bin:Tessaplanar" (a program file, or a program folder with its own bin/) with no
    // arguments and without a shell. 0 when it started; otherwise the failure is logged.
    static int EditTessaplanarFile();
};
