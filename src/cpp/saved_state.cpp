// Saving and restoring a Presolver's state (the format is described in
// qzpresolve.hpp). Every member of Presolver::State is one field of the
// table forEachField; the saver and the loader both walk that table, so a
// member added to the state and to the table is saved and restored whole.
// A restored state is checked as a whole before it replaces the presolver's:
// ts_pstsol indexes by the codes and positions it reads, so each of them is
// brought into its range first.
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "cpp/presolver_state.hpp"
#include "cpp/validate.hpp"
#include "qzpresolve.h"
#include "qzpresolve.hpp"

namespace qz {
namespace {

// Turns a presolved state into one self-describing byte string and back. Saving walks the field
// table with a Saver that appends each member to a body, then frames that body with a header in
// front and a checksum behind. Restoring runs the other way: parseFrame cuts the bytes into named
// views, a Loader hands them to the members by name, and checkState tests the result. The views
// point into the caller's bytes, so those must outlive the Loader. All failures are thrown before
// the final move into the presolver, which therefore keeps its old state when a restore fails.
constexpr char kMagic[8] = {'Q', 'Z', 'S', 'T', 'A', 'T', 'E', '1'};
// parseFrame accepts exactly this number, so a change to the frame or to the field encoding needs
// a new one.
constexpr std::uint32_t kFormatVersion = 1;
// Magic, version, field count, body length.
constexpr std::size_t kHeaderSize = 8 + 4 + 4 + 8;
constexpr std::size_t kChecksumSize = 8;

// These numbers are written into the saved bytes as each field's type. Renumbering them would make
// existing states read as the wrong type.
enum FieldType : std::uint8_t { kInt32 = 1, kFloat64 = 2, kBytes = 3 };

const char* typeName(std::uint8_t type) {
  switch (type) {
    case kInt32: return "int32";
    case kFloat64: return "float64";
    case kBytes: return "bytes";
  }
  return "unknown";
}
// Whatever is neither bytes nor int32 counts as 8 bytes wide, so a type read from input must be
// checked first, as parseFrame does.
std::size_t elementSize(std::uint8_t type) { return type == kBytes ? 1 : type == kInt32 ? 4 : 8; }

// The bytes of the parameter block that a state keeps: everything before the
// message buffer (the buffer and the callback pointer belong to one run).
constexpr std::size_t kParamsBytes = offsetof(PresolveParams, msgBuffer);

// The 64-bit FNV-1a hash: each byte is xored in before the multiplication, and the product is
// meant to wrap modulo 2^64. Changing the constants or the order of the two steps makes every
// existing state fail its checksum.
std::uint64_t fnv1a(const unsigned char* data, std::size_t size) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t k = 0; k < size; ++k) {
    h ^= data[k];
    h *= 1099511628211ull;
  }
  return h;
}

[[noreturn]] void fail(const std::string& what) {
  throw std::invalid_argument("saved state: " + what);
}

// Header and elements are written byte by byte with shifts, but the parameter block is copied raw
// from memory in the machine's own byte order. That copy is what ties a state to little-endian
// machines.
void requireLittleEndian() {
  if constexpr (std::endian::native != std::endian::little)
    throw std::logic_error("saved states are little-endian; this machine is not");
}

// Little-endian encoding of the header and of the elements.
void putU64(std::string& out, std::uint64_t v) {
  // The lowest byte goes first: 258 = 0x0102 becomes 02 01 followed by six zero bytes.
  for (int k = 0; k < 8; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
}
void putU32(std::string& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
}
std::uint64_t getU64(const unsigned char* p) {
  std::uint64_t v = 0;
  // Starts at the highest byte, so that each shift makes room for the next lower one: from 02 01
  // 00 ... the last two steps give 1, then 1 * 256 + 2 = 258. Reading single bytes also means p
  // needs no alignment.
  for (int k = 7; k >= 0; --k) v = (v << 8) | p[k];
  return v;
}
std::uint32_t getU32(const unsigned char* p) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | p[k];
  return v;
}

