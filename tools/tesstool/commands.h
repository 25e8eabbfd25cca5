// The subcommands of tesstool. Each takes the arguments after its own name
// and returns the exit code; errors go to standard error.
#pragma once

#include <string>
#include <vector>

using ToolArgs = std::vector<std::string>;

int Cmd_Reg(const ToolArgs& args);
