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
    NotAProject = 3          // another root, no "PROJECT" element, or it did not restore
};

constexpr const char* kRootName = "Morvane";
// The root's "version": the file format's own value, which readers of the format expect; it does
// not follow the version of this build.
constexpr const char* kFormatVersion = "2.2.1";

// Sets the project's path to the file's canonical path and saves atomically; false when the file
// could not be written (the previous file is kept).
bool Save(Project& project, const std::wstring& path);
// Reads and checks the file first: a file that cannot be read, is not well-formed, has another
// root than "Morvane", no "PROJECT" element or a newer "VERSION" leaves the open project as it
// was. Only then is the project closed and restored; when that restore fails the project is
// closed and re-initialised as a new untitled project.
LoadResult Load(Project& project, const std::wstring& path);
// The checks of Load without touching any project: Loaded when the file would restore.
LoadResult Check(const std::wstring& path);
} // namespace ProjectFile

// The mixer-state file ("prefs:Morvane_mixer_state.xml"): the layers' mixer settings and the
// master section's crossfader transitions.
namespace MixerStateFile
{
bool Save(const std::wstring& path);
// A missing or unreadable file restores nothing and is not an error for the caller.
bool Restore(const std::wstring& path);
} // namespace MixerStateFile
