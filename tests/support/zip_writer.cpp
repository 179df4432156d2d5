/*
 * Builds a zip on disk through libzip: the loop only queues entries, and zip_close then compresses
 * and writes them.
 */
#include "tests/support/zip_writer.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace nolt::testing {

void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  // ZIP_TRUNCATE starts from an empty archive, so entries of a zip already at the path do not
  // survive.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open failed for " + path);
  for (const auto& [name, bytes] : entries) {
    if (!name.empty() && name.back() == '/') {
      zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    // The source must outlive zip_close, which writes the archive: copy into libzip-owned memory.
    void* copy = std::malloc(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(copy));
    // The final 1 makes libzip release the copy with free(), hence malloc above.
    zip_source_t* source = zip_source_buffer(archive, copy, bytes.size(), 1);
    zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed for " + path);
}

}  // namespace nolt::testing
