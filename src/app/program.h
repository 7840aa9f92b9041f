#pragma once

namespace app {

class CommandRegistry;

// The exit status when another running program holds this workstation's buffer table.
inline constexpr int kWorkTableInUseStatus = 3;

// The whole program: one instance per workstation, the main window, the message loop.
int runProgram(int argc, char** argv, const CommandRegistry& commands);

} // namespace app
