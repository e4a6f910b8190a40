/*
 * Saves a ToolState as one framed binary file and reads it back. Writing serialises the fields
 * into a payload, deflates it, puts the header before it and appends a hash of everything so far.
 * Reading goes the other way: it settles the frame's size and hash first, then inflates if the
 * version calls for it, and only then parses fields. Writer and reader must keep the same field
 * order and widths, because fields carry no tags.
 */
#include "state_file.hpp"

#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "atomic_file.hpp"

namespace qzclp {
namespace {

constexpr char kMagic[8] = {'Q', 'Z', 'P', 'S', 'T', 'A', 'T', 'E'};
// Version 2 deflates the payload; version 1 (stored as it is) is still read.
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kStoredVersion = 1;
// The magic word, the version and the length, 20 bytes in both versions. The inflated length of
// version 2 is not part of this; it counts towards the announced length.
constexpr std::size_t kHeader = 8 + 4 + 8;
// Deflate makes no more than about 1032 bytes of one.
constexpr std::uint64_t kMostInflation = 1032;
constexpr std::size_t kChecksum = 8;

// The size argument lets the reader hash just the part of the file before the checksum. Going
// through unsigned char keeps bytes of 0x80 and above from being sign-extended into the upper bits
// of the hash.
std::uint64_t fnv1a(const std::string& data, std::size_t size) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t k = 0; k < size; ++k) {
    h ^= static_cast<unsigned char>(data[k]);
    h *= 1099511628211ull;
  }
  return h;
}

// The lowest byte goes first whatever the machine's byte order: a value of 258 in 4 bytes becomes
// 02 01 00 00.
void put(std::string& out, std::uint64_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
}
void putString(std::string& out, const std::string& s) {
  put(out, s.size(), 4);
  out += s;
}

// Reads the payload front to back; every length is checked against what is
// left before anything is allocated for it.
class Reader {
 public:
  // Path and data are kept as references, so both must outlive the Reader. The range must satisfy
  // begin <= end <= data.size().
  Reader(const std::string& path, const std::string& data, std::size_t begin, std::size_t end)
      : path_(path), data_(data), at_(begin), end_(end) {}
  std::uint64_t number(int bytes, const char* what) {
    need(static_cast<std::size_t>(bytes), what);
    std::uint64_t v = 0;
    // Going from the last byte down to the first undoes the writer's order: 02 01 00 00 gives 1,
    // then 258. The position moves only after the whole number is read.
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(data_[at_ + k]);
    at_ += static_cast<std::size_t>(bytes);
    return v;
  }
  std::string bytes(std::uint64_t count, const char* what) {
    need(count, what);
    std::string s = data_.substr(at_, static_cast<std::size_t>(count));
    at_ += static_cast<std::size_t>(count);
    return s;
  }
  std::string string(const char* what) { return bytes(number(4, what), what); }
  std::vector<std::string> names(const char* what) {
    // The count is tested before reserve, so a corrupt one cannot ask for a huge allocation. With
    // 40 bytes left, at most 10 names pass, and each name's own length is still checked as it is
    // read.
    const std::uint64_t count = number(4, what);
    // Each name takes at least its 4-byte length.
    if (count > (end_ - at_) / 4) fail(std::string(what) + ": more than the file holds");
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t k = 0; k < count; ++k) out.push_back(string(what));
    return out;
  }
  bool done() const { return at_ == end_; }
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(path_ + ": " + what);
  }

 private:
  void need(std::uint64_t count, const char* what) const {
    // Comparing with the remainder avoids the overflow that at_ + count could have for a huge
    // 64-bit count. The subtraction cannot wrap, because at_ moves only after this check and so
    // never passes end_.
    if (count > end_ - at_) fail(std::string("the state is cut short in ") + what);
  }
  const std::string& path_;
  const std::string& data_;
  std::size_t at_, end_;
};

// The payload deflated at zlib's fastest level: the records are mostly
// small integers and repeated bounds, which the fastest level takes to a
// quarter in a second per 160 MB.
std::string deflated(const std::string& path, const std::string& payload) {
  // The buffer starts at zlib's worst-case size. compress2 then replaces size with the bytes
  // really used, and the string is cut to that.
  uLongf size = compressBound(payload.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(payload.data()), payload.size(),
                Z_BEST_SPEED) != Z_OK)
    throw std::runtime_error(path + ": cannot write the file (zlib failed)");
  out.resize(size);
  return out;
}

}  // namespace

