#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

// What the client's sources ask of the language files, found by reading the sources: every text ID
// written as a number, with the built-in text that stands beside it.
namespace LanguageScan {

struct TextUse
{
    int id = 0;
    std::string section;  // "String" for user texts, else the form whose block holds the number
    std::string builtIn;  // UTF-8; empty when the sources give none beside the number
    std::string constant; // the named constant the number is given to, if any
    std::string file;
    int line = 0;
};

// The section of the language file a number belongs to; empty when the number is no text ID.
std::string SectionOfId(int id);

// Numbers inside the text ranges that are not texts.
const std::set<int>& NotTextNumbers();

// The text IDs of one source text. Numbers in comments and string literals are not uses, except the
// IDs that code computes from a base: a comment "Text IDs: 50219-50223" (or single numbers) beside
// such a use lists them.
std::vector<TextUse> ScanSource(const std::string& source, const std::string& file);

// Every C++ source and header under root that belongs to the client: tests, benchmarks, tools (the
// chat server) and build folders are not the client.
std::vector<std::filesystem::path> ClientSources(const std::filesystem::path& root);
std::vector<TextUse> ScanSources(const std::filesystem::path& root);

} // namespace LanguageScan
