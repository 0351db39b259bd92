#pragma once

#include <string>

class Project;

// A ".lx" project file: a root element named after the program, with its "version", whose first
// child element is the project's "PROJECT" element.
namespace ProjectFile
{
enum LoadResult
{
    Loaded = 0,
    OpenFailed = 1,          // missing, unreadable or not XML
    IncompatibleVersion = 2, // written by a newer program
    NotAProject = 3          // no "PROJECT" element, or it did not restore
};

constexpr const char* kRootName = "Morvane";
constexpr const char* kProgramVersion = "4.0.0";

// Sets the project's path to the file's canonical path and saves atomically; false when the file
// could not be written (the previous file is kept).
bool Save(Project& project, const std::wstring& path);
// Closes the project, then restores it from the file. On failure the project is closed and
// re-initialised as a new untitled project.
LoadResult Load(Project& project, const std::wstring& path);
} // namespace ProjectFile

// The mixer-state file ("prefs:Morvane_mixer_state.xml"): the layers' mixer settings and the
// master section's crossfader transitions.
namespace MixerStateFile
{
bool Save(const std::wstring& path);
// A missing or unreadable file restores nothing and is not an error for the caller.
bool Restore(const std::wstring& path);
} // namespace MixerStateFile
