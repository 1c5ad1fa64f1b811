// The canned-URL tree is the canned-reply tree's template with other traits; faq.cpp instantiates both.
#include "comm/down/cannedurl.h"