// The fields of a state, in the order they are saved. The visitor is called
// with a name and a member; members of an LP are named "<prefix>.<member>".
template <class Visitor>
void visitLP(Visitor& v, const std::string& prefix, LP& lp) {
  // The names are the keys the Loader looks up, so renaming one makes older states fail with a
  // missing field, while reordering the calls only moves bytes. The prefix keeps the two LPs apart
  // from each other and from the state's own colStart and value.
  v(prefix + ".numRows", lp.numRows);
  v(prefix + ".numCols", lp.numCols);
  v(prefix + ".colStart", lp.colStart);
  v(prefix + ".rowIndex", lp.rowIndex);
  v(prefix + ".value", lp.value);
  v(prefix + ".cost", lp.cost);
  v(prefix + ".colLower", lp.colLower);
  v(prefix + ".colUpper", lp.colUpper);
  v(prefix + ".rowLower", lp.rowLower);
  v(prefix + ".rowUpper", lp.rowUpper);
  v(prefix + ".integer", lp.integer);
  v(prefix + ".objOffset", lp.objOffset);
  v(prefix + ".sense", lp.sense);
}

// (The state type is a template parameter: Presolver::State is private, and
// only the presolver's own members name it.)
template <class Visitor, class StateT>
void forEachField(Visitor& v, StateT& s) {
  // One template serves both directions: a Saver reads the member it is given, a Loader overwrites
  // it. A new member's type needs a fitting overload in both classes, and its name must be unique,
  // since parseFrame refuses a name that appears twice.
  v("options", s.options);
  v("outcome", s.outcome);
  visitLP(v, "original", s.original);
  v("sign", s.sign);
  visitLP(v, "reduced", s.reduced);
  v("originalRows", s.originalRows);
  v("originalCols", s.originalCols);
  v("params", s.params);
  v("scaleSwitch", s.scaleSwitch);
  v("n", s.n);
  v("m", s.m);
  v("elimCount", s.elimCount);
  v("lo", s.lo);
  v("up", s.up);
  v("scale", s.scale);
  v("status", s.status);
  v("elimList", s.elimList);
  v("obj", s.obj);
  v("rowShift", s.rowShift);
  v("boundCode", s.boundCode);
  v("colStart", s.colStart);
  v("rowIdx", s.rowIdx);
  v("value", s.value);
}

// The options as saved: the log sink belongs to the process.
std::vector<int> optionWords(const Options& o) {
  // The order of these four words is part of the format: the Loader's Options overload reads them
  // back by position.
  return {o.procedureMask, static_cast<int>(o.boundMode), o.scaling ? 1 : 0, o.messageLevel};
}

// The writing visitor. Overloads for scalars, enums, options, the parameter block and text all
// convert to one of the three vector overloads, so only those touch the encoding. It appends to a
// string it does not own, which must outlive it.
class Saver {
 public:
  explicit Saver(std::string& body) : body_(body) {}
  int count() const { return count_; }

  void operator()(const std::string& name, const std::vector<int>& v) {
    head(name, kInt32, v.size());
    // The cast keeps the bit pattern of negative numbers: -1 is stored as ff ff ff ff, and the
    // Loader's cast back gives -1 again. Status codes depend on this.
    for (int x : v) putU32(body_, static_cast<std::uint32_t>(x));
  }
  void operator()(const std::string& name, const std::vector<double>& v) {
    head(name, kFloat64, v.size());
    // Storing the bits instead of a decimal text brings every double back exactly, including
    // infinite bounds in the LPs and the sign of a zero.
    for (double x : v) putU64(body_, std::bit_cast<std::uint64_t>(x));
  }
  void operator()(const std::string& name, const std::vector<char>& v) {
    head(name, kBytes, v.size());
    body_.append(v.data(), v.size());
  }
  // A scalar is an array of length 1 in the saved bytes; Loader::scalar insists on that length.
  void operator()(const std::string& name, int v) { (*this)(name, std::vector<int>{v}); }
  void operator()(const std::string& name, double v) { (*this)(name, std::vector<double>{v}); }
  template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
  void operator()(const std::string& name, E v) {
    (*this)(name, static_cast<int>(v));
  }
  void operator()(const std::string& name, const Options& o) { (*this)(name, optionWords(o)); }
  void operator()(const std::string& name, const PresolveParams& p) {
    // Raw memory, so the bytes mean something only to a build with the same struct layout.
    // restoreState compares the library version and the Loader the block's size for that reason.
    const char* bytes = reinterpret_cast<const char*>(&p);
    (*this)(name, std::vector<char>(bytes, bytes + kParamsBytes));
  }
  void operator()(const std::string& name, const std::string& text) {
    (*this)(name, std::vector<char>(text.begin(), text.end()));
  }

