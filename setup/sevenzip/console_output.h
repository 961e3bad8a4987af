// The extraction's console lines (one or two per item) through a buffered standard
// output. Unbuffered, each character of each line is a write of its own when standard
// output is a character device, and a large payload spends a fifth of its extraction
// time there.
//
// A BufferedConsole gives stdout a full buffer for its scope and, when the scope ends,
// writes out what is pending and puts the previous buffering back. Nothing is lost on
// the way out of a failure (the scope ends with the extraction), at a normal exit (the
// runtime flushes), nor on a crash: while the scope lasts, an unhandled-exception
// filter writes out the buffer before the previous filter runs. Only a process killed
// from outside loses what is pending, as it does with stdout redirected to a file.
//
// One scope at a time per process (the wrapper runs one extraction at a time), made
// and ended on one thread, while no other thread prints.
#pragma once

namespace SevenZip {
namespace intl {

class BufferedConsole {
 public:
  BufferedConsole();
  ~BufferedConsole();
  BufferedConsole(const BufferedConsole&) = delete;
  BufferedConsole& operator=(const BufferedConsole&) = delete;
};

}  // namespace intl
}  // namespace SevenZip
