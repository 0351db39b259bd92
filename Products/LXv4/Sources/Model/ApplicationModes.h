#pragma once

// The numbers of the program's modes, as they are stored and compared everywhere.

// What the program plays: cells and banks in live mode, decks in mixer mode; none until start-up
// sets one.
enum ApplicationMode : int
{
    ApplicationMode_None = -1,
    ApplicationMode_Live = 0,
    ApplicationMode_Mixer = 1
};

// Where the output goes (preference "DISPLAYOUTPUTMODE"): to the program's own displays, or
// through the mapping program as render zones.
enum DisplayOutputMode : int
{
    DisplayOutputMode_OwnDisplays = 0,
    DisplayOutputMode_Mapping = 1
};
