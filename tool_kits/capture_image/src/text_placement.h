// Where the text of a committed text box goes: the box scrolls while the text grows past its
// frame, and the committed text must still show every line typed. Pure; any thread.
#pragma once

#include <windows.h>

struct TextPlacement {
  RECT frame;  // the text unit's frame, client coordinates
  int scroll;  // pixels by which the text is scrolled up inside the frame
};

// `box`: the box's frame; `needed`: the height that every line of the text needs in that
// frame's width; `clip`: the selection (right and bottom inclusive); `box_scroll`: how far
// the box showed its text scrolled up. The frame grows downward as far as the selection
// allows, then upward; a text taller than the selection stays in the box's frame, scrolled
// as the box showed it, so that what is sent is what the screen showed.
TextPlacement PlaceCommittedText(const RECT& box, int needed, const RECT& clip, int box_scroll);
