#include "mps_scan.hpp"

#include <CoinFileIO.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace qzclp {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next whitespace-separated word of a line from p on (p moves past it);
// empty at the end of the line.
std::string nextWord(const char*& p) {
  while (*p != '\0' && isBlank(*p)) ++p;
  const char* begin = p;
  while (*p != '\0' && !isBlank(*p)) ++p;
  return std::string(begin, p);
}

std::string upperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Sections of models that are more than a linear program, with what they add.
const char* refusedSection(const std::string& name) {
  if (name == "QUADOBJ" || name == "QMATRIX" || name == "QSECTION") return "a quadratic objective";
  if (name == "QCMATRIX") return "a quadratic constraint";
  if (name == "CSECTION") return "a conic constraint";
  if (name == "SOS") return "special ordered sets";
  return nullptr;
}

// The file as CoinMpsIO's card reader gets it: line by line from the real
// input, with the OBJSENSE section's lines turned into comment lines and
// every section header noted in the scan.
class ScanningInput : public CoinFileInput {
 public:
  ScanningInput(const std::string& path, MpsScan& scan)
      : CoinFileInput(path), file_(CoinFileInput::create(path)), scan_(scan) {
    readType_ = file_->getReadType();
  }

  int read(void* buffer, int size) override { return file_->read(buffer, size); }

  char* gets(char* buffer, int size) override {
    if (file_->gets(buffer, size) == nullptr) {
      endSection(line_ + 1);
      return nullptr;
    }
    const std::size_t length = std::strlen(buffer);
    const bool endsLine = length > 0 && buffer[length - 1] == '\n';
    if (atLineStart_) {
      ++line_;
      hidden_ = look(buffer);
    }
    atLineStart_ = endsLine;
    // A hidden line goes on as "*" (each piece of an overlong one as its
    // own comment).
    if (hidden_ && size >= 3) std::strcpy(buffer, endsLine ? "*\n" : "*");
    return buffer;
  }

 private:
  // Whether the line that starts in text is hidden from CoinMpsIO.
  bool look(const char* text) {
    const bool header = text[0] != '\0' && text[0] != '*' && !isBlank(text[0]);
    const char* p = text;
    if (header) {
      const std::string name = nextWord(p);
      endSection(line_);
      if (name == "OBJSENSE") {
        inObjsense_ = true;
        objsenseLine_ = line_;
        if (const std::string value = nextWord(p); !value.empty()) takeSense(value);
        return true;
      }
      if (name == "BOUNDS") {
        inBounds_ = true;
        scan_.boundsBegin = line_;
      }
      if (const char* what = refusedSection(name); what != nullptr && scan_.refused.empty())
        scan_.refused = "line " + std::to_string(line_) + ": " + name + " section (" + what +
                        "); only linear programs are read";
      return false;
    }
    if (!inObjsense_ || text[0] == '*') return false;
    if (const std::string value = nextWord(p); !value.empty() && !senseTaken_) takeSense(value);
    return true;
  }

  void takeSense(const std::string& word) {
    senseTaken_ = true;
    const std::string value = upperCase(word);
    if (value == "MAX" || value == "MAXIMIZE" || value == "MAXIMISE") {
      scan_.sense = qz::Sense::maximise;
    } else if (value == "MIN" || value == "MINIMIZE" || value == "MINIMISE") {
      scan_.sense = qz::Sense::minimise;
    } else if (scan_.fault.empty()) {
      scan_.fault = "line " + std::to_string(line_) + ": OBJSENSE '" + word +
                    "' is neither MAX nor MIN";
    }
  }

  // Closes the section in progress at a new header or the end of the file;
  // end is the line after the section's last.
  void endSection(int end) {
    if (inObjsense_ && !senseTaken_ && scan_.fault.empty())
      scan_.fault = "line " + std::to_string(objsenseLine_) + ": OBJSENSE without MAX or MIN";
    if (inBounds_) scan_.boundsEnd = end;
    inObjsense_ = inBounds_ = senseTaken_ = false;
  }

  std::unique_ptr<CoinFileInput> file_;
  MpsScan& scan_;
  int line_ = 0;
  bool atLineStart_ = true;
  bool hidden_ = false;
  bool inObjsense_ = false, senseTaken_ = false, inBounds_ = false;
  int objsenseLine_ = 0;
};

}  // namespace

int ScanningMpsIO::readScanned(const std::string& path, MpsScan& scan) {
  CoinFileInput* input = new ScanningInput(path, scan);
  setFileName(path.c_str());
  delete cardReader_;
  cardReader_ = new CoinMpsCardReader(input, this);  // owns input from here on
  return readMps();
}

}  // namespace qzclp