 private:
  // Each field is a length byte, the name, a type byte, an 8-byte element count and then the
  // elements. A field named "n" holding one int32 takes 1 + 1 + 1 + 8 + 4 = 15 bytes. The single
  // length byte limits a name to 255 characters.
  void head(const std::string& name, std::uint8_t type, std::size_t count) {
    body_.push_back(static_cast<char>(name.size()));
    body_ += name;
    body_.push_back(static_cast<char>(type));
    putU64(body_, count);
    ++count_;
  }
  std::string& body_;
  int count_ = 0;
};

// A view of one field's elements inside the saved bytes. It owns nothing, count is in elements and
// not bytes, and data may be unaligned, so elements are read through getU32 and getU64.
struct RawField {
  std::uint8_t type;
  std::size_t count;
  const unsigned char* data;
};

// The reading visitor, the mirror of Saver. Each member takes its field out of the map by name, so
// the order in the saved bytes does not matter, and whatever remains after the walk is unknown to
// the table.
class Loader {
 public:
  explicit Loader(std::map<std::string, RawField> fields) : fields_(std::move(fields)) {}

  void operator()(const std::string& name, std::vector<int>& v) {
    const RawField f = take(name, kInt32);
    // parseFrame has already measured the count against the bytes present, so a wrong count cannot
    // ask for a huge allocation or a read past the end here.
    v.resize(f.count);
    for (std::size_t k = 0; k < f.count; ++k)
      v[k] = static_cast<int>(getU32(f.data + 4 * k));
  }
  void operator()(const std::string& name, std::vector<double>& v) {
    const RawField f = take(name, kFloat64);
    v.resize(f.count);
    for (std::size_t k = 0; k < f.count; ++k)
      v[k] = std::bit_cast<double>(getU64(f.data + 8 * k));
  }
  void operator()(const std::string& name, std::vector<char>& v) {
    const RawField f = take(name, kBytes);
    v.assign(f.data, f.data + f.count);
  }
  void operator()(const std::string& name, int& v) { v = scalar<int>(name); }
  void operator()(const std::string& name, double& v) { v = scalar<double>(name); }
  template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
  void operator()(const std::string& name, E& v) {
    // Any int passes this cast. The range is tested later: checkState does it for the outcome,
    // validateLP for the sense of each LP.
    v = static_cast<E>(scalar<int>(name));
  }
  void operator()(const std::string& name, Options& o) {
    std::vector<int> words;
    (*this)(name, words);
    if (words.size() != 4) fail("field 'options' has " + std::to_string(words.size()) +
                                " entries, expected 4");
    // Tested before the cast below, so that boundMode only ever receives one of its three values.
    if (words[1] < 0 || words[1] > 2)
      fail("field 'options': bound mode " + std::to_string(words[1]) + " is not 0, 1 or 2");
    if (words[2] != 0 && words[2] != 1)
      fail("field 'options': scaling switch " + std::to_string(words[2]) + " is not 0 or 1");
    o.procedureMask = words[0];
    o.boundMode = static_cast<BoundMode>(words[1]);
    o.scaling = words[2] == 1;
    o.messageLevel = words[3];
  }
  void operator()(const std::string& name, PresolveParams& p) {
    std::vector<char> bytes;
    (*this)(name, bytes);
    if (bytes.size() != kParamsBytes)
      fail("field 'params' has " + std::to_string(bytes.size()) + " bytes, this build's "
           "parameter block " + std::to_string(kParamsBytes));
    // The copy covers only the leading bytes of the block; resetting it first leaves the message
    // buffer and what follows it initialised.
    p = PresolveParams{};
    std::memcpy(&p, bytes.data(), kParamsBytes);
  }
  void operator()(const std::string& name, std::string& text) {
    std::vector<char> bytes;
    (*this)(name, bytes);
    text.assign(bytes.begin(), bytes.end());
  }

