/*
 * Writes each diagnostic as one flushed line, under a single mutex for both streams so that lines
 * from different threads cannot interleave.
 */
#include "core/common/log.h"

#include <cstdio>
#include <mutex>

namespace kestro::log {
namespace {
std::mutex g_mutex;

void write(std::FILE* stream, std::string_view line) {
  std::lock_guard lock(g_mutex);
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}
}  // namespace

void info(std::string_view line) { write(stdout, line); }
void warn(std::string_view line) { write(stderr, line); }

}  // namespace kestro::log
