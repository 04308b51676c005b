#include "authoring/markup_summary.hh"

#include "authoring/markup_tokens.hh"

namespace selfdoc {

MarkupSummary summarizeMarkup(const DocumentPackage& package) {
    MarkupSummary summary;
    summary.commandAt.assign(layout::segmentSize, false);
    const Segment& memory = package.segment();
    const BraceEnds ends(memory);
    // Every line is read from its own start, whatever markup of the line before ran into it.
    for (std::uint16_t line = 0; line + 1 < package.entryCount(); ++line) {
        const std::uint32_t end = package.lineStart(static_cast<std::uint16_t>(line + 1));
        for (std::uint32_t position = package.lineStart(line); position < end;) {
            const MarkupStep step = readStep(memory, static_cast<layout::Address>(position), &ends);
            if (step.kind == StepKind::lineEnd) break;
            switch (step.kind) {
                case StepKind::label:
                    ++summary.labels[step.byte];
                    break;
                case StepKind::hotkeyDefinition:
                    ++summary.hotkeyDefinitions;
                    break;
                case StepKind::hotkeyDeletion:
                    ++summary.hotkeyDeletions;
                    break;
                case StepKind::command:
                    ++summary.commands[step.byte];
                    summary.commandAt[step.at] = true;
                    break;
                case StepKind::colourCode:
                    ++summary.colourCodes;
                    break;
                default:
                    break;
            }
            // A text in braces may run round the segment's end: the line is done then.
            if (step.next <= position) break;
            position = step.next;
        }
    }
    return summary;
}

}  // namespace selfdoc
