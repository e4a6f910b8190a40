// Every file the tool writes goes first to a temporary file in the target's
// folder and is renamed over the target only once it is complete and on
// disk: a full disk, a write error or an interrupted run leaves the target as
// it was (or absent), never cut off.
#pragma once

#include <stdexcept>
#include <string>

namespace qzclp {

// A temporary file beside path, renamed to path by commit(). Removed by the
// destructor when it was not committed.
class AtomicFile {
 public:
  // Creates the temporary file ".NAME.XXXXXX" in path's folder. Throws
  // std::runtime_error naming path when it cannot.
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const std::string& temporaryPath() const { return temp_; }
  // Appends text to the temporary file; every write is checked.
  void write(const std::string& text);
  // Flushes the temporary file to disk, gives it the usual permissions and
  // renames it to path. Throws Interrupted (interrupt.hpp), leaving path
  // alone, when the run was asked to stop before, and std::runtime_error
  // naming path and the system's reason when any step fails.
  void commit();

 private:
  std::string path_, temp_;
  int fd_ = -1;
  int slot_ = -1;  // in the list removeTemporaryFilesNow() reads
  bool committed_ = false;
};

// Writes text to path through an AtomicFile.
void writeFileAtomically(const std::string& path, const std::string& text);

// text in the gzip format, as gzip and every reader with zlib read it; path
// names the file in the error when zlib fails.
std::string gzipped(const std::string& text, const std::string& path);

// The error of a file that cannot be written: "PATH: cannot write the file
// (WHY)".
std::runtime_error cannotWrite(const std::string& path, const std::string& why);

// Removes the temporary files of every AtomicFile not yet committed. Safe in
// a signal handler (it only calls unlink).
void removeTemporaryFilesNow();

}  // namespace qzclp
