// Where the capture window's floating parts go, free of windows: the toolbar around the
// selection, the send-info bar above it, and the size tip beside the cursor. The window
// gathers the inputs (DPI-scaled gaps, monitor work area, cursor) and places the controls.
// Rectangles are client coordinates, right and bottom exclusive as control rectangles are.
// Pure functions; any thread.
#pragma once

#include <windows.h>

struct ToolbarInputs {
  RECT selection{};      // clipped selection (right and bottom inclusive)
  int min_width = 0;     // the toolbar's least width
  int height = 0;        // the toolbar's height (with the tool-options strip when shown)
  int gap = 0;           // g: the gap beside the selection when there is room on one side only
  int gap_both = 0;      // t: the gap when there is room on both sides
  POINT top_left{};      // the selection's corners in screen coordinates
  POINT bottom_right{};
  RECT work_area{};      // of the monitor nearest to the bottom-right corner
};

// Right-aligned with the selection (at the work area's left edge, with the least width, when
// that would cross it); below the selection when there is room, else above, else inside
// along its bottom.
RECT PlaceToolbar(const ToolbarInputs& in);

// The send-info bar: above the selection's left edge, or just inside its top when the
// selection touches the top of the screen; never past the screen's right edge. Where that
// place lies under the shown toolbar (`toolbar`; empty while it is hidden), as when neither
// fits below the selection, the bar goes above the toolbar, or without room there below it
// (inside the selection when the toolbar sits above it): who the capture goes to stays seen.
POINT PlaceSendInfoBar(const RECT& selection, int bar_width, int bar_height, int gap, int screen_width,
                       const RECT& toolbar);

// The size tip of w x h at `cursor` (client coordinates): above and left of the cursor while
// it is inside the selection, below and right otherwise, flipped near the screen's edges.
RECT PlaceSizeTip(const RECT& selection, POINT cursor, int w, int h, int distance, int screen_width,
                  int screen_height);
