#pragma once

#include <array>

#include <wx/gdicmn.h>

// The geometry of a keyboard bank view without a window: 128 piano keys, one per MIDI note, in 11
// octaves of 7 white keys (the last octave stops at G); black keys are as wide as white ones and
// centred on the boundary between their white neighbours. Every cell picture is w x h: a black
// key's 16 pixels below the top, a white key's 18 pixels below the black keys.
struct KeyboardLayout
{
    static constexpr int kKeys = 128;
    static constexpr int kOctaves = 11;
    static constexpr int kWhiteKeys = 75;

    enum KeyClass
    {
        Black,
        WhiteBlackRight, // C, F
        WhiteBlackLeft,  // E, B
        WhiteBlackBoth   // D, G, A
    };
    static KeyClass ClassOf(int note);
    static bool IsBlack(int note) { return ClassOf(note) == Black; }

    int clientWidth = 0;
    int height = 0;      // H: the client height within 122..300
    int keyWidth = 0;    // w
    int cellHeight = 0;  // h
    int pitch = 0;       // P: a white key's width
    int octave = 0;      // O
    int blackHeight = 0; // Y
    std::array<int, kKeys> keyX{};

    // From the client size; false (nothing changed) for a client height of 0 or less.
    bool Compute(int clientWidth, int clientHeight);
    int VirtualWidth() const { return kWhiteKeys * pitch; }
    // Where a resize scrolls the keyboard to.
    int StartScrollX() const { return VirtualWidth() / 2 - 2 * octave; }
    // In scrolled-area coordinates.
    wxRect CellRect(int note) const;
    // The first key whose cell picture holds the scrolled-area point, -1 for none.
    int HitTest(const wxPoint& point) const;
};
