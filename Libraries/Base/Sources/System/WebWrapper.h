#pragma once

#include <string>

// The update check's client. This build has no update query yet; what the program already uses
// of it is the answer record, which the version-available dialog shows.
class WebWrapper
{
public:
    // One answer to the latest-version query: a new record has empty texts and all numbers 0.
    struct SoftwareVersion
    {
        std::wstring url; // the download address offered by the answer
        std::wstring description;
        std::wstring extraParam; // the text that follows the version numbers
        int major = 0;
        int minor = 0;
        int sub = 0;
        int updateIndex = 0;
    };
};
