// The state file of `qzpresolve presolve --state`: what `qzpresolve
// postsolve` needs to map a solution of the reduced model back to the model.
//
// Format version 2, integers little-endian:
//   8 bytes  the magic word "QZPSTATE"
//   u32      format version (2)
//   u64      length L of what follows up to the checksum
//   u64      length P of the payload
//   L - 8    the payload, deflated (zlib)
//   u64      FNV-1a 64-bit hash of every byte before it
// The payload:
//   the model's name, the name of the reduced model's column that carries
//   the objective constant (empty: none), each a u32 length and its bytes;
//   u8 flags: bit value 1 = the reduced model was written with an OBJSENSE
//   section, 2 = its ranged rows have columns of their own (an LP file);
//   the model's row names and column names, each a u32 count and that many
//   strings;
//   u64 length and the bytes of the presolver's saved state
//   (qz::Presolver::saveState, its own checked format, which holds the model,
//   the reduced model and every record of presolve).
// Version 1, which postsolve still reads, has the payload as it is where
// version 2 has P and the deflated payload (L = P).
#pragma once

#include <string>
#include <vector>

namespace qzclp {

struct ToolState {
  std::string modelName;
  std::string constantColumn;
  bool objsenseSection = true;
  // The reduced model was written as an LP file, its ranged rows with
  // columns of their own (withRangeColumns), which its solutions have too.
  bool rangeColumns = false;
  std::vector<std::string> rowNames, colNames;
  std::string presolver;
};

// Writes the state atomically (a temporary file in the target's folder,
// renamed over it). Throws std::runtime_error when it cannot be written.
void writeStateFile(const std::string& path, const ToolState& state);

// Reads a state file and checks its frame (magic word, version, length,
// checksum) and payload. Throws std::runtime_error with one line,
// "PATH: what is wrong". The presolver's bytes are checked when they are
// restored.
ToolState readStateFile(const std::string& path);

}  // namespace qzclp
