#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comm/down/lmdownmessage.h"

namespace Kelmaride::Quorlex {

// One frequently used file.
class FUFItem
{
public:
    std::string fid = "0";
    std::string fna = "0";
    std::int32_t fsz = 0;
    std::string oid = "0";
};

// The files in order; the list owns its records.
class FUFList
{
public:
    FUFList() = default;
    ~FUFList();
    FUFList(const FUFList&) = delete;
    FUFList& operator=(const FUFList&) = delete;
    FUFList(FUFList&&) noexcept = default;
    FUFList& operator=(FUFList&&) noexcept = default;

    void AddItem(std::unique_ptr<FUFItem> item);
    // Throws std::out_of_range for an index outside the list.
    FUFItem* GetItem(std::size_t index) const;
    std::size_t Count() const { return items_.size(); }
    // Throws std::out_of_range for an index outside the list.
    void DeleteAt(std::size_t index);
    // A record that the list does not hold leaves it unchanged.
    void RemoveItem(const FUFItem* item);
    void ClearItems();

private:
    std::vector<std::unique_ptr<FUFItem>> items_;
};

// The frequently used files (847).
class FUF : public LMDownMessage
{
public:
    FUF();

    // One record per child element, whatever its name; "fsz" is required.
    void Parse(const Platform::XmlNode& element) override;
    // The files as "fuf" elements, without envelope: the content of the deletion command.
    std::string ItemsToXml() const;
    // Replaces the records by copies of other's; null leaves the list unchanged.
    void Assign(const FUF* other);

    FUFList items;
};

} // namespace Kelmaride::Quorlex
