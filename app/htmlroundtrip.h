#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

// A style sheet with xsl:output method="html" writes its page with libxml2's HTML serialiser, and the view
// reads that back with an HTML5 parser, which may build another tree than the one written: an element
// left open takes in what follows it, the content of one that HTML writes as void is lost, a link or
// paragraph inside another is split. Here both are run on one element to see whether it comes back.
namespace Kelmaride::Quorlex::HtmlRoundTrip {

// Reads elements back one after another, each parse taking its memory from what the last one used.
class Reader
{
public:
    Reader();
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Whether the element, written by the HTML serialiser and followed by a paragraph of text, reads back
    // through an HTML5 parser as the same tree (names in any case, blank text between elements aside)
    // with the paragraph after it as its sibling, untouched.
    bool ReadsBackAsWritten(const xmlNode* element);

private:
    struct Block
    {
        std::unique_ptr<std::max_align_t[]> data;
        std::size_t size = 0;
    };
    struct BufferFree
    {
        void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
    };

    // The parser allocates and frees many small pieces; they come from blocks freed with the reader.
    static void* Allocate(void* reader, std::size_t size);
    static void Release(void*, void*) {}

    std::vector<Block> blocks_;
    std::size_t block_ = 0;
    std::size_t used_ = 0;
    std::unique_ptr<xmlBuffer, BufferFree> buffer_;
};

// Whether HTML gives the name (in any case) a meaning of its own.
bool IsHtmlElementName(std::string_view name);

} // namespace Kelmaride::Quorlex::HtmlRoundTrip
