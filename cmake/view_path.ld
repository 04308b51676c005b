/* The code `selfdoc view` runs, laid out ahead of the rest of the program. The kernel maps a
   program's code in runs of 64 KB around each page it touches, so the viewer's code spread
   among the other commands' would cost memory for all of theirs. Added to the default
   layout (INSERT), so everything else lies as the linker would put it. */
SECTIONS
{
  .text.view :
  {
    *libselfdoc_cli.a:cli.cc.o(.text .text.*)
    *libselfdoc_cli.a:view_command.cc.o(.text .text.*)
    *libselfdoc_cli.a:document_input.cc.o(.text .text.*)
    *libselfdoc_cli.a:engine_choice.cc.o(.text .text.*)
    *libselfdoc_cli.a:file_io.cc.o(.text .text.*)
    *libselfdoc_cli.a:terminal_keys.cc.o(.text .text.*)
    *libselfdoc_cli.a:view_options.cc.o(.text .text.*)
    *libselfdoc_cli.a:executable_package.cc.o(.text .text.*)
    *libselfdoc_cli.a:text_package.cc.o(.text .text.*)
    *libselfdoc_cli.a:text_encoding.cc.o(.text .text.*)
    *libselfdoc_engine.a:*(.text .text.*)
    *libselfdoc_terminal.a:*(.text .text.*)
    *libselfdoc_platform.a:console.cc.o(.text .text.*)
    *libselfdoc_platform.a:cp437.cc.o(.text .text.*)
    *libselfdoc_platform.a:dos_environment.cc.o(.text .text.*)
    *libselfdoc_platform.a:dos_file_system.cc.o(.text .text.*)
    *libselfdoc_platform.a:dos_name.cc.o(.text .text.*)
    *libselfdoc_platform.a:file_replacement.cc.o(.text .text.*)
    *libselfdoc_platform.a:text_video.cc.o(.text .text.*)
    *libselfdoc_platform.a:utf8.cc.o(.text .text.*)
  }
}
INSERT BEFORE .text;
