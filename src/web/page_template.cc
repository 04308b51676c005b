/*
 * Hands out the bytes of the two page templates that the build embeds in read-only data: each
 * function spans from its blob's start symbol to its end symbol, or gives an empty span when the
 * build named no file for that template.
 */
#include "web/page_template.hh"

#include "base/embedded_file.hh"

#ifdef SELFDOC_PAGE_TEMPLATE
// The file's bytes, taken in from where the build put the page template.
SELFDOC_EMBEDDED_FILE(selfdocPageTemplate, ".rodata.selfdoc_page", SELFDOC_PAGE_TEMPLATE);
#endif
#ifdef SELFDOC_PARTS_PAGE_TEMPLATE
SELFDOC_EMBEDDED_FILE(selfdocPartsPageTemplate, ".rodata.selfdoc_page", SELFDOC_PARTS_PAGE_TEMPLATE);
#endif

namespace selfdoc {

std::span<const std::uint8_t> pageTemplate() {
#ifdef SELFDOC_PAGE_TEMPLATE
    return {selfdocPageTemplateStart, static_cast<std::size_t>(selfdocPageTemplateEnd - selfdocPageTemplateStart)};
#else
    return {};
#endif
}

std::span<const std::uint8_t> partsPageTemplate() {
#ifdef SELFDOC_PARTS_PAGE_TEMPLATE
    return {selfdocPartsPageTemplateStart,
            static_cast<std::size_t>(selfdocPartsPageTemplateEnd - selfdocPartsPageTemplateStart)};
#else
    return {};
#endif
}

}  // namespace selfdoc
