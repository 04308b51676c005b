; DUMP.COM: writes what the last program left on the text screen to a file.
;
;   DUMP NAME
;
; The file holds 4009 bytes: the 4000 bytes of text memory (80 x 25 cells of character and
; attribute, from B000h in mode 7, else from B800h), then the video mode, the number of
; columns, the cursor row and column of display page 0, the cursor's first and last scan
; line, the exit code of the program that ended last (INT 21h function 4Dh), how it
; ended (0 normally) and the BIOS rows field. Exit code 0 when the file is written; 1 when the tail names no file;
; 2 when DOS refuses to create or write it.

%include "dos_helper.inc"

start:
    cld
    mov ah, 0x4D                            ; first, while nothing else has ended
    int 0x21
    mov [lastExit], ax
    readScreenState

    mov si, tailText                        ; the name: the tail without its blanks
    mov cl, [tailLength]
    xor ch, ch
    mov bx, si
    add bx, cx
    mov byte [bx], 0                        ; NUL where the CR stood
.skip:
    cmp byte [si], ' '
    jne .named
    inc si
    jmp .skip
.named:
    cmp byte [si], 0
    je noName
    mov di, si
.toEnd:
    cmp byte [di], 0
    je .ended
    cmp byte [di], ' '
    je .ended
    inc di
    jmp .toEnd
.ended:
    mov byte [di], 0

    mov dx, si
    mov ah, 0x3C                            ; create or truncate
    xor cx, cx
    int 0x21
    jc refused
    mov bx, ax
    writeScreen refused
    mov ah, 0x3E
    int 0x21
    mov ax, 0x4C00
    int 0x21

noName:
    mov dx, noNameMessage
    mov bl, 1
    jmp fail
refused:
    mov dx, refusedMessage
    mov bl, 2
    failRoutine

noNameMessage  db 'DUMP: name the file to write', 13, 10, '$'
refusedMessage db 'DUMP: DOS refused to write the file', 13, 10, '$'

screenTrailer 0                             ; the exit word: AL the exit code, AH how the program ended
