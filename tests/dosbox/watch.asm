; WATCH.COM: stays resident and ends the next program that waits for a key when none is
; left, writing first what it shows on the screen, as DUMP.COM would after it ends.
;
;   WATCH NAME
;
; The keys of a run are all put in the buffer before the program starts (KEYS.COM); once the
; program asks for one more with INT 16h function 00h and the buffer is empty, the keys are
; used up: the screen is written to NAME in DUMP.COM's layout (the exit code byte 0FFh, the
; way of ending 0FFh: ended by this watch), INT 16h is handed back to the BIOS, and the
; program is ended with exit code 0FFh. Every other call reaches the BIOS untouched.
; Exit code 0 when the watch is in place; 1 when the tail names no file.

%include "dos_helper.inc"

nameSize    equ 64

start:
    jmp install

oldInt16     dd 0
fileName     times nameSize + 1 db 0
screenTrailer 0xFFFF                        ; no exit code: ended by the watch

; The INT 16h handler. Only a wait for a key with none waiting is taken; it never returns.
int16:
    or ah, ah
    jz .wait
.bios:
    jmp far [cs:oldInt16]
.wait:
    push ax
    mov ah, 0x01
    pushf
    call far [cs:oldInt16]                  ; ZF clear: a key waits, the BIOS hands it over
    pop ax
    jnz .bios
    push cs
    pop ds
    mov ax, 0x2516                          ; hand INT 16h back before anything else
    push ds
    lds dx, [oldInt16]
    int 0x21
    pop ds
    readScreenState
    mov dx, fileName
    mov ah, 0x3C
    xor cx, cx
    int 0x21
    jc .end
    mov bx, ax
    writeScreen
    mov ah, 0x3E
    int 0x21
.end:
    mov ax, 0x4CFF                          ; ends the program that waited
    int 0x21

residentEnd:

install:
    cld
    mov si, tailText
    mov cl, [tailLength]
    xor ch, ch
.skip:
    jcxz noName
    cmp byte [si], ' '
    jne .copy
    inc si
    dec cx
    jmp .skip
.copy:
    mov di, fileName
    cmp cx, nameSize
    jbe .fits
    mov cx, nameSize
.fits:
    lodsb
    cmp al, ' '
    je .copied
    cmp al, 13
    je .copied
    stosb
    loop .fits
.copied:
    mov ax, 0x3516
    int 0x21
    mov [oldInt16], bx
    mov [oldInt16 + 2], es
    mov ax, 0x2516
    mov dx, int16
    int 0x21
    mov dx, (residentEnd - $$ + 0x100 + 15) / 16
    mov ax, 0x3100
    int 0x21

noName:
    mov dx, noNameMessage
    mov ah, 0x09
    int 0x21
    mov ax, 0x4C01
    int 0x21

noNameMessage db 'WATCH: name the file to write', 13, 10, '$'