void writeStateFile(const std::string& path, const ToolState& s) {
  std::string payload;
  putString(payload, s.modelName);
  putString(payload, s.constantColumn);
  payload.push_back(static_cast<char>((s.objsenseSection ? 1 : 0) | (s.rangeColumns ? 2 : 0)));
  put(payload, s.rowNames.size(), 4);
  for (const std::string& name : s.rowNames) putString(payload, name);
  put(payload, s.colNames.size(), 4);
  for (const std::string& name : s.colNames) putString(payload, name);
  put(payload, s.presolver.size(), 8);
  payload += s.presolver;

  const std::string packed = deflated(path, payload);
  std::string out(kMagic, sizeof kMagic);
  put(out, kVersion, 4);
  // The 8 extra bytes are the payload length written next, which the reader counts as part of the
  // announced length.
  put(out, packed.size() + 8, 8);
  put(out, payload.size(), 8);
  out += packed;
  // The hash is computed before put appends anything, so it covers the magic word, the header and
  // the deflated bytes but not itself.
  put(out, fnv1a(out, out.size()), 8);
  writeFileAtomically(path, out);
}

ToolState readStateFile(const std::string& path) {
  // The error_code overloads keep filesystem failures from throwing their own exception type; they
  // end in the one-line messages here.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw std::runtime_error(path + ": no such file");
  if (!std::filesystem::is_regular_file(path, ec)) throw std::runtime_error(path + ": not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open the file (" + std::strerror(errno) + ")");
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error(path + ": cannot read the file");

  Reader frame(path, data, 0, data.size());
  if (data.size() < 8 || data.compare(0, 8, kMagic, 8) != 0)
    frame.fail("not a qzpresolve state file (no magic word \"QZPSTATE\" at its start)");
  if (data.size() < kHeader + kChecksum)
    frame.fail("truncated: " + std::to_string(data.size()) + " bytes, less than a header");
  frame.bytes(8, "the magic word");
  const std::uint64_t version = frame.number(4, "the version");
  if (version != kVersion && version != kStoredVersion)
    frame.fail("state format version " + std::to_string(version) + ", this build reads versions " +
               std::to_string(kStoredVersion) + " and " + std::to_string(kVersion));
  const std::uint64_t length = frame.number(8, "the length");
  // The size check above keeps this subtraction from wrapping. A file of 100 bytes has room for
  // 72, and the announced length must be exactly that: more means a truncated file, less means
  // trailing bytes.
  const std::size_t room = data.size() - kHeader - kChecksum;
  if (length > room)
    frame.fail("truncated: " + std::to_string(data.size()) + " bytes, the header announces " +
               std::to_string(length + kHeader + kChecksum));
  if (length < room)
    frame.fail(std::to_string(room - length) + " bytes past the end the header announces");
  const std::size_t checked = kHeader + static_cast<std::size_t>(length);
  Reader tail(path, data, checked, data.size());
  // The hash is checked before any payload field is used or any inflated buffer is allocated. The
  // version and length have to be read earlier, since they decide whether the layout is known and
  // where the hash lies.
  if (fnv1a(data, checked) != tail.number(8, "the checksum"))
    frame.fail("checksum mismatch (the file is corrupted)");

  std::string inflated;
  std::size_t begin = kHeader, end = checked;
  if (version == kVersion) {
    Reader packed(path, data, kHeader, checked);
    const std::uint64_t size = packed.number(8, "the payload's length");
    // This cannot wrap: reading the 8-byte size just before has already failed if length was below
    // 8.
    const std::uint64_t stored = length - 8;
    // Bounds the allocation below by what the stored bytes could yield: 100 deflated bytes allow
    // at most 103264.
    if (size > kMostInflation * stored + 64)
      frame.fail("a payload of " + std::to_string(size) + " bytes cannot come from " +
                 std::to_string(stored) + " deflated ones (the file is corrupted)");
    inflated.resize(static_cast<std::size_t>(size));
    // On entry got is the buffer's capacity, and on return the bytes produced. A stream that ends
    // early can still return Z_OK, so the two sizes are compared as well.
    uLongf got = static_cast<uLongf>(size);
    if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &got,
                   reinterpret_cast<const Bytef*>(data.data() + kHeader + 8),
                   static_cast<uLong>(stored)) != Z_OK ||
        got != size)
      frame.fail("the payload does not inflate to the " + std::to_string(size) +
                 " bytes the header announces (the file is corrupted)");
    begin = 0;
    end = inflated.size();
  }
  // For version 1 the fields are parsed in place within the file's bytes, between the header and
  // the checksum. The Reader refers to this string, so inflated is declared outside the version 2
  // block.
  const std::string& payload = version == kVersion ? inflated : data;
  Reader r(path, payload, begin, end);
  ToolState s;
  s.modelName = r.string("the model name");
  s.constantColumn = r.string("the constant column");
  const std::uint64_t flags = r.number(1, "the flags");
  if (flags > 3) r.fail("unknown flags " + std::to_string(flags));
  s.objsenseSection = (flags & 1) != 0;
  s.rangeColumns = (flags & 2) != 0;
  s.rowNames = r.names("the row names");
  s.colNames = r.names("the column names");
  // The inner call reads the length and moves past it before bytes takes that many. Any payload
  // left afterwards is an error.
  s.presolver = r.bytes(r.number(8, "the presolver's state"), "the presolver's state");
  if (!r.done()) r.fail("bytes behind the presolver's state");
  return s;
}

}  // namespace qzclp
