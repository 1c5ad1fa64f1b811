#pragma once

#include <string>
#include <vector>

// Starting the program with the desktop session: the entry of the XDG autostart folder stands in for
// the Windows Run registry value.
namespace Kelmaride::Platform {

// "$XDG_CONFIG_HOME/autostart/quorlex.desktop", with ~/.config when XDG_CONFIG_HOME is unset or not
// absolute; empty when neither that nor HOME is known.
std::string AutostartEntryPath();

// The Exec value that starts the program file; with a program folder, through "env QUORLEX_HOME=...".
// Quoted as desktop entries require (reserved characters in double quotes, "%" doubled),
// then escaped as a string value of the file.
std::string AutostartExec(const std::string& programFile, const std::string& programFolder);
// The arguments an Exec value stands for: the reverse of AutostartExec.
std::vector<std::string> SplitAutostartExec(const std::string& exec);

// The program folder the entry must name: QUORLEX_HOME when it chose the program folder, else empty.
std::string AutostartProgramFolder();

// With on, writes the entry (atomically, creating the folder) unless it already starts the program
// with that folder; without, removes an entry that exists. Returns an empty text, or what failed.
std::string ApplyAutostart(bool on, const std::string& programFile, const std::string& programFolder);

} // namespace Kelmaride::Platform
