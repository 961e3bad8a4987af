// The capture selection's geometry, free of windows: normalising and clipping the selected
// rectangle, which part of it a point hits, how a drag moves it, the cursor for each part,
// and where the darkening panels, the frame lines and the handles go.
//
// Rectangles are window client coordinates with right and bottom inclusive (a selection from
// (100, 100) to (299, 199) is 200 x 100 pixels). Pure functions; any thread.
#pragma once

#include <windows.h>

#include <vector>

// The phase in the two low bits of the window's track state.
enum TrackPhase : int { kTrackIdle = 0, kTrackDragging = 1, kTrackSelected = 3 };
constexpr int kTrackPhaseMask = 3;

// What part of the selection a point hits (the bits above the phase in the track state).
enum TrackHit : int {
  kHitNone = 0,
  kHitInside = 8,
  kHitLeft = 16,
  kHitRight = 32,
  kHitTop = 64,
  kHitBottom = 128,
  kHitTopRight = 256,
  kHitTopLeft = 512,
  kHitBottomRight = 1024,
  kHitBottomLeft = 2048,
};

inline int PhaseOf(int track_state) { return track_state & kTrackPhaseMask; }
inline int HitOf(int track_state) { return track_state & ~kTrackPhaseMask; }

// left <= right and top <= bottom.
RECT NormalizeSelection(const RECT& r);
// Normalised, then clipped to `client` (whose right and bottom are exclusive): the clipped
// selection ends at the client area's last column and row.
RECT ClipSelection(const RECT& r, const RECT& client);
// The part of the (normalised) selection `r` under (x, y), with a 3-pixel margin around the
// edges; corners win over edges, in the order top-left, top-right, bottom-left, bottom-right.
int HitTestSelection(const RECT& r, int x, int y);
// Moves the edges that `hit` names to (x, y), or the whole rectangle by the mouse's travel
// for kHitInside; kHitNone starts a new rectangle at the point. No clamping.
void ApplyTrackMove(RECT* r, int x, int y, int last_x, int last_y, int hit);
// The system cursor (an IDC_ name) for a hit.
LPCWSTR CursorForHit(int hit);

// A frame line or handle of the selection: its outer margin inside its parent, its size (or
// -1 to keep the layout's) and whether it shows.
struct SelectionMark {
  const wchar_t* name;
  int left;
  int top;
  int width;
  int height;
  bool shown;
};

// The sizes of the four darkening panels (each shown when its size is above 0) and the
// places of the frame lines and the eight handles, for the clipped selection `s` in a
// window whose client area is `client`, the marks' parent covering `parent`.
struct SelectionLayout {
  int left_panel_width = 0;
  int top_panel_height = 0;
  int right_panel_width = 0;
  int bottom_panel_height = 0;
  std::vector<SelectionMark> marks;
};
SelectionLayout LayoutSelection(const RECT& s, const RECT& client, const RECT& parent);
