; The viewer image: load addresses 0x0100-0x19FC of every self-displaying file, assembled
; whole: start-up code, notice, messages, tables, the initial value of every state field,
; and the viewer's code in the regions the layout leaves for it. The title and the
; DocumentHeader are left zero; the packer fills them in per document.
;
;   nasm -f bin -I src/dos/ [-DMAPFILE=image.map] -o image.bin src/dos/image.asm
;
; Each data item is placed with dataAt, which fails the build when the item before it was
; too short or too long; each code region ends with codeUpTo, which pads it and fails the
; build when the code has grown past the next fixed address. The labels regionNEnd mark
; where the code of each region ends, for the report of the room left.

bits 16
cpu 8086
org 0x100
%ifdef MAPFILE
[map symbols MAPFILE]
%endif

%include "layout.inc"

%macro dataAt 1
%%here:
    times (%1) - 0x100 - (%%here - $$) db 0
    times (%%here - $$) - ((%1) - 0x100) db 0
%endmacro

%macro codeUpTo 1
    times (%1) - 0x100 - ($ - $$) db 0
%endmacro

; A text stored with every bit inverted.
%macro invertedText 1
%strlen %%length %1
%assign %%i 1
%rep %%length
%substr %%c %1 %%i
    db (~%%c) & 0xFF
%assign %%i %%i + 1
%endrep
%endmacro

; A row-24 prompt: CR, the text, spaces to 80 bytes, then NUL.
%macro statusPrompt 1
%strlen %%length %1
    db 13, %1
    times 79 - %%length db ' '
    db 0
%endmacro

; ---- 0x0100: start-up -------------------------------------------------------------------
dataAt startupCode
    mov sp, stackTop
    call main
    mov ax, 0x4C00
    int 0x21
    int 0x20
region0End:
    codeUpTo notice

; ---- 0x010E: notice, messages, hidden message, state -------------------------------------
dataAt notice
    db "selfdoc 1.0.0, a self-displaying document", 13, 10
    db "This DOS program carries a text and the", 13, 10
    db "viewer that shows it. The text belongs to", 13, 10
    db "its author, the viewer to selfdoc's team.", 13, 10
    db "Copy and pass this file on freely, whole", 13, 10
    db "and unchanged. selfdoc is shared as C++ source.", 13, 10
    db "To view the contents of this file", 13, 10
    db "enter the name of the file from the DOS prompt.", 13, 10
dataAt endOfFileMark
    db 0x1A
dataAt pressAnyKeyMessage
    db 13, 10, "Press any key to continue.......$"
dataAt wrongVideoModeMessage
    db 7, "Wrong video mode, cannot display text", 13, 10, "$"
dataAt hiddenMessageDecoded
    db 0
dataAt hiddenMessage
    invertedText "You found it: selfdoc 1.0.0, made in C++."
    db 0
dataAt videoSegment
    dw 0xB000
dataAt crtStatusPort
    dw 0x03BA
dataAt directCellOffset
    dw 0
dataAt pendingMotion
    db 0                        ; pendingMotion
    db 0                        ; quitRequested
    db 0                        ; outputHidden
    db 0                        ; pendingLabel
    db 0                        ; reserved
    db 0                        ; keysLocked
    db 0                        ; outputPath
    db 1                        ; showPosition
dataAt hotkeyKeys
    times hotkeySlots db 0xFF
dataAt hotkeyTargetAddresses
%assign slot 0
%rep hotkeySlots
    dw hotkeyTargets + hotkeyTargetSize * slot
%assign slot slot + 1
%endrep
dataAt hotkeyTargets
    times hotkeySlots * hotkeyTargetSize db 0

; ---- 0x0405: viewer code, window 1 -------------------------------------------------------
dataAt viewerCode
%include "control/main_loop.asm"
%include "control/key_translation.asm"
%include "control/quit.asm"
%include "screen/text_screen.asm"
%include "render/page_render.asm"
%include "render/hotkey_table.asm"
%include "render/label_jump.asm"
%include "navigation/scrolling.asm"
%include "tools/search.asm"
%include "tools/go_to_line.asm"
region1End:
    codeUpTo autoScrollDirection
dataAt autoScrollDirection
    db 0

