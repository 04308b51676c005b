; Stores into text memory: a word, a byte pair that builds a cell, a word read back, a word
; stored at B000h; the CRT status port read in AL; CLI and STI, but not their bytes as data.
; SI holds the word read back.
        bits 16
        cpu 8086
        org 0x100
        mov ax, 0xB800
        mov es, ax
        mov word [es:0x00A0], 0x1F41
        mov byte [es:0x0002], 'B'
        mov byte [es:0x0003], 0x70
        mov si, [es:0x0002]
        mov di, 0x0004
        mov ax, 0x7143
        mov cx, 0xFBFA          ; the opcodes of STI and CLI as an operand
        cli
        stosw
        sti
        mov dx, 0x03DA
        in al, dx
        mov bl, al
        mov ax, 0xB000
        mov es, ax
        mov word [es:0x0000], 0x0744
        int 0x20
