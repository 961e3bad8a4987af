// hostwerk's own build of the shared argument checker: its error texts name this file.
#include "cvlogger/cvlogger.h"

namespace {
const wchar_t kHostwerkArgsUtilSource[] = CV_WFILE;
}  // namespace

#define ARGS_UTIL_SOURCE_FILE kHostwerkArgsUtilSource
#include "crashwerk/util/func_callback_args_util.cpp"