; ---- 0x0B4C: viewer code, window 2 -------------------------------------------------------
dataAt viewerCodeAfterDirection
%include "navigation/auto_scroll.asm"
%include "tools/write_out.asm"
region2End:
    codeUpTo dispatchTable

; ---- 0x0C4F: the DispatchTable, handlers by dispatch index --------------------------------
dataAt dispatchTable
    dw jumpToLabelKey           ; 0  F1 to F10
    dw columnsLeft              ; 1  Left
    dw columnsRight             ; 2  Right
    dw goToTop                  ; 3  Home
    dw goToEnd                  ; 4  End
    dw quitViewer               ; 5  Esc
    dw pageBack                 ; 6  PgUp
    dw pageForward              ; 7  PgDn
    dw lineForward              ; 8  Down
    dw lineBack                 ; 9  Up
    dw writeOut                 ; 10 T
    dw findText                 ; 11 F
    dw continueSearch           ; 12 C
    dw goToLine                 ; 13 N
    dw autoScrollForwardKey     ; 14 Ctrl+S, Alt+S
    dw autoScrollBackwardKey    ; 15 U
    dw jumpToHotkey             ; 16 a hotkey
    dw quitViewer               ; 17 Q

; ---- 0x0C73: viewer code, window 3 -------------------------------------------------------
dataAt viewerCodeAfterDispatch
%include "render/embedded_commands.asm"
%include "control/repetition_guard.asm"
%include "render/text_in_braces.asm"
region3End:
    codeUpTo insertMode
dataAt insertMode
    db 0

; ---- 0x1033: viewer code, region 4 -------------------------------------------------------
dataAt viewerCode2
%include "tools/prompt_field.asm"
region4End:
    codeUpTo reservedWords

; ---- 0x11E2: write-out prompt, fields, bars, tables --------------------------------------
dataAt reservedWords
    dd 0
dataAt writeOutPrompt
    db "  If you want to write to a file enter the file name.", 13, 10
    db "  If you want to print the file enter LPT1 or LPT2", 13, 10, 10
    db "  ENTER: $"
dataAt fileNameField
    db fileNameCapacity
    times fileNameCapacity + 2 db 0   ; the positions, the terminator and a spare byte
dataAt textAttribute
    db 0x1F
dataAt statusBar
    db "Esc=Quit,T=Write,F=Find,C=Cont,Keys=", 0x18, ",", 0x19, ",", 0x1A, ",", 0x1B
    db ",PgUp,PgDn,Home,End,Row=0000,Col=000 "
dataAt statusPadding
    times 39 db ' '
dataAt keyTable
    db 0x4B, 0x4D, 0x47, 0x4F, 0x01, 0x49, 0x51, 0x50, 0x48
    db 0x14, 0x21, 0x2E, 0x31, 0x1F, 0x16, 0x00, 0x10, 0x00
    db 0
dataAt titleBar
    times titleWidth + 1 db 0
dataAt searchLength
    dw 0
dataAt searchField
    db searchCapacity
    times searchCapacity + 1 db 0
dataAt lineNumberPrompt
    statusPrompt "Enter line number:"
dataAt lineNumberField
    db lineNumberCapacity
    times lineNumberCapacity + 1 db 0
dataAt searchPrompt
    statusPrompt "Enter string:"
dataAt topLine
    dw 0                        ; topLine
    dw 0                        ; columnOffset
    dw 0                        ; renderRow
dataAt documentHeader
    dw 0                        ; textLength
    dw 0                        ; entryCount
    dw 0                        ; lineTableAddress
dataAt stackArea
    times stackTop + 2 - stackArea db 0
dataAt savedStack
    dw 0, 0
dataAt reservedStack
    dw 0, 0
dataAt commandTail
    db 0
    times 128 db 0
dataAt execParameterBlock
    dw 0                        ; environment segment: a copy of ours
    dw commandTail, 0           ; command tail
    dw 0x005C, 0                ; first file control block, in the prefix
    dw 0x006C, 0                ; second file control block

; ---- 0x1909: viewer code, region 5 -------------------------------------------------------
dataAt viewerCode3
%include "tools/run_command.asm"
region5End:
    codeUpTo imageEnd
dataAt imageEnd