  // After the walk: a field no member took belongs to another version.
  void finish() const {
    if (!fields_.empty()) fail("unknown field '" + fields_.begin()->first + "'");
  }

 private:
  // Removing the field on the way out is what lets finish() recognise leftovers. It also means a
  // name can be taken only once; a second request reports it as missing.
  RawField take(const std::string& name, std::uint8_t type) {
    const auto it = fields_.find(name);
    if (it == fields_.end()) fail("field '" + name + "' is missing");
    // Copied before the erase below, which destroys the map's entry.
    const RawField f = it->second;
    if (f.type != type)
      fail("field '" + name + "' is " + typeName(f.type) + ", expected " + typeName(type));
    fields_.erase(it);
    return f;
  }
  template <class T>
  T scalar(const std::string& name) {
    std::vector<T> v;
    (*this)(name, v);
    if (v.size() != 1)
      fail("field '" + name + "' has " + std::to_string(v.size()) + " entries, expected 1");
    return v[0];
  }
  std::map<std::string, RawField> fields_;
};

// Splits a saved state into its fields after checking the frame: magic word,
// version, length and checksum, in that order, so that a foreign file is
// named as such before it is called corrupted.
std::map<std::string, RawField> parseFrame(std::string_view saved) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(saved.data());
  const std::size_t size = saved.size();
  // The length test comes first so that memcmp never reads beyond a shorter input.
  if (size < 8 || std::memcmp(bytes, kMagic, 8) != 0)
    fail("not a qzpresolve state (no magic word \"QZSTATE1\" at its start)");
  if (size < kHeaderSize + kChecksumSize)
    fail("truncated: " + std::to_string(size) + " bytes, less than a header");
  const std::uint32_t version = getU32(bytes + 8);
  if (version != kFormatVersion)
    fail("format version " + std::to_string(version) + ", this build reads version " +
         std::to_string(kFormatVersion));
  const std::uint32_t fieldCount = getU32(bytes + 12);
  const std::uint64_t bodySize = getU64(bytes + 16);
  const std::uint64_t expected = kHeaderSize + kChecksumSize;
  // Subtracting on this side cannot wrap, because size is known to be at least 32 by now, whereas
  // adding to an arbitrary bodySize could. With 100 bytes there is room for a body of 68: a header
  // announcing 70 is truncated, one announcing 60 leaves 8 bytes over.
  if (bodySize > size - expected)
    fail("truncated: " + std::to_string(size) + " bytes, the header announces " +
         std::to_string(bodySize + expected));
  if (bodySize < size - expected)
    fail(std::to_string(size - expected - bodySize) + " bytes past the end the header announces");
  const std::size_t checked = kHeaderSize + static_cast<std::size_t>(bodySize);
  // The hash covers the header as well as the body, so a changed field count is caught here too.
  if (fnv1a(bytes, checked) != getU64(bytes + checked))
    fail("checksum mismatch (the state is corrupted)");

  std::map<std::string, RawField> fields;
  const unsigned char* p = bytes + kHeaderSize;
  const unsigned char* end = bytes + checked;
  for (std::uint32_t k = 0; k < fieldCount; ++k) {
    const std::string where = "field " + std::to_string(k + 1) + " of " +
                              std::to_string(fieldCount);
    if (end - p < 1) fail(where + ": past the end of the fields");
    const std::size_t nameLength = *p++;
    // The name, the type byte and the 8-byte count must all be present before any of them is read.
    if (static_cast<std::size_t>(end - p) < nameLength + 1 + 8)
      fail(where + ": past the end of the fields");
    std::string name(reinterpret_cast<const char*>(p), nameLength);
    p += nameLength;
    const std::uint8_t type = *p++;
    if (type != kInt32 && type != kFloat64 && type != kBytes)
      fail("field '" + name + "': unknown type " + std::to_string(type));
    const std::uint64_t count = getU64(p);
    p += 8;
    // Dividing the remaining bytes avoids the overflow that count * elementSize could hit with a
    // huge count. With 20 bytes left a float64 field may have at most 2 entries. The INT_MAX limit
    // keeps array lengths within int.
    const std::uint64_t room = static_cast<std::uint64_t>(end - p) / elementSize(type);
    if (count > room || count > static_cast<std::uint64_t>(INT_MAX))
      fail("field '" + name + "': " + std::to_string(count) + " entries, more than the state holds");
    // Without this test the assignment below would silently let the later field replace the
    // earlier one.
    if (fields.count(name) != 0) fail("field '" + name + "' appears twice");
    fields[name] = {type, static_cast<std::size_t>(count), p};
    p += count * elementSize(type);
  }
  if (p != end) fail(std::to_string(end - p) + " bytes behind the last field");
  return fields;
}

