#include "text_placement.h"

TextPlacement PlaceCommittedText(const RECT& box, int needed, const RECT& clip, int box_scroll) {
  TextPlacement placement{box, 0};
  RECT& frame = placement.frame;
  if (needed <= box.bottom - box.top) return placement;
  if (box.top + needed <= clip.bottom) {
    frame.bottom = box.top + needed;
  } else if (needed <= clip.bottom - clip.top) {
    frame.bottom = clip.bottom;
    frame.top = clip.bottom - needed;
  } else {
    placement.scroll = box_scroll;
  }
  return placement;
}
