// Prints the tilde sequences of each line read on standard input (lines ended by LF, stored
// bytes as the viewer holds them), one JSON array per line, as the shared markup reading sees
// them: for check_documents.py, which holds the shipped texts to the house rules by it.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "authoring/markup_tokens.hh"

namespace {

const char* kindName(selfdoc::StepKind kind) {
    switch (kind) {
        case selfdoc::StepKind::character:
            return "character";
        case selfdoc::StepKind::lineEnd:
            return "lineEnd";
        case selfdoc::StepKind::escapedTilde:
            return "escapedTilde";
        case selfdoc::StepKind::loneTilde:
            return "loneTilde";
        case selfdoc::StepKind::droppedTilde:
            return "droppedTilde";
        case selfdoc::StepKind::colourCode:
            return "colourCode";
        case selfdoc::StepKind::label:
            return "label";
        case selfdoc::StepKind::showPosition:
            return "showPosition";
        case selfdoc::StepKind::hotkeyDefinition:
            return "hotkeyDefinition";
        case selfdoc::StepKind::hotkeyDeletion:
            return "hotkeyDeletion";
        case selfdoc::StepKind::command:
            return "command";
    }
    return "unknown";
}

// Each line is read alone from the start of a segment, ended by CR LF as the packer stores it.
void printLine(selfdoc::Segment& segment, const std::string& line) {
    const std::size_t length = line.size();
    for (std::size_t k = 0; k < length; ++k)
        segment.setByte(static_cast<selfdoc::layout::Address>(k), static_cast<std::uint8_t>(line[k]));
    segment.setByte(static_cast<selfdoc::layout::Address>(length), 0x0D);
    segment.setByte(static_cast<selfdoc::layout::Address>(length + 1), 0x0A);
    std::printf("[");
    const char* separator = "";
    selfdoc::layout::Address at = 0;
    for (;;) {
        const selfdoc::MarkupStep step = selfdoc::readStep(segment, at);
        if (step.kind == selfdoc::StepKind::lineEnd) break;
        if (step.kind != selfdoc::StepKind::character) {
            std::printf("%s{\"kind\":\"%s\",\"at\":%u,\"next\":%u,\"byte\":%u,\"closed\":%s,\"text\":[", separator,
                        kindName(step.kind), static_cast<unsigned>(step.at), static_cast<unsigned>(step.next),
                        static_cast<unsigned>(step.byte), step.closed ? "true" : "false");
            for (std::size_t k = 0; k < step.text.size(); ++k)
                std::printf("%s%u", k ? "," : "", static_cast<unsigned>(step.text[k]));
            std::printf("]}");
            separator = ",";
        }
        // A step that reads past the line's own bytes (a text in braces or a target run on
        // over the line end) ends the line's reading, as it ends its drawing.
        if (step.next <= step.at || step.next > length) break;
        at = step.next;
    }
    std::printf("]\n");
    for (std::size_t k = 0; k < length + 2; ++k) segment.setByte(static_cast<selfdoc::layout::Address>(k), 0);
}

}  // namespace

int main() {
    const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    static selfdoc::Segment segment;
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        if (end - start + 2 > selfdoc::layout::segmentSize) {
            std::fprintf(stderr, "markup_token_dump: a line of %zu bytes does not fit in a segment\n", end - start);
            return 1;
        }
        printLine(segment, input.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}
