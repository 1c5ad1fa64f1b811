// Lists what the client asks of a language file: the text IDs of its sources and the Tags of its
// windows, with the built-in Simplified Chinese texts, as the sections and keys of a language file.
//   langscan SOURCE_ROOT [EXISTING_FILE]
// Keys of the existing file are kept with their values; keys without any text are written empty and
// named on the error output, as are IDs that the sources give two different built-in texts.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include <QApplication>

#include "app/appconfig.h"
#include "language/scan/formwalk.h"
#include "language/scan/sourcetexts.h"
#include "platform/paths.h"
#include "platform/qt/cppwebbrowser.h"
#include "support/tempfolder.h"

namespace {

using Sections = std::map<std::string, std::map<int, std::string>>;

Sections ReadExisting(const std::string& path)
{
    Sections sections;
    std::ifstream in(path);
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with("[") && line.ends_with("]")) {
            section = line.substr(1, line.size() - 2);
        } else if (const auto eq = line.find('='); eq != std::string::npos && !section.empty()) {
            try {
                sections[section][std::stoi(line.substr(0, eq))] = line.substr(eq + 1);
            } catch (const std::exception&) {
                sections[section]; // non-numeric keys ([Region]) are kept by hand
            }
        }
    }
    return sections;
}

void Put(Sections& sections, const std::string& section, int id, const std::string& text, const std::string& where)
{
    auto& keys = sections[section];
    auto [it, added] = keys.emplace(id, text);
    if (!added && it->second.empty())
        it->second = text;
    else if (!added && !text.empty() && it->second != text)
        std::cerr << "two texts: [" << section << "] " << id << " \"" << it->second << "\" / \"" << text << "\" ("
                  << where << ")\n";
}

std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            continue;
        else
            out += c;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: langscan SOURCE_ROOT [EXISTING_FILE]\n";
        return 2;
    }
    Sections sections = argc > 2 ? ReadExisting(argv[2]) : Sections{};

    // The windows first: the captions they are built with are the texts of their Tags.
    std::set<std::pair<std::string, int>> walked;
    TempFolder folder;
    Kelmaride::Platform::SetProgramFolder(folder.Path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Kelmaride::Platform::PrepareBrowserEngine();
    QApplication app(argc, argv);
    {
        Kelmaride::Quorlex::AppConfig::ConfigSingletons singletons;
        for (const auto& key : LanguageScan::WalkAllForms()) {
            walked.insert({key.section, key.tag});
            if (LanguageScan::NotTextNumbers().count(key.tag) != 0)
                continue;
            // An empty caption reads as empty in every language: it needs no key.
            if (key.isText && !key.text.empty())
                Put(sections, key.section, key.tag, key.text, key.section + "." + key.component);
        }
    }
    for (const auto& use : LanguageScan::ScanSources(argv[1])) {
        const bool windowTag = walked.count({use.section, use.id}) != 0;
        if (windowTag && (use.builtIn.empty() || sections[use.section].count(use.id) != 0))
            continue;
        Put(sections, use.section, use.id, use.builtIn, use.file + ":" + std::to_string(use.line));
    }
    for (const auto& [section, keys] : sections) {
        std::cout << "[" << section << "]\n";
        for (const auto& [id, text] : keys) {
            std::cout << id << "=" << Escape(text) << "\n";
            if (text.empty())
                std::cerr << "no text: [" << section << "] " << id << "\n";
        }
        std::cout << "\n";
    }
    return 0;
}