std::string str(long long v) { return std::to_string(v); }

template <class T>
void checkLength(const std::vector<T>& v, const char* name, long long expected, const char* as) {
  if (static_cast<long long>(v.size()) != expected)
    fail("field '" + std::string(name) + "' has " + str(static_cast<long long>(v.size())) +
         " entries, expected " + as + " = " + str(expected));
}

void checkFiniteArray(const std::vector<double>& v, const char* name) {
  for (std::size_t k = 0; k < v.size(); ++k)
    if (!std::isfinite(v[k]))
      fail("field '" + std::string(name) + "': entry " + str(static_cast<long long>(k + 1)) +
           " is not finite");
}

// Whether a removed item's status is a code postsolve knows, with the item it
// names (a merge partner, the column of a row singleton, a duplicate row's
// twin) inside the problem.
bool knownColumnCode(int s, int n) { return s >= -19 || (s <= -20 && s >= -19 - n); }
// Codes from -14 down name one of n columns, codes from -20 - n down one of m rows, with a gap
// between the two ranges. For n = 3 and m = 2 that is -14..-16 and -23..-24, so -17..-22 are
// unknown.
bool knownRowCode(int s, int n, int m) {
  return s >= -13 || (s <= -14 && s >= -13 - n) ||
         (s <= -20 - n && static_cast<long long>(s) >= -19LL - n - m);
}

