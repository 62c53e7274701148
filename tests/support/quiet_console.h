// The log is the process's, not a runtime's: a test that mutes its standard
// error for a while puts back what was there when it is done.
#pragma once

#include "engine/Log.h"

namespace testsupport {

class QuietConsole {
  public:
    QuietConsole() : was_(engine::Debug::ConsoleEnabled()) { engine::Debug::SetConsoleEnabled(false); }
    ~QuietConsole() { engine::Debug::SetConsoleEnabled(was_); }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

  private:
    bool was_;
};

}  // namespace testsupport
