#include "cli/document_main.hh"
#include "cli/document_slot.hh"

// The viewer program: shows the document in its own slot.
int main(int argc, char** argv) { return selfdoc::documentMain(argc, argv, selfdoc::ownDocumentSlot()); }