// The whole state, checked before it is used: what postsolve() and ts_pstsol
// index by must lie in its range, the arrays must have the lengths the
// presolver gave them, and the two LPs and the index maps must fit together.
template <class StateT>
void checkState(const StateT& s) {
  if (s.outcome != Outcome::reduced && s.outcome != Outcome::empty)
    fail("the outcome is " + std::string(toString(s.outcome)) +
         ", a state to postsolve has reduced or empty");
  // Comes before everything that follows: the later tests rely on numCols and numRows not being
  // negative. The exception is rethrown only to say which of the two LPs is at fault.
  try {
    detail::validateLP(s.original);
  } catch (const std::invalid_argument& e) {
    fail(std::string("the original LP: ") + e.what());
  }
  try {
    detail::validateLP(s.reduced);
  } catch (const std::invalid_argument& e) {
    fail(std::string("the reduced LP: ") + e.what());
  }
  if (s.reduced.sense != s.original.sense) fail("the reduced LP has another sense than the original");
  if (s.sign != (s.original.sense == Sense::maximise ? -1.0 : 1.0))
    fail("field 'sign' does not match the original LP's sense");
  const int n = s.n, m = s.m;
  if (n != s.original.numCols || m != s.original.numRows)
    fail("n = " + str(n) + " and m = " + str(m) + ", the original LP has " +
         str(s.original.numCols) + " columns and " + str(s.original.numRows) + " rows");
  // Summed in 64 bits, since two valid ints can add up to more than INT_MAX. Once the next test
  // has passed, n + m may be written in plain int, as it is below.
  const long long items = static_cast<long long>(n) + m;
  if (items > INT_MAX) fail("n + m is beyond the library's 32-bit range");
  // An array over nothing still has one slot. For n = 0 and m = 4 the item arrays have 4 entries,
  // the column arrays 1 and the row arrays 4. colStart needs no such rule, having n + 1 entries.
  const long long itemSlots = items > 0 ? items : 1;
  const long long colSlots = n > 0 ? n : 1, rowSlots = m > 0 ? m : 1;

  const PresolveParams& p = s.params;
  if (p.numCols != n || p.numRows != m || p.numItems != n + m)
    fail("the parameter block has " + str(p.numCols) + " columns and " + str(p.numRows) +
         " rows, the state " + str(n) + " and " + str(m));
  if (!(std::isfinite(p.infValue) && std::isfinite(p.infBound) && p.infBound > 0 &&
        p.infValue >= p.infBound))
    fail("the parameter block's infinity is not a positive finite bound");
  for (double tol : {p.zeroTol, p.fixTol, p.feasTol})
    if (!(std::isfinite(tol) && tol >= 0)) fail("the parameter block has a tolerance that is no number");

  // All lengths are settled before any loop below indexes these arrays.
  checkLength(s.lo, "lo", itemSlots, "n + m");
  checkLength(s.up, "up", itemSlots, "n + m");
  checkLength(s.scale, "scale", itemSlots, "n + m");
  checkLength(s.status, "status", itemSlots, "n + m");
  checkLength(s.elimList, "elimList", itemSlots, "n + m");
  checkLength(s.obj, "obj", colSlots, "n");
  checkLength(s.boundCode, "boundCode", colSlots, "n");
  checkLength(s.rowShift, "rowShift", rowSlots, "m");
  checkLength(s.colStart, "colStart", static_cast<long long>(n) + 1, "n + 1");
  checkLength(s.value, "value", static_cast<long long>(s.rowIdx.size()), "the length of rowIdx");
  for (const auto& [array, name] :
       {std::pair{&s.lo, "lo"}, {&s.up, "up"}, {&s.scale, "scale"}, {&s.obj, "obj"},
        {&s.rowShift, "rowShift"}, {&s.value, "value"}})
    checkFiniteArray(*array, name);
  for (long long k = 0; k < items; ++k)
    if (s.scale[k] == 0.0) fail("field 'scale': entry " + str(k + 1) + " is 0");

  // The column file: areas in order, inside rowIdx, with row numbers 1..m.
  if (s.colStart[0] != 1) fail("field 'colStart': entry 1 is " + str(s.colStart[0]) + ", expected 1");
  // With the first start at 1, a sequence that never falls keeps every column's area at a valid
  // 1-based position. Equal neighbours are an empty column.
  for (int j = 0; j < n; ++j)
    if (s.colStart[j + 1] < s.colStart[j])
      fail("field 'colStart': entry " + str(j + 2) + " lies below entry " + str(j + 1));
  // The last start is one past the file's end: colStart[n] = 8 means 7 entries. rowIdx may be
  // longer, and the row numbers behind the end are not looked at.
  if (static_cast<long long>(s.colStart[n]) - 1 > static_cast<long long>(s.rowIdx.size()))
    fail("field 'colStart': the column file ends at " + str(s.colStart[n] - 1) +
         ", rowIdx has " + str(static_cast<long long>(s.rowIdx.size())) + " entries");
  for (int q = 1; q < s.colStart[n]; ++q)
    if (s.rowIdx[q - 1] < 1 || s.rowIdx[q - 1] > m)
      fail("field 'rowIdx': entry " + str(q) + " is row " + str(s.rowIdx[q - 1]) +
           ", outside 1.." + str(m));

  // The elimination list: distinct items, each removed.
  if (s.elimCount < 0 || s.elimCount > items)
    fail("field 'elimCount' is " + str(s.elimCount) + ", outside 0..n + m = " + str(items));
  // One mark per item, so that an item listed twice is found in a single pass over the list.
  std::vector<char> listed(static_cast<std::size_t>(itemSlots), 0);
  for (int t = 0; t < s.elimCount; ++t) {
    const int k = s.elimList[t];
    if (k < 1 || k > items)
      fail("field 'elimList': entry " + str(t + 1) + " is item " + str(k) + ", outside 1.." +
           str(items));
    if (listed[k - 1]) fail("field 'elimList': item " + str(k) + " is listed twice");
    listed[k - 1] = 1;
    // A status of -1 or above means the item is still active. An empty column is not active
    // either, yet it must not appear in this list.
    if (s.status[k - 1] >= -1 || s.status[k - 1] == QZ_STATUS_EMPTY_COLUMN)
      fail("field 'elimList': item " + str(k) + " has the status " + str(s.status[k - 1]) +
           " of an item not removed by a reduction");
    const int code = s.status[k - 1];
    // Such a column must have a row item directly after it. With n = 3, a column with code -4 at t
    // = 0 needs elimList[1] to be 4 or more. The test on t + 1 comes first, so a column at the end
    // of the list is refused without reading beyond it.
    if (k <= n && (code == -4 || code == -10) &&
        (t + 1 >= s.elimCount || s.elimList[t + 1] <= n))
      fail("field 'elimList': column " + str(k) + " left with a row, and no row follows it");
  }
  // Runs over all items, not just the listed ones. The empty-column code is accepted for columns
  // only.
  for (int k = 1; k <= n + m; ++k) {
    const int code = s.status[k - 1];
    const bool known = k <= n ? knownColumnCode(code, n) || code == QZ_STATUS_EMPTY_COLUMN
                              : knownRowCode(code, n, m);
    if (!known) fail("field 'status': item " + str(k) + " has the unknown code " + str(code));
  }

  // The reduced LP is the active items in their order.
  std::vector<int> activeCols, activeRows;
  // Positions are 0-based here, unlike the item numbers above. Statuses 0, -5, -1 for three
  // columns give activeCols = {0, 2}.
  for (int j = 0; j < n; ++j)
    if (s.status[j] >= -1) activeCols.push_back(j);
  for (int i = 0; i < m; ++i)
    if (s.status[n + i] >= -1) activeRows.push_back(i);
  // Comparing whole vectors covers length, order and content at once, so the maps need no range
  // check of their own.
  if (activeCols != s.originalCols || activeRows != s.originalRows)
    fail("the index maps of the reduced LP are not its active columns and rows");
  if (s.reduced.numCols != static_cast<int>(activeCols.size()) ||
      s.reduced.numRows != static_cast<int>(activeRows.size()))
    fail("the reduced LP has " + str(s.reduced.numRows) + " rows and " + str(s.reduced.numCols) +
         " columns, the records " + str(static_cast<long long>(activeRows.size())) + " and " +
         str(static_cast<long long>(activeCols.size())));
}

}  // namespace

