/*
 * Turns a client height into the pixel geometry of a piano keyboard and answers where a note's
 * cell lies. Compute has to succeed first: until then pitch is 0 and HitTest finds nothing.
 * HitTest asks CellRect note by note, so the two can't disagree.
 */
#include "UIBase/BankViews/KeyboardLayout.h"

KeyboardLayout::KeyClass KeyboardLayout::ClassOf(int note)
{
    switch (note % 12)
    {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return Black;
    case 0:
    case 5:
        return WhiteBlackRight;
    case 4:
    case 11:
        return WhiteBlackLeft;
    default:
        return WhiteBlackBoth;
    }
}

bool KeyboardLayout::Compute(int width, int clientHeight)
{
    if (clientHeight <= 0)
        return false;
    int H = clientHeight;
    if (H <= 121)
        H = 122;
    else if (H >= 301)
        H = 300;
    clientWidth = width;
    height = H;
    const int t = (H - 60) / 2;
    // A height of 300 gives t = 120 and 436 / 3 = 145, made even to 144; 122 gives the floor of
    // 40. An even w keeps pitch even, so half is exact.
    int w = 4 * t - 44 >= 120 ? (4 * t - 44) / 3 : 40;
    w &= ~1;
    keyWidth = w;
    cellHeight = (3 * w) / 4 + 11;
    pitch = w + 14;
    octave = 7 * pitch;
    blackHeight = (3 * w) / 4 + 41;
    const int half = pitch / 2;
    // Offsets of the twelve keys inside an octave.
    const int offsets[12] = {0,        half,      pitch,    3 * half,  2 * pitch, 3 * pitch,
                             7 * half, 4 * pitch, 9 * half, 5 * pitch, 11 * half, 6 * pitch};
    for (int note = 0; note < kKeys; ++note)
        keyX[note] = (note / 12) * octave + offsets[note % 12];
    return true;
}

wxRect KeyboardLayout::CellRect(int note) const
{
    const int c = note % 12;
    // From F on, keys sit half a pitch further right, as no black key separates E and F.
    const int x = (note / 12) * octave + c * (pitch / 2) + (c > 4 ? pitch / 2 : 0) + 7;
    const int y = IsBlack(note) ? 16 : cellHeight + 48;
    return wxRect(x, y, keyWidth, cellHeight);
}

int KeyboardLayout::HitTest(const wxPoint& point) const
{
    if (pitch <= 0)
        return -1;
    for (int note = 0; note < kKeys; ++note)
        if (CellRect(note).Contains(point))
            return note;
    return -1;
}
