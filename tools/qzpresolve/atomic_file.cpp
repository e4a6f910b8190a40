/*
 * Builds a file under a temporary name and moves it into place in one step. The constructor
 * creates the file and enters its path in a slot table, write() appends, and commit() syncs,
 * closes and renames. commit() gives up the descriptor, so no write may follow it. The slot table
 * is the state shared with removeTemporaryFilesNow(), which lets a signal handler delete files
 * whose destructors will not run.
 */
#include "atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <zlib.h>

#include "interrupt.hpp"

namespace qzclp {
namespace {

// The temporary files in progress, for a signal handler: fixed slots, each
// path written before its flag is raised.
constexpr int kSlots = 8;
constexpr std::size_t kPathRoom = 4096;
char g_tempPath[kSlots][kPathRoom];
volatile std::sig_atomic_t g_tempUsed[kSlots];

// Returns -1 when the path is too long or all slots are taken; the file still works, but a signal
// handler will not find it.
int claimSlot(const std::string& path) {
  if (path.size() >= kPathRoom) return -1;
  for (int k = 0; k < kSlots; ++k) {
    if (g_tempUsed[k] != 0) continue;
    std::memcpy(g_tempPath[k], path.c_str(), path.size() + 1);
    // Raised last, so a handler that interrupts the copy skips the half-written path.
    g_tempUsed[k] = 1;
    return k;
  }
  return -1;
}

void releaseSlot(int slot) {
  if (slot >= 0) g_tempUsed[slot] = 0;
}

}  // namespace

std::string gzipped(const std::string& text, const std::string& path) {
  z_stream z{};
  // 15 is the largest window; adding 16 asks zlib for a gzip header and trailer.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw cannotWrite(path, "zlib cannot start");
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // Checked after deflateEnd so that zlib's state is freed on failure too.
  if (rc != Z_STREAM_END) throw cannotWrite(path, "zlib failed");
  return out;
}

std::runtime_error cannotWrite(const std::string& path, const std::string& why) {
  return std::runtime_error(path + ": cannot write the file (" + why + ")");
}

AtomicFile::AtomicFile(const std::string& path) : path_(path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string name = ".";  // built in steps: g++ 12 warns wrongly on "." + name
  name += target.filename().string();
  name += ".XXXXXX";
  // For "out/model.mps" this is "out/.model.mps.XXXXXX". Staying in the target's folder keeps the
  // rename within one file system. mkstemp then replaces the Xs in temp_ itself.
  temp_ = (dir / name).string();
  fd_ = ::mkstemp(temp_.data());
  if (fd_ < 0) throw cannotWrite(path_, std::strerror(errno));
  slot_ = claimSlot(temp_);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  // Unlinked before the slot is released, so a signal in between still finds the path; a second
  // unlink merely fails.
  if (!committed_) ::unlink(temp_.c_str());
  releaseSlot(slot_);
}

void AtomicFile::write(const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    // write may take only part: 4 of 10 bytes leaves 6 for the next round.
    const ssize_t wrote = ::write(fd_, p, left);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      throw cannotWrite(path_, std::strerror(errno));
    }
    p += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
}

void AtomicFile::commit() {
  stopIfInterrupted();
  int error = 0;
  if (::fsync(fd_) != 0) error = errno;
  // mkstemp makes the file private; the result gets the usual permissions.
  if (error == 0) {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd_, 0666 & ~mask) != 0) error = errno;
  }
  // Closing can report a late write error; an earlier error is kept as the reason.
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error != 0) throw cannotWrite(path_, std::strerror(error));
  stopIfInterrupted();
  if (::rename(temp_.c_str(), path_.c_str()) != 0) throw cannotWrite(path_, std::strerror(errno));
  committed_ = true;
}

void writeFileAtomically(const std::string& path, const std::string& text) {
  AtomicFile file(path);
  file.write(text);
  file.commit();
}

void removeTemporaryFilesNow() {
  for (int k = 0; k < kSlots; ++k)
    if (g_tempUsed[k] != 0) ::unlink(g_tempPath[k]);
}

}  // namespace qzclp
