#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <string>
#include <unordered_map>
#include <vector>

#include <libxml/tree.h>

// The builder of a transcript's lines: what a line of the record keeps, built under the line's paragraph.
namespace Kelmaride::Quorlex::XmlSanitizer::Detail {

// The element a line break is written as.
inline constexpr std::string_view kLineBreak = "br";

class AddedAttributes;

// What a line makes of an element.
enum class LineRole
{
    Dropped,      // with its content
    Block,        // its content, with a line break where it begins and ends
    Text,         // its content without its tag
    Markup,       // a message's rich text, in lower case and no namespace
    Preformatted, // as a block, its line ends as line breaks and its blanks kept
    Own,          // an element of the sheet's own, as it came
};

// Builds under a line's paragraph what the line keeps: a message's markup by the allow-list; elements HTML
// does not know, for the style sheet, with their names, nesting, namespaces and the record's attributes;
// the text of any other element but code; a line break where a block begins or ends inside the line, as a
// page would show the blocks; the content of a void element after it, and no markup left empty.
class LineBuilder
{
public:
    // Elements named like the record's lines (local names, in lower case) lose their tag in a line: the
    // style sheet would take them for lines. Declarations copied onto elements in the lines add no more
    // than copyAllowance bytes, the transcript's own size.
    LineBuilder(std::vector<std::string> lineNames, std::size_t copyAllowance)
        : lineNames_(std::move(lineNames)), copyAllowance_(copyAllowance)
    {
    }

    void Build(xmlNode* line, const xmlNode* first);

private:
    LineRole RoleOf(const xmlNode* element, const std::string& name) const;

    // The namespace declarations of the line's elements in scope, by prefix, innermost last.
    struct Declaration
    {
        const xmlNs* ns = nullptr;
        // In the output, on the element that made it or on one inside it.
        bool written = false;
        // The element kept that made it, where it is written once something uses it.
        AddedAttributes* maker = nullptr;
    };

    // Brings a declaration of an element of the line into scope until Leave.
    void Enter(const Declaration& declaration, std::vector<std::string>& entered);

    void Leave(const std::vector<std::string>& entered);

    // Whether the declaration in scope of the prefix (empty: the default) stands in the output around the
    // element being added: made by the record or written already; made by an element kept, written now on
    // that one, for all inside it, while it has room; otherwise copied onto this one for what lies inside,
    // while the copies stay within their allowance. A name HTML would take for one the element has (a
    // prefix in another case) cannot be declared on it.
    bool Declared(const xmlNs* used, AddedAttributes& added, std::vector<std::string>& entered);

    // Something the view shows comes next: first the line break a block left due, which is returned.
    xmlNode* Shown(xmlNode* parent);

    // A block begins or ends: what follows starts a line once its break is shown.
    void Boundary();

    // An element added to the line, and the line break put before it if one was due.
    struct Opened
    {
        xmlNode* element = nullptr;
        xmlNode* breakBefore = nullptr;
    };

    Opened Open(xmlNode* parent, const std::string& name);

    // Takes out an element left empty, and the line break put before it, which is due again.
    void TakeOut(const Opened& opened);

    void AddMarkup(xmlNode* parent, const xmlNode* node, const std::string& name);

    // An element of the sheet's own writes only the declarations that it or an element inside it uses;
    // false, with nothing added, when its name's cannot be declared.
    bool AddOwn(xmlNode* parent, const xmlNode* node, const std::string& name);

    // A line break was shown: what follows starts a line.
    void EndShownLine();

    // Tabs and blanks of preformatted text count from the start of the line.
    void StartLine();

    void AddPreformatted(xmlNode* parent, const xmlNode* node, const std::string& name);

    // Preformatted text: a line break for each line end, and a no-break space for each blank but one
    // standing alone between two words, where the view may wrap the line; a tab reaches the next stop.
    void AddPreformattedText(xmlNode* parent, std::string_view text, bool leadingLineEndDropped);

    void AddElement(xmlNode* parent, const xmlNode* node);

    void AddNodes(xmlNode* parent, const xmlNode* first);

    std::vector<std::string> lineNames_;
    // Something shown since the line began or broke.
    bool lineOpen_ = false;
    // A block began or ended after something shown: the next thing shown goes on a line of its own.
    bool breakDue_ = false;
    // The break due, or the one put before markup that shows nothing yet, was left by the end of a text
    // box, an inline box.
    bool boxEnded_ = false;
    // Inside preformatted text: where its line stands, and whether its content is text only.
    struct Preformatted
    {
        bool active = false;
        bool rawText = false;
        // The last character shown was a blank, or none was on this line.
        bool blankBefore = true;
        int column = 0;
    };
    Preformatted pre_;
    std::unordered_map<std::string, std::vector<Declaration>> declarations_;
    std::size_t copyAllowance_;
    // The next node is the first of an element whose leading line end HTML drops.
    bool leadingLineEndDropped_ = false;
};

} // namespace Kelmaride::Quorlex::XmlSanitizer::Detail
