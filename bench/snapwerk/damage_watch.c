/* damage_watch: when the X screen changes, as the X server sees it (a Linux program, built
 * by bench/snapwerk_bench.sh with the host's C compiler).
 *
 *   damage_watch <log file> [least share of the screen, default 0.9]
 *
 * Watches the root window through the X DAMAGE extension (every window's drawing reaches
 * the screen through it). Each damage report (one event, or a run of events that the server
 * marks as belonging together) whose rectangles add up to at least the given share of the
 * screen is logged as one line, written out at once:
 *
 *   <wall-clock Unix ms, 3 decimals> <share of the screen> <centre pixel, 0xRRGGBB>
 *
 * The time is when the report arrived; the centre pixel is read right after it, so a line
 * tells what the change showed. The first line, "ready", is written once the watch is in
 * place. Runs until the display closes or the program is ended. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double NowUnixMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

static unsigned long CentrePixel(Display* display, Window root, int width, int height) {
  XImage* image = XGetImage(display, root, width / 2, height / 2, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: damage_watch <log file> [least share of the screen]\n");
    return 2;
  }
  const double least_share = argc > 2 ? atof(argv[2]) : 0.9;
  FILE* log = fopen(argv[1], "w");
  if (!log) {
    perror(argv[1]);
    return 1;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "damage_watch: cannot open the display\n");
    return 1;
  }
  int event_base = 0, error_base = 0;
  if (!XDamageQueryExtension(display, &event_base, &error_base)) {
    fprintf(stderr, "damage_watch: the X server has no DAMAGE extension\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  const int width = DisplayWidth(display, DefaultScreen(display));
  const int height = DisplayHeight(display, DefaultScreen(display));
  const double screen_area = (double)width * height;
  /* Raw rectangles: every drawing is reported, not only the first after a repair. */
  XDamageCreate(display, root, XDamageReportRawRectangles);
  XSync(display, False);
  fprintf(log, "ready\n");
  fflush(log);

  double covered = 0;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != event_base + XDamageNotify) continue;
    const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
    covered += (double)damage->area.width * damage->area.height;
    if (damage->more) continue; /* the rest of this report follows */
    const double arrived = NowUnixMs();
    const double share = covered / screen_area;
    covered = 0;
    if (share < least_share) continue;
    fprintf(log, "%.3f %.3f 0x%06lx\n", arrived, share, CentrePixel(display, root, width, height));
    fflush(log);
  }
}
