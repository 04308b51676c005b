#include "web/page_template.hh"

#ifdef SELFDOC_PAGE_TEMPLATE
// The file's bytes, taken in by the assembler from where the build put the page template.
__asm__(
    ".section .rodata.selfdoc_page,\"a\"\n"
    ".globl selfdocPageTemplateStart\n"
    ".hidden selfdocPageTemplateStart\n"
    "selfdocPageTemplateStart:\n"
    ".incbin \"" SELFDOC_PAGE_TEMPLATE
    "\"\n"
    ".globl selfdocPageTemplateEnd\n"
    ".hidden selfdocPageTemplateEnd\n"
    "selfdocPageTemplateEnd:\n"
    ".previous\n");

extern "C" const std::uint8_t selfdocPageTemplateStart[];
extern "C" const std::uint8_t selfdocPageTemplateEnd[];
#endif
#ifdef SELFDOC_PARTS_PAGE_TEMPLATE
__asm__(
    ".section .rodata.selfdoc_page,\"a\"\n"
    ".globl selfdocPartsPageTemplateStart\n"
    ".hidden selfdocPartsPageTemplateStart\n"
    "selfdocPartsPageTemplateStart:\n"
    ".incbin \"" SELFDOC_PARTS_PAGE_TEMPLATE
    "\"\n"
    ".globl selfdocPartsPageTemplateEnd\n"
    ".hidden selfdocPartsPageTemplateEnd\n"
    "selfdocPartsPageTemplateEnd:\n"
    ".previous\n");

extern "C" const std::uint8_t selfdocPartsPageTemplateStart[];
extern "C" const std::uint8_t selfdocPartsPageTemplateEnd[];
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
