#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/datetime.h"
#include "platform/exception.h"
#include "platform/xmldocument.h"

// One table per customer record says, field by field, which XML attribute of a server result fills it
// and under which form key a command sends it. Results read records and commands build their fields
// through the helpers below, so a field's names are written once.
namespace Kelmaride::Quorlex {

// An attribute that must hold a number does not (the chat grade); the result it belongs to is not processed.
class ERecordParseError : public Platform::Exception
{
public:
    using Platform::Exception::Exception;
};

enum class RecordFieldKind : std::uint8_t
{
    Text,
    Memo,          // text whose line breaks become CR LF when read
    DateTime,      // Unix milliseconds on the wire, the display date-time in the record
    Int32,         // must be a number
    Area,          // "cou", "pvc" and "ct" run together; a "cou" of "中国" adds nothing
    FirstChildXml, // the XML of the element's first child element, empty without one
};

// The ways a command sends a record.
enum class RecordForm : std::uint8_t
{
    Save,   // the record's own values, stored as they are
    Relate, // what ties the record to a visitor or to another record (giving a card, moving a chat)
    Search, // the record as a condition of a search
};

// Field name to value as plain UTF-8 text, not yet URL-encoded: the command encodes every value,
// as it does its own fields.
using RecordFormFields = std::map<std::string, std::string>;

// One row of a record's table. Exactly one member pointer is set, the one of the kind; only the kinds Area and
// FirstChildXml have no attribute. A null key is not sent in that form.
template <class Record> struct RecordField
{
    RecordFieldKind kind;
    std::u16string Record::*text = nullptr;
    Platform::TDateTime Record::*dateTime = nullptr;
    std::int32_t Record::*int32 = nullptr;
    const char* attribute = nullptr;
    const char* saveKey = nullptr;
    const char* relateKey = nullptr;
    const char* searchKey = nullptr;

    constexpr const char* FormKey(RecordForm form) const
    {
        switch (form) {
        case RecordForm::Save:
            return saveKey;
        case RecordForm::Relate:
            return relateKey;
        case RecordForm::Search:
            return searchKey;
        }
        return nullptr;
    }
};

// The form keys of one field; unset ones are not sent in that form.
struct RecordFormKeys
{
    const char* save = nullptr;
    const char* relate = nullptr;
    const char* search = nullptr;
};

template <class Record>
constexpr RecordField<Record> TextField(std::u16string Record::*member, const char* attribute, RecordFormKeys keys = {},
                                        RecordFieldKind kind = RecordFieldKind::Text)
{
    return {kind, member, nullptr, nullptr, attribute, keys.save, keys.relate, keys.search};
}

template <class Record>
constexpr RecordField<Record> DateTimeField(Platform::TDateTime Record::*member, const char* attribute,
                                            RecordFormKeys keys = {})
{
    return {RecordFieldKind::DateTime, nullptr, member, nullptr, attribute, keys.save, keys.relate, keys.search};
}

template <class Record>
constexpr RecordField<Record> Int32Field(std::int32_t Record::*member, const char* attribute, RecordFormKeys keys = {})
{
    return {RecordFieldKind::Int32, nullptr, nullptr, member, attribute, keys.save, keys.relate, keys.search};
}

// Specialised beside each record: `static constexpr std::array<RecordField<Record>, N> kFields`, in field order.
template <class Record> struct RecordTable;

// The readings of one attribute by kind; what a missing or malformed value gives is told at each.
namespace RecordFieldRead {
// An absent attribute reads as the empty text.
std::u16string Text(const Platform::XmlNode& element, const char* attribute);
// The same, every line break as CR LF.
std::u16string Memo(const Platform::XmlNode& element, const char* attribute);
// A missing attribute or one that is not a whole number gives the epoch in the display zone of now.
Platform::TDateTime DateTime(const Platform::XmlNode& element, const char* attribute);
// Throws ERecordParseError when the attribute is missing or not a whole 32-bit number.
std::int32_t Int32(const Platform::XmlNode& element, const char* attribute);
std::u16string Area(const Platform::XmlNode& element);
std::u16string FirstChildXml(const Platform::XmlNode& element);
} // namespace RecordFieldRead

// A date-time as a form value: "yyyy-mm-dd hh:nn:ss", the time left out at exactly midnight.
std::string RecordFormDateTimeText(Platform::TDateTime value);
std::string RecordFormText(const std::u16string& value);

// Fills every field of the record from the element. Throws ERecordParseError where a number is required and
// missing.
template <class Record> void ReadRecord(const Platform::XmlNode& element, Record& record)
{
    for (const RecordField<Record>& field : RecordTable<Record>::kFields) {
        switch (field.kind) {
        case RecordFieldKind::Text:
            record.*field.text = RecordFieldRead::Text(element, field.attribute);
            break;
        case RecordFieldKind::Memo:
            record.*field.text = RecordFieldRead::Memo(element, field.attribute);
            break;
        case RecordFieldKind::DateTime:
            record.*field.dateTime = RecordFieldRead::DateTime(element, field.attribute);
            break;
        case RecordFieldKind::Int32:
            record.*field.int32 = RecordFieldRead::Int32(element, field.attribute);
            break;
        case RecordFieldKind::Area:
            record.*field.text = RecordFieldRead::Area(element);
            break;
        case RecordFieldKind::FirstChildXml:
            record.*field.text = RecordFieldRead::FirstChildXml(element);
            break;
        }
    }
}

template <class Record> Record ReadRecord(const Platform::XmlNode& element)
{
    Record record;
    ReadRecord(element, record);
    return record;
}

// The record's fields that have a key in the form, by key.
template <class Record> RecordFormFields BuildFormFields(const Record& record, RecordForm form)
{
    RecordFormFields fields;
    for (const RecordField<Record>& field : RecordTable<Record>::kFields) {
        const char* key = field.FormKey(form);
        if (key == nullptr) {
            continue;
        }
        if (field.dateTime != nullptr) {
            fields[key] = RecordFormDateTimeText(record.*field.dateTime);
        } else if (field.int32 != nullptr) {
            fields[key] = std::to_string(record.*field.int32);
        } else {
            fields[key] = RecordFormText(record.*field.text);
        }
    }
    return fields;
}

} // namespace Kelmaride::Quorlex