std::string Presolver::saveState() const {
  requireLittleEndian();
  const State& s = *state_;
  if (s.outcome != Outcome::reduced && s.outcome != Outcome::empty)
    throw std::logic_error(std::string("saveState needs a presolved LP, the outcome is ") +
                           toString(s.outcome));
  std::string body;
  Saver saver(body);
  // Written outside the table because it describes the writer and not the state. The Saver counts
  // it all the same, so it is part of the header's field count.
  saver("library", std::string(libqzpresolve_version));
  // The table takes members by non-const reference for the Loader's sake; a Saver only reads them,
  // so the state stays unchanged.
  forEachField(saver, const_cast<State&>(s));
  std::string out(kMagic, sizeof kMagic);
  putU32(out, kFormatVersion);
  putU32(out, static_cast<std::uint32_t>(saver.count()));
  putU64(out, body.size());
  out += body;
  // Must come last: the hash is taken over everything in out so far, header included, and is
  // computed before its own 8 bytes are appended.
  putU64(out, fnv1a(reinterpret_cast<const unsigned char*>(out.data()), out.size()));
  return out;
}

void Presolver::restoreState(std::string_view saved) {
  requireLittleEndian();
  Loader loader(parseFrame(saved));
  std::string library;
  loader("library", library);
  // Compared before the walk, so that a state from another library version is reported as that and
  // not as a missing field or a parameter block of the wrong size.
  if (library != libqzpresolve_version)
    fail("written by library version " + library + ", this is " + libqzpresolve_version);
  // Filled and checked aside, so the presolver never holds a half-loaded state.
  State s;
  forEachField(loader, s);
  loader.finish();
  checkState(s);
  // The log sink is not saved, so the presolver's current one is carried over. This has to happen
  // before the move below overwrites it.
  s.options.log = state_->options.log;
  s.params.msgCallback = nullptr;
  *state_ = std::move(s);
}

}  // namespace qz
