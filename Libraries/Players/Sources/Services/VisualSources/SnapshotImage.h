#pragma once

class ZelBitmap;
class wxImage;

// A source's snapshot into a new toolkit image of its size: its pixels through the installed
// blitter, else a plain copy of a 32-bit snapshot. False with a log line without a snapshot or
// when the image cannot be made.
bool CopySnapshotInto(ZelBitmap* snapshot, wxImage& image);
