; DUMP.COM: writes what the last program left on the text screen to a file.
;
;   DUMP NAME
;
; The file holds 4008 bytes: the 4000 bytes of text memory (80 x 25 cells of character and
; attribute, from B000h in mode 7, else from B800h), then the video mode, the number of
; columns, the cursor row and column of display page 0, the cursor's first and last scan
; line, the exit code of the program that ended last (INT 21h function 4Dh) and how it
; ended (0 normally). Exit code 0 when the file is written; 1 when the tail names no file;
; 2 when DOS refuses to create or write it.

bits 16
cpu 8086
org 0x100

tailLength  equ 0x80
tailText    equ 0x81
screenBytes equ 4000

start:
    cld
    mov ah, 0x4D                            ; first, while nothing else has ended
    int 0x21
    mov [lastExit], ax
    mov ah, 0x0F
    int 0x10
    mov [mode], al
    mov [columns], ah
    mov ah, 0x03
    mov bh, 0
    int 0x10
    mov [cursorColumn], dl
    mov [cursorRow], dh
    mov [cursorShape], ch
    mov [cursorShape + 1], cl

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

    mov ax, 0xB800
    cmp byte [mode], 7
    jne .colour
    mov ax, 0xB000
.colour:
    push ds
    mov ds, ax
    xor dx, dx
    mov cx, screenBytes
    mov ah, 0x40
    int 0x21
    pop ds
    jc refused
    cmp ax, screenBytes
    jne refused

    mov dx, mode
    mov cx, trailerEnd - mode
    mov ah, 0x40
    int 0x21
    jc refused
    cmp ax, trailerEnd - mode
    jne refused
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
fail:
    mov ah, 0x09
    int 0x21
    mov al, bl
    mov ah, 0x4C
    int 0x21

noNameMessage  db 'DUMP: name the file to write', 13, 10, '$'
refusedMessage db 'DUMP: DOS refused to write the file', 13, 10, '$'

mode         db 0
columns      db 0
cursorRow    db 0
cursorColumn db 0
cursorShape  db 0, 0
lastExit     dw 0                           ; AL the exit code, AH how the program ended
trailerEnd:
