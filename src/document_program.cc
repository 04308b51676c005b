#include <csignal>

#include "program/document_main.hh"
#include "program/document_slot.hh"

// The viewer program: shows the document in its own slot.
int main(int argc, char** argv) {
    // Past the file size limit (ulimit -f) a write fails, and is reported, instead of ending
    // the program with its temporary files left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    return selfdoc::documentMain(argc, argv, selfdoc::ownDocumentSlot());
}
