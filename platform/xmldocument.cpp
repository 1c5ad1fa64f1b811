#include "platform/xmldocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "platform/exception.h"

namespace Kelmaride::Platform {

struct XmlDocument::Impl
{
    xmlDocPtr doc = nullptr;
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>())
{
    impl_->doc = xmlNewDoc(BAD_CAST "1.0");
    if (!impl_->doc)
        throw Exception("The XML parser cannot create a document");
}

XmlDocument::~XmlDocument()
{
    xmlFreeDoc(impl_->doc);
}

} // namespace Kelmaride::Platform
