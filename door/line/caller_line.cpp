#include "door/line/caller_line.h"

namespace quorel {

void CallerLine::setEncoding(CallerEncoding encoding) {
  // Half a character read in one form is no part of the next.
  const bool changed = encoding != output_.encoding();
  if (changed) utf8In_ = Utf8Input{};
  output_.setEncoding(encoding);
  if (changed) traceLine();
}

void CallerLine::traceLine() {
  if (trace_ == nullptr) return;
  const CallerEncoding encoding = output_.encoding();
  std::string line = encoding == CallerEncoding::kCp437  ? "cp437"
                     : encoding == CallerEncoding::kUtf8 ? "utf8"
                                                         : "utf8h";
  if (telnet_) line += " telnet";
  traceWire(TraceKind::kLine, line);
}

bool CallerLine::filters() const {
  return telnet_ || output_.encoding() != CallerEncoding::kCp437;
}

void CallerLine::COMPURGE() {
  line_->COMPURGE();
  keys_.clear();
  nextKey_ = 0;
  // Nor may the rest of a character cut off by the purge become a key.  The
  // telnet filter keeps its place: a command's tail is no data either.
  utf8In_ = Utf8Input{};
}

void CallerLine::takeIncoming() {
  raw_.clear();
  while (line_->COMREADY()) raw_ += static_cast<char>(line_->COMREAD());
  if (raw_.empty()) return;
  traceWire(TraceKind::kIn, raw_);
  if (nextKey_ == keys_.size()) {
    keys_.clear();
    nextKey_ = 0;
  }
  const bool utf8 = output_.encoding() != CallerEncoding::kCp437;
  if (telnet_ && utf8) {
    filtered_.clear();
    telnetIn_.feed(raw_, filtered_);
    utf8In_.feed(filtered_, keys_);
  } else if (telnet_) {
    telnetIn_.feed(raw_, keys_);
  } else {
    utf8In_.feed(raw_, keys_);
  }
}

// Keys translated before the translation was turned off are still read
// first.
bool CallerLine::COMREADY() {
  if (nextKey_ < keys_.size()) return true;
  if (!filters()) return line_->COMREADY();
  takeIncoming();
  return nextKey_ < keys_.size();
}

uint8_t CallerLine::COMREAD() {
  if (nextKey_ == keys_.size()) {
    if (!filters()) {
      const auto byte = static_cast<char>(line_->COMREAD());
      traceWire(TraceKind::kIn, {&byte, 1});
      return static_cast<uint8_t>(byte);
    }
    takeIncoming();
    if (nextKey_ == keys_.size()) return 0;
  }
  return static_cast<uint8_t>(keys_[nextKey_++]);
}

void CallerLine::COMSEND(std::string_view bytes) {
  // The glyphs first: the stand-ins are code-page-437 glyphs themselves,
  // and go on in the caller's encoding like any other.
  if (rip_) {
    ripBuffer_.clear();
    appendForRipTerminal(bytes, ripBuffer_);
    bytes = ripBuffer_;
  }
  if (!filters()) {
    traceWire(TraceKind::kOut, bytes);
    line_->COMSEND(bytes);
    return;
  }
  sendBuffer_.clear();
  if (output_.encoding() == CallerEncoding::kCp437) {
    appendTelnetData(bytes, sendBuffer_);
  } else {
    // Telnet or not, there is no 255 to double: both UTF-8 forms send code
    // 255 (a blank) as U+00A0, and UTF-8 never holds the byte.
    output_.append(bytes, sendBuffer_);
  }
  traceWire(TraceKind::kOut, sendBuffer_);
  line_->COMSEND(sendBuffer_);
}

}  // namespace quorel
