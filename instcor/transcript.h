#pragma once
// Where a correction writes what the dialogue shows: the lines of standard
// output and the lines of the error stream. The dialogue writes them to the
// terminal as they come; the command line keeps each trace's lines for -v.
#include <string>
#include <string_view>

#include "freeform/output.h"

namespace instcor {

class transcript {
 public:
  virtual ~transcript() = default;
  // Text for standard output, written as it stands.
  virtual void out(std::string_view text) = 0;
  // One or more whole lines for the error stream.
  virtual void err(std::string_view lines) = 0;
  // True when outside programs may write straight to the terminal.
  virtual bool on_terminal() const = 0;

  template <typename... Items>
  void say(const Items&... items) {
    out(freeform::format_line(items...));
  }
};

// Standard output and the error stream of the process, in order.
class terminal_transcript final : public transcript {
 public:
  void out(std::string_view text) override;
  void err(std::string_view lines) override;
  bool on_terminal() const override { return true; }
};

// Both kinds of line kept in one text in the order they came, for -v.
class recorded_transcript final : public transcript {
 public:
  void out(std::string_view text) override { text_ += text; }
  void err(std::string_view lines) override { text_ += lines; }
  bool on_terminal() const override { return false; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace instcor
