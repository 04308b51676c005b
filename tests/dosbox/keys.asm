; KEYS.COM: puts BIOS key words into the keyboard buffer, so that the next program finds
; them waiting as if they had been typed before it started.
;
;   KEYS [WORD ...]     each WORD one to four hexadecimal digits, scan code high, character
;                       low: KEYS 5100 011B types PgDn, then Esc
;
; The buffer is emptied first. Exit code 0 when every word is in the buffer; 1 for a word
; that is no hexadecimal number of at most four digits; 2 when the buffer is full (the BIOS
; keeps 15 keys at most). A message on the console names the fault.

%include "dos_helper.inc"

start:
    cld
.flush:                                     ; drop whatever the keyboard holds already
    mov ah, 0x01
    int 0x16
    jz .flushed
    mov ah, 0x00
    int 0x16
    jmp .flush
.flushed:
    mov si, tailText
    mov cl, [tailLength]
    xor ch, ch
    mov di, si
    add di, cx                              ; DI: the end of the tail
.nextWord:
    call skipSpaces
    cmp si, di
    jae .done
    xor bx, bx                              ; BX: the word being read
    xor dx, dx                              ; DX: its digit count
.digit:
    cmp si, di
    jae .wordEnd
    mov al, [si]
    cmp al, ' '
    je .wordEnd
    cmp al, 9
    je .wordEnd
    call hexValue
    jc badWord
    inc dx
    cmp dx, 4
    ja badWord
    mov cl, 4
    shl bx, cl
    or bl, al
    inc si
    jmp .digit
.wordEnd:
    mov cx, bx
    mov ah, 0x05                            ; store the key word CX in the buffer
    int 0x16
    or al, al
    jnz bufferFull
    jmp .nextWord
.done:
    mov ax, 0x4C00
    int 0x21

; SI: a tail position, DI: the end. Moves SI over blanks and tabs.
skipSpaces:
    cmp si, di
    jae .end
    cmp byte [si], ' '
    je .skip
    cmp byte [si], 9
    jne .end
.skip:
    inc si
    jmp skipSpaces
.end:
    ret

; AL: a character. Returns CF clear and AL its value as a hexadecimal digit, or CF set.
hexValue:
    cmp al, '0'
    jb .no
    cmp al, '9'
    jbe .decimal
    and al, 0xDF                            ; a-f as A-F
    cmp al, 'A'
    jb .no
    cmp al, 'F'
    ja .no
    sub al, 'A' - 10
    clc
    ret
.decimal:
    sub al, '0'
    clc
    ret
.no:
    stc
    ret

badWord:
    mov dx, badWordMessage
    mov bl, 1
    jmp fail
bufferFull:
    mov dx, bufferFullMessage
    mov bl, 2
    failRoutine

badWordMessage    db 'KEYS: a key word is one to four hexadecimal digits', 13, 10, '$'
bufferFullMessage db 'KEYS: the keyboard buffer is full (15 keys at most)', 13, 10, '$'
