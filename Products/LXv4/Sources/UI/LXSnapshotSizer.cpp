/*
 * Overwrites both arguments with the class constants, so their incoming values don't matter.
 */
#include "UI/LXSnapshotSizer.h"

void LXSnapshotSizer::Size(int& width, int& height)
{
    width = kWidth;
    height = kHeight;
}
