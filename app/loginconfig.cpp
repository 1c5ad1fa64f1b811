/*
 * Loads two ID histories from the ini file on construction, and writes them back on Save and
 * through the destructor. Each history is a count, numbered entries and the index of the current
 * ID; the same helpers serve both, told apart by their HistoryKeys. Save first adds the current
 * IDs to the shared lists, then writes from a copy. Platform exceptions are reported in the
 * constructor and in Save, not passed on.
 */
#include "app/loginconfig.h"

#include <algorithm>
#include <cstdint>

#include "app/appconfig.h"
#include "platform/exception.h"
#include "platform/inifile.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::AppConfig {

namespace {

// The keys of one history: its count, its entries (followed by the index, default empty) and the
// index of the current ID.
struct HistoryKeys
{
    Key<std::int32_t> count;
    const char* entry;
    Key<std::int32_t> currentIndex;
};

constexpr char kSection[] = "Login";
constexpr HistoryKeys kCorpIDs{{"CorpIDsCount", 0}, "CorpIDs.", {"CurCorpIDIndex", 0}};
constexpr HistoryKeys kOpIDs{{"OpIDsCount", 0}, "OpIDs.", {"CurOpIDIndex", 0}};

// The index follows the prefix directly: "CorpIDs." and 2 give "CorpIDs.2".
std::string EntryKey(const HistoryKeys& keys, std::int32_t index)
{
    return keys.entry + Platform::IntToStr(index);
}

// Empty entries are dropped and the list closes up, so the stored index may point past the end.
void ReadHistory(const Platform::IniFile& file, const HistoryKeys& keys, std::vector<std::string>& ids,
                 std::string& current)
{
    // A zero or negative count reads no entries.
    const std::int32_t count = Read(file, kSection, keys.count);
    for (std::int32_t i = 0; i < count; ++i) {
        std::string id = file.ReadString(kSection, EntryKey(keys, i), std::string());
        if (!id.empty())
            ids.push_back(std::move(id));
    }
    // The index applies to the closed-up list: from "A", "" and "B", index 1 selects "B", while 2
    // is out of range and leaves current unchanged.
    const std::int32_t index = Read(file, kSection, keys.currentIndex);
    if (index >= 0 && static_cast<std::size_t>(index) < ids.size())
        current = ids[static_cast<std::size_t>(index)];
}

// The histories only grow: a new current ID joins them, none is ever dropped here.
void AddCurrent(std::vector<std::string>& ids, const std::string& current)
{
    if (!current.empty() && std::find(ids.begin(), ids.end(), current) == ids.end())
        ids.push_back(current);
}

void DeleteStaleEntries(Platform::IniFile& file, const HistoryKeys& keys, std::size_t keptCount)
{
    // With 5 entries stored and 3 kept, the keys numbered 3 and 4 go; a list that grew deletes
    // nothing.
    const std::int32_t storedCount = Read(file, kSection, keys.count);
    for (auto i = static_cast<std::int32_t>(keptCount); i < storedCount; ++i)
        file.DeleteKey(kSection, EntryKey(keys, i));
}

void WriteHistory(Platform::IniFile& file, const HistoryKeys& keys, const std::vector<std::string>& ids,
                  const std::string& current)
{
    const auto count = static_cast<std::int32_t>(ids.size());
    file.WriteInteger(kSection, keys.count.name, count);
    // Stays 0 when no entry equals current, so the next load takes the first entry as current.
    // Among equal entries the last one wins.
    std::int32_t currentIndex = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        file.WriteString(kSection, EntryKey(keys, i), ids[static_cast<std::size_t>(i)]);
        if (ids[static_cast<std::size_t>(i)] == current)
            currentIndex = i;
    }
    file.WriteInteger(kSection, keys.currentIndex.name, currentIndex);
}

} // namespace

LoginConfig::LoginConfig()
{
    try {
        Read();
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

LoginConfig::~LoginConfig()
{
    SaveOnDestruction([this] { Save(); });
}

// Not yet shared while the constructor runs, so no lock.
void LoginConfig::Read()
{
    Values& values = values_.Unshared();
    const Platform::IniFile file = ProgramWideFile();
    ReadHistory(file, kCorpIDs, values.corpIDs, values.curCorpID);
    ReadHistory(file, kOpIDs, values.opIDs, values.curOpID);
}

void LoginConfig::Save()
{
    try {
        // The lambda returns by value, so the file gets a snapshot, while the added IDs also stay
        // in the shared lists.
        const Values values = values_.Modify([](Values& current) {
            AddCurrent(current.corpIDs, current.curCorpID);
            AddCurrent(current.opIDs, current.curOpID);
            return current;
        });
        Write(values);
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

void LoginConfig::Write(const Values& values)
{
    Platform::IniFile file = ProgramWideFile();
    // Stale entries go first, because finding them needs the old count, which WriteHistory
    // overwrites.
    DeleteStaleEntries(file, kCorpIDs, values.corpIDs.size());
    DeleteStaleEntries(file, kOpIDs, values.opIDs.size());
    WriteHistory(file, kCorpIDs, values.corpIDs, values.curCorpID);
    WriteHistory(file, kOpIDs, values.opIDs, values.curOpID);
}

} // namespace Kelmaride::Quorlex::AppConfig
